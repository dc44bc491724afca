/*
 * Byte strings are built in two stages: free functions turn plain structs into the bytes of one
 * section, and File joins the sections behind a header and a table giving the id, type and offset
 * of each. Bytes does the appending, and its methods return the object itself, so a record is one
 * chain of calls whose order is the layout. Nothing is padded or aligned. Section bytes carry no
 * version of their own, so storesBoxes, animations and the File must be given the same one.
 * sampleModel follows the whole path and returns a finished file.
 */
#pragma once

// Writes binary 3D model files section by section, for the model reader's
// tests, its fuzz seeds and the 3D nodes' tests. The layouts follow the
// version: bytes of one section are built with Bytes, and a File places the
// sections after the header and reference table.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace c3bwriter {

// Little-endian fields appended in order.
struct Bytes {
    std::string data;

    Bytes& u8(uint8_t v)
    {
        data.push_back(static_cast<char>(v));
        return *this;
    }
    // Copies the value's bytes in the host's own order, as u32 and f32 do, so the little-endian
    // layout relies on a little-endian host.
    Bytes& u16(uint16_t v)
    {
        data.append(reinterpret_cast<const char*>(&v), 2);
        return *this;
    }
    Bytes& u32(uint32_t v)
    {
        data.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    Bytes& f32(float v)
    {
        data.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    Bytes& floats(const std::vector<float>& v)
    {
        for (float f : v)
            f32(f);
        return *this;
    }
    // A 32-bit byte count and then the characters with no terminator: "ab" becomes 02 00 00 00 61
    // 62.
    Bytes& str(const std::string& s)
    {
        u32(static_cast<uint32_t>(s.size()));
        data += s;
        return *this;
    }
    // Sixteen floats; the identity when none are given, the translation at 12..14.
    Bytes& matrix(const std::vector<float>& m = {})
    {
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // The fallback works per element: a vector of three floats keeps those and takes the
        // identity from index 3 on, and floats past the sixteenth are dropped.
        for (size_t i = 0; i < 16; ++i)
            f32(i < m.size() ? m[i] : kIdentity[i]);
        return *this;
    }
    // Appends without a length, unlike str; the file's signature needs this.
    Bytes& raw(const std::string& s)
    {
        data += s;
        return *this;
    }
};

inline std::vector<float> translation(float x, float y, float z)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// Values for the type field of a table entry. File::add takes a plain number, so a type outside
// this list can be written too.
enum Section : uint32_t { kNodes = 2, kAnimations = 3, kMaterials = 16, kMeshes = 34, kSkin = 36 };

struct File {
    uint8_t major = 0;
    uint8_t minor = 6;
    struct Entry {
        std::string id;
        uint32_t type;
        std::string bytes;
    };
    std::vector<Entry> sections;

    // Keeps a copy of the bytes. The order of the calls is the order of both the table and the
    // section bodies.
    File& add(const std::string& id, uint32_t type, const Bytes& bytes)
    {
        sections.push_back({id, type, bytes.data});
        return *this;
    }

    // Offsets count from the start of the file. Sections "mesh" (100 bytes) and "skin" give a
    // 10-byte header and a table of 2 * 16 bytes, so they start at 42 and 142.
    std::string bytes() const
    {
        Bytes head;
        // The explicit length 4 keeps the zero byte in the signature; without it the string would
        // end after three characters and shift what follows.
        head.raw(std::string("C3B\0", 4)).u8(major).u8(minor).u32(static_cast<uint32_t>(sections.size()));
        // The table's size must be known before its first offset is written. An entry takes a
        // 4-byte length, the id, and 8 bytes for type and offset, which must match what the loop
        // below writes.
        size_t tableBytes = 0;
        for (const Entry& e : sections)
            tableBytes += 4 + e.id.size() + 8;
        uint32_t offset = static_cast<uint32_t>(head.data.size() + tableBytes);
        for (const Entry& e : sections) {
            head.str(e.id).u32(e.type).u32(offset);
            offset += static_cast<uint32_t>(e.bytes.size());
        }
        for (const Entry& e : sections)
            head.data += e.bytes;
        return head.data;
    }
};

// Versions "0.1" and "0.2": one mesh of (usage code, components) attributes.
inline Bytes singleMesh(const std::vector<std::pair<uint32_t, uint32_t>>& attributes,
                        const std::vector<float>& vertices, const std::vector<uint16_t>& indices)
{
    Bytes b;
    b.u32(static_cast<uint32_t>(attributes.size()));
    for (const auto& a : attributes)
        b.u32(a.first).u32(a.second);
    // The vertex count is the number of floats, not of vertices: four vertices of six floats are
    // written as 24.
    b.u32(static_cast<uint32_t>(vertices.size())).floats(vertices).u32(static_cast<uint32_t>(indices.size()));
    for (uint16_t i : indices)
        b.u16(i);
    return b;
}

// One vertex attribute: size is its number of components, and type and name are written as
// strings, where singleMesh writes a numeric usage code.
struct Attribute {
    uint32_t size;
    std::string type;
    std::string name;
};
struct Part {
    std::string id;
    std::vector<uint16_t> indices;
    std::vector<float> box; // six floats; written only by the versions that store boxes
};
struct Mesh {
    std::vector<Attribute> attributes;
    std::vector<float> vertices;
    std::vector<Part> parts;
};

// Versions "0.3" to "0.5" store no part boxes.
inline bool storesBoxes(uint8_t major, uint8_t minor)
{
    return !(major == 0 && (minor == 3 || minor == 4 || minor == 5));
}

// The bytes hold no mark telling whether boxes follow the indices, so boxes has to fit the version
// of the file, as storesBoxes answers it.
inline Bytes meshList(const std::vector<Mesh>& meshes, bool boxes)
{
    Bytes b;
    b.u32(static_cast<uint32_t>(meshes.size()));
    for (const Mesh& m : meshes) {
        b.u32(static_cast<uint32_t>(m.attributes.size()));
        for (const Attribute& a : m.attributes)
            b.u32(a.size).str(a.type).str(a.name);
        b.u32(static_cast<uint32_t>(m.vertices.size())).floats(m.vertices).u32(static_cast<uint32_t>(m.parts.size()));
        for (const Part& p : m.parts) {
            b.str(p.id).u32(static_cast<uint32_t>(p.indices.size()));
            for (uint16_t i : p.indices)
                b.u16(i);
            // Six floats are written whatever the box holds: an empty one becomes six zeros, and
            // missing values at the end become zero.
            if (boxes) {
                for (size_t k = 0; k < 6; ++k)
                    b.f32(k < p.box.size() ? p.box[k] : 0.0f);
            }
        }
    }
    return b;
}

struct Texture {
    std::string id;
    std::string path;
    std::string usage;
    std::string wrapS;
    std::string wrapT;
};
struct Material {
    std::string id;
    std::vector<Texture> textures;
};

inline Bytes materials(const std::vector<Material>& list)
{
    Bytes b;
    b.u32(static_cast<uint32_t>(list.size()));
    for (const Material& m : list) {
        b.str(m.id);
        // A fixed block of fourteen floats stands between the id and the texture count; the
        // Material struct has no fields for it.
        for (int i = 0; i < 14; ++i)
            b.f32(0.5f);
        b.u32(static_cast<uint32_t>(m.textures.size()));
        // Four fixed floats sit between the path and the usage and must stay there for the later
        // strings to be found.
        for (const Texture& t : m.textures)
            b.str(t.id).str(t.path).floats({0, 0, 1, 1}).str(t.usage).str(t.wrapS).str(t.wrapT);
    }
    return b;
}

// Version "0.2": counted texture paths ("0.1" is one Bytes().str(path)).
inline Bytes texturePaths(const std::vector<std::string>& paths)
{
    Bytes b;
    b.u32(static_cast<uint32_t>(paths.size()));
    for (const std::string& p : paths)
        b.str(p);
    return b;
}

struct Bone {
    std::string name;
    std::vector<float> matrix;
};
// Refers to a Part and a Material by id. The ids are written as given and not checked against the
// other sections.
struct NodePart {
    std::string meshPartId;
    std::string materialId;
    std::vector<Bone> bones;
};
struct Node {
    std::string id;
    bool skeleton = false;
    std::vector<float> transform;
    std::vector<NodePart> parts;
    std::vector<Node> children;
};

// Writes a node, its parts and then its children by recursion, so a whole subtree ends before the
// next sibling begins. An empty transform is written as the identity.
inline void nodeRecord(Bytes& b, const Node& n)
{
    b.str(n.id).u8(n.skeleton ? 1 : 0).matrix(n.transform).u32(static_cast<uint32_t>(n.parts.size()));
    for (const NodePart& p : n.parts) {
        b.str(p.meshPartId).str(p.materialId).u32(static_cast<uint32_t>(p.bones.size()));
        for (const Bone& bone : p.bones)
            b.str(bone.name).matrix(bone.matrix);
        b.u32(1).u32(2).u32(0).u32(1); // one ignored group of two values
    }
    b.u32(static_cast<uint32_t>(n.children.size()));
    for (const Node& c : n.children)
        nodeRecord(b, c);
}

inline Bytes nodes(const std::vector<Node>& list)
{
    Bytes b;
    b.u32(static_cast<uint32_t>(list.size()));
    for (const Node& n : list)
        nodeRecord(b, n);
    return b;
}

struct Link {
    std::string child;
    std::string parent;
    std::vector<float> matrix;
};

// The root follows the counted bones as a record of its own and is not part of their count; a root
// that is also a bone has to be listed in both places.
inline Bytes skin(const std::vector<Bone>& bones, const Bone& root, const std::vector<Link>& links)
{
    Bytes b;
    b.str("skin").matrix().u32(static_cast<uint32_t>(bones.size()));
    for (const Bone& bone : bones)
        b.str(bone.name).matrix(bone.matrix);
    b.str(root.name).matrix(root.matrix).u32(static_cast<uint32_t>(links.size()));
    for (const Link& l : links)
        b.str(l.child).str(l.parent).matrix(l.matrix);
    return b;
}

struct Key {
    float time;
    uint8_t flags; // 1 rotation, 2 scale, 4 translation; versions up to "0.3" write all three
    // The three vectors are written without a count, so their sizes must stay 4, 3 and 3 or the
    // fields after them shift.
    std::vector<float> rotation{0, 0, 0, 1};
    std::vector<float> scale{1, 1, 1};
    std::vector<float> translation{0, 0, 0};
};
struct Channel {
    std::string bone;
    std::vector<Key> keys;
};
struct Animation {
    std::string id;
    float length;
    std::vector<Channel> channels;
};

// The animation section in the version's layout: counted in "0.3" and
// "0.4", flagged keys from "0.4" on.
inline Bytes animations(const std::vector<Animation>& list, uint8_t major, uint8_t minor)
{
    // Version "0.3" has a count but no flags, "0.4" has both, and "0.5" has flags only. Without a
    // count the animations simply follow each other.
    const bool counted = major == 0 && (minor == 3 || minor == 4);
    const bool flagged = !(major == 0 && minor <= 3);
    Bytes b;
    if (counted)
        b.u32(static_cast<uint32_t>(list.size()));
    for (const Animation& a : list) {
        b.str(a.id).f32(a.length).u32(static_cast<uint32_t>(a.channels.size()));
        for (const Channel& c : a.channels) {
            b.str(c.bone).u32(static_cast<uint32_t>(c.keys.size()));
            for (const Key& k : c.keys) {
                b.f32(k.time);
                // A key with flags 5 takes 4 + 1 + 16 + 12 = 33 bytes in a flagged version;
                // unflagged, the same key has all three values and takes 44.
                const uint8_t flags = flagged ? k.flags : 7;
                if (flagged)
                    b.u8(flags);
                if (flags & 1)
                    b.floats(k.rotation);
                if (flags & 2)
                    b.floats(k.scale);
                if (flags & 4)
                    b.floats(k.translation);
            }
        }
    }
    return b;
}

// A small complete model in the layouts of the version: one triangle mesh
// (positions and normals, two parts), one material, a node with a skinned
// part beside a skeleton of two bones, the skin, and one animation "walk"
// (the reference id "walkanimation").
inline std::string sampleModel(uint8_t major, uint8_t minor)
{
    File f;
    f.major = major;
    f.minor = minor;
    // Four vertices of six floats, position then normal; all the normals are (0, 0, 1).
    const std::vector<float> vertices = {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 1, 0, 0, 3, 0, 0, 1};
    const bool old = major == 0 && minor <= 2;
    if (old) {
        // The old layout has no parts, so the index lists of "p1" and "p2" below appear here
        // joined into one.
        f.add("mesh", kMeshes, singleMesh({{0, 3}, {3, 3}}, vertices, {0, 1, 2, 0, 2, 3}));
        if (minor == 1)
            f.add("material", kMaterials, Bytes().str("tex.png"));
        else
            f.add("material", kMaterials, texturePaths({"a.png", "b.png"}));
    } else {
        const std::vector<Attribute> attributes = {{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"},
                                                   {3, "GL_FLOAT", "VERTEX_ATTRIB_NORMAL"}};
        // "p2" has no box, so in versions that store boxes it is written with six zeros.
        f.add("meshes", kMeshes,
              meshList({{attributes, vertices, {{"p1", {0, 1, 2}, {-1, -1, -1, 1, 1, 1}}, {"p2", {0, 2, 3}, {}}}}},
                       storesBoxes(major, minor)));
        f.add("materials", kMaterials,
              materials({{"m1", {{"t1", "tex.png", "DIFFUSE", "REPEAT", "CLAMP"}}}}));
        // "arm" is a child of "root", and the part of "body" names both as its bones. "prop" uses
        // the second mesh part and has none.
        Node skeleton{"root", true, translation(0, 1, 0), {}, {{"arm", false, translation(1, 0, 0), {}, {}}}};
        Node model{"body", false, translation(5, 0, 0), {{"p1", "m1", {{"root", {}}, {"arm", {}}}}}, {}};
        Node plain{"prop", false, translation(0, 0, 7), {{"p2", "m1", {}}}, {}};
        f.add("nodes", kNodes, nodes({skeleton, model, plain}));
    }
    // Skin and animation are added for old and new versions alike. "hand" occurs only as a link,
    // so the links reach beyond the listed bones.
    f.add("skin", kSkin, skin({{"root", {}}, {"arm", translation(0, -1, 0)}}, {"root", translation(0, 1, 0)},
                              {{"arm", "root", translation(1, 0, 0)}, {"hand", "arm", translation(0, 0, 1)}}));
    // The first key has rotation and translation (5), the second only scale (2). Layouts without
    // flags ignore this and write the default values as well.
    Animation walk{"walk", 2.0f, {{"arm", {{0.0f, 5}, {1.0f, 2}}}}};
    f.add("walkanimation", kAnimations, animations({walk}, major, minor));
    return f.bytes();
}

} // namespace c3bwriter
