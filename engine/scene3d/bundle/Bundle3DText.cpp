// The ".c3t" layouts of Bundle3D. Members the layouts read without a
// presence test are still checked for presence and JSON type: a missing or
// mistyped one fails like the layout's own failures.

#include "engine/scene3d/bundle/Bundle3D.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/platform/files/FileUtils.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

namespace veved2d {

namespace c3t {

using Value = rapidjson::Value;

// Node records and skin hierarchies nested deeper are refused.
constexpr int kMostDepth = 1000;

// Takes a value of whatever type: a non-object and an absent name both give null, so callers need
// not test an array element before asking it for members. The pointer is borrowed from the
// document. A member that is JSON null still counts as present and gives a non-null pointer.
const Value* member(const Value& object, const char* name)
{
    if (!object.IsObject())
        return nullptr;
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// Null stands for both "absent" and "not an array". Where the two must differ, as with a node's
// optional "parts" and "children", callers use member() and test the type themselves.
const Value* arrayMember(const Value& object, const char* name)
{
    const Value* value = member(object, name);
    return value && value->IsArray() ? value : nullptr;
}

bool stringMember(const Value& object, const char* name, std::string& out)
{
    const Value* value = member(object, name);
    if (!value || !value->IsString())
        return false;
    // Copied by length, so a string with an escaped NUL inside is kept whole.
    out.assign(value->GetString(), value->GetStringLength());
    return true;
}

// IsInt accepts only integers that fit 32 bits: 3 passes, while 3.0 and 3000000000 are refused. On
// failure out keeps its value.
bool intMember(const Value& object, const char* name, int& out)
{
    const Value* value = member(object, name);
    if (!value || !value->IsInt())
        return false;
    out = value->GetInt();
    return true;
}

// Any JSON number as a float; magnitudes past a float become infinities.
bool toFloat(const Value& value, float& out)
{
    if (!value.IsNumber())
        return false;
    const double d = value.GetDouble();
    out = veved2d::checked::toFloat(d);
    return true;
}

bool numberMember(const Value& object, const char* name, float& out)
{
    const Value* value = member(object, name);
    return value && toFloat(*value, out);
}

// Up to 16 numbers over the identity, in storage order.
bool matrixMember(const Value& object, const char* name, Mat4& out)
{
    const Value* value = arrayMember(object, name);
    if (!value)
        return false;
    // Starting from the identity gives short arrays a defined rest: 12 numbers fill m[0] to m[11]
    // and leave 0, 0, 0, 1 in the last four. Elements after the sixteenth are ignored, not even
    // checked for type.
    out = Mat4::IDENTITY;
    const rapidjson::SizeType count = value->Size() < 16 ? value->Size() : 16;
    for (rapidjson::SizeType i = 0; i < count; ++i) {
        if (!toFloat((*value)[i], out.m[i]))
            return false;
    }
    return true;
}

// A tested array of exactly n numbers; false when present in another form.
bool numbersMember(const Value& object, const char* name, float* out, rapidjson::SizeType n, bool& present)
{
    const Value* value = member(object, name);
    // Set before the form is checked, so there are three outcomes: absent is true with present
    // false and out untouched, well formed is true with present true, and another form is false
    // with present true. Callers must test present before they read out.
    present = value != nullptr;
    if (!value)
        return true;
    if (!value->IsArray() || value->Size() != n)
        return false;
    for (rapidjson::SizeType i = 0; i < n; ++i) {
        if (!toFloat((*value)[i], out[i]))
            return false;
    }
    return true;
}

// Attributes are appended as they are read, so a failure leaves the earlier ones in out. Both
// callers then give up the whole mesh.
bool readAttributes(const Value& mesh, MeshData& out)
{
    const Value* attributes = arrayMember(mesh, "attributes");
    if (!attributes)
        return false;
    for (const Value& object : attributes->GetArray()) {
        int size = 0;
        std::string type;
        std::string attribute;
        // A GL attribute has 1 to 4 components.
        if (!intMember(object, "size", size) || size < 1 || size > 4 || !stringMember(object, "type", type)
            || !stringMember(object, "attribute", attribute))
            return false;
        MeshVertexAttrib attrib;
        attrib.size = size;
        // Four bytes a component whatever type the file states: size 3 gives 12.
        attrib.attribSizeBytes = size * 4;
        attrib.type = Bundle3D::parseGLEnum(type);
        attrib.vertexAttrib = Bundle3D::parseVertexAttribIndex(attribute);
        out.attributes.push_back(attrib);
    }
    out.attributeCount = static_cast<int32_t>(attributes->Size());
    return true;
}

// Fills out from the start with at most out.size() numbers.
bool readFloats(const Value& array, std::vector<float>& out)
{
    // The shorter side decides. With 24 places and 20 numbers the last four places keep what the
    // caller put there; with 30 numbers the last six are ignored.
    const size_t count = array.Size() < out.size() ? array.Size() : out.size();
    for (size_t i = 0; i < count; ++i) {
        if (!toFloat(array[static_cast<rapidjson::SizeType>(i)], out[i]))
            return false;
    }
    return true;
}

// Indices keep their low 16 bits.
bool readIndices(const Value& array, MeshData::IndexArray& out)
{
    const size_t count = array.Size() < out.size() ? array.Size() : out.size();
    for (size_t i = 0; i < count; ++i) {
        const Value& value = array[static_cast<rapidjson::SizeType>(i)];
        if (!value.IsInt())
            return false;
        // 65537 becomes 1 and -1 becomes 65535.
        out[i] = static_cast<unsigned short>(value.GetInt());
    }
    return true;
}

// Reads attributes and vertices before the parts, because a computed box needs the final vertex
// data and the stride. On failure the mesh is left half filled, and loadMeshDatasJson discards it.
bool readMeshListEntry(const Value& object, MeshData& mesh)
{
    const Value* vertices = arrayMember(object, "vertices");
    const Value* parts = arrayMember(object, "parts");
    if (!readAttributes(object, mesh) || !vertices || !parts)
        return false;
    mesh.vertices.resize(vertices->Size());
    if (!readFloats(*vertices, mesh.vertices))
        return false;
    mesh.vertexFloatCount = static_cast<int32_t>(vertices->Size());
    for (const Value& part : parts->GetArray()) {
        std::string id;
        const Value* indices = arrayMember(part, "indices");
        if (!stringMember(part, "id", id) || !indices)
            return false;
        MeshData::IndexArray list(indices->Size());
        if (!readIndices(*indices, list))
            return false;
        // An absent "aabb" also makes numbersMember return true, with box still uninitialised; the
        // extra test of present keeps those values from being used.
        bool present = false;
        float box[6];
        // A box only when given as exactly six numbers; otherwise computed.
        if (numbersMember(part, "aabb", box, 6, present) && present)
            mesh.subMeshBoxes.emplace_back(Vec3(box[0], box[1], box[2]), Vec3(box[3], box[4], box[5]));
        else
            mesh.subMeshBoxes.push_back(computeIndexedAABB(mesh.vertices, mesh.getVertexStride(), list));
        // Ids, index lists and boxes belong together by position, so each part adds one of each.
        // The list is moved only here, after the box has been computed from it.
        mesh.subMeshIds.push_back(id);
        mesh.subMeshIndices.push_back(std::move(list));
        mesh.subMeshCount = static_cast<int32_t>(mesh.subMeshIndices.size());
    }
    return true;
}

bool readTextureName(const Value& object, const char* name, const std::string& directory, std::string& out)
{
    std::string file;
    if (!stringMember(object, name, file))
        return false;
    // An empty name stays empty, so it does not turn into the bare directory. Otherwise the two
    // are joined as they are, with no separator put between them.
    out = file.empty() ? file : directory + file;
    return true;
}

// Settings that loadNodesJson works out once for the file; readNode hands them unchanged to every
// level of its recursion.
struct NodeReading {
    bool identityForSkinned;
    // Whether the file has exactly one top-level node. It holds for that node's descendants too,
    // not only for the node itself.
    bool single;
};

// Builds a node and its subtree depth first. The caller owns the result; null means the record was
// refused. Until the release at the end the unique_ptr holds the node, so each early return
// destroys it.
NodeData* readNode(const Value& object, const NodeReading& in, int depth)
{
    if (depth > kMostDepth || !object.IsObject())
        return nullptr;
    std::unique_ptr<NodeData> node(new NodeData());
    Mat4 transform;
    // The transform is required even where it is not applied below: a record without one is
    // refused.
    if (!stringMember(object, "id", node->id) || !matrixMember(object, "transform", transform))
        return nullptr;
    bool skinned = false;
    if (const Value* parts = member(object, "parts")) {
        if (!parts->IsArray())
            return nullptr;
        for (const Value& binding : parts->GetArray()) {
            auto* part = new ModelData();
            // The node gets the part before its members are read, so an early return leaves no
            // part that only this function knows of.
            node->parts.push_back(part);
            if (!stringMember(binding, "meshpartid", part->meshPartId) || part->meshPartId.empty()
                || !stringMember(binding, "materialid", part->materialId) || part->materialId.empty())
                return nullptr;
            const Value* bones = member(binding, "bones");
            if (!bones)
                continue;
            if (!bones->IsArray())
                return nullptr;
            for (const Value& bone : bones->GetArray()) {
                std::string name;
                Mat4 pose;
                if (!stringMember(bone, "node", name) || !matrixMember(bone, "transform", pose))
                    return nullptr;
                // Bone names and inverse bind poses are matched by position and must be appended
                // in pairs.
                part->bones.push_back(name);
                part->inverseBindPoses.push_back(pose);
            }
            // An empty "bones" array does not make the node skinned; one part with at least one
            // bone does.
            skinned = skinned || !bones->Empty();
        }
    }
    // With identityForSkinned set, a skinned node, or any node of a file with a single top-level
    // one, keeps the transform NodeData was created with. In all other cases the file's matrix is
    // taken.
    if (!(in.identityForSkinned && (skinned || in.single)))
        node->transform = transform;
    if (const Value* children = member(object, "children")) {
        if (!children->IsArray())
            return nullptr;
        for (const Value& child : children->GetArray()) {
            // A refused child is left out with its whole subtree, while its siblings and this node
            // stay. Nesting past kMostDepth ends the same way: the branch is cut there and the
            // file still loads.
            if (NodeData* read = readNode(child, in, depth + 1))
                node->children.push_back(read);
        }
    }
    return node.release();
}

// The skin's bone names by position, beside its lists: SkinData's look-ups
// by name answer the same, by a search.
class BoneNames {
public:
    // Indexes the names the skin already has. emplace keeps the first entry of a repeated name, so
    // the index found is that of its first position, as a search from the front would give.
    explicit BoneNames(SkinData& skin)
        : _skin(skin)
    {
        for (size_t i = 0; i < skin.skinBoneNames.size(); ++i)
            _skinBones.emplace(skin.skinBoneNames[i], static_cast<int>(i));
        for (size_t i = 0; i < skin.nodeBoneNames.size(); ++i)
            _nodeBones.emplace(skin.nodeBoneNames[i], static_cast<int>(i));
    }

    void addSkinBoneName(const std::string& name)
    {
        // The map decides whether the name is new. The index is taken before the push, so it is
        // the position the name is about to get; a known name changes nothing.
        if (_skinBones.emplace(name, static_cast<int>(_skin.skinBoneNames.size())).second)
            _skin.skinBoneNames.push_back(name);
    }
    // Added unless already a node bone.
    void addNodeBoneName(const std::string& name)
    {
        if (_nodeBones.emplace(name, static_cast<int>(_skin.nodeBoneNames.size())).second)
            _skin.nodeBoneNames.push_back(name);
    }
    int skinBoneIndex(const std::string& name) const
    {
        const auto found = _skinBones.find(name);
        return found == _skinBones.end() ? -1 : found->second;
    }
    // Skin bones first, then node bones.
    int boneIndex(const std::string& name) const
    {
        // Both kinds share one index range, with node bones after the skin bones: with 3 skin
        // bones, the node bone at position 1 has index 4. A skin bone added later would shift node
        // bone indices already stored, so all skin bones must be added first.
        const int skin = skinBoneIndex(name);
        if (skin >= 0)
            return skin;
        const auto found = _nodeBones.find(name);
        return found == _nodeBones.end() ? -1 : static_cast<int>(_skin.skinBoneNames.size()) + found->second;
    }

private:
    // Held by reference: the skin must outlive this object, and its name lists may grow only
    // through the two add methods, or the maps no longer match them.
    SkinData& _skin;
    std::unordered_map<std::string, int> _skinBones;
    std::unordered_map<std::string, int> _nodeBones;
};

// Walks the bone hierarchy depth first, naming the node bones on the way.
bool collectBoneChildren(const Value& object, SkinData& skin, BoneNames& names, int depth)
{
    std::string id;
    Mat4 transform;
    // The matrix key is "tansform" here, unlike the "transform" of node records. It must match the
    // key in the files, since a bone without it fails the whole skin.
    if (depth > kMostDepth || !stringMember(object, "id", id) || !matrixMember(object, "tansform", transform))
        return false;
    int index = names.skinBoneIndex(id);
    // A name that is not a skin bone becomes a node bone, with its origin appended beside it. For
    // a child the parent's call has already added the name, and adding it again does nothing.
    if (index == -1) {
        names.addNodeBoneName(id);
        skin.nodeBoneOrigins.push_back(transform);
        index = names.boneIndex(id);
    } else if (static_cast<size_t>(index) < skin.skinBoneNames.size()) {
        // Written by index, which needs the list to have its full size already: loadSkinDataJson
        // sizes it before the walk.
        skin.skinBoneOrigins[static_cast<size_t>(index)] = transform;
    }
    // Set before the children are visited, so if it arrives as -1 the outermost bone becomes the
    // root and the deeper calls leave it alone.
    if (skin.rootBoneIndex == -1)
        skin.rootBoneIndex = index;
    const Value* children = member(object, "children");
    if (!children)
        return true;
    if (!children->IsArray())
        return false;
    for (const Value& child : children->GetArray()) {
        std::string childId;
        if (!stringMember(child, "id", childId))
            return false;
        // The child's index is needed for the link before the child itself is visited, so a new
        // name is registered here. The recursion that follows at once appends its origin, which
        // keeps names and origins in the same order for distinct ids.
        int c = names.skinBoneIndex(childId);
        if (c == -1) {
            names.addNodeBoneName(childId);
            c = names.boneIndex(childId);
        }
        skin.boneChildren[index].push_back(c);
        if (!collectBoneChildren(child, skin, names, depth + 1))
            return false;
    }
    return true;
}

// Spreads one bone's keyframes over three separate lists. A bone without "keyframes" is valid and
// adds nothing.
bool readKeys(const Value& channel, Animation3DData& data)
{
    std::string bone;
    if (!stringMember(channel, "boneId", bone))
        return false;
    const Value* keys = member(channel, "keyframes");
    if (!keys)
        return true;
    if (!keys->IsArray())
        return false;
    // Looking the bone up creates its entry in all three maps, even if a kind turns out to have no
    // keys. A bone listed twice continues the same lists, which is why the reserves below add to
    // the current size.
    auto& translations = data.translationKeys[bone];
    auto& rotations = data.rotationKeys[bone];
    auto& scales = data.scaleKeys[bone];
    translations.reserve(translations.size() + keys->Size());
    rotations.reserve(rotations.size() + keys->Size());
    scales.reserve(scales.size() + keys->Size());
    for (const Value& key : keys->GetArray()) {
        float time = 0;
        // Shared by the three reads and not initialised: its numbers count only while present is
        // true for the read just made.
        float v[4];
        bool present = false;
        if (!numberMember(key, "keytime", time))
            return false;
        // A key may carry any subset of the three kinds, each stored with the key's time. One
        // given in the wrong form, such as a translation of two numbers, fails the whole
        // animation.
        if (!numbersMember(key, "translation", v, 3, present))
            return false;
        if (present)
            translations.emplace_back(time, Vec3(v[0], v[1], v[2]));
        if (!numbersMember(key, "rotation", v, 4, present))
            return false;
        if (present)
            rotations.emplace_back(time, Quaternion(v[0], v[1], v[2], v[3]));
        if (!numbersMember(key, "scale", v, 3, present))
            return false;
        if (present)
            scales.emplace_back(time, Vec3(v[0], v[1], v[2]));
    }
    return true;
}

} // namespace c3t

bool Bundle3D::loadText(const std::string& path)
{
    clear();
    // The in-place parse writes into this buffer and leaves the document's strings pointing into
    // it. The buffer must stay unchanged for as long as _jsonReader is read.
    _jsonBuffer = FileUtils::getInstance()->getStringFromFile(path);
    // Parsed in place and without recursion: deep nesting cannot exhaust the stack.
    if (_jsonReader.ParseInsitu<rapidjson::kParseIterativeFlag>(&_jsonBuffer[0]).HasParseError()) {
        // Empty text is a parse error as well, so an empty file also ends here.
        clear();
        return false;
    }
    const c3t::Value* version = c3t::member(_jsonReader, "version");
    if (version && version->IsArray()) {
        // The array's content is not looked at: its being an array is enough to mark this version.
        _version = "1.2";
    } else if (version && version->IsString()) {
        _version.assign(version->GetString(), version->GetStringLength());
    } else {
        clear();
        return false;
    }
    return true;
}

// Reads only the first mesh and the first element of its body. The mesh joins meshdatas at the
// very end, so a failure leaves meshdatas as it was.
bool Bundle3D::loadMeshDataJson_0_1(MeshDatas& meshdatas)
{
    const c3t::Value* meshes = c3t::arrayMember(_jsonReader, "mesh");
    if (!meshes || meshes->Empty())
        return false;
    const c3t::Value& object = (*meshes)[0];
    const c3t::Value* body = c3t::arrayMember(object, "body");
    std::unique_ptr<MeshData> mesh(new MeshData());
    if (!c3t::readAttributes(object, *mesh) || !body || body->Empty())
        return false;
    const c3t::Value& first = (*body)[0];
    // The file's length, capped so that the cast to int cannot overflow. It bounds both stated
    // sizes, because every array element takes at least one character of text.
    const int textBytes = static_cast<int>(_jsonBuffer.size() < INT32_MAX ? _jsonBuffer.size() : INT32_MAX);
    int vertexSize = 0;
    int indexCount = 0;
    const c3t::Value* vertices = c3t::arrayMember(first, "vertices");
    const c3t::Value* indices = c3t::arrayMember(first, "indices");
    // Zero-filled to the stated sizes: sizes no file of this length can hold are refused.
    if (!c3t::intMember(first, "vertexsize", vertexSize) || vertexSize < 0 || vertexSize > textBytes
        || !c3t::intMember(first, "indexnum", indexCount) || indexCount < 0 || indexCount > textBytes || !vertices
        || !indices)
        return false;
    // The stated size counts single floats, not vertices or bytes. If 24 is stated and 20 numbers
    // follow, the last four floats stay 0.
    mesh->vertices.assign(static_cast<size_t>(vertexSize), 0.0f);
    MeshData::IndexArray list(static_cast<size_t>(indexCount), 0);
    if (!c3t::readFloats(*vertices, mesh->vertices) || !c3t::readIndices(*indices, list))
        return false;
    mesh->vertexFloatCount = vertexSize;
    mesh->subMeshBoxes.push_back(computeIndexedAABB(mesh->vertices, mesh->getVertexStride(), list));
    mesh->subMeshIndices.push_back(std::move(list));
    meshdatas.meshes.push_back(mesh.release());
    return true;
}

bool Bundle3D::loadMeshDatasJson(MeshDatas& meshdatas)
{
    const c3t::Value* meshes = c3t::arrayMember(_jsonReader, "meshes");
    if (!meshes)
        return false;
    for (const c3t::Value& object : meshes->GetArray()) {
        auto* mesh = new MeshData();
        // Added to the list before it is read, so that one resetData on failure covers the
        // half-read mesh together with those before it.
        meshdatas.meshes.push_back(mesh);
        if (!c3t::readMeshListEntry(object, *mesh)) {
            meshdatas.resetData();
            return false;
        }
    }
    return true;
}

bool Bundle3D::loadMaterialDataJson_0_1(MaterialDatas& materialdatas)
{
    const c3t::Value* list = c3t::arrayMember(_jsonReader, "material");
    if (!list)
        return false;
    // No entry, or a first entry without "base", is a success with no material. A "base" that is
    // present but empty or not an array is a failure, which is why presence is tested apart from
    // the type.
    if (list->Empty() || !c3t::member((*list)[0], "base"))
        return true;
    const c3t::Value* base = c3t::arrayMember((*list)[0], "base");
    MaterialData material;
    MaterialTextureData texture;
    if (!base || base->Empty() || !c3t::readTextureName((*base)[0], "filename", _modelPath, texture.filename))
        return false;
    texture.usage = MaterialTextureData::Usage::Diffuse;
    material.textures.push_back(texture);
    materialdatas.materials.push_back(material);
    return true;
}

bool Bundle3D::loadMaterialDataJson_0_2(MaterialDatas& materialdatas)
{
    const c3t::Value* list = c3t::arrayMember(_jsonReader, "material");
    if (!list)
        return false;
    // One material collects the textures of all entries. It is added after the loop, so a failing
    // entry adds nothing, and an empty list still gives one material without textures.
    MaterialData material;
    for (const c3t::Value& entry : list->GetArray()) {
        MaterialTextureData texture;
        if (!c3t::readTextureName(entry, "textures", _modelPath, texture.filename))
            return false;
        texture.usage = MaterialTextureData::Usage::Diffuse;
        material.textures.push_back(texture);
    }
    materialdatas.materials.push_back(material);
    return true;
}

bool Bundle3D::loadMaterialsJson(MaterialDatas& materialdatas)
{
    const c3t::Value* list = c3t::arrayMember(_jsonReader, "materials");
    if (!list)
        return false;
    for (const c3t::Value& entry : list->GetArray()) {
        MaterialData material;
        if (!c3t::stringMember(entry, "id", material.id)) {
            materialdatas.resetData();
            return false;
        }
        if (const c3t::Value* textures = c3t::member(entry, "textures")) {
            // A value that is not an array makes ok false, and the loop condition tests ok first,
            // so Size() is not called on the wrong type.
            bool ok = textures->IsArray();
            for (rapidjson::SizeType i = 0; ok && i < textures->Size(); ++i) {
                const c3t::Value& object = (*textures)[i];
                MaterialTextureData texture;
                std::string usage, wrapU, wrapV;
                ok = c3t::readTextureName(object, "filename", _modelPath, texture.filename)
                    && c3t::stringMember(object, "type", usage) && c3t::stringMember(object, "wrapModeU", wrapU)
                    && c3t::stringMember(object, "wrapModeV", wrapV);
                // These lines also run after a failed read, with the strings that were not reached
                // still empty. The result does not survive: the test of ok after the loop drops
                // all materials.
                texture.usage = parseTextureUsage(usage);
                texture.wrapS = parseGLEnum(wrapU);
                texture.wrapT = parseGLEnum(wrapV);
                material.textures.push_back(texture);
            }
            if (!ok) {
                materialdatas.resetData();
                return false;
            }
        }
        materialdatas.materials.push_back(material);
    }
    return true;
}

bool Bundle3D::loadNodesJson(NodeDatas& nodedatas)
{
    const c3t::Value* nodes = c3t::arrayMember(_jsonReader, "nodes");
    if (!nodes)
        return false;
    const c3t::NodeReading in{_version == "0.3" || _version == "0.4" || _version == "0.5" || _version == "0.6",
                              nodes->Size() == 1};
    for (const c3t::Value& object : nodes->GetArray()) {
        NodeData* node = c3t::readNode(object, in, 0);
        // A refused top-level node is skipped and the load still succeeds, even if no node is left
        // in either list.
        if (!node)
            continue;
        const c3t::Value* skeleton = c3t::member(object, "skeleton");
        // Only a JSON true marks a skeleton; 1 or "true" does not. The flag is read on top-level
        // nodes only, and the whole subtree goes to the same list.
        const bool isSkeleton = skeleton && skeleton->IsBool() && skeleton->GetBool();
        (isSkeleton ? nodedatas.skeleton : nodedatas.nodes).push_back(node);
    }
    return true;
}

bool Bundle3D::loadSkinDataJson(SkinData* skin)
{
    const c3t::Value* list = c3t::arrayMember(_jsonReader, "skin");
    // Without its second element the skin has no bone hierarchy.
    if (!list || list->Size() < 2)
        return false;
    // The first element lists the skin bones and the second is the root of the hierarchy. The
    // bones are read first because the walk tells skin bones from node bones by these names.
    const c3t::Value* bones = c3t::arrayMember((*list)[0], "bones");
    if (!bones)
        return false;
    c3t::BoneNames names(*skin);
    for (const c3t::Value& bone : bones->GetArray()) {
        std::string name;
        Mat4 bindShape;
        if (!c3t::stringMember(bone, "node", name) || !c3t::matrixMember(bone, "bindshape", bindShape)) {
            skin->resetData();
            return false;
        }
        names.addSkinBoneName(name);
        skin->inverseBindPoses.push_back(bindShape);
    }
    // Sized once all skin bones are known and before the walk writes into it. A skin bone that the
    // hierarchy does not mention keeps the identity.
    skin->skinBoneOrigins.assign(skin->skinBoneNames.size(), Mat4::IDENTITY);
    if (!c3t::collectBoneChildren((*list)[1], *skin, names, 0)) {
        skin->resetData();
        return false;
    }
    return true;
}

bool Bundle3D::loadAnimationDataJson(const std::string& id, Animation3DData* data)
{
    // The key depends on the version that loadText stored, so loadText has to run first.
    const char* name = _version == "1.2" || _version == "0.2" ? "animation" : "animations";
    const c3t::Value* list = c3t::arrayMember(_jsonReader, name);
    if (!list || list->Empty())
        return false;
    const c3t::Value* chosen = id.empty() ? &(*list)[0] : nullptr;
    if (!chosen) {
        // The search does not stop at a match: of several entries with the same id the last one is
        // taken. Entries without a string id are passed over.
        for (const c3t::Value& entry : list->GetArray()) {
            std::string entryId;
            if (c3t::stringMember(entry, "id", entryId) && entryId == id)
                chosen = &entry;
        }
    }
    if (!chosen)
        return false;
    const c3t::Value* bones = c3t::arrayMember(*chosen, "bones");
    // A missing "bones" makes ok false, which keeps the loop from touching the null pointer. The
    // loop ends at the first bone that fails.
    bool ok = c3t::numberMember(*chosen, "length", data->totalTime) && bones;
    for (rapidjson::SizeType i = 0; ok && i < bones->Size(); ++i)
        ok = c3t::readKeys((*bones)[i], *data);
    // Earlier bones may already have added keys, so a failure clears everything and no partial
    // animation is left.
    if (!ok)
        data->resetData();
    return ok;
}

} // namespace veved2d
