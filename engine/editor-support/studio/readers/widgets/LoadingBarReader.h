/*
 * Declares the loading bar reader, built directly on the widget reader.
 */
#pragma once

#include "engine/editor-support/studio/readers/widgets/WidgetReader.h"

namespace vevedstudio {

class LoadingBarReader : public WidgetReader {
    VEVED_WIDGET_CLASS_READER(LoadingBarReader)
};

} // namespace vevedstudio
