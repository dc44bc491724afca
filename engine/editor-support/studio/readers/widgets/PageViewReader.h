/*
 * Declares the page view reader, derived from the layout reader.
 */
#pragma once

#include "engine/editor-support/studio/readers/widgets/LayoutReader.h"

namespace vevedstudio {

class PageViewReader : public LayoutReader {
    VEVED_WIDGET_CLASS_READER(PageViewReader)
};

} // namespace vevedstudio
