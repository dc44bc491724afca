/*
 * Declares the list view reader, derived from the scroll view reader.
 */
#pragma once

#include "engine/editor-support/studio/readers/widgets/ScrollViewReader.h"

namespace vevedstudio {

class ListViewReader : public ScrollViewReader {
    VEVED_WIDGET_CLASS_READER(ListViewReader)
};

} // namespace vevedstudio
