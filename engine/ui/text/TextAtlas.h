#pragma once

#include "engine/base/ResourceRecord.h"
#include "engine/base/Retained.h"
#include "engine/ui/widget/Widget.h"

#include <string>

namespace veved2d {

class Label;

namespace ui {

// A string drawn from a character-map image of fixed-size glyph cells.
class TextAtlas : public Widget {
public:
    static TextAtlas* create();
    static TextAtlas* create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap);
    static Ref* createInstance();

    ~TextAtlas() override;

    // The first character of startCharMap is the code of the first cell (0
    // for an empty string).
    void setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                     int itemHeight, const std::string& startCharMap);
    void setString(const std::string& value);
    const std::string& getString() const;
    int getStringLength();
    ResourceRecord getRenderFile() const;

    std::string getDescription() const override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    void adaptRenderers() override;

protected:
    template <class>
    friend struct binder::Construct;
    TextAtlas();

    void createRenderers() override;
    void handleSizeChanged() override;
    Widget* createCloneInstance() override;
    void copyOwnProperties(Widget* model) override;

    // Owned (ownRenderer), and a protected child.
    Retained<Label> _labelAtlasRenderer;
    std::string _stringValue;
    std::string _charMapFileName;
    int _itemWidth = 0;
    int _itemHeight = 0;
    std::string _startCharMap;
    bool _labelAtlasRendererAdaptDirty = true;
};

} // namespace ui
} // namespace veved2d
