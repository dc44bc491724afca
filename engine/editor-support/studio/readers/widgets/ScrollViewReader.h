/*
 * Declares the scroll view reader, which the list view reader extends.
 */
#pragma once

#include "engine/editor-support/studio/readers/widgets/LayoutReader.h"

namespace vevedstudio {

class ScrollViewReader : public LayoutReader {
    VEVED_WIDGET_CLASS_READER(ScrollViewReader)
};

} // namespace vevedstudio
