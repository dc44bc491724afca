/*
 * Declares the WidgetReader subclass for buttons, with members supplied by
 * VEVED_WIDGET_CLASS_READER.
 */
#pragma once

#include "engine/editor-support/studio/readers/widgets/WidgetReader.h"

namespace vevedstudio {

class ButtonReader : public WidgetReader {
    VEVED_WIDGET_CLASS_READER(ButtonReader)
};

} // namespace vevedstudio
