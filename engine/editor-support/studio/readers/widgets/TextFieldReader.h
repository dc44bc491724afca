/*
 * Declares the widget reader that stores and restores text input fields.
 */
#pragma once

#include "engine/editor-support/studio/readers/widgets/WidgetReader.h"

namespace vevedstudio {

class TextFieldReader : public WidgetReader {
    VEVED_WIDGET_CLASS_READER(TextFieldReader)
};

} // namespace vevedstudio
