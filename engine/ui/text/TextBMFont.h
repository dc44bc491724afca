#pragma once

#include "engine/base/ResourceRecord.h"
#include "engine/base/Retained.h"
#include "engine/ui/widget/Widget.h"

#include <string>

namespace veved2d {

class Label;

namespace ui {

// A string in a bitmap font.
class TextBMFont : public Widget {
public:
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& filename);
    static Ref* createInstance();

    ~TextBMFont() override;

    // An empty name does nothing.
    void setFntFile(const std::string& fileName);
    void setString(const std::string& value);
    // The last string given, whatever the label shows.
    const std::string& getString() const { return _stringValue; }
    int getStringLength();
    ResourceRecord getRenderFile() const;
    // A fresh, empty label; the font and string are not re-applied.
    void resetRender();

    std::string getDescription() const override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    template <class>
    friend struct binder::Construct;
    TextBMFont();

    void createRenderers() override;
    void handleSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyOwnProperties(Widget* model) override;

    // Owned (ownRenderer), and a protected child.
    Retained<Label> _labelBMFontRenderer;
    std::string _fntFileName;
    std::string _stringValue;
    bool _labelBMFontRendererAdaptDirty = true;
};

} // namespace ui
} // namespace veved2d
