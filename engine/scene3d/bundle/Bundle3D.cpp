/*
 * Reads a model bundle in its text (.c3t) or binary (.c3b) form and hands out meshes, materials,
 * nodes, a skin and animations. load() picks the form from the extension and sets _isBinary; the
 * later loaders branch on that flag, and several also on _version, so a load has to succeed before
 * them. A skin is accepted only when its links form trees, because bundles of the older versions
 * get their nodes built from the skin. getTrianglesList() runs the whole path on a temporary
 * bundle, and the parse functions turn names from files into numbers.
 */
#include "engine/scene3d/bundle/Bundle3D.h"

#include "engine/base/Log.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/platform/files/FileUtils.h"

#include <new>

namespace veved2d {

namespace {

// Skin hierarchies deeper than this are refused, as node records and the
// text form's are (the root at depth 0).
constexpr int kMostSkinDepth = 1000;

// True when the links make one tree per parentless bone: every index known,
// no bone with two parents, the root nobody's child, no cycle.
bool skinLinksFormTree(const SkinData& skin)
{
    // Both kinds of bone share one index space, skin bones first: with 3 skin bones and 2 node
    // bones, index 3 is the first node bone.
    const int count = static_cast<int>(skin.skinBoneNames.size() + skin.nodeBoneNames.size());
    const int root = skin.rootBoneIndex;
    if (root < 0 || root >= count)
        return false;
    std::vector<int> parent(static_cast<size_t>(count), -1);
    for (const auto& link : skin.boneChildren) {
        if (link.first < 0 || link.first >= count)
            return false;
        for (const int child : link.second) {
            // A child listed twice under the same parent is refused too, since its parent entry is
            // already set.
            if (child < 0 || child >= count || child == root || parent[static_cast<size_t>(child)] != -1)
                return false;
            parent[static_cast<size_t>(child)] = link.first;
        }
    }
    // 0 unseen, 1 on the current walk up, 2 known to end at a parentless bone.
    std::vector<char> state(static_cast<size_t>(count), 0);
    // Each walk climbs until it passes a parentless bone or meets a marked one. Meeting a 1 means
    // it ran into itself: with bone 1 the parent of 2 and 2 the parent of 1, the walk from 1 marks
    // both and comes back to 1.
    for (int start = 0; start < count; ++start) {
        int at = start;
        while (at != -1 && state[static_cast<size_t>(at)] == 0) {
            state[static_cast<size_t>(at)] = 1;
            at = parent[static_cast<size_t>(at)];
        }
        if (at != -1 && state[static_cast<size_t>(at)] == 1)
            return false;
        // Turns this walk's marks into 2, or a later start that joins the same path would be taken
        // for a cycle.
        for (at = start; at != -1 && state[static_cast<size_t>(at)] == 1; at = parent[static_cast<size_t>(at)])
            state[static_cast<size_t>(at)] = 2;
    }
    // Every walk over the trees recurses: no bone deeper than kMostSkinDepth
    // (a root counts 1 here).
    std::vector<int> level(static_cast<size_t>(count), 0);
    std::vector<int> path;
    // Climbs to the nearest bone with a known level, then numbers the path back down. If 2 is the
    // root, 1 its child and 0 the child of 1, the start at 0 collects 0, 1, 2 and gives them
    // levels 3, 2, 1. The climb ends only because cycles were refused above.
    for (int start = 0; start < count; ++start) {
        int at = start;
        while (at != -1 && level[static_cast<size_t>(at)] == 0) {
            path.push_back(at);
            at = parent[static_cast<size_t>(at)];
        }
        int known = at == -1 ? 0 : level[static_cast<size_t>(at)];
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            level[static_cast<size_t>(*it)] = ++known;
            // Level 1001 is depth 1000 and still passes; level 1002 is refused.
            if (known - 1 > kMostSkinDepth)
                return false;
        }
        path.clear();
    }
    return true;
}

} // namespace

Bundle3D* Bundle3D::createBundle()
{
    // Null when the allocation fails, so callers have to check.
    return new (std::nothrow) Bundle3D();
}

void Bundle3D::destroyBundle(Bundle3D* bundle)
{
    delete bundle;
}

Bundle3D::Bundle3D()
{
    // Kept for the destructor, which tells the script engine only about bundles created while this
    // held.
    if (ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine())
        _scriptVisible = engine->isScriptThread();
}

Bundle3D::~Bundle3D()
{
    ScriptEngineProtocol* engine = _scriptVisible ? ScriptEngineRegistry::getInstance()->getScriptEngine() : nullptr;
    if (engine)
        engine->releasePlainObject(this);
    Bundle3D::clear();
}

void Bundle3D::clear()
{
    if (_isBinary) {
        _binaryBuffer.clear();
        _binaryReader.init(nullptr, 0);
        _references.reset();
        _referenceCount = 0;
    } else {
        // Swapping with temporaries frees the old document and text at the end of each statement,
        // where clearing the string could keep its capacity.
        rapidjson::Document().Swap(_jsonReader);
        std::string().swap(_jsonBuffer);
    }
}

void Bundle3D::setModelDirectory(const std::string& path)
{
    // The slash stays, so a file name can be appended directly: "models/orc.c3t" gives "models/",
    // and a path without a slash gives an empty directory.
    const size_t slash = path.rfind('/');
    _modelPath = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool Bundle3D::load(const std::string& path)
{
    if (path.empty())
        return false;
    if (path == _path)
        return true;
    setModelDirectory(path);

    const std::string ext = FileUtils::getInstance()->getFileExtension(path);
    bool loaded = false;
    if (ext == ".c3t") {
        _isBinary = false;
        loaded = loadText(path);
    } else if (ext == ".c3b") {
        _isBinary = true;
        loaded = loadBinary(path);
    }
    // Emptied on failure, so that the next call with the same path reads the file again instead of
    // returning early as already loaded.
    _path = loaded ? path : std::string();
    return loaded;
}

bool Bundle3D::isOldNodeVersion() const
{
    // Bundles of these versions get their nodes from the skin, through getModelRelativeData().
    return _version == "0.1" || _version == "1.2" || _version == "0.2";
}

bool Bundle3D::loadMeshes(MeshDatas& meshdatas)
{
    meshdatas.resetData();
    if (_isBinary) {
        // Which versions count as old depends on the form: 0.1 and 0.2 share a reader here, 1.2
        // and 0.2 share one in the text form.
        if (_version == "0.1" || _version == "0.2")
            return loadMeshDataBinaryOld(meshdatas);
        return loadMeshDatasBinary(meshdatas);
    }
    if (_version == "1.2" || _version == "0.2")
        return loadMeshDataJson_0_1(meshdatas);
    return loadMeshDatasJson(meshdatas);
}

bool Bundle3D::loadMaterials(MaterialDatas& materialdatas)
{
    materialdatas.resetData();
    if (_isBinary) {
        if (_version == "0.1")
            return loadMaterialDataBinary_0_1(materialdatas);
        if (_version == "0.2")
            return loadMaterialDataBinary_0_2(materialdatas);
        return loadMaterialsBinary(materialdatas);
    }
    if (_version == "1.2")
        return loadMaterialDataJson_0_1(materialdatas);
    if (_version == "0.2")
        return loadMaterialDataJson_0_2(materialdatas);
    return loadMaterialsJson(materialdatas);
}

bool Bundle3D::loadNodes(NodeDatas& nodedatas)
{
    if (isOldNodeVersion())
        getModelRelativeData(nodedatas);
    else if (_isBinary)
        loadNodesBinary(nodedatas);
    else
        loadNodesJson(nodedatas);
    return true;
}

bool Bundle3D::loadSkinData(const std::string& /*id*/, SkinData* skindata)
{
    if (!skindata)
        return false;
    skindata->resetData();
    const bool read = _isBinary ? loadSkinDataBinary(skindata) : loadSkinDataJson(skindata);
    // Links that would give a bone two parents, a cycle or a depth past
    // 1,000 cannot become node trees.
    if (read && !skinLinksFormTree(*skindata)) {
        log("Bundle3D: the skin of \"%s\" forms no tree at most %d deep", _path.c_str(), kMostSkinDepth);
        // What was read stays in skindata, so callers must go by the result.
        return false;
    }
    return read;
}

bool Bundle3D::loadAnimationData(const std::string& id, Animation3DData* animationdata)
{
    if (!animationdata)
        return false;
    animationdata->resetData();
    return _isBinary ? loadAnimationDataBinary(id, animationdata) : loadAnimationDataJson(id, animationdata);
}

void Bundle3D::getModelRelativeData(NodeDatas& nodedatas)
{
    SkinData skin;
    auto* model = new NodeData();
    auto* part = new ModelData();
    model->parts.push_back(part);
    // Without a usable skin the model is a single node whose part has no bones, and the skeleton
    // gets nothing.
    if (!loadSkinData("", &skin)) {
        nodedatas.nodes.push_back(model);
        return;
    }

    const size_t skinCount = skin.skinBoneNames.size();
    std::vector<NodeData*> bones;
    bones.reserve(skinCount + skin.nodeBoneNames.size());
    for (size_t i = 0; i < skinCount; ++i) {
        auto* bone = new NodeData();
        bone->id = skin.skinBoneNames[i];
        bone->transform = skin.skinBoneOrigins[i];
        bones.push_back(bone);
    }
    for (size_t j = 0; j < skin.nodeBoneNames.size(); ++j) {
        auto* bone = new NodeData();
        bone->id = skin.nodeBoneNames[j];
        // There may be fewer origins than node bones; a bone without one keeps the transform it
        // was constructed with.
        if (j < skin.nodeBoneOrigins.size())
            bone->transform = skin.nodeBoneOrigins[j];
        bones.push_back(bone);
    }
    std::vector<bool> attached(bones.size(), false);
    // The indices need no check here: loadSkinData() accepted the links, so they are in range and
    // no bone gets two parents, which would have it deleted twice.
    for (const auto& link : skin.boneChildren) {
        for (const int child : link.second) {
            bones[static_cast<size_t>(link.first)]->children.push_back(bones[static_cast<size_t>(child)]);
            attached[static_cast<size_t>(child)] = true;
        }
    }
    const size_t root = static_cast<size_t>(skin.rootBoneIndex);
    nodedatas.skeleton.push_back(bones[root]);
    // The root is nobody's child, so no link marked it; unmarked, the loop below would delete the
    // skeleton just handed over.
    attached[root] = true;
    // Trees the links leave apart from the root's are released with their subtrees.
    for (size_t i = 0; i < bones.size(); ++i) {
        if (!attached[i])
            delete bones[i];
    }

    // Only skin bones are named in the part; node bones appear just in the bone tree.
    part->bones = skin.skinBoneNames;
    part->inverseBindPoses = skin.inverseBindPoses;
    nodedatas.nodes.push_back(model);
}

std::vector<Vec3> Bundle3D::getTrianglesList(const std::string& path)
{
    std::vector<Vec3> triangles;
    // Four characters hold no more than an extension such as ".obj".
    if (path.size() <= 4)
        return triangles;
    Bundle3D* bundle = createBundle();
    if (!bundle)
        return triangles;
    MeshDatas meshes;
    bool loaded = false;
    // This form bypasses the bundle object; its materials and nodes are read along and dropped.
    if (FileUtils::getInstance()->getFileExtension(path) == ".obj") {
        MaterialDatas materials;
        NodeDatas nodes;
        loaded = loadObjModel(meshes, materials, nodes, path);
    } else {
        loaded = bundle->load(path);
        if (loaded)
            bundle->loadMeshes(meshes);
    }
    destroyBundle(bundle);
    if (!loaded)
        return triangles;

    for (const MeshData* mesh : meshes.meshes) {
        // Stride in bytes to floats per vertex; the first three floats of a vertex are taken as
        // its position.
        const size_t floats = static_cast<size_t>(mesh->getVertexStride() / 4);
        const size_t count = mesh->vertices.size();
        for (const MeshData::IndexArray& indices : mesh->subMeshIndices) {
            // Whole triangles only, and none with a vertex past the list.
            for (size_t t = 0; t + 3 <= indices.size(); t += 3) {
                bool inside = true;
                // With a stride of 32, or 8 floats, index 2 starts at float 16 and needs float 18
                // to exist.
                for (size_t k = 0; k < 3 && inside; ++k)
                    inside = static_cast<size_t>(indices[t + k]) * floats + 2 < count;
                // The triangle is dropped whole, which keeps the list at three points per
                // triangle.
                if (!inside)
                    continue;
                for (size_t k = 0; k < 3; ++k) {
                    const float* v = &mesh->vertices[static_cast<size_t>(indices[t + k]) * floats];
                    triangles.emplace_back(v[0], v[1], v[2]);
                }
            }
        }
    }
    return triangles;
}

unsigned int Bundle3D::parseGLEnum(const std::string& str)
{
    static const struct {
        const char* name;
        unsigned int value;
    } kNames[] = {{"GL_BYTE", 5120},         {"GL_UNSIGNED_BYTE", 5121}, {"GL_SHORT", 5122},
                  {"GL_UNSIGNED_SHORT", 5123}, {"GL_INT", 5124},         {"GL_UNSIGNED_INT", 5125},
                  {"GL_FLOAT", 5126},        {"REPEAT", 10497},        {"CLAMP", 33071}};
    for (const auto& entry : kNames) {
        if (str == entry.name)
            return entry.value;
    }
    // No listed name has the value 0, so it marks an unknown one.
    return 0;
}

MaterialTextureData::Usage Bundle3D::parseTextureUsage(const std::string& str)
{
    static const char* const kNames[] = {"NONE",     "DIFFUSE", "EMISSIVE", "AMBIENT",      "SPECULAR",
                                         "SHININESS", "NORMAL",  "BUMP",     "TRANSPARENCY", "REFLECTION"};
    for (int i = 0; i < 10; ++i) {
        // The table follows the enum's order, one place behind: "NONE" at 0 gives 1, "DIFFUSE"
        // gives 2. A new name needs its place in both, and a higher loop bound.
        if (str == kNames[i])
            return static_cast<MaterialTextureData::Usage>(i + 1);
    }
    return MaterialTextureData::Usage::Unknown;
}

int Bundle3D::parseVertexAttribIndex(const std::string& str)
{
    static const char* const kNames[] = {"VERTEX_ATTRIB_POSITION",     "VERTEX_ATTRIB_COLOR",
                                         "VERTEX_ATTRIB_TEX_COORD",    "VERTEX_ATTRIB_TEX_COORD1",
                                         "VERTEX_ATTRIB_TEX_COORD2",   "VERTEX_ATTRIB_TEX_COORD3",
                                         "VERTEX_ATTRIB_NORMAL",       "VERTEX_ATTRIB_BLEND_WEIGHT",
                                         "VERTEX_ATTRIB_BLEND_INDEX",  "VERTEX_ATTRIB_TANGENT",
                                         "VERTEX_ATTRIB_BINORMAL"};
    // The position in the table is the result, so "VERTEX_ATTRIB_NORMAL" gives 6. Reordering the
    // names would change the indices, and the bound must match their count.
    for (int i = 0; i < 11; ++i) {
        if (str == kNames[i])
            return i;
    }
    return -1;
}

} // namespace veved2d
