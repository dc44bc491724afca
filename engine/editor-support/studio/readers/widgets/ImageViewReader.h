/*
 * Declares the WidgetReader subclass for image views, with members supplied by
 * VEVED_WIDGET_CLASS_READER.
 */
#pragma once

#include "engine/editor-support/studio/readers/widgets/WidgetReader.h"

namespace vevedstudio {

class ImageViewReader : public WidgetReader {
    VEVED_WIDGET_CLASS_READER(ImageViewReader)
};

} // namespace vevedstudio
