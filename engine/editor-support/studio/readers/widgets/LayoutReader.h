#pragma once

#include "engine/editor-support/studio/readers/widgets/WidgetReader.h"

namespace veved2d {
namespace ui {
class Layout;
}
}

namespace vevedstudio {

class LayoutReader : public WidgetReader {
    VEVED_WIDGET_CLASS_READER(LayoutReader)

protected:
    // The twelve layout fields that the page, scroll and list view tables
    // begin with (same slots), read from a .csd element.
    struct LayoutXml {
        flatbuffers::Offset<csb::CsbNodeProps> nodeProps;
        flatbuffers::Offset<csb::ResourceData> fileData;
        bool clipAble = false;
        csb::CsbColor singleColor{255, 0, 0, 0}, firstColor{255, 0, 0, 0}, endColor{255, 0, 0, 0};
        int comboBoxIndex = 0;
        uint8_t backColorAlpha = 255;
        csb::CsbColorVector colorVector{0, -0.5f};
        csb::CsbCapInsets capInsets{0, 0, 0, 0};
        csb::CsbFlatSize scale9Size{0, 0};
        bool scale9Enable = false;
    };
    LayoutXml readLayoutXml(const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder);
    template <class B>
    static void addLayoutFields(B& props, const LayoutXml& x)
    {
        props.add_nodeProps(x.nodeProps);
        props.add_fileData(x.fileData);
        props.add_clipAble(x.clipAble);
        props.add_singleColor(&x.singleColor);
        props.add_firstColor(&x.firstColor);
        props.add_endColor(&x.endColor);
        props.add_comboBoxIndex(x.comboBoxIndex);
        props.add_backColorAlpha(x.backColorAlpha);
        props.add_colorVector(&x.colorVector);
        props.add_capInsets(&x.capInsets);
        props.add_scale9Size(&x.scale9Size);
        props.add_scale9Enable(x.scale9Enable);
    }
    // The table steps before the common properties (background, image,
    // node colour) and the size after them, over the layout fields of any
    // of the four tables.
    void applyLayoutBackground(veved2d::ui::Layout* layout, const flatbuffers::Table* table);
    void applyLayoutSize(veved2d::ui::Layout* layout, const flatbuffers::Table* table);
    static const flatbuffers::Table* nodePropsOf(const flatbuffers::Table* table);
};

} // namespace vevedstudio
