/*
 * Declares a push button whose titles, title colours, title nodes and backgrounds live in four
 * tables keyed by state. What is current is held apart from the tables in plain fields, and the
 * getters that take no state return those fields directly, without a lookup. Touches arrive
 * through the four handler overrides, and the enabled, selected and highlighted setters override
 * those of Control. Construction goes through create(), since the constructor is protected.
 */
#pragma once

#include "engine/base/Map.h"
#include "engine/base/Retained.h"
#include "engine/base/math/Color.h"
#include "engine/extensions/GUI/Control.h"

#include <string>
#include <unordered_map>

namespace veved2d {

// Used here only as a pointer parameter, so a declaration is enough; code that touches its members
// must include the full header.
class SpriteFrame;

namespace ui {
class Scale9Sprite;
}

namespace extension {

// A push button: a title node with the label protocol over a nine-slice
// background, both chosen per state (falling back to NORMAL), the
// background sized to the title plus margins or to a preferred size.
class ControlButton : public Control {
public:
    // Null when initialisation fails (a null background, or a title node
    // without the label protocol).
    static ControlButton* create();
    static ControlButton* create(Node* label, ui::Scale9Sprite* backgroundSprite);
    static ControlButton* create(Node* label, ui::Scale9Sprite* backgroundSprite, bool adjustBackGroundSize);
    static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);
    static ControlButton* create(ui::Scale9Sprite* sprite);

    // Defined outside the class body, so the members that hold a Scale9Sprite can be destroyed
    // where that type is complete; in this header it is only declared.
    ~ControlButton() override;

    // Returns a copy, which stays valid when the titles change later. It is not const, unlike
    // getTitleColorForState(), so it cannot be called through a const button.
    virtual std::string getTitleForState(State state);
    // An empty title removes the state's own.
    virtual void setTitleForState(const std::string& title, State state);
    virtual Color3B getTitleColorForState(State state) const;
    virtual void setTitleColorForState(const Color3B& color, State state);
    virtual Node* getTitleLabelForState(State state);
    virtual void setTitleLabelForState(Node* label, State state);
    virtual void setTitleTTFForState(const std::string& fontName, State state);
    // Hands back a reference, unlike getTitleForState(); copy the name if it must outlive later
    // changes to the button.
    virtual const std::string& getTitleTTFForState(State state);
    virtual void setTitleTTFSizeForState(float size, State state);
    virtual float getTitleTTFSizeForState(State state);
    virtual void setTitleBMFontForState(const std::string& fntFile, State state);
    virtual const std::string& getTitleBMFontForState(State state);
    virtual ui::Scale9Sprite* getBackgroundSpriteForState(State state);
    virtual void setBackgroundSpriteForState(ui::Scale9Sprite* sprite, State state);
    virtual void setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, State state);
    // Horizontal comes first, while the fields below list the vertical margin first. Both are
    // ints, so swapped arguments compile without complaint.
    virtual void setMargins(int marginH, int marginV);

    virtual bool initWithLabelAndBackgroundSprite(Node* label, ui::Scale9Sprite* backgroundSprite,
                                                  bool adjustBackGroundSize);
    virtual bool initWithBackgroundSprite(ui::Scale9Sprite* sprite);
    virtual bool initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                     float fontSize);

    virtual const Color3B& getCurrentTitleColor() const { return _currentTitleColor; }
    // The pointer is lent: the Retained member keeps the button's reference, so a caller that
    // needs the node for longer must retain it.
    virtual Node* getTitleLabel() const { return _titleLabel.get(); }
    virtual void setTitleLabel(Node* label);
    virtual ui::Scale9Sprite* getBackgroundSprite() const { return _backgroundSprite.get(); }
    virtual void setBackgroundSprite(ui::Scale9Sprite* sprite);
    virtual const Size& getPreferredSize() const { return _preferredSize; }
    // (0, 0) turns adjusting on, any other size turns it off.
    virtual void setPreferredSize(const Size& size);
    virtual bool getZoomOnTouchDown() const { return _zoomOnTouchDown; }
    // Stores the flag and nothing else; this call neither starts a zoom nor undoes one already
    // under way.
    virtual void setZoomOnTouchDown(bool on) { _zoomOnTouchDown = on; }
    virtual float getScaleRatio() const { return _scaleRatio; }
    // Applies no scale by itself, so a button that is already highlighted keeps its present scale
    // when this is called.
    virtual void setScaleRatio(float ratio) { _scaleRatio = ratio; }
    virtual const Vec2& getLabelAnchorPoint() const { return _labelAnchorPoint; }
    virtual void setLabelAnchorPoint(const Vec2& labelAnchorPoint);
    virtual int getVerticalMargin() const { return _marginV; }
    // Returns the horizontal margin, not a position; it is the counterpart of getVerticalMargin().
    virtual int getHorizontalOrigin() const { return _marginH; }

    void setAdjustBackgroundImage(bool adjustBackgroundImage);
    bool doesAdjustBackgroundImage() const { return _doesAdjustBackgroundImage; }
    const std::string& getCurrentTitle() const { return _currentTitle; }
    bool isPushed() const { return _isPushed; }

    // The button's own, then every background and every title node.
    void setOpacity(std::uint8_t opacity) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void setColor(const Color3B& color) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    bool init() override;

    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    // Switches the state and zooms to the scale ratio while highlighted.
    void setHighlighted(bool highlighted) override;
    void needsLayout() override;

    // Tag of the highlight zoom action.
    static constexpr int kZoomActionTag = static_cast<int>(0xCCCB0001u);

protected:
    // Lets binder::Construct reach the protected constructor, which other outside code cannot
    // call.
    template <class>
    friend struct binder::Construct;
    ControlButton();

    bool _isPushed = false;
    bool _parentInited = false;
    bool _doesAdjustBackgroundImage = false;
    // Kept beside the tables; getCurrentTitle() returns a reference to this string, so what the
    // caller sees follows later changes.
    std::string _currentTitle;
    Color3B _currentTitleColor{255, 255, 255};
    // Retained.
    Retained<Node> _titleLabel;
    // Retained.
    Retained<ui::Scale9Sprite> _backgroundSprite;
    Size _preferredSize;
    bool _zoomOnTouchDown = false;
    // A starting value only: a highlight zooms to this ratio, and a scale of 0 would shrink the
    // button to nothing, so a usable ratio has to be stored before the first zoom.
    float _scaleRatio = 0.0f;
    Vec2 _labelAnchorPoint;
    // A missing key is normal and means that NORMAL's entry applies. Look up with find():
    // operator[] would insert an empty title for the state and so hide the fallback.
    std::unordered_map<int, std::string> _titleDispatchTable;
    // The same care applies here: operator[] on a missing state would add a default colour that
    // then counts as the state's own.
    std::unordered_map<int, Color3B> _titleColorDispatchTable;
    Map<int, Node*> _titleLabelDispatchTable;
    Map<int, ui::Scale9Sprite*> _backgroundSpriteDispatchTable;
    int _marginV = 2;
    int _marginH = 8;
};

} // namespace extension
} // namespace veved2d
