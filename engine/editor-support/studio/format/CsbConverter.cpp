/*
 * Turns studio XML into FlatBuffers data: build parses a scene, nodeTree converts the node
 * hierarchy through one reader per class, and nodeAction converts the animation timelines. The
 * builders sit on a stack owned by the converter, and offsets collected in textureList belong to
 * the builder in use, so the list is emptied around each build. Strings, vectors and child tables
 * have to be finished before the table that refers to them is started, which explains the order of
 * the Create calls throughout. Language files take a separate path with a builder of their own.
 */
#include "engine/editor-support/studio/format/CsbConverter.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/format/CsbFile_generated.h"
#include "engine/editor-support/studio/format/CsbVerifier.h"
#include "engine/editor-support/studio/readers/nodes/GameMapReader.h"
#include "engine/editor-support/studio/readers/nodes3d/GameNode3DReader.h"
#include "engine/editor-support/studio/readers/nodes3d/Light3DReader.h"
#include "engine/editor-support/studio/readers/nodes3d/Node3DReader.h"
#include "engine/editor-support/studio/readers/nodes3d/Particle3DReader.h"
#include "engine/editor-support/studio/readers/nodes/NodeReader.h"
#include "engine/editor-support/studio/readers/nodes/ParticleReader.h"
#include "engine/editor-support/studio/readers/nodes/ProjectNodeReader.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/editor-support/studio/readers/nodes/SingleNodeReader.h"
#include "engine/editor-support/studio/readers/nodes3d/Sprite3DReader.h"
#include "engine/editor-support/studio/readers/nodes/SpriteReader.h"
#include "engine/editor-support/studio/readers/ReaderRecords.h"
#include "engine/editor-support/studio/readers/nodes3d/UserCameraReader.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/ui/controls/Button.h"
#include "engine/ui/controls/CheckBox.h"
#include "engine/ui/controls/ImageView.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/controls/LoadingBar.h"
#include "engine/ui/scroll/PageView.h"
#include "engine/ui/scroll/ScrollView.h"
#include "engine/ui/controls/Slider.h"
#include "engine/ui/text/Text.h"
#include "engine/ui/text/TextAtlas.h"
#include "engine/ui/text/TextBMFont.h"
#include "engine/ui/text/TextField.h"

#include <tinyxml2.h>

#include <cstring>
#include <fstream>

namespace vevedstudio {

using namespace csb;
using readers::xmlBool;
using readers::xmlFloat;
using readers::xmlInt;

namespace {

// The single instance, made on first use by getInstance and owned here until destroyInstance.
CsbConverter* g_converter = nullptr;

// Compares contents, so neither argument may be null; element names from the parser meet that,
// while an optional attribute must be tested first.
bool is(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

// Null when the attribute is absent, which lets callers tell a missing attribute from an empty
// one.
const char* attr(const tinyxml2::XMLElement* e, const char* name)
{
    return e->Attribute(name);
}

std::string attrText(const tinyxml2::XMLElement* e, const char* name)
{
    return readers::orEmpty(e->Attribute(name));
}

// The fallback covers only an absent attribute; one that is present goes to xmlInt whatever its
// text.
int attrInt(const tinyxml2::XMLElement* e, const char* name, int fallback = 0)
{
    const char* v = e->Attribute(name);
    return v ? xmlInt(v) : fallback;
}

float attrFloat(const tinyxml2::XMLElement* e, const char* name, float fallback = 0)
{
    const char* v = e->Attribute(name);
    return v ? xmlFloat(v) : fallback;
}

// An absent attribute counts as true. This serves a frame's "Tween" and also the "Value" of a
// visibility frame, so a frame that names neither is tweened and visible.
bool attrTween(const tinyxml2::XMLElement* e, const char* name)
{
    const char* v = e->Attribute(name);
    return v ? xmlBool(v) : true;
}

// The element's text, "" when it has none.
std::string textOf(const tinyxml2::XMLElement* e)
{
    return readers::orEmpty(e->GetText());
}

// A path that cannot be resolved and an empty file both give "", which build treats as failure.
std::string readFile(const std::string& path)
{
    auto* files = veved2d::FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(path);
    return full.empty() ? std::string() : files->getStringFromFile(full);
}

// Writes bytes to a file in binary mode; false when it cannot.
bool writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    // Binary mode matters because the buffer may hold bytes that text mode would translate as line
    // ends; an existing file is replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

flatbuffers::Offset<CsbEasing> easing(flatbuffers::FlatBufferBuilder& b, const tinyxml2::XMLElement* e)
{
    // A zero offset makes FlatBuffers leave the field out of the frame, so a frame without child
    // elements carries no easing at all.
    if (!e)
        return 0;
    const int type = attrInt(e, "Type", -1);
    std::vector<CsbPosition> points;
    // The points are grandchildren: the first child is the list, and each element inside it gives
    // one X/Y pair. Without a list an empty vector is still written.
    if (const tinyxml2::XMLElement* list = e->FirstChildElement()) {
        for (auto* p = list->FirstChildElement(); p; p = p->NextSiblingElement())
            points.emplace_back(attrFloat(p, "X"), attrFloat(p, "Y"));
    }
    auto pointsOff = b.CreateVectorOfStructs(points);
    return CreateCsbEasing(b, type, pointsOff);
}

} // namespace

CsbConverter* CsbConverter::getInstance()
{
    if (!g_converter)
        g_converter = new CsbConverter();
    return g_converter;
}

// Deleting the converter also frees any builder still on its stack, so pointers from
// buildFromCsdForSimulator end here. The null lets a later getInstance start afresh.
void CsbConverter::destroyInstance()
{
    delete g_converter;
    g_converter = nullptr;
}

// Each registration puts a creator under the name that nodeTree later builds by adding "Reader" to
// a class name, so a name changed here would no longer be found there.
CsbConverter::CsbConverter()
{
    // The readers this system has of the converter's eighteen names; a name
    // already registered keeps its creator.
    veved2d::ObjectFactory::TInfo("NodeReader", &NodeReader::createInstance);
    veved2d::ObjectFactory::TInfo("SingleNodeReader", &SingleNodeReader::createInstance);
    veved2d::ObjectFactory::TInfo("SpriteReader", &SpriteReader::createInstance);
    veved2d::ObjectFactory::TInfo("ParticleReader", &ParticleReader::createInstance);
    veved2d::ObjectFactory::TInfo("GameMapReader", &GameMapReader::createInstance);
    registerWidgetReaders();
    veved2d::ObjectFactory::TInfo("Node3DReader", &Node3DReader::createInstance);
    veved2d::ObjectFactory::TInfo("Sprite3DReader", &Sprite3DReader::createInstance);
    veved2d::ObjectFactory::TInfo("UserCameraReader", &UserCameraReader::createInstance);
    veved2d::ObjectFactory::TInfo("Particle3DReader", &Particle3DReader::createInstance);
    veved2d::ObjectFactory::TInfo("GameNode3DReader", &GameNode3DReader::createInstance);
    veved2d::ObjectFactory::TInfo("Light3DReader", &Light3DReader::createInstance);
}

CsbConverter::~CsbConverter()
{
    while (!_builders.empty())
        releaseBuilder();
}

// 0 or 1 is stored as the resource type in a frame, and 1 also makes nodeAction list the plist
// among the textures. "MarkedSubImage" counts as 0 only while the isSimulator member is set;
// build's forSimulator argument is a separate switch.
int CsbConverter::getResourceType(const std::string& type) const
{
    if (type == "Normal" || type == "Default")
        return 0;
    if (type == "MarkedSubImage" && isSimulator)
        return 0;
    return 1;
}

std::string CsbConverter::aliasClassName(const std::string& name)
{
    return csb::aliasClassName(name);
}

// The first cast that succeeds decides, so a class has to be tested before any class it derives
// from; keep the broader ScrollView and Layout tests at the end. An unmatched widget gets
// "WidgetReader", null gets an empty name.
std::string CsbConverter::readerNameOfWidget(const veved2d::Ref* widget)
{
    namespace ui = veved2d::ui;
    if (!widget)
        return std::string();
    if (dynamic_cast<const ui::Button*>(widget))
        return "ButtonReader";
    if (dynamic_cast<const ui::CheckBox*>(widget))
        return "CheckBoxReader";
    if (dynamic_cast<const ui::ImageView*>(widget))
        return "ImageViewReader";
    if (dynamic_cast<const ui::TextAtlas*>(widget))
        return "TextAtlasReader";
    if (dynamic_cast<const ui::TextBMFont*>(widget))
        return "TextBMFontReader";
    if (dynamic_cast<const ui::Text*>(widget))
        return "TextReader";
    if (dynamic_cast<const ui::LoadingBar*>(widget))
        return "LoadingBarReader";
    if (dynamic_cast<const ui::Slider*>(widget))
        return "SliderReader";
    if (dynamic_cast<const ui::TextField*>(widget))
        return "TextFieldReader";
    if (dynamic_cast<const ui::ListView*>(widget))
        return "ListViewReader";
    if (dynamic_cast<const ui::PageView*>(widget))
        return "PageViewReader";
    if (dynamic_cast<const ui::ScrollView*>(widget))
        return "ScrollViewReader";
    if (dynamic_cast<const ui::Layout*>(widget))
        return "LayoutReader";
    return "WidgetReader";
}

// Writes the string into the builder at once and keeps only its offset, so it must not be called
// while a table or vector is being built, and the offset means nothing in another builder.
void CsbConverter::addTexture(flatbuffers::FlatBufferBuilder* builder, const std::string& plist)
{
    textureList.push_back(builder->CreateString(plist));
}

// Frees the newest builder, last in first out, together with the finished bytes its
// GetBufferPointer gives. With no builder left it does nothing.
void CsbConverter::releaseBuilder()
{
    if (_builders.empty())
        return;
    flatbuffers::FlatBufferBuilder* b = _builders.back();
    _builders.pop_back();
    b->Clear();
    delete b;
}

// The returned builder stays on the converter's stack: the caller reads the buffer and then calls
// releaseBuilder. Null means the file was missing, empty, not a scene or nested too deeply, and
// leaves nothing to release.
flatbuffers::FlatBufferBuilder* CsbConverter::buildFromCsdForSimulator(const std::string& csdFile)
{
    return build(readFile(csdFile), true, false);
}

// An empty string means success; otherwise the text says what failed.
std::string CsbConverter::convertCsdToCsbFile(const std::string& csdFile, const std::string& csbFile)
{
    auto* files = veved2d::FileUtils::getInstance();
    if (csdFile.empty() || !files->isFileExist(csdFile))
        return ".csd file does not exist.";
    flatbuffers::FlatBufferBuilder* b = build(readFile(csdFile), false, true);
    if (!b)
        return ".csd file is not a valid scene.";

    // An existing target is found through the search paths; a new one does not resolve, so the
    // given path is used as it stands.
    std::string target = files->fullPathForFilename(csbFile);
    if (target.empty())
        target = csbFile;
    // The extension is replaced whatever it was, so "Main.csd" and "Main.csb" both end up as
    // "Main.csb".
    const size_t dot = target.rfind('.');
    if (dot != std::string::npos)
        target.erase(dot);
    target += ".csb";
    // The write has to come before releaseBuilder, because the bytes live inside the builder. The
    // release then happens whether or not the write succeeded.
    const bool written = writeFile(target, b->GetBufferPointer(), b->GetSize());
    releaseBuilder();
    return written ? std::string() : std::string("couldn't save files!");
}

flatbuffers::FlatBufferBuilder* CsbConverter::build(const std::string& text, bool forSimulator, bool fileVersion)
{
    if (text.empty())
        return nullptr;
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement())
        return nullptr;

    const tinyxml2::XMLElement* content = nullptr;
    // Goes down to the first child where there is one, otherwise on to the next sibling, and never
    // climbs back up. With a childless PropertyGroup followed by a Content with attributes that
    // wraps a plain Content, it reads the version, passes the outer Content and stops at the inner
    // one. A Content off that path is not found.
    for (const tinyxml2::XMLElement* e = doc.RootElement()->FirstChildElement(); e;) {
        if (is(e->Name(), "PropertyGroup"))
            csdVersion = attrText(e, "Version");
        if (is(e->Name(), "Content") && !e->FirstAttribute()) {
            content = e;
            break;
        }
        e = e->FirstChildElement() ? e->FirstChildElement() : e->NextSiblingElement();
    }
    // Files written to disk carry this fixed version in place of the one read from the scene.
    if (fileVersion)
        csdVersion = "2.1.0.0";
    if (!content)
        return nullptr;

    // Created only once the content is known, so the early returns above leave the stack
    // untouched. From here each exit either returns this builder or releases it.
    auto* b = new flatbuffers::FlatBufferBuilder(1024);
    _builders.push_back(b);
    // These may hold results of an earlier build; old offsets would point into a different buffer.
    _tooDeep = false;
    textureList.clear();
    texturePngList.clear();

    flatbuffers::Offset<CsbNodeTree> tree;
    flatbuffers::Offset<CsbNodeAction> action;
    std::vector<flatbuffers::Offset<CsbAnimationInfo>> infos;
    // The sections may come in any order, and a missing one leaves its offset at zero, so that
    // field is simply absent from the result. A repeated Animation or ObjectData replaces the
    // previous one, while AnimationList entries add up.
    for (auto* e = content->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (is(e->Name(), "Animation")) {
            action = nodeAction(e);
        } else if (is(e->Name(), "ObjectData")) {
            std::string classType = "NodeObjectData";
            if (const char* ctype = attr(e, "ctype")) {
                classType = ctype;
                // The two scene root types are read as plain nodes, as is a root without a type.
                if (classType == "GameNodeObjectData" || classType == "GameLayerObjectData")
                    classType = "NodeObjectData";
            }
            tree = nodeTree(e, classType, forSimulator, 1);
        } else if (is(e->Name(), "AnimationList")) {
            for (auto* info = e->FirstChildElement(); info; info = info->NextSiblingElement()) {
                auto name = b->CreateString(attrText(info, "Name"));
                infos.push_back(CreateCsbAnimationInfo(*b, name, attrInt(info, "StartIndex"), attrInt(info, "EndIndex")));
            }
        }
    }
    // One branch past the depth limit spoils the whole build, so a shortened tree is never handed
    // out.
    if (_tooDeep) {
        textureList.clear();
        releaseBuilder();
        return nullptr;
    }
    // All vectors and the version string are finished first, since the root table made in Finish
    // can only refer to data already in the buffer.
    auto infosOff = b->CreateVector(infos);
    auto pngs = b->CreateVector(texturePngList);
    auto textures = b->CreateVector(textureList);
    auto version = b->CreateString(csdVersion);
    b->Finish(CreateCsbFile(*b, version, textures, pngs, tree, action, infosOff));
    textureList.clear();
    texturePngList.clear();
    return b;
}

// Works on the builder in use and gives a zero offset when there is none. The element counts as
// level 1, however deep it lies in its own document.
flatbuffers::Offset<CsbNodeTree> CsbConverter::createNodeTree(const tinyxml2::XMLElement* objectData,
                                                              const std::string& classType)
{
    return nodeTree(objectData, classType, false, 1);
}

flatbuffers::Offset<CsbNodeTree> CsbConverter::createNodeTreeForSimulator(const tinyxml2::XMLElement* objectData,
                                                                          const std::string& classType)
{
    return nodeTree(objectData, classType, true, 1);
}

// Converts one node and, by recursion, its children. The children are complete before their
// parent's table is created, so the offsets it stores already exist.
flatbuffers::Offset<CsbNodeTree> CsbConverter::nodeTree(const tinyxml2::XMLElement* objectData,
                                                        const std::string& classType, bool forSimulator, int depth)
{
    flatbuffers::FlatBufferBuilder* b = getBuilder();
    if (!b || !objectData)
        return 0;
    // The flag, not the zero offset, reports the failure: zero is also the answer for a missing
    // builder or element. Each caller up the recursion checks it and stops.
    if (depth > csb::kMaxNodeDepth) {
        _tooDeep = true;
        return 0;
    }
    // "ButtonObjectData" is cut to "Button", which goes through the alias table and gains "Reader"
    // for the lookup. A type without that ending is used whole.
    const size_t cut = classType.find("ObjectData");
    const std::string className = cut == std::string::npos ? classType : classType.substr(0, cut);

    flatbuffers::Offset<flatbuffers::Table> data;
    if (className == "ProjectNode") {
        data = forSimulator ? simulatorProjectNode(objectData)
                            : ProjectNodeReader::getInstance()->createPropsFromXML(objectData, b);
    } else if (className == "SimpleAudio") {
        // This class has its reader named directly instead of going through the factory lookup
        // below.
        data = ComAudioReader::getInstance()->createPropsFromXML(objectData, b);
    } else {
        veved2d::Ref* object = veved2d::ObjectFactory::getInstance()->createObject(aliasClassName(className) + "Reader");
        // A class without a suitable reader is not an error: its data stays null, so the node is
        // written without options but keeps its name and children.
        if (auto* reader = dynamic_cast<NodeReaderProtocol*>(object))
            data = reader->createPropsFromXML(objectData, b);
    }
    flatbuffers::Offset<CsbOptions> options;
    if (!data.IsNull())
        options = CreateCsbOptions(*b, flatbuffers::Offset<CsbOptionsData>(data.o));

    std::vector<flatbuffers::Offset<CsbNodeTree>> children;
    if (const tinyxml2::XMLElement* list = objectData->FirstChildElement("Children")) {
        // Stops at the first branch that goes too deep; the vector then holds a zero offset, which
        // the return below keeps from ever being written.
        for (auto* child = list->FirstChildElement(); child && !_tooDeep; child = child->NextSiblingElement()) {
            const char* ctype = attr(child, "ctype");
            children.push_back(nodeTree(child, ctype ? ctype : "NodeObjectData", forSimulator, depth + 1));
        }
    }
    if (_tooDeep)
        return 0;
    auto classOff = b->CreateString(className);
    auto childrenOff = b->CreateVector(children);
    auto custom = b->CreateString(attrText(objectData, "CustomClassName"));
    return CreateCsbNodeTree(*b, classOff, childrenOff, options, custom);
}

// Writes a nested project as its common node properties, file path and inner action speed. The
// common properties come from NodeReader and go in as a sub-table, and a speed that is not given
// counts as 1.
flatbuffers::Offset<flatbuffers::Table> CsbConverter::simulatorProjectNode(const tinyxml2::XMLElement* objectData)
{
    flatbuffers::FlatBufferBuilder* b = getBuilder();
    auto nodeProps = NodeReader::getInstance()->createPropsFromXML(objectData, b);
    const float speed = attrFloat(objectData, "InnerActionSpeed", 1.0f);
    std::string fileName;
    // With several FileData elements the last one's path is kept; with none the name is an empty
    // string.
    for (auto* child = objectData->FirstChildElement("FileData"); child; child = child->NextSiblingElement("FileData"))
        fileName = attrText(child, "Path");
    auto name = b->CreateString(fileName);
    auto props = CreateCsbProjectNodeProps(*b, flatbuffers::Offset<CsbNodeProps>(nodeProps.o), name, speed);
    return flatbuffers::Offset<flatbuffers::Table>(props.o);
}

// Each child of the animation becomes one timeline, and its "Property" decides which frame table
// the entries use. A CsbFrame has one slot for each kind and only one is filled, so the position
// of the argument is what names the kind.
flatbuffers::Offset<CsbNodeAction> CsbConverter::nodeAction(const tinyxml2::XMLElement* animation)
{
    flatbuffers::FlatBufferBuilder& b = *getBuilder();
    std::vector<flatbuffers::Offset<CsbTimeline>> timelines;
    for (auto* tl = animation->FirstChildElement(); tl; tl = tl->NextSiblingElement()) {
        const std::string property = attrText(tl, "Property");
        std::vector<flatbuffers::Offset<CsbFrame>> frames;
        for (auto* f = tl->FirstChildElement(); f; f = f->NextSiblingElement()) {
            const int index = attrInt(f, "FrameIndex");
            const bool tween = attrTween(f, "Tween");
            if (property == "VisibleForFrame") {
                auto ease = easing(b, f->FirstChildElement());
                auto fr = CreateCsbBoolFrame(b, index, tween, attrTween(f, "Value"), ease);
                // The six zeros skip the kinds before it, putting the visibility frame in the
                // seventh slot; the zero slots are left out of the buffer.
                frames.push_back(CreateCsbFrame(b, 0, 0, 0, 0, 0, 0, fr));
            } else if (property == "Position") {
                auto ease = easing(b, f->FirstChildElement());
                // Positions, scales, colours and blend functions are structs stored inline in
                // their frame, so they are passed by address and need no offset beforehand.
                const CsbPosition pos(attrFloat(f, "X"), attrFloat(f, "Y"));
                frames.push_back(CreateCsbFrame(b, CreateCsbPointFrame(b, index, tween, &pos, ease)));
            } else if (property == "Scale" || property == "RotationSkew" || property == "AnchorPoint") {
                // These three properties share one table of X and Y; the property name stored with
                // the timeline is what tells them apart.
                auto ease = easing(b, f->FirstChildElement());
                const CsbScale scale(attrFloat(f, "X"), attrFloat(f, "Y"));
                frames.push_back(CreateCsbFrame(b, 0, CreateCsbScaleFrame(b, index, tween, &scale, ease)));
            } else if (property == "CColor") {
                int rgb[3] = {0, 0, 0};
                for (auto* c = f->FirstChildElement(); c; c = c->NextSiblingElement()) {
                    // Passing the current value as fallback means a child without R, G or B leaves
                    // the colour alone. A child with only R="200" gives 200, 0, 0.
                    rgb[0] = attrInt(c, "R", rgb[0]);
                    rgb[1] = attrInt(c, "G", rgb[1]);
                    rgb[2] = attrInt(c, "B", rgb[2]);
                }
                auto ease = easing(b, f->FirstChildElement());
                const CsbColor color(255, static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]),
                                     static_cast<uint8_t>(rgb[2]));
                frames.push_back(CreateCsbFrame(b, 0, 0, CreateCsbColorFrame(b, index, tween, &color, ease)));
            } else if (property == "FileData") {
                std::string path, plist;
                int type = 0;
                for (auto* c = f->FirstChildElement(); c; c = c->NextSiblingElement()) {
                    if (const char* v = attr(c, "Path"))
                        path = v;
                    if (const char* v = attr(c, "Plist"))
                        plist = v;
                    if (const char* v = attr(c, "Type")) {
                        // Each child with a type of 1 adds an entry to the texture list, even when
                        // its plist is empty or already listed. addTexture writes a string, so
                        // this has to happen before the frame's tables are begun.
                        type = getResourceType(v);
                        if (type == 1)
                            addTexture(&b, readers::orEmpty(attr(c, "Plist")));
                    }
                }
                auto plistOff = b.CreateString(plist);
                auto pathOff = b.CreateString(path);
                auto res = CreateResourceData(b, pathOff, plistOff, type);
                auto ease = easing(b, f->FirstChildElement());
                frames.push_back(CreateCsbFrame(b, 0, 0, 0, CreateCsbTextureFrame(b, index, tween, res, ease)));
            } else if (property == "FrameEvent") {
                auto value = b.CreateString(attrText(f, "Value"));
                auto ease = easing(b, f->FirstChildElement());
                frames.push_back(CreateCsbFrame(b, 0, 0, 0, 0, CreateCsbEventFrame(b, index, tween, value, ease)));
            } else if (property == "Alpha" || property == "ZOrder") {
                auto ease = easing(b, f->FirstChildElement());
                auto fr = CreateCsbIntFrame(b, index, tween, attrInt(f, "Value"), ease);
                frames.push_back(CreateCsbFrame(b, 0, 0, 0, 0, 0, fr));
            } else if (property == "ActionValue") {
                // An unknown or missing kind keeps 0 and so plays as "LoopAction".
                int type = 0;
                const std::string kind = attrText(f, "InnerActionType");
                if (kind == "LoopAction")
                    type = 0;
                else if (kind == "NoLoopAction")
                    type = 1;
                else if (kind == "SingleFrame")
                    type = 2;
                // Attribute names are matched letter by letter, so respelling this one would make
                // the name read as empty.
                auto name = b.CreateString(attrText(f, "CurrentAniamtionName"));
                auto ease = easing(b, f->FirstChildElement());
                auto fr = CreateCsbInnerActionFrame(b, index, tween, type, name, attrInt(f, "SingleFrameIndex"), ease);
                frames.push_back(CreateCsbFrame(b, 0, 0, 0, 0, 0, 0, 0, fr));
            } else if (property == "BlendFunc") {
                // Absent factors become 1 and 771. This kind of frame is written without easing.
                const CsbBlendFunc blend(attrInt(f, "Src", 1), attrInt(f, "Dst", 771));
                auto fr = CreateCsbBlendFrame(b, index, tween, &blend);
                frames.push_back(CreateCsbFrame(b, 0, 0, 0, 0, 0, 0, 0, 0, fr));
            }
            // Frames of any other property have no table and are left out.
        }
        // The timeline is written even when no frame was kept, so an unsupported property still
        // appears, with an empty frame list and its action tag.
        auto propOff = b.CreateString(property);
        auto framesOff = b.CreateVector(frames);
        timelines.push_back(CreateCsbTimeline(b, propOff, attrInt(tl, "ActionTag"), framesOff));
    }
    auto timelinesOff = b.CreateVector(timelines);
    auto name = b.CreateString(attrText(animation, "ActivedAnimationName"));
    return CreateCsbNodeAction(b, attrInt(animation, "Duration"), attrFloat(animation, "Speed"), timelinesOff, name);
}

// Writes one key and value pair per "language" element, for the single language asked for. As in
// convertCsdToCsbFile an empty result means success, but csbFile is used exactly as given, without
// path lookup or a change of extension.
std::string CsbConverter::convertLanguageXmlToCsb(const std::string& xmlFile, const std::string& csbFile,
                                                  const std::string& language)
{
    auto* files = veved2d::FileUtils::getInstance();
    if (xmlFile.empty() || !files->isFileExist(xmlFile))
        return "Language XML file does not exist.";
    const std::string text = readFile(xmlFile);
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    doc.Parse(text.data(), text.size());

    // A builder of its own: nothing reads it after the file is written.
    flatbuffers::FlatBufferBuilder builder(1024);
    flatbuffers::FlatBufferBuilder* b = &builder;
    std::vector<flatbuffers::Offset<CsbLanguageItem>> items;
    // A document that fails to parse is treated like one without entries: the file is still
    // written, with an empty list.
    if (const tinyxml2::XMLElement* root = doc.Error() ? nullptr : doc.RootElement()) {
        for (auto* entry = root->FirstChildElement("language"); entry;
             entry = entry->NextSiblingElement("language")) {
            std::string key, value;
            bool hasKey = false, hasValue = false;
            // Ends as soon as both parts are found, so the columns of later languages are not
            // read.
            for (auto* c = entry->FirstChildElement(); c && !(hasKey && hasValue); c = c->NextSiblingElement()) {
                if (is(c->Name(), "key")) {
                    key = textOf(c);
                    // The comparison is by content, since one side is a std::string. For "en", an
                    // entry with key "ok" and en "Save" gives "Save".
                    hasKey = true;
                } else if (c->Name() == language) {
                    value = textOf(c);
                    // An empty translation falls back to the key read so far, which relies on the
                    // key element coming first. An entry with no element for the language at all
                    // keeps an empty value.
                    if (value.empty())
                        value = key;
                    hasValue = true;
                }
            }
            auto keyOff = b->CreateString(key);
            auto valueOff = b->CreateString(value);
            // Entries are kept in document order and not compared, so a repeated key is written
            // twice.
            items.push_back(CreateCsbLanguageItem(*b, keyOff, valueOff));
        }
    }
    b->Finish(CreateCsbLanguageSet(*b, b->CreateVector(items)));
    if (!writeFile(csbFile, b->GetBufferPointer(), b->GetSize()))
        return "Failed to save language .csb file.";
    return std::string();
}

} // namespace vevedstudio
