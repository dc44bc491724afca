/*
 * Declares the widget reader that stores and restores character-map text widgets.
 */
#pragma once

#include "engine/editor-support/studio/readers/widgets/WidgetReader.h"

namespace vevedstudio {

class TextAtlasReader : public WidgetReader {
    VEVED_WIDGET_CLASS_READER(TextAtlasReader)
};

} // namespace vevedstudio
