/*
 * Converts an armature node from XML to a CsbArmatureNodeProps table and builds the live armature
 * back from such a table. Creation loads the data file, initialises the armature under the name
 * taken from that file, starts or holds its animation, and then lets NodeReader apply the common
 * properties. The data manager and the file search paths are shared by the whole program, so what
 * is added to them here outlasts the node.
 */
#include "engine/editor-support/studio/readers/nodes/ArmatureNodeReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/ArmatureAnimation.h"
#include "engine/editor-support/studio/armature/ArmatureDataManager.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/editor-support/studio/readers/nodes/NodeReader.h"
#include "engine/platform/files/FileUtils.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>

using namespace vevedstudio::csb;
namespace readers = vevedstudio::readers;

namespace {
// Registers during static initialisation, before main and without any loader being constructed.
const veved2d::ObjectFactory::TInfo armatureNodeReaderFactoryRecord("ArmatureNodeReader",
                                                                    &ArmatureNodeReader::createInstance);
}

// The creator returns the shared instance, not a new object, so a pointer obtained from the
// factory goes stale once destroyInstance has run.
VEVED_READER_INSTANCE(ArmatureNodeReader)

std::string ArmatureNodeReader::armatureNameOf(const std::string& path)
{
    // Both separators are looked for, and the later one wins: in "a/b\hero.v2.json" they sit at 1
    // and 3, so the file starts at 4 and the name is "hero.v2".
    const size_t slash = path.rfind('/');
    const size_t backslash = path.rfind('\\');
    size_t start = 0;
    if (slash != std::string::npos)
        start = slash + 1;
    if (backslash != std::string::npos)
        start = std::max(start, backslash + 1);
    const std::string file = path.substr(start);
    const size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

flatbuffers::Offset<flatbuffers::Table> ArmatureNodeReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                               flatbuffers::FlatBufferBuilder* builder)
{
    // The common properties, the strings and the resource table must be finished before the props
    // builder opens, because FlatBuffers cannot nest one table inside another under construction.
    auto nodeProps = vevedstudio::NodeReader::getInstance()->createPropsFromXML(objectData, builder);
    bool isLoop = false, isAutoPlay = false;
    std::string animation;
    for (auto* a = objectData->FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(a->Name(), "IsLoop") == 0)
            isLoop = readers::xmlBool(a->Value());
        else if (std::strcmp(a->Name(), "IsAutoPlay") == 0)
            isAutoPlay = readers::xmlBool(a->Value());
        else if (std::strcmp(a->Name(), "CurrentAnimationName") == 0)
            animation = a->Value();
    }
    const readers::XmlResource res = readers::xmlResource(objectData, "FileData");
    auto path = builder->CreateString(res.path);
    auto fileData = CreateCsbResourceItemData(*builder, 0, path);
    auto animationOff = builder->CreateString(animation);
    // False differs from the format's default, so both flags are written.
    CsbArmatureNodePropsBuilder props(*builder);
    props.add_nodeProps(flatbuffers::Offset<CsbNodeProps>(nodeProps.o));
    props.add_fileData(fileData);
    // AddElement without a default argument stores the byte whatever its value, where the
    // generated add function would drop one equal to the default.
    props.fbb_.AddElement<uint8_t>(CsbArmatureNodeProps::VT_ISLOOP, isLoop ? 1 : 0);
    props.fbb_.AddElement<uint8_t>(CsbArmatureNodeProps::VT_ISAUTOPLAY, isAutoPlay ? 1 : 0);
    props.add_currentAnimationName(animationOff);
    return flatbuffers::Offset<flatbuffers::Table>(props.Finish().o);
}

void ArmatureNodeReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* armatureOptions)
{
    auto* armature = dynamic_cast<vevedstudio::Armature*>(node);
    if (!armature)
        return;
    const auto* t = readers::tableAs<CsbArmatureNodeProps>(armatureOptions);
    const std::string path = t->fileData() ? readers::text(t->fileData()->path()) : std::string();
    auto* files = veved2d::FileUtils::getInstance();
    // With no usable file the armature stays as created and no animation is started.
    if (path.empty() || !files->isFileExist(path))
        return;
    const std::string fullPath = files->fullPathForFilename(path);
    const size_t slash = fullPath.rfind('/');
    // The folder keeps its final slash: "res/hero/hero.json" gives "res/hero/". The check below
    // compares exact text, so loading again from the same folder adds no second entry.
    const std::string dir = slash == std::string::npos ? fullPath : fullPath.substr(0, slash + 1);
    const std::vector<std::string> paths = files->getSearchPaths();
    if (std::find(paths.begin(), paths.end(), dir) == paths.end())
        files->addSearchPath(dir, false);

    // The file's data has to be in the manager before init asks for the armature by name. That
    // name comes from the file name, so renaming a data file changes which armature is requested.
    vevedstudio::ArmatureDataManager::getInstance()->addArmatureFileInfo(fullPath);
    armature->init(armatureNameOf(fullPath));
    const std::string animation = readers::text(t->currentAnimationName());
    if (t->isAutoPlay()) {
        armature->getAnimation()->play(animation, -1, t->isLoop() ? 1 : 0);
    } else {
        // An armature that does not start by itself still plays first, so that the animation is
        // selected, and is then held at frame 0.
        armature->getAnimation()->play(animation, -1, -1);
        armature->getAnimation()->gotoAndPause(0);
    }
}

veved2d::Node* ArmatureNodeReader::createNodeFromTable(const flatbuffers::Table* armatureOptions)
{
    vevedstudio::Armature* armature = vevedstudio::Armature::create();
    // The armature is loaded first, so the common properties, content size among them, are set on
    // an initialised armature and have the last word.
    setPropsFromTable(armature, armatureOptions);
    const auto* t = readers::tableAs<CsbArmatureNodeProps>(armatureOptions);
    vevedstudio::NodeReader::getInstance()->setPropsFromTable(
        armature, reinterpret_cast<const flatbuffers::Table*>(t->nodeProps()));
    return armature;
}
