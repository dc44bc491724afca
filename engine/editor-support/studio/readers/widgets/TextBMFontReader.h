/*
 * Declares the widget reader that stores and restores bitmap-font text widgets.
 */
#pragma once

#include "engine/editor-support/studio/readers/widgets/WidgetReader.h"

namespace vevedstudio {

class TextBMFontReader : public WidgetReader {
    VEVED_WIDGET_CLASS_READER(TextBMFontReader)
};

} // namespace vevedstudio
