#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/Vec2.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Protocols.h"

#include <string>

namespace veved2d {

// The older bitmap-font label: draws nothing itself, forwards to an inner
// label child and mirrors its content size.
class LabelBMFont : public Node, public LabelProtocol, public BlendProtocol {
public:
    static LabelBMFont* create();
    static LabelBMFont* create(const std::string& text, const std::string& fntFile, float width = 0,
                               TextHAlignment alignment = TextHAlignment::LEFT,
                               const Vec2& imageOffset = Vec2::ZERO);

    LabelBMFont();
    ~LabelBMFont() override = default;

    bool initWithString(const std::string& text, const std::string& fntFile, float width = 0,
                        TextHAlignment alignment = TextHAlignment::LEFT, const Vec2& imageOffset = Vec2::ZERO);

    // Virtual operations added by the wrapper, in slot order.
    virtual void setAlignment(TextHAlignment alignment);
    virtual void setWidth(float width);
    virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);
    virtual Sprite* getLetter(int letterIndex);

    void setFntFile(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getFntFile() const { return _fntFile; }
    Label* getInnerLabel() const { return _label.get(); }

    // Node overrides.
    std::string getDescription() const override;
    const Size& getContentSize() const override;
    // The letter sprite of that index, never a child found by tag.
    Node* getChildByTag(int tag) const override;
    Rect getBoundingBox() const override;
    void setColor(const Color3B& color) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override;

    // LabelProtocol and BlendProtocol.
    void setString(const std::string& text) override;
    const std::string& getString() const override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;

private:
    void mirrorInnerSize() const;

    std::string _fntFile;
    // Also a child, which a script can remove: held so that the wrapper
    // goes on forwarding to it.
    Retained<Label> _label;
};

} // namespace veved2d
