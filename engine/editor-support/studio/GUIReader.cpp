/*
 * Makes the shared interface reader on first use; its constructor registers the widget readers, so
 * this happens again after destroyInstance and a new getInstance.
 */
#include "engine/editor-support/studio/GUIReader.h"

#include "engine/editor-support/studio/readers/WidgetReaders.h"

namespace vevedstudio {

namespace {
GUIReader* s_guiReader = nullptr;
}

GUIReader* GUIReader::getInstance()
{
    if (!s_guiReader)
        s_guiReader = new GUIReader();
    return s_guiReader;
}

void GUIReader::destroyInstance()
{
    delete s_guiReader;
    s_guiReader = nullptr;
}

GUIReader::GUIReader()
{
    registerWidgetReaders();
}

} // namespace vevedstudio
