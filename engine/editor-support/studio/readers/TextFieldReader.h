/*
 * A WidgetReader whose own members all come from one macro.
 */
#pragma once

#include "engine/editor-support/studio/readers/WidgetReader.h"

namespace vevedstudio {

class TextFieldReader : public WidgetReader {
    VEVED_WIDGET_CLASS_READER(TextFieldReader)
};

} // namespace vevedstudio
