#pragma once

#include "engine/base/Vector.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Geometry.h"
#include "engine/scene2d/nodes/Node.h"

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>

namespace veved2d {

class SpriteFrame;

using ccMenuCallback = std::function<void(Ref*)>;
using SEL_MenuHandler = void (Ref::*)(Ref*);

// A touchable entry of a menu: the enabled and selected state, the callback
// and the script notification. The menu decides what a touch hits.
class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(const ccMenuCallback& callback);
    static MenuItem* create(Ref* target, SEL_MenuHandler selector);

    ~MenuItem() override;

    // The item's rectangle in its parent's space.
    Rect rect() const;

    // Calls the callback with the item, then the Lua tap handler; nothing
    // while disabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool value);
    virtual bool isSelected() const { return _selected; }

    void setCallback(const ccMenuCallback& callback) { _callback = callback; }
    // The target is not retained.
    void setTarget(Ref* target, SEL_MenuHandler selector);

    std::string getDescription() const override;

    bool initItem(const ccMenuCallback& callback);
    bool initWithTarget(Ref* target, SEL_MenuHandler selector);

protected:
    template <class>
    friend struct binder::Construct;
    MenuItem() = default;

    static ccMenuCallback bindSelector(Ref* target, SEL_MenuHandler selector);

    bool _selected = false;
    bool _enabled = false;
    ccMenuCallback _callback;
};

// An item showing a label node; zooms while selected, greys out when
// disabled.
class MenuItemLabel : public MenuItem {
public:
    // The tag of the zoom action that selecting runs.
    static constexpr int kZoomActionTag = static_cast<int>(0xC0C05002u);

    static MenuItemLabel* create(Node* label);
    static MenuItemLabel* create(Node* label, const ccMenuCallback& callback);
    static MenuItemLabel* create(Node* label, Ref* target, SEL_MenuHandler selector);

    Node* getLabel() const { return _label; }
    // The node becomes a child anchored at its origin and gives the item its
    // size; the previous label is removed with cleanup.
    void setLabel(Node* label);
    // Through the label's LabelProtocol.
    std::string getString() const;
    void setString(const std::string& text);
    const Color3B& getDisabledColor() const { return _disabledColor; }
    void setDisabledColor(const Color3B& color) { _disabledColor = color; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    bool initWithLabel(Node* label, const ccMenuCallback& callback);

protected:
    template <class>
    friend struct binder::Construct;
    MenuItemLabel() = default;

    Color3B _colorBackup{255, 255, 255};
    float _originalScale = 0.0f;
    Color3B _disabledColor{126, 126, 126};
    // Weak: a child of the item while it is its label, but a script may
    // take it out of the item (and let it go) behind the item's back.
    WeakRef<Node> _label;
};

// A label item showing a character-map label.
class MenuItemAtlasFont : public MenuItemLabel {
public:
    static MenuItemAtlasFont* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                     int itemHeight, char startCharMap);
    static MenuItemAtlasFont* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                     int itemHeight, char startCharMap, const ccMenuCallback& callback);
    static MenuItemAtlasFont* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                     int itemHeight, char startCharMap, Ref* target, SEL_MenuHandler selector);

    bool initWithString(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                        char startCharMap, const ccMenuCallback& callback);

protected:
    template <class>
    friend struct binder::Construct;
    MenuItemAtlasFont() = default;
};

// A label item showing a system-font label; new items take the shared
// default name and size.
class MenuItemFont : public MenuItemLabel {
public:
    static MenuItemFont* create(const std::string& text);
    static MenuItemFont* create(const std::string& text, const ccMenuCallback& callback);
    static MenuItemFont* create(const std::string& text, Ref* target, SEL_MenuHandler selector);

    static void setFontSize(std::uint32_t size);
    static std::uint32_t getFontSize();
    static void setFontName(const std::string& name);
    static const std::string& getFontName();

    void setFontSizeObj(std::uint32_t size);
    std::uint32_t getFontSizeObj() const { return _fontSize; }
    void setFontNameObj(const std::string& name);
    const std::string& getFontNameObj() const { return _fontName; }

    bool initWithString(const std::string& text, const ccMenuCallback& callback);

protected:
    template <class>
    friend struct binder::Construct;
    MenuItemFont() = default;

    // The item's size follows the label's.
    void fitToLabel();

    std::uint32_t _fontSize = 0;
    std::string _fontName;
};

// An item showing one of three image nodes: normal, selected, disabled.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite = nullptr);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, const ccMenuCallback& callback);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                  const ccMenuCallback& callback);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Ref* target, SEL_MenuHandler selector);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite, Ref* target,
                                  SEL_MenuHandler selector);

    Node* getNormalImage() const { return _normalImage; }
    void setNormalImage(Node* image);
    Node* getSelectedImage() const { return _selectedImage; }
    void setSelectedImage(Node* image);
    Node* getDisabledImage() const { return _disabledImage; }
    void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    // Shows the image that fits the enabled state.
    virtual void refreshImageVisibility();

    bool initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                              const ccMenuCallback& callback);

protected:
    template <class>
    friend struct binder::Construct;
    MenuItemSprite() = default;

    // Puts the node in the slot: added as a child anchored at its origin,
    // the previous one removed with cleanup. False when the slot already
    // holds it.
    bool replaceImage(WeakRef<Node>& slot, Node* image);

    // Weak: each is a child, which a script may remove and let go.
    WeakRef<Node> _normalImage;
    WeakRef<Node> _selectedImage;
    WeakRef<Node> _disabledImage;
};

// A sprite item built from image files or sprite frames.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create();
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const ccMenuCallback& callback);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const ccMenuCallback& callback);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage, Ref* target,
                                 SEL_MenuHandler selector);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, Ref* target, SEL_MenuHandler selector);

    bool init() override;
    // An empty name leaves that image out.
    bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, const ccMenuCallback& callback);

    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);

protected:
    template <class>
    friend struct binder::Construct;
    MenuItemImage() = default;
};

// Cycles through its sub-items on activation, showing one at a time.
class MenuItemToggle : public MenuItem {
public:
    static constexpr std::uint32_t kNoSelection = 0xFFFFFFFFu;

    static MenuItemToggle* create();
    static MenuItemToggle* create(MenuItem* item);
    static MenuItemToggle* create(const ccMenuCallback& callback, const Vector<MenuItem*>& items);
    // The items end with a null.
    static MenuItemToggle* create(const ccMenuCallback& callback, MenuItem* item, ...);
    static MenuItemToggle* create(Ref* target, SEL_MenuHandler selector, const Vector<MenuItem*>& items);
    static MenuItemToggle* create(Ref* target, SEL_MenuHandler selector, MenuItem* item, ...);

    ~MenuItemToggle() override;

    void addSubItem(MenuItem* item);
    const Vector<MenuItem*>& getSubItems() const { return _subItems; }
    Vector<MenuItem*>& getSubItems() { return _subItems; }
    // Keeps the selection as it is.
    void setSubItems(const Vector<MenuItem*>& items);

    std::uint32_t getSelectedIndex() const { return _selectedIndex; }
    // Shows the sub-item at the index; logs and keeps the selection for an
    // index past the sub-items.
    void setSelectedIndex(std::uint32_t index);
    // Null without a sub-item at the selected index.
    MenuItem* getSelectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void cleanup() override;

    bool initWithItem(MenuItem* item);
    bool initWithCallback(const ccMenuCallback& callback, MenuItem* item, va_list args);
    bool initWithCallback(const ccMenuCallback& callback, const Vector<MenuItem*>& items);

protected:
    template <class>
    friend struct binder::Construct;
    MenuItemToggle() = default;

    std::uint32_t _selectedIndex = 0;
    // Weak: the item shown is kept by the toggle's child list while it is
    // one, and by _subItems while it is listed; a script can end both.
    WeakRef<MenuItem> _selectedItem;
    Vector<MenuItem*> _subItems;
};

} // namespace veved2d
