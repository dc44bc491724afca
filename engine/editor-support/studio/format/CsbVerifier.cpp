#include "engine/editor-support/studio/format/CsbVerifier.h"

#include "engine/editor-support/studio/format/CsbFile_generated.h"

#include <cstring>

namespace vevedstudio {
namespace csb {

namespace {

// Each node level costs the verifier up to four tables (options, class table,
// tab item, container tree); the walk below counts node levels itself.
constexpr int kMaxTableDepth = 4 * kMaxNodeDepth + 16;

using VerifyFn = bool (*)(const flatbuffers::Table*, flatbuffers::Verifier&);

// Gives each generated Verify the same signature, so that one array can hold them. The cast proves
// nothing by itself; Verify answers false when a field of T does not fit the buffer.
template <class T>
bool verifyAs(const flatbuffers::Table* table, flatbuffers::Verifier& v)
{
    return reinterpret_cast<const T*>(table)->Verify(v);
}

// Names are the ones left after aliasing, and several may share a table type, as Node and Widget
// do.
struct ClassTable {
    const char* name;
    VerifyFn verify;
};

// One entry for every reader of readers/ReaderRecords.cpp's records.
const ClassTable kClassTables[] = {
    {"Node", verifyAs<CsbNodeProps>},
    {"Widget", verifyAs<CsbNodeProps>},
    {"SingleNode", verifyAs<CsbSingleNodeProps>},
    {"Sprite", verifyAs<CsbSpriteProps>},
    {"Particle", verifyAs<CsbParticleProps>},
    {"GameMap", verifyAs<CsbGameMapProps>},
    {"ProjectNode", verifyAs<CsbProjectNodeProps>},
    {"SimpleAudio", verifyAs<CsbComAudioProps>},
    {"ArmatureNode", verifyAs<CsbArmatureNodeProps>},
    {"Button", verifyAs<CsbButtonProps>},
    {"CheckBox", verifyAs<CsbCheckBoxProps>},
    {"Slider", verifyAs<CsbSliderProps>},
    {"ImageView", verifyAs<CsbImageViewProps>},
    {"LoadingBar", verifyAs<CsbLoadingBarProps>},
    {"TextAtlas", verifyAs<CsbTextAtlasProps>},
    {"Text", verifyAs<CsbTextProps>},
    {"TextBMFont", verifyAs<CsbTextBMFontProps>},
    {"TextField", verifyAs<CsbTextFieldProps>},
    {"Layout", verifyAs<CsbLayoutProps>},
    {"PageView", verifyAs<CsbPageViewProps>},
    {"ScrollView", verifyAs<CsbScrollViewProps>},
    {"ListView", verifyAs<CsbListViewProps>},
    {"Node3D", verifyAs<CsbNode3DProps>},
    {"Sprite3D", verifyAs<CsbSprite3DProps>},
    {"UserCamera", verifyAs<CsbUserCameraProps>},
    {"Particle3D", verifyAs<CsbParticle3DProps>},
    {"GameNode3D", verifyAs<CsbGameNode3DProps>},
    {"Light3D", verifyAs<CsbLight3DProps>},
    {"TabControl", verifyAs<CsbTabControlProps>},
    {"BoneNode", verifyAs<CsbBoneNodeProps>},
    {"SkeletonNode", verifyAs<CsbBoneNodeProps>},
};

// Null for a name without an entry. verifyTree calls the result untested for ProjectNode and
// SimpleAudio, so those two entries must stay in the array.
VerifyFn verifierOf(const std::string& name)
{
    for (const auto& c : kClassTables)
        if (name == c.name)
            return c.verify;
    return nullptr;
}

// An absent flatbuffers string is a null pointer; "" lets names be compared directly.
std::string text(const flatbuffers::String* s)
{
    return s ? s->str() : std::string();
}

bool verifyTree(const CsbNodeTree* tree, flatbuffers::Verifier& v, int depth, bool customClasses);

// Tab containers hang off the TabControl's own table and not off children(), so verifyTree would
// miss them without this.
bool verifyTabs(const CsbTabControlProps* tabs, flatbuffers::Verifier& v, int depth, bool customClasses)
{
    if (!tabs->tabItems())
        return true;
    for (const CsbTabItem* item : *tabs->tabItems()) {
        if (item->container() && !verifyTree(item->container(), v, depth + 1, customClasses))
            return false;
    }
    return true;
}

// The root has depth 1, so 256 nested levels pass and the 257th is refused.
bool verifyTree(const CsbNodeTree* tree, flatbuffers::Verifier& v, int depth, bool customClasses)
{
    if (depth > kMaxNodeDepth)
        return false;
    const flatbuffers::Table* data = tree->options() ? reinterpret_cast<const flatbuffers::Table*>(tree->options()->data())
                                                     : nullptr;
    // An entry without options has no table to check, but its children are still walked.
    if (data) {
        // The loader checks the two fixed classes on the class name before the
        // custom class replaces it; a table read under either must hold.
        const std::string className = text(tree->className());
        const std::string custom = text(tree->customClassName());
        if (className == "ProjectNode" || className == "SimpleAudio") {
            if (!verifierOf(className)(data, v))
                return false;
        }
        const std::string picked = readerClassOf(className, custom, customClasses);
        if (VerifyFn fn = verifierOf(picked)) {
            if (!fn(data, v))
                return false;
            // Must follow fn: tabItems() may be read only after the table has passed as a
            // TabControl.
            if (picked == "TabControl" &&
                !verifyTabs(reinterpret_cast<const CsbTabControlProps*>(data), v, depth, customClasses))
                return false;
        }
    }
    if (tree->children()) {
        for (const CsbNodeTree* child : *tree->children())
            if (!verifyTree(child, v, depth + 1, customClasses))
                return false;
    }
    return true;
}

} // namespace

// A single lookup whose result is not mapped again; a name without an alias comes back unchanged.
std::string aliasClassName(const std::string& name)
{
    static const char* const kAliases[][2] = {
        {"Panel", "Layout"},          {"TextArea", "Text"},         {"TextButton", "Button"},
        {"Label", "Text"},            {"LabelAtlas", "TextAtlas"},  {"LabelBMFont", "TextBMFont"},
    };
    for (const auto& a : kAliases)
        if (name == a[0])
            return a[1];
    return name;
}

// With class "Node" and custom class "Label" this gives "Text"; with customClasses false or an
// empty custom class it gives "Node".
std::string readerClassOf(const std::string& className, const std::string& customClassName, bool customClasses)
{
    return aliasClassName(customClasses && !customClassName.empty() ? customClassName : className);
}

namespace {

// Shared tables make the walks' work grow past the buffer's size: the
// visits the verifier allows follow the size.
size_t maxTableVisits(size_t size)
{
    // A buffer of 1000 bytes gets 3 * 250 + 8 = 758 visits.
    return kTableVisits * (size / 4) + 8;
}

} // namespace

bool verifyCsbFile(const uint8_t* data, size_t size, bool customClasses)
{
    if (!data || size < sizeof(flatbuffers::uoffset_t))
        return false;
    flatbuffers::Verifier v(data, size, kMaxTableDepth, static_cast<flatbuffers::uoffset_t>(maxTableVisits(size)));
    // Null asks for no file identifier. GetRoot has to wait for this check, since it follows an
    // offset stored in the buffer.
    if (!v.VerifyBuffer<CsbFile>(nullptr))
        return false;
    const CsbFile* file = flatbuffers::GetRoot<CsbFile>(data);
    // A file without a node tree is valid; walkTable turns it into a null node.
    return !file->nodeTree() || verifyTree(file->nodeTree(), v, 1, customClasses);
}

bool verifyCsbLanguageSet(const uint8_t* data, size_t size)
{
    if (!data || size < sizeof(flatbuffers::uoffset_t))
        return false;
    flatbuffers::Verifier v(data, size, kMaxTableDepth, static_cast<flatbuffers::uoffset_t>(maxTableVisits(size)));
    return v.VerifyBuffer<CsbLanguageSet>(nullptr);
}

} // namespace csb
} // namespace vevedstudio
