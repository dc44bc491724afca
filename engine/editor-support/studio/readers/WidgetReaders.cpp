#include "engine/editor-support/studio/readers/WidgetReaders.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/readers/ButtonReader.h"
#include "engine/editor-support/studio/readers/WidgetReader.h"

namespace vevedstudio {

void registerWidgetReaders()
{
    using veved2d::ObjectFactory;
    ObjectFactory::TInfo("WidgetReader", &WidgetReader::createInstance);
    ObjectFactory::TInfo("ButtonReader", &ButtonReader::createInstance);
}

} // namespace vevedstudio
