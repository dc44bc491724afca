/*
 * Declares the WidgetReader subclass for check boxes, with members supplied by
 * VEVED_WIDGET_CLASS_READER.
 */
#pragma once

#include "engine/editor-support/studio/readers/widgets/WidgetReader.h"

namespace vevedstudio {

class CheckBoxReader : public WidgetReader {
    VEVED_WIDGET_CLASS_READER(CheckBoxReader)
};

} // namespace vevedstudio
