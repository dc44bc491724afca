// The ".c3b" layouts of Bundle3D. Every count is checked against the bytes
// left (each element taking at least its fixed-size fields) before anything
// is sized by it.

#include "engine/scene3d/bundle/Bundle3D.h"

#include "engine/platform/files/FileUtils.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace veved2d {

namespace c3b {

// The values are the type numbers stored in the file's section table, which seekToType compares,
// so they are fixed by the format and cannot be renumbered.
enum SectionType : uint32_t { kNodes = 2, kAnimations = 3, kMaterials = 16, kMeshes = 34, kSkin = 36 };

// Smallest sizes of the counted elements, in bytes.
constexpr size_t kReferenceBytes = 12;
// Two 32-bit numbers, usage and size. Elsewhere in this list a string counts as 4 bytes, what an
// empty one takes.
constexpr size_t kOldAttributeBytes = 8;
constexpr size_t kAttributeBytes = 12;
// Attribute count and vertex float count, 4 bytes each. Both lists may be longer, but a mesh never
// takes less.
constexpr size_t kMeshBytes = 8;
constexpr size_t kPartBytes = 8;
constexpr size_t kBoxBytes = 24;
// An id (4) and 14 floats (56). The texture count that follows is not included.
constexpr size_t kMaterialBytes = 60;
// Five strings (id, path, usage and two wrap modes, 20) and four floats (16).
constexpr size_t kTextureBytes = 36;
// Id (4), flag (1), matrix (64), part count (4) and child count (4). A field added to readNode
// changes this sum, and too large a value would refuse valid files.
constexpr size_t kNodeBytes = 77;
// Two strings, a bone count and a group count, 4 bytes each.
constexpr size_t kNodePartBytes = 16;
constexpr size_t kBoneBytes = 68;
// Child name, parent name and a 64-byte matrix.
constexpr size_t kLinkBytes = 72;
constexpr size_t kAnimationBytes = 12;
constexpr size_t kChannelBytes = 8;
// Time (4), rotation (16), scale (12) and translation (12), all present in a key without flags.
constexpr size_t kFullKeyBytes = 44;
// Time and the flag byte; a key whose flags are all clear carries nothing else.
constexpr size_t kFlaggedKeyBytes = 5;

// Node records nested deeper are refused.
constexpr int kMostNodeDepth = 1000;

// The product is taken in 64 bits because a 32-bit one could wrap: 0x20000000 elements of 8 bytes
// would come out as 0 and pass. Passing does not mean the elements are complete, since strings may
// be longer than their minimum, so the reads that follow still need their own checks.
bool fits(const BundleReader& reader, uint32_t count, size_t each)
{
    return static_cast<uint64_t>(count) * each <= reader.remaining();
}

// A GL attribute has 1 to 4 components.
bool componentsValid(uint32_t count)
{
    // The upper limit also keeps an attribute to 16 bytes, so the sizes summed into the vertex
    // stride stay small.
    return count >= 1 && count <= 4;
}

Mat4 matrixOf(const float* m)
{
    Mat4 matrix;
    matrix.set(m);
    return matrix;
}

// Indices are 16-bit. An empty list is valid and leaves the array empty; a count the remaining
// bytes cannot hold fails before the resize.
bool readIndices(BundleReader& reader, MeshData::IndexArray& indices)
{
    uint32_t count = 0;
    if (!reader.read(&count) || !fits(reader, count, 2))
        return false;
    indices.resize(count);
    return count == 0 || reader.read(indices.data(), 2, count) == count;
}

// The count is in floats, not vertices: 100 vertices of 32 bytes are stored as 800. Unlike an
// index list, a vertex list may not be empty.
bool readVertices(BundleReader& reader, MeshData& mesh)
{
    uint32_t count = 0;
    if (!reader.read(&count) || count < 1 || !fits(reader, count, 4))
        return false;
    mesh.vertexFloatCount = static_cast<int32_t>(count);
    mesh.vertices.resize(count);
    return reader.read(mesh.vertices.data(), 4, count) == count;
}

// State shared by one whole recursion. The first three fields are set by loadNodesBinary; skeleton
// is raised by any record of a tree and cleared between roots, while broken stays set and ends the
// reading.
struct NodeReading {
    BundleReader& reader;
    bool identityForSkinned;
    bool single;
    bool skeleton = false;
    // A short read or a nesting too deep: nothing after it can be trusted.
    bool broken = false;
};

// One record with its children; null when it was left out. A record that
// breaks a rule is still read to its end, so the next one starts right.
NodeData* readNode(NodeReading& in, int depth)
{
    BundleReader& r = in.reader;
    // The limit bounds the recursion, which the file's contents drive. Roots have depth 0, so
    // depth 1000 is still read and 1001 stops everything.
    if (depth > kMostNodeDepth) {
        in.broken = true;
        return nullptr;
    }
    // The unique_ptr owns the record until the end, so each early return also frees the parts and
    // children already attached to it.
    std::unique_ptr<NodeData> node(new NodeData());
    node->id = r.readString();
    uint8_t flag = 0;
    float m[16];
    uint32_t partCount = 0;
    if (!r.read(&flag) || !r.readMatrix(m) || !r.read(&partCount) || !fits(r, partCount, kNodePartBytes)) {
        in.broken = true;
        return nullptr;
    }
    // The flag goes to the shared state, not the node: one flagged descendant, even one that is
    // left out, sends the whole tree to the skeleton list.
    if (flag)
        in.skeleton = true;
    bool ok = true;
    bool skinned = false;
    for (uint32_t i = 0; i < partCount; ++i) {
        auto* part = new ModelData();
        // The part is attached before its fields are read, so the node frees it if a later read
        // fails.
        node->parts.push_back(part);
        part->meshPartId = r.readString();
        part->materialId = r.readString();
        // A missing id only marks the node as unusable. Returning here would leave the reader in
        // the middle of the record and misalign every record after it.
        if (part->meshPartId.empty() || part->materialId.empty())
            ok = false;
        uint32_t boneCount = 0;
        if (!r.read(&boneCount) || !fits(r, boneCount, kBoneBytes)) {
            in.broken = true;
            return nullptr;
        }
        for (uint32_t b = 0; b < boneCount; ++b) {
            part->bones.push_back(r.readString());
            float pose[16];
            if (!r.readMatrix(pose)) {
                in.broken = true;
                return nullptr;
            }
            part->inverseBindPoses.push_back(matrixOf(pose));
        }
        skinned = skinned || boneCount > 0;
        uint32_t groupCount = 0;
        if (!r.read(&groupCount) || !fits(r, groupCount, 4)) {
            in.broken = true;
            return nullptr;
        }
        for (uint32_t g = 0; g < groupCount; ++g) {
            uint32_t count = 0;
            if (!r.read(&count) || !fits(r, count, 4)) {
                in.broken = true;
                return nullptr;
            }
            // The group's 4-byte entries are skipped from the current position. The check above
            // keeps the distance within the buffer, whose size loadBinary limits to INT32_MAX.
            r.seek(static_cast<long>(count) * 4, 1);
        }
    }
    // In the versions that set identityForSkinned, the matrix is dropped for a node with bones,
    // and for every node, children included, when the file has a single root. Otherwise the stored
    // matrix is used. This has to wait until the parts are read, because only they tell whether
    // the node is skinned.
    if (!(in.identityForSkinned && (skinned || in.single)))
        node->transform = matrixOf(m);

    uint32_t childCount = 0;
    if (!r.read(&childCount) || !fits(r, childCount, kNodeBytes)) {
        in.broken = true;
        return nullptr;
    }
    for (uint32_t i = 0; i < childCount; ++i) {
        NodeData* child = readNode(in, depth + 1);
        // Broken has to be tested before the pointer: null alone may just mean that the child was
        // left out, and then its siblings are still read.
        if (in.broken)
            return nullptr;
        if (child)
            node->children.push_back(child);
    }
    // Leaving out a node also deletes the children it collected; they are not moved up to its
    // parent.
    return ok ? node.release() : nullptr;
}

// Matches whole strings, with no ordering of versions. A version that is not listed therefore
// takes the other branch at each call, so a new old-style layout must be added to every list it
// belongs to.
bool isVersion(const std::string& version, std::initializer_list<const char*> versions)
{
    for (const char* v : versions) {
        if (version == v)
            return true;
    }
    return false;
}

} // namespace c3b

bool Bundle3D::loadBinary(const std::string& path)
{
    // Starts from an empty state and goes back to one on each failure, so a half-read table is
    // never left for seekToType.
    clear();
    _binaryBuffer = FileUtils::getInstance()->getDataFromFile(path);
    // The byte reader counts in 32 bits.
    if (_binaryBuffer.isNull() || _binaryBuffer.getSize() <= 0 || _binaryBuffer.getSize() > INT32_MAX) {
        clear();
        return false;
    }
    // The reader is given the bytes of _binaryBuffer, so the buffer has to stay in place as long
    // as sections are read.
    _binaryReader.init(reinterpret_cast<char*>(_binaryBuffer.getBytes()), _binaryBuffer.getSize());

    char magic[4] = {};
    uint8_t version[2] = {};
    uint32_t count = 0;
    // Comparing four bytes includes the literal's closing zero, so the fourth byte of the file
    // must be 0. The reference count is checked before the table is allocated.
    if (_binaryReader.read(magic, 1, 4) != 4 || std::memcmp(magic, "C3B", 4) != 0
        || _binaryReader.read(version, 1, 2) != 2 || !_binaryReader.read(&count)
        || !c3b::fits(_binaryReader, count, c3b::kReferenceBytes)) {
        clear();
        return false;
    }
    char text[16];
    // Two version bytes become the text that isVersion compares: 0 and 3 give "0.3". The longest
    // result, "255.255", fits the buffer.
    std::snprintf(text, sizeof text, "%d.%d", version[0], version[1]);
    _version = text;

    _references.reset(new BundleReference[count]);
    for (uint32_t i = 0; i < count; ++i) {
        BundleReference& ref = _references[i];
        ref.id = _binaryReader.readString();
        if (ref.id.empty() || !_binaryReader.read(&ref.type) || !_binaryReader.read(&ref.offset)) {
            clear();
            return false;
        }
    }
    // Set only once every entry is read, since seekToType trusts this count as the length of the
    // table.
    _referenceCount = count;
    return true;
}

// Places the one shared reader at the start of a section, so each section loader calls it before
// reading. The first entry of the type wins, and an empty id accepts any entry. If the seek to
// that entry fails, later entries are not tried. The result points into _references and is valid
// only while that table is.
BundleReference* Bundle3D::seekToType(unsigned int type, const std::string& id)
{
    for (unsigned int i = 0; i < _referenceCount; ++i) {
        BundleReference& ref = _references[i];
        if (ref.type != type || (!id.empty() && ref.id != id))
            continue;
        if (!_binaryReader.seek(static_cast<int32_t>(ref.offset), 0))
            return nullptr;
        return &ref;
    }
    return nullptr;
}

// Reads the layout with exactly one mesh and one index list. The mesh is handed to the list only
// when complete, so a failure leaves meshdatas as it was.
bool Bundle3D::loadMeshDataBinaryOld(MeshDatas& meshdatas)
{
    BundleReader& r = _binaryReader;
    if (!seekToType(c3b::kMeshes))
        return false;
    std::unique_ptr<MeshData> mesh(new MeshData());
    uint32_t attribCount = 0;
    if (!r.read(&attribCount) || attribCount < 1 || !c3b::fits(r, attribCount, c3b::kOldAttributeBytes))
        return false;
    for (uint32_t i = 0; i < attribCount; ++i) {
        uint32_t usage = 0;
        uint32_t size = 0;
        if (!r.read(&usage) || !r.read(&size) || !c3b::componentsValid(size))
            return false;
        MeshVertexAttrib attrib;
        attrib.size = static_cast<int32_t>(size);
        // This layout stores no component type, so every attribute is set to GL_FLOAT, 4 bytes per
        // component.
        attrib.type = 5126;
        attrib.attribSizeBytes = static_cast<int32_t>(size * 4);
        // Maps the file's usage numbers to the renderer's attribute indices: usage 3 becomes 6 and
        // 5 becomes 8. Numbers from 6 up are kept as they are.
        static const int kByUsage[] = {0, 1, 2, 6, 7, 8};
        attrib.vertexAttrib = usage < 6 ? kByUsage[usage] : static_cast<int32_t>(usage);
        mesh->attributes.push_back(attrib);
    }
    if (!c3b::readVertices(r, *mesh))
        return false;
    MeshData::IndexArray indices;
    if (!c3b::readIndices(r, indices))
        return false;
    // The box must be computed before the indices are moved away, and after all attributes are in,
    // because the stride is summed from them.
    mesh->subMeshBoxes.push_back(computeIndexedAABB(mesh->vertices, mesh->getVertexStride(), indices));
    mesh->subMeshIndices.push_back(std::move(indices));
    meshdatas.meshes.push_back(mesh.release());
    return true;
}

bool Bundle3D::loadMeshDatasBinary(MeshDatas& meshdatas)
{
    BundleReader& r = _binaryReader;
    if (!seekToType(c3b::kMeshes))
        return false;
    uint32_t meshCount = 0;
    if (!r.read(&meshCount) || !c3b::fits(r, meshCount, c3b::kMeshBytes))
        return false;
    const bool computedBoxes = c3b::isVersion(_version, {"0.3", "0.4", "0.5"});
    // Files of the listed versions carry no boxes, so a part takes at least 8 bytes there and 32
    // in the others. The same flag decides below whether a box is read or computed.
    const size_t partBytes = c3b::kPartBytes + (computedBoxes ? 0 : c3b::kBoxBytes);

    // Every mesh of this call goes into the list at once, so a failure frees each exactly once.
    auto fail = [&meshdatas]() {
        // This clears the whole list, including meshes it held before the call.
        meshdatas.resetData();
        return false;
    };
    for (uint32_t i = 0; i < meshCount; ++i) {
        auto* mesh = new MeshData();
        meshdatas.meshes.push_back(mesh);
        uint32_t attribCount = 0;
        if (!r.read(&attribCount) || attribCount < 1 || !c3b::fits(r, attribCount, c3b::kAttributeBytes))
            return fail();
        mesh->attributeCount = static_cast<int32_t>(attribCount);
        for (uint32_t k = 0; k < attribCount; ++k) {
            uint32_t size = 0;
            if (!r.read(&size) || !c3b::componentsValid(size))
                return fail();
            MeshVertexAttrib attrib;
            attrib.size = static_cast<int32_t>(size);
            attrib.attribSizeBytes = static_cast<int32_t>(size * 4);
            // The type string comes before the attribute name in the file; these two reads cannot
            // be swapped.
            attrib.type = parseGLEnum(r.readString());
            attrib.vertexAttrib = parseVertexAttribIndex(r.readString());
            mesh->attributes.push_back(attrib);
        }
        if (!c3b::readVertices(r, *mesh))
            return fail();
        uint32_t partCount = 1;
        r.read(&partCount);
        if (!c3b::fits(r, partCount, partBytes))
            return fail();
        // A mesh may have no parts at all. Ids, boxes and index lists get one entry each per part,
        // so the same position in the three lists means the same sub-mesh.
        for (uint32_t k = 0; k < partCount; ++k) {
            mesh->subMeshIds.push_back(r.readString());
            MeshData::IndexArray indices;
            if (!c3b::readIndices(r, indices))
                return fail();
            if (computedBoxes) {
                mesh->subMeshBoxes.push_back(computeIndexedAABB(mesh->vertices, mesh->getVertexStride(), indices));
            } else {
                float box[6];
                if (r.read(box, 4, 6) != 6)
                    return fail();
                mesh->subMeshBoxes.emplace_back(Vec3(box[0], box[1], box[2]), Vec3(box[3], box[4], box[5]));
            }
            mesh->subMeshIndices.push_back(std::move(indices));
            mesh->subMeshCount = static_cast<int32_t>(mesh->subMeshIndices.size());
        }
    }
    return true;
}

namespace {

// The old layouts' material: one diffuse texture.
void appendDiffuseMaterial(MaterialDatas& materialdatas, const std::string& filename)
{
    MaterialData material;
    MaterialTextureData texture;
    texture.filename = filename;
    texture.usage = MaterialTextureData::Usage::Diffuse;
    material.textures.push_back(texture);
    // The material's id stays empty, so getMaterialData finds it only when asked for an empty id.
    materialdatas.materials.push_back(material);
}

} // namespace

bool Bundle3D::loadMaterialDataBinary_0_1(MaterialDatas& materialdatas)
{
    if (!seekToType(c3b::kMaterials))
        return false;
    const std::string path = _binaryReader.readString();
    if (path.empty())
        return false;
    // The names are joined without adding a separator, so _modelPath has to end with its own.
    appendDiffuseMaterial(materialdatas, _modelPath + path);
    return true;
}

bool Bundle3D::loadMaterialDataBinary_0_2(MaterialDatas& materialdatas)
{
    BundleReader& r = _binaryReader;
    if (!seekToType(c3b::kMaterials))
        return false;
    uint32_t count = 1;
    r.read(&count);
    if (!c3b::fits(r, count, 4))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string path = r.readString();
        // An empty path ends the list early but counts as success: with paths "a", "" and "b",
        // only "a" is added. The single-path layout treats an empty path as a failure.
        if (path.empty())
            return true;
        appendDiffuseMaterial(materialdatas, _modelPath + path);
    }
    return true;
}

bool Bundle3D::loadMaterialsBinary(MaterialDatas& materialdatas)
{
    BundleReader& r = _binaryReader;
    if (!seekToType(c3b::kMaterials))
        return false;
    uint32_t count = 1;
    r.read(&count);
    if (!c3b::fits(r, count, c3b::kMaterialBytes))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        MaterialData material;
        material.id = r.readString();
        // These floats are read only to step over them; the material keeps its default colour.
        float ignored[14];
        if (r.read(ignored, 4, 14) != 14)
            return false;
        uint32_t textureCount = 1;
        r.read(&textureCount);
        if (!c3b::fits(r, textureCount, c3b::kTextureBytes))
            return false;
        for (uint32_t k = 0; k < textureCount; ++k) {
            MaterialTextureData texture;
            texture.id = r.readString();
            if (texture.id.empty())
                return false;
            const std::string path = r.readString();
            if (path.empty())
                return false;
            texture.filename = _modelPath + path;
            float uv[4];
            if (r.read(uv, 4, 4) != 4)
                return false;
            texture.usage = parseTextureUsage(r.readString());
            texture.wrapS = parseGLEnum(r.readString());
            texture.wrapT = parseGLEnum(r.readString());
            material.textures.push_back(texture);
        }
        // Added only after all its textures are read. On a failure the materials finished earlier
        // stay in the list, so callers must go by the result.
        materialdatas.materials.push_back(material);
    }
    return true;
}

bool Bundle3D::loadNodesBinary(NodeDatas& nodedatas)
{
    BundleReader& r = _binaryReader;
    if (!seekToType(c3b::kNodes))
        return false;
    uint32_t count = 0;
    if (!r.read(&count) || !c3b::fits(r, count, c3b::kNodeBytes))
        return false;
    // The last value tells readNode that the file has one root, which matters only for the listed
    // versions.
    c3b::NodeReading in{r, c3b::isVersion(_version, {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6"}), count == 1};
    for (uint32_t i = 0; i < count; ++i) {
        // Cleared for each root; otherwise one skeleton tree would send all the roots after it to
        // the skeleton list.
        in.skeleton = false;
        NodeData* node = c3b::readNode(in, 0);
        if (in.broken)
            return false;
        // A root that was left out is skipped without failing the load. If a later root is broken,
        // those already added stay owned by nodedatas.
        if (node)
            (in.skeleton ? nodedatas.skeleton : nodedatas.nodes).push_back(node);
    }
    return true;
}

// Expects a skin without skin bones: names are appended, while the origins are sized by this
// file's count alone. Skin bones come first, then the root, then parent links that build the
// hierarchy by index.
bool Bundle3D::loadSkinDataBinary(SkinData* skin)
{
    BundleReader& r = _binaryReader;
    if (!seekToType(c3b::kSkin))
        return false;
    r.readString();
    float bindShape[16];
    uint32_t boneCount = 0;
    if (!r.readMatrix(bindShape) || !r.read(&boneCount) || boneCount < 1
        || !c3b::fits(r, boneCount, c3b::kBoneBytes))
        return false;
    for (uint32_t i = 0; i < boneCount; ++i) {
        skin->skinBoneNames.push_back(r.readString());
        float pose[16];
        if (!r.readMatrix(pose))
            return false;
        skin->inverseBindPoses.push_back(c3b::matrixOf(pose));
    }
    // Each skin bone starts with an identity origin, kept unless it is the root or the child of a
    // link.
    skin->skinBoneOrigins.assign(boneCount, Mat4::IDENTITY);

    // Names resolve through maps built while reading: the first skin bone of
    // a name, then the node bones in the order they come.
    std::unordered_map<std::string, int> skinIndex, nodeIndex;
    // Walks backwards so that the lowest index is written last and wins: for names a, b, a the
    // entry for a ends as 0, as getSkinBoneIndex would return.
    for (size_t i = skin->skinBoneNames.size(); i-- > 0;)
        skinIndex[skin->skinBoneNames[i]] = static_cast<int>(i);
    for (const std::string& name : skin->nodeBoneNames)
        nodeIndex.emplace(name, static_cast<int>(skin->skinBoneNames.size() + nodeIndex.size()));
    auto skinBone = [&skinIndex](const std::string& name) {
        const auto found = skinIndex.find(name);
        return found == skinIndex.end() ? -1 : found->second;
    };
    auto nodeBone = [&nodeIndex, skin](const std::string& name) {
        const auto found = nodeIndex.find(name);
        if (found != nodeIndex.end())
            return found->second;
        // Taken before the name is added, so it is the new bone's own position after the skin
        // bones: with 3 skin bones the first node bone gets 3 and the next 4. This is the
        // numbering getBoneIndex uses, so the number of skin bones must not change from here on.
        const int index = static_cast<int>(skin->skinBoneNames.size() + skin->nodeBoneNames.size());
        skin->nodeBoneNames.push_back(name);
        nodeIndex.emplace(name, index);
        return index;
    };

    const std::string rootName = r.readString();
    // The root transform is read over the bind shape: a short read keeps its floats.
    r.read(bindShape, 4, 16);
    int root = skinBone(rootName);
    if (root == -1) {
        root = nodeBone(rootName);
        skin->nodeBoneOrigins.push_back(c3b::matrixOf(bindShape));
    } else {
        skin->skinBoneOrigins[static_cast<size_t>(root)] = c3b::matrixOf(bindShape);
    }
    skin->rootBoneIndex = root;

    uint32_t linkCount = 0;
    r.read(&linkCount);
    if (!c3b::fits(r, linkCount, c3b::kLinkBytes))
        return false;
    // Each link names a child, its parent and the child's matrix. Children are listed under the
    // parent's index in file order: with 2 skin bones and the root as node bone 2, a link from
    // skin bone 0 to the root gives boneChildren[2] = {0}.
    for (uint32_t i = 0; i < linkCount; ++i) {
        const std::string child = r.readString();
        const std::string parent = r.readString();
        float m[16];
        if (!r.readMatrix(m))
            return false;
        int c = skinBone(child);
        if (c == -1) {
            c = nodeBone(child);
            skin->nodeBoneOrigins.push_back(c3b::matrixOf(m));
        } else {
            skin->skinBoneOrigins[static_cast<size_t>(c)] = c3b::matrixOf(m);
        }
        int p = skinBone(parent);
        if (p == -1)
            p = nodeBone(parent);
        skin->boneChildren[p].push_back(c);
    }
    return true;
}

// Versions 0.1 and 0.2 hold one animation with full keys, 0.3 a counted list with full keys, 0.4 a
// counted list with flagged keys, and the others one animation per section with flagged keys. A
// short read returns false with the keys read so far still in data.
bool Bundle3D::loadAnimationDataBinary(const std::string& id, Animation3DData* data)
{
    BundleReader& r = _binaryReader;
    const bool oldReference = c3b::isVersion(_version, {"0.1", "0.2", "0.3", "0.4"});
    // Sections up to 0.4 are found by type alone and the name is matched later. In the others,
    // asking for "run" looks for the table entry "runanimation".
    if (!seekToType(c3b::kAnimations, oldReference || id.empty() ? std::string() : id + "animation"))
        return false;
    const bool counted = c3b::isVersion(_version, {"0.3", "0.4"});
    const bool flagged = !c3b::isVersion(_version, {"0.1", "0.2", "0.3"});
    uint32_t animationCount = 1;
    if (counted && (!r.read(&animationCount) || !c3b::fits(r, animationCount, c3b::kAnimationBytes)))
        return false;
    const size_t keyBytes = flagged ? c3b::kFlaggedKeyBytes : c3b::kFullKeyBytes;
    for (uint32_t a = 0; a < animationCount; ++a) {
        // Drops the keys of the previous animation, which was read only to get past it.
        data->resetData();
        const std::string name = r.readString();
        uint32_t channelCount = 0;
        if (!r.read(&data->totalTime) || !r.read(&channelCount) || !c3b::fits(r, channelCount, c3b::kChannelBytes))
            return false;
        for (uint32_t c = 0; c < channelCount; ++c) {
            const std::string bone = r.readString();
            uint32_t keyCount = 0;
            if (!r.read(&keyCount) || !c3b::fits(r, keyCount, keyBytes))
                return false;
            // Entries are created even for a channel without keys. A bone that appears in two
            // channels gets the keys of both, hence the reserve on top of the present size. The
            // references stay valid because a std::map does not move its elements.
            auto& rotations = data->rotationKeys[bone];
            auto& scales = data->scaleKeys[bone];
            auto& translations = data->translationKeys[bone];
            rotations.reserve(rotations.size() + keyCount);
            scales.reserve(scales.size() + keyCount);
            translations.reserve(translations.size() + keyCount);
            for (uint32_t k = 0; k < keyCount; ++k) {
                float time = 0;
                // Layouts without a flag byte keep 7, all three parts. Bit 1 is rotation, 2 scale
                // and 4 translation, stored in that order: flags 5 makes a key of 4 + 1 + 16 + 12
                // = 33 bytes.
                uint8_t flags = 7;
                if (!r.read(&time) || (flagged && !r.read(&flags)))
                    return false;
                float v[4];
                if (flags & 1) {
                    if (r.read(v, 4, 4) != 4)
                        return false;
                    rotations.emplace_back(time, Quaternion(v[0], v[1], v[2], v[3]));
                }
                if (flags & 2) {
                    if (r.read(v, 4, 3) != 3)
                        return false;
                    scales.emplace_back(time, Vec3(v[0], v[1], v[2]));
                }
                if (flags & 4) {
                    if (r.read(v, 4, 3) != 3)
                        return false;
                    translations.emplace_back(time, Vec3(v[0], v[1], v[2]));
                }
            }
        }
        // The name can only be tested here, since a record has no stored length and must be read
        // through to reach the next. Single-animation sections are tested as well, so a matching
        // table entry with another name inside fails.
        if (id.empty() || name == id)
            return true;
    }
    data->resetData();
    return false;
}

} // namespace veved2d
