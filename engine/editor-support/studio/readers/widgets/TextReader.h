/*
 * Declares the widget reader that stores and restores font text.
 */
#pragma once

#include "engine/editor-support/studio/readers/widgets/WidgetReader.h"

namespace vevedstudio {

class TextReader : public WidgetReader {
    VEVED_WIDGET_CLASS_READER(TextReader)
};

} // namespace vevedstudio
