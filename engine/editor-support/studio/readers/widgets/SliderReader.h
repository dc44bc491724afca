/*
 * Declares the slider reader, built directly on the widget reader.
 */
#pragma once

#include "engine/editor-support/studio/readers/widgets/WidgetReader.h"

namespace vevedstudio {

class SliderReader : public WidgetReader {
    VEVED_WIDGET_CLASS_READER(SliderReader)
};

} // namespace vevedstudio
