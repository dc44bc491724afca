#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/Vec2.h"
#include "engine/renderer/textures/FontDefinition.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Protocols.h"

#include <string>

namespace veved2d {

// The older system-font label with its shadow and stroke calls: draws
// nothing itself, forwards to an inner label child and mirrors its content
// size at the next visit.
class LabelTTF : public Node, public LabelProtocol, public BlendProtocol {
public:
    static LabelTTF* create();
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                            TextVAlignment vAlignment = TextVAlignment::TOP);
    static LabelTTF* createWithFontDefinition(const std::string& text, const FontDefinition& textDefinition);

    LabelTTF();
    ~LabelTTF() override = default;

    bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                        TextVAlignment vAlignment = TextVAlignment::TOP);
    bool initWithStringAndTextDefinition(const std::string& text, const FontDefinition& textDefinition);

    // Virtual operations added by the wrapper, in slot order.
    virtual void setFlippedX(bool flippedX);
    virtual void setFlippedY(bool flippedY);

    void setTextDefinition(const FontDefinition& textDefinition);
    const FontDefinition& getTextDefinition();

    void enableShadow(const Size& shadowOffset, float shadowOpacity, float shadowBlur, bool updateTexture = true);
    void disableShadow(bool updateTexture = true);
    void enableStroke(const Color3B& strokeColor, float strokeSize, bool updateTexture = true);
    void disableStroke(bool updateTexture = true);
    void setFontFillColor(const Color3B& tintColor, bool updateTexture = true);

    void setFontName(const std::string& fontName);
    const std::string& getFontName() const;
    void setFontSize(float fontSize);
    float getFontSize() const;
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const;
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const;
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const;

    Label* getInnerLabel() const { return _label.get(); }
    bool isContentDirty() const { return _contentDirty; }

    // Node overrides.
    std::string getDescription() const override;
    const Size& getContentSize() const override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;
    Rect getBoundingBox() const override;

    // LabelProtocol and BlendProtocol.
    void setString(const std::string& text) override;
    const std::string& getString() const override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;

private:
    void mirrorLabelSize() const;

    // Also a child, which a script can remove: held so that the wrapper
    // goes on forwarding to it.
    Retained<Label> _label;
    bool _contentDirty = false;
    FontDefinition _fontDefinition;
};

} // namespace veved2d
