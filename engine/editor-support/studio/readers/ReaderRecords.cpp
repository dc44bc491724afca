/*
 * Maps reader class names to their creator functions and enters them in the ObjectFactory, so that
 * readers can be created by name. Two tables exist, one for node readers and one for widget
 * readers, and each has a function that passes it to the shared registerAll. The tables hold only
 * names and function pointers, so building or registering them creates no reader. Registration
 * happens when one of the two register functions is called, which must come before the first
 * lookup of a name that relies on it.
 */
#include "engine/editor-support/studio/readers/ReaderRecords.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/readers/ReaderRecords.h"
#include "engine/editor-support/studio/readers/nodes/ArmatureNodeReader.h"
#include "engine/editor-support/studio/readers/nodes/BoneNodeReader.h"
#include "engine/editor-support/studio/readers/nodes/GameMapReader.h"
#include "engine/editor-support/studio/readers/nodes/NodeReader.h"
#include "engine/editor-support/studio/readers/nodes/ParticleReader.h"
#include "engine/editor-support/studio/readers/nodes/SingleNodeReader.h"
#include "engine/editor-support/studio/readers/nodes/SpriteReader.h"
#include "engine/editor-support/studio/readers/nodes3d/GameNode3DReader.h"
#include "engine/editor-support/studio/readers/nodes3d/Light3DReader.h"
#include "engine/editor-support/studio/readers/nodes3d/Node3DReader.h"
#include "engine/editor-support/studio/readers/nodes3d/Particle3DReader.h"
#include "engine/editor-support/studio/readers/nodes3d/Sprite3DReader.h"
#include "engine/editor-support/studio/readers/nodes3d/UserCameraReader.h"
#include "engine/editor-support/studio/readers/widgets/ButtonReader.h"
#include "engine/editor-support/studio/readers/widgets/CheckBoxReader.h"
#include "engine/editor-support/studio/readers/widgets/ImageViewReader.h"
#include "engine/editor-support/studio/readers/widgets/LayoutReader.h"
#include "engine/editor-support/studio/readers/widgets/ListViewReader.h"
#include "engine/editor-support/studio/readers/widgets/LoadingBarReader.h"
#include "engine/editor-support/studio/readers/widgets/PageViewReader.h"
#include "engine/editor-support/studio/readers/widgets/ScrollViewReader.h"
#include "engine/editor-support/studio/readers/widgets/SliderReader.h"
#include "engine/editor-support/studio/readers/widgets/TabControlReader.h"
#include "engine/editor-support/studio/readers/widgets/TextAtlasReader.h"
#include "engine/editor-support/studio/readers/widgets/TextBMFontReader.h"
#include "engine/editor-support/studio/readers/widgets/TextFieldReader.h"
#include "engine/editor-support/studio/readers/widgets/TextReader.h"
#include "engine/editor-support/studio/readers/widgets/WidgetReader.h"

namespace vevedstudio {

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. Initialization of a function-local static is thread-safe in C++.
const std::vector<ReaderRecord>& nodeReaderRecords()
{
    // The string is the lookup key and must match the name that callers ask the factory for. A new
    // node reader needs an entry here and its header included above.
    static const std::vector<ReaderRecord> records = {
        {"NodeReader", &NodeReader::createInstance},
        {"SingleNodeReader", &SingleNodeReader::createInstance},
        {"SpriteReader", &SpriteReader::createInstance},
        {"ParticleReader", &ParticleReader::createInstance},
        {"GameMapReader", &GameMapReader::createInstance},
        {"ButtonReader", &ButtonReader::createInstance},
        {"CheckBoxReader", &CheckBoxReader::createInstance},
        {"ImageViewReader", &ImageViewReader::createInstance},
        {"TextBMFontReader", &TextBMFontReader::createInstance},
        {"TextReader", &TextReader::createInstance},
        {"TextFieldReader", &TextFieldReader::createInstance},
        {"TextAtlasReader", &TextAtlasReader::createInstance},
        {"LoadingBarReader", &LoadingBarReader::createInstance},
        {"SliderReader", &SliderReader::createInstance},
        {"LayoutReader", &LayoutReader::createInstance},
        {"ScrollViewReader", &ScrollViewReader::createInstance},
        {"PageViewReader", &PageViewReader::createInstance},
        {"ListViewReader", &ListViewReader::createInstance},
        {"ArmatureNodeReader", &ArmatureNodeReader::createInstance},
        {"Node3DReader", &Node3DReader::createInstance},
        {"Sprite3DReader", &Sprite3DReader::createInstance},
        {"UserCameraReader", &UserCameraReader::createInstance},
        {"Particle3DReader", &Particle3DReader::createInstance},
        {"GameNode3DReader", &GameNode3DReader::createInstance},
        {"Light3DReader", &Light3DReader::createInstance},
        {"TabControlReader", &TabControlReader::createInstance},
        {"BoneNodeReader", &BoneNodeReader::createInstance},
        {"SkeletonNodeReader", &SkeletonNodeReader::createInstance},
    };
    return records;
}

// Apart from "WidgetReader", each name here is also in the node list with the same creator. A
// change to one of the shared entries has to be made in both lists, or the two registrations would
// disagree.
const std::vector<ReaderRecord>& widgetReaderRecords()
{
    static const std::vector<ReaderRecord> records = {
        {"WidgetReader", &WidgetReader::createInstance},
        {"ButtonReader", &ButtonReader::createInstance},
        {"CheckBoxReader", &CheckBoxReader::createInstance},
        {"SliderReader", &SliderReader::createInstance},
        {"ImageViewReader", &ImageViewReader::createInstance},
        {"LoadingBarReader", &LoadingBarReader::createInstance},
        {"TextAtlasReader", &TextAtlasReader::createInstance},
        {"TextReader", &TextReader::createInstance},
        {"TextBMFontReader", &TextBMFontReader::createInstance},
        {"TextFieldReader", &TextFieldReader::createInstance},
        {"LayoutReader", &LayoutReader::createInstance},
        {"PageViewReader", &PageViewReader::createInstance},
        {"ScrollViewReader", &ScrollViewReader::createInstance},
        {"ListViewReader", &ListViewReader::createInstance},
        {"TabControlReader", &TabControlReader::createInstance},
    };
    return records;
}

namespace {

// Works for either list and keeps no state of its own. Names are passed on in table order, without
// a check for one that is already registered.
void registerAll(const std::vector<ReaderRecord>& records)
{
    auto* factory = veved2d::ObjectFactory::getInstance();
    for (const ReaderRecord& r : records) {
        // A fresh default-constructed TInfo per record, filled field by field; the explicit
        // registerType call below is what hands it to the factory.
        veved2d::ObjectFactory::TInfo info;
        info._class = r.name;
        info._fun = r.create;
        factory->registerType(info);
    }
}

} // namespace

// Covers widgets as well, since the node list includes the button, text, layout and other widget
// readers, but not the plain "WidgetReader".
void registerNodeReaders()
{
    registerAll(nodeReaderRecords());
}

// Needed for "WidgetReader", which only this list has. When both functions are called, the shared
// names are registered twice with identical creators, so either order leads to the same name and
// creator pairs.
void registerWidgetReaders()
{
    registerAll(widgetReaderRecords());
}

} // namespace vevedstudio
