/*
 * Pairs fifteen widget reader names with the createInstance functions of the classes of the same
 * names and hands the pairs to the object factory. It passes function addresses, so registering
 * builds no reader. A reader's shared instance comes into being when its creator is first called.
 */
#include "engine/editor-support/studio/readers/WidgetReaders.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/readers/ButtonReader.h"
#include "engine/editor-support/studio/readers/CheckBoxReader.h"
#include "engine/editor-support/studio/readers/ImageViewReader.h"
#include "engine/editor-support/studio/readers/LayoutReader.h"
#include "engine/editor-support/studio/readers/ListViewReader.h"
#include "engine/editor-support/studio/readers/LoadingBarReader.h"
#include "engine/editor-support/studio/readers/PageViewReader.h"
#include "engine/editor-support/studio/readers/ScrollViewReader.h"
#include "engine/editor-support/studio/readers/SliderReader.h"
#include "engine/editor-support/studio/readers/TabControlReader.h"
#include "engine/editor-support/studio/readers/TextAtlasReader.h"
#include "engine/editor-support/studio/readers/TextBMFontReader.h"
#include "engine/editor-support/studio/readers/TextFieldReader.h"
#include "engine/editor-support/studio/readers/TextReader.h"
#include "engine/editor-support/studio/readers/WidgetReader.h"

namespace vevedstudio {

void registerWidgetReaders()
{
    using veved2d::ObjectFactory;
    // Constructing the TInfo does the registering; the unnamed object itself is gone at the end of
    // its statement. Taking a creator's address here also makes the linker bring in that reader's
    // code when the engine is linked as a static library.
    ObjectFactory::TInfo("WidgetReader", &WidgetReader::createInstance);
    ObjectFactory::TInfo("ButtonReader", &ButtonReader::createInstance);
    ObjectFactory::TInfo("CheckBoxReader", &CheckBoxReader::createInstance);
    ObjectFactory::TInfo("SliderReader", &SliderReader::createInstance);
    ObjectFactory::TInfo("ImageViewReader", &ImageViewReader::createInstance);
    ObjectFactory::TInfo("LoadingBarReader", &LoadingBarReader::createInstance);
    ObjectFactory::TInfo("TextAtlasReader", &TextAtlasReader::createInstance);
    ObjectFactory::TInfo("TextReader", &TextReader::createInstance);
    ObjectFactory::TInfo("TextBMFontReader", &TextBMFontReader::createInstance);
    ObjectFactory::TInfo("TextFieldReader", &TextFieldReader::createInstance);
    ObjectFactory::TInfo("LayoutReader", &LayoutReader::createInstance);
    ObjectFactory::TInfo("PageViewReader", &PageViewReader::createInstance);
    ObjectFactory::TInfo("ScrollViewReader", &ScrollViewReader::createInstance);
    ObjectFactory::TInfo("ListViewReader", &ListViewReader::createInstance);
    // A further widget reader needs its header included above and its own line here.
    ObjectFactory::TInfo("TabControlReader", &TabControlReader::createInstance);
}

} // namespace vevedstudio
