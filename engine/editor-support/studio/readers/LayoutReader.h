#pragma once

#include "engine/editor-support/studio/readers/WidgetReader.h"

namespace veved2d {
namespace ui {
class Layout;
}
}

namespace vevedstudio {

class LayoutReader : public WidgetReader {
    VEVED_WIDGET_CLASS_READER(LayoutReader)

protected:
    // The layout part of a .csd element, shared with the page view.
    flatbuffers::Offset<flatbuffers::Table> layoutPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder);
    void applyLayoutTable(veved2d::ui::Layout* layout, const csb::CsbLayoutProps* t);
};

} // namespace vevedstudio
