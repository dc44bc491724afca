#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/Color.h"
#include "engine/renderer/textures/FontDefinition.h"
#include "engine/scene2d/nodes/Protocols.h"
#include "engine/scene2d/text/Label.h"
#include "engine/ui/widget/Widget.h"

#include <string>

namespace veved2d {
namespace ui {

// Fits a widget's label: scale 1 while the widget ignores content
// adaptation, else scaled per axis to the content size (scale 1 and left in
// place when the label is empty in an axis); then centred. Returns the scale
// set, or (0, 0) when the label was not placed.
Vec2 fitLabelToWidget(Label* label, const Size& contentSize, bool ignoreSize);

// A string in a TrueType or system font, with alignment, a text area,
// effects, and an optional growth while it is pressed.
class Text : public Widget, public BlendProtocol {
public:
    enum class Type { SYSTEM = 0, TTF = 1 };

    static Text* create();
    static Text* create(const std::string& textContent, const std::string& fontName, float fontSize);
    static Ref* createInstance();

    ~Text() override;

    // Added virtual operations, in this order.
    // The text's natural size when the widget fits it to its own size.
    virtual Size getAutoRenderSize();
    virtual Sprite* getLetter(int letterIndex);
    virtual bool init(const std::string& textContent, const std::string& fontName, float fontSize);

    void setString(const std::string& text);
    const std::string& getString() const;
    int getStringLength();

    // An existing file is a TrueType font; any other name a system font.
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    Type getType() const { return _type; }

    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const;
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const;

    void setTouchScaleChangeEnabled(bool enabled) { _touchScaleChangeEnabled = enabled; }
    bool isTouchScaleChangeEnabled() const { return _touchScaleChangeEnabled; }

    void enableShadow(const Color4B& shadowColor = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    void enableOutline(const Color4B& outlineColor, int outlineSize = 1);
    // Only for a TrueType font.
    void enableGlow(const Color4B& glowColor);
    void disableEffect();
    void disableEffect(LabelEffect effect);
    LabelEffect getLabelEffectType() const;
    bool isShadowEnabled() const;
    Size getShadowOffset() const;
    float getShadowBlurRadius() const;
    Color4B getShadowColor() const;
    int getOutlineSize() const;
    Color4B getEffectColor() const;

    bool init() override;
    std::string getDescription() const override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;

protected:
    template <class>
    friend struct binder::Construct;
    Text();

    void createRenderers() override;
    void showNormalState() override;
    void showPressedState() override;
    void showDisabledState() override;
    void handleSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyOwnProperties(Widget* model) override;

    void labelScaleChangedWithSize();
    void labelSizeChanged();

    bool _touchScaleChangeEnabled = false;
    float _normalScaleValueX = 1.0f;
    float _normalScaleValueY = 1.0f;
    std::string _fontName = "Thonburi";
    float _fontSize = 10.0f;
    float _onSelectedScaleOffset = 0.5f;
    // Owned (ownRenderer), and a protected child.
    Retained<Label> _labelRenderer;
    bool _labelRendererAdaptDirty = true;
    Type _type = Type::SYSTEM;
};

} // namespace ui
} // namespace veved2d
