/*
 * Writes and applies the property tables of two scene entries, an embedded scene file and a sound
 * component. Both tables nest the common node properties, which NodeReader builds first on export
 * and receives back through setPropsFromTable. The sound fields take a separate path:
 * createComAudio turns them into a component and leaves attaching it to the caller. The scene's
 * file name and speed are written here but not applied by setPropsFromTable.
 */
#include "engine/editor-support/studio/readers/nodes/ProjectNodeReader.h"

#include "engine/editor-support/studio/components/ComAudio.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/editor-support/studio/readers/nodes/NodeReader.h"

#include <tinyxml2.h>

#include <cstring>

namespace vevedstudio {

using namespace csb;

VEVED_READER_INSTANCE(ProjectNodeReader)
VEVED_READER_INSTANCE(ComAudioReader)

namespace {

// Serves the sound table too, by reading it as a project node table. FlatBuffers finds a field
// through its vtable slot, so this holds as long as nodeProps keeps the same slot in both schemas.
const flatbuffers::Table* commonOf(const flatbuffers::Table* t)
{
    // Slot 4 of both tables is the common one.
    return reinterpret_cast<const flatbuffers::Table*>(readers::tableAs<CsbProjectNodeProps>(t)->nodeProps());
}

} // namespace

flatbuffers::Offset<flatbuffers::Table> ProjectNodeReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                              flatbuffers::FlatBufferBuilder* builder)
{
    auto nodeProps = NodeReader::getInstance()->createPropsFromXML(objectData, builder);
    float speed = 1.0f;
    if (const tinyxml2::XMLAttribute* a = objectData->FindAttribute("InnerActionSpeed"))
        speed = readers::xmlFloat(a->Value());
    std::string fileName;
    const readers::XmlResource res = readers::xmlResource(objectData, "FileData");
    // The table names the binary scene instead of the editor's source: "ui/Menu.csd" becomes
    // "ui/Menu.csb", and a name without a dot just gains the ending. An empty path leaves the name
    // empty and does not become a bare ".csb".
    if (!res.path.empty()) {
        const size_t dot = res.path.rfind('.');
        fileName = (dot == std::string::npos ? res.path : res.path.substr(0, dot)) + ".csb";
    }
    auto name = builder->CreateString(fileName);
    auto props = CreateCsbProjectNodeProps(*builder, flatbuffers::Offset<CsbNodeProps>(nodeProps.o), name, speed);
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

void ProjectNodeReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* projectOptions)
{
    NodeReader::getInstance()->setPropsFromTable(node, commonOf(projectOptions));
}

flatbuffers::Offset<flatbuffers::Table> ComAudioReader::createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                                           flatbuffers::FlatBufferBuilder* builder)
{
    auto nodeProps = NodeReader::getInstance()->createPropsFromXML(objectData, builder);
    bool loop = false;
    int volume = 0;
    std::string name;
    for (auto* a = objectData->FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(a->Name(), "Loop") == 0) {
            loop = readers::xmlBool(a->Value());
        } else if (std::strcmp(a->Name(), "Volume") == 0) {
            // The range is checked before the cast because converting an out-of-range float to int
            // is undefined behaviour. NaN fails both comparisons and so gives 0 as well; 80.9
            // gives 80.
            const float v = readers::xmlFloat(a->Value());
            // Truncated toward zero; values outside int's range keep 0.
            volume = (v > -2147483648.0f && v < 2147483648.0f) ? static_cast<int>(v) : 0;
        } else if (std::strcmp(a->Name(), "Name") == 0) {
            name = a->Value();
        }
    }
    const readers::XmlResource res = readers::xmlResource(objectData, "FileData");
    auto plist = builder->CreateString(res.plist);
    auto path = builder->CreateString(res.path);
    auto fileData = CreateResourceData(*builder, path, plist, 0);
    auto nameOff = builder->CreateString(name);
    auto props = CreateCsbComAudioProps(*builder, flatbuffers::Offset<CsbNodeProps>(nodeProps.o), nameOff, false, loop,
                                        volume, fileData);
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

void ComAudioReader::setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* audioOptions)
{
    NodeReader::getInstance()->setPropsFromTable(node, commonOf(audioOptions));
}

ComAudio* ComAudioReader::createComAudio(const flatbuffers::Table* audioOptions)
{
    const auto* t = readers::tableAs<CsbComAudioProps>(audioOptions);
    ComAudio* audio = ComAudio::create();
    // A file is set just for resource type 0, the value createPropsFromXML writes. Without one the
    // component is still returned, with its loop flag and name set.
    if (const ResourceData* res = t->fileData()) {
        if (res->resourceType() == 0)
            audio->setFile(readers::text(res->path()));
    }
    audio->setLoop(t->loop());
    audio->setName(readers::text(t->name()));
    return audio;
}

} // namespace vevedstudio
