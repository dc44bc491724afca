// The Wavefront object import of Bundle3D, over tinyobjloader. The loader's
// per-attribute indices become one vertex per distinct (position, normal,
// texture coordinate) of a shape.

#include "engine/scene3d/bundle/Bundle3D.h"

#include "engine/base/Log.h"
#include "engine/platform/files/FileUtils.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace veved2d {

namespace objimport {

// A name as a library or an exporter on either system writes it: "\\"
// read as "/", a leading "./" dropped.
std::string portableName(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    while (name.compare(0, 2, "./") == 0)
        name.erase(0, 2);
    return name;
}

// Calls fn(start, end) for each line of the text, end at its "\n" or at
// the text's end.
template <class Fn>
void eachLine(const std::string& text, Fn fn)
{
    size_t line = 0;
    while (line < text.size()) {
        size_t end = text.find('\n', line);
        if (end == std::string::npos)
            end = text.size();
        fn(line, end);
        line = end + 1;
    }
}

// The loader reads "\\" in a file name as an escape: in the lines of the
// statements that name files, it becomes "/" first.
std::string portableFileLines(std::string text, bool (*namesFiles)(const std::string& keyword))
{
    eachLine(text, [&](size_t line, size_t end) {
        const size_t first = text.find_first_not_of(" \t", line);
        if (first < end) {
            const size_t keywordEnd = std::min(end, text.find_first_of(" \t", first));
            if (namesFiles(text.substr(first, keywordEnd - first)))
                std::replace(text.begin() + static_cast<long>(keywordEnd), text.begin() + static_cast<long>(end), '\\',
                             '/');
        }
    });
    return text;
}

// The loader splits a library statement at its spaces. Each statement's
// name, the rest of its line, is kept here, and the line names it by a
// token without spaces that the library reader resolves.
class LibraryNames {
public:
    static constexpr const char* kTokenPrefix = "?mtllib";

    std::string replaceStatements(const std::string& text)
    {
        std::string out;
        out.reserve(text.size());
        eachLine(text, [&](size_t line, size_t end) {
            const size_t first = text.find_first_not_of(" \t", line);
            const size_t keywordEnd = first < end ? std::min(end, text.find_first_of(" \t\r", first)) : end;
            const size_t nameStart = keywordEnd < end ? text.find_first_not_of(" \t\r", keywordEnd) : end;
            if (first < end && text.compare(first, keywordEnd - first, "mtllib") == 0 && nameStart < end) {
                const size_t nameEnd = text.find_last_not_of(" \t\r", end - 1) + 1;
                out += "mtllib " + tokenFor(text.substr(nameStart, nameEnd - nameStart));
            } else {
                out.append(text, line, end - line);
            }
            if (end < text.size())
                out += '\n';
        });
        return out;
    }

    // The name a token stands for; the text itself when it is none.
    const std::string& nameOf(const std::string& token) const
    {
        const auto found = _byToken.find(token);
        return found == _byToken.end() ? token : found->second;
    }

private:
    std::string tokenFor(const std::string& name)
    {
        const auto known = _tokens.find(name);
        if (known != _tokens.end())
            return known->second;
        const std::string token = kTokenPrefix + std::to_string(_tokens.size());
        _tokens.emplace(name, token);
        _byToken.emplace(token, name);
        return token;
    }

    std::map<std::string, std::string> _tokens;
    std::map<std::string, std::string> _byToken;
};

// The names to try for a statement's name as written: the whole name, then
// its pieces between unescaped spaces and tabs, in order. "\\ " is a space
// of a name; any other "\\" stays, a folder separator.
std::vector<std::string> libraryCandidates(const std::string& written)
{
    std::string whole;
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < written.size(); ++i) {
        const char c = written[i];
        if (c == '\\' && i + 1 < written.size() && written[i + 1] == ' ') {
            whole += ' ';
            pieces.back() += ' ';
            ++i;
        } else if (c == ' ' || c == '\t') {
            whole += c;
            if (!pieces.back().empty())
                pieces.emplace_back();
        } else {
            whole += c;
            pieces.back() += c;
        }
    }
    if (pieces.back().empty())
        pieces.pop_back();
    std::vector<std::string> candidates{whole};
    if (pieces.size() > 1)
        candidates.insert(candidates.end(), pieces.begin(), pieces.end());
    return candidates;
}

bool isTextureStatement(const std::string& keyword)
{
    return keyword.compare(0, 4, "map_") == 0 || keyword == "bump" || keyword == "disp" || keyword == "decal"
           || keyword == "refl" || keyword == "norm";
}

// Material libraries read through the file utilities, against a base path.
class LibraryReader : public tinyobj::MaterialReader {
public:
    LibraryReader(std::string basePath, const LibraryNames& libraryNames)
        : _basePath(std::move(basePath)), _libraryNames(libraryNames)
    {
    }

    bool operator()(const std::string& token, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* names, std::string* warn, std::string* err) override
    {
        FileUtils* files = FileUtils::getInstance();
        const std::string& written = _libraryNames.nameOf(token);
        for (const std::string& name : libraryCandidates(written)) {
            const std::string path = _basePath + portableName(name);
            const std::string text = files->getStringFromFile(path);
            if (text.empty() && !files->isFileExist(path))
                continue;
            std::istringstream stream(portableFileLines(text, isTextureStatement));
            // What the library's text gets wrong is a warning of the import.
            std::string problems;
            tinyobj::LoadMtl(names, materials, &stream, warn, &problems);
            if (warn)
                *warn += problems;
            (void)err;
            return true;
        }
        if (warn)
            *warn += "Material file [ " + written + " ] not found\n";
        return false;
    }

private:
    std::string _basePath;
    const LibraryNames& _libraryNames;
};

// A colour channel of a library, 0 to 1 (NaN as 0).
float unitColour(tinyobj::real_t value)
{
    return value >= 0.0f ? std::min(static_cast<float>(value), 1.0f) : 0.0f;
}

// Indices are 16 bits: at most 65,535 vertices a mesh record.
constexpr size_t kMostVertices = 65535;

// One shape's records: its faces go, in file order, to one mesh record
// until the next face would pass kMostVertices; then a new record starts.
// The node holds the parts of all. Null, or the reason the records cannot
// hold the shape.
const char* importShape(const tinyobj::attrib_t& attrib, const tinyobj::shape_t& shape,
                        const std::vector<tinyobj::material_t>& materials, int& subMeshCounter, MeshDatas& meshdatas,
                        NodeData& node)
{
    const auto& indices = shape.mesh.indices;
    const size_t positions = attrib.vertices.size() / 3;
    const size_t normals = attrib.normals.size() / 3;
    const size_t texcoords = attrib.texcoords.size() / 2;
    // Normals and texture coordinates only when every face vertex names one.
    bool hasNormals = !indices.empty();
    bool hasTexcoords = !indices.empty();
    for (const tinyobj::index_t& index : indices) {
        if (index.vertex_index < 0 || static_cast<size_t>(index.vertex_index) >= positions
            || static_cast<size_t>(index.normal_index + 1) > normals
            || static_cast<size_t>(index.texcoord_index + 1) > texcoords)
            return "names a position, normal or texture coordinate the file does not have";
        hasNormals = hasNormals && index.normal_index >= 0;
        hasTexcoords = hasTexcoords && index.texcoord_index >= 0;
    }
    std::vector<MeshVertexAttrib> attributes{MeshVertexAttrib{3, 5126, 0, 12}};
    if (hasNormals)
        attributes.push_back(MeshVertexAttrib{3, 5126, 6, 12});
    if (hasTexcoords)
        attributes.push_back(MeshVertexAttrib{2, 5126, 2, 8});
    node.id = shape.name;

    using Key = std::tuple<int, int, int>;
    struct KeyHash {
        size_t operator()(const Key& key) const
        {
            uint64_t h = static_cast<uint32_t>(std::get<0>(key));
            h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(std::get<1>(key));
            h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(std::get<2>(key));
            return static_cast<size_t>(h ^ (h >> 29));
        }
    };
    auto keyOf = [&](const tinyobj::index_t& index) {
        return std::make_tuple(index.vertex_index, hasNormals ? index.normal_index : -1,
                               hasTexcoords ? index.texcoord_index : -1);
    };
    MeshData* mesh = nullptr;
    std::unordered_map<Key, unsigned short, KeyHash> vertexOf;
    // Faces grouped by material, in ascending material id (none, -1, first).
    std::map<int, MeshData::IndexArray> groups;
    auto finishPiece = [&] {
        for (auto& group : groups) {
            mesh->subMeshBoxes.push_back(computeIndexedAABB(mesh->vertices, mesh->getVertexStride(), group.second));
            mesh->subMeshIndices.push_back(std::move(group.second));
            const std::string partId = std::to_string(++subMeshCounter);
            mesh->subMeshIds.push_back(partId);
            auto* part = new ModelData();
            part->meshPartId = partId;
            part->materialId = group.first >= 0 ? std::to_string(group.first + 1) : std::string();
            node.parts.push_back(part);
        }
        groups.clear();
        vertexOf.clear();
    };
    auto startPiece = [&] {
        mesh = new MeshData();
        mesh->attributes = attributes;
        meshdatas.meshes.push_back(mesh);
    };
    startPiece();

    size_t offset = 0;
    const auto& counts = shape.mesh.num_face_vertices;
    std::vector<Key> fresh;
    for (size_t f = 0; f < counts.size(); ++f) {
        const size_t n = counts[f];
        if (offset + n > indices.size())
            return "has a face past its vertex list";
        const int material = f < shape.mesh.material_ids.size() ? shape.mesh.material_ids[f] : -1;
        if (material < -1 || material >= static_cast<int>(materials.size()))
            return "names a material the file does not have";
        fresh.clear();
        for (size_t k = offset; k < offset + n; ++k) {
            const Key key = keyOf(indices[k]);
            if (!vertexOf.count(key) && std::find(fresh.begin(), fresh.end(), key) == fresh.end())
                fresh.push_back(key);
        }
        if (vertexOf.size() + fresh.size() > kMostVertices) {
            if (n > kMostVertices)
                return "has a face of more than 65535 vertices";
            finishPiece();
            startPiece();
        }
        unsigned short face[3] = {0, 0, 0};
        for (size_t k = offset; k < offset + n; ++k) {
            const tinyobj::index_t& index = indices[k];
            const auto [found, added] = vertexOf.try_emplace(keyOf(index), static_cast<unsigned short>(vertexOf.size()));
            if (added) {
                const size_t v = static_cast<size_t>(index.vertex_index);
                mesh->vertices.insert(mesh->vertices.end(), &attrib.vertices[v * 3], &attrib.vertices[v * 3] + 3);
                if (hasNormals) {
                    const size_t m = static_cast<size_t>(index.normal_index);
                    mesh->vertices.insert(mesh->vertices.end(), &attrib.normals[m * 3], &attrib.normals[m * 3] + 3);
                }
                if (hasTexcoords) {
                    const size_t t = static_cast<size_t>(index.texcoord_index);
                    mesh->vertices.insert(mesh->vertices.end(), &attrib.texcoords[t * 2],
                                          &attrib.texcoords[t * 2] + 2);
                }
            }
            if (n == 3)
                face[k - offset] = found->second;
        }
        if (n == 3) {
            MeshData::IndexArray& group = groups[material];
            group.insert(group.end(), face, face + 3);
        }
        offset += n;
    }
    finishPiece();
    return nullptr;
}

} // namespace objimport

bool Bundle3D::loadObjModel(MeshDatas& meshdatas, MaterialDatas& materialdatas, NodeDatas& nodedatas,
                            const std::string& fullPath, const char* mtlBasePath)
{
    meshdatas.resetData();
    materialdatas.resetData();
    nodedatas.resetData();

    std::string basePath;
    if (mtlBasePath) {
        basePath = mtlBasePath;
    } else {
        const size_t slash = fullPath.find_last_of("/\\");
        if (slash != std::string::npos)
            basePath = fullPath.substr(0, slash + 1);
    }

    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn;
    std::string err;
    {
        FileUtils* files = FileUtils::getInstance();
        const std::string object = files->getStringFromFile(fullPath);
        if (object.empty() && !files->isFileExist(fullPath))
            return false;
        objimport::LibraryNames libraryNames;
        std::istringstream text(libraryNames.replaceStatements(object));
        objimport::LibraryReader libraries(basePath, libraryNames);
        const bool loaded = tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &text, &libraries, true, false);
        // Only the loader's error fails the import; a warning (a library
        // that cannot be read, a material it lacks) is logged, and faces of
        // an unknown material join the group without material.
        if (!loaded || !err.empty()) {
            log("Bundle3D: the object file \"%s\" cannot be read: %s", fullPath.c_str(), err.c_str());
            return false;
        }
    }
    std::istringstream warnings(warn);
    for (std::string line; std::getline(warnings, line);)
        if (!line.empty())
            log("Bundle3D: \"%s\": %s", fullPath.c_str(), line.c_str());

    const size_t slash = fullPath.find_last_of("/\\");
    const std::string textureDir = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
    for (size_t k = 0; k < materials.size(); ++k) {
        MaterialData material;
        material.id = std::to_string(k + 1);
        MaterialTextureData texture;
        const std::string& diffuse = materials[k].diffuse_texname;
        texture.filename = diffuse.empty() ? std::string() : textureDir + objimport::portableName(diffuse);
        if (diffuse.empty()) {
            const tinyobj::real_t* kd = materials[k].diffuse;
            material.diffuseColor = Vec3(objimport::unitColour(kd[0]), objimport::unitColour(kd[1]),
                                         objimport::unitColour(kd[2]));
            material.drawsDiffuseColor = true;
        }
        texture.usage = MaterialTextureData::Usage::Diffuse;
        texture.wrapS = 33071;
        texture.wrapT = 33071;
        material.textures.push_back(texture);
        materialdatas.materials.push_back(material);
    }

    nodedatas.groupsAsMeshes = true;
    // Counted per call: readers on two threads do not share it.
    int subMeshCounter = 0;
    for (const tinyobj::shape_t& shape : shapes) {
        auto* node = new NodeData();
        nodedatas.nodes.push_back(node);
        if (const char* why = objimport::importShape(attrib, shape, materials, subMeshCounter, meshdatas, *node)) {
            log("Bundle3D: the object file \"%s\" is refused: its shape \"%s\" %s", fullPath.c_str(),
                shape.name.c_str(), why);
            meshdatas.resetData();
            materialdatas.resetData();
            nodedatas.resetData();
            return false;
        }
    }
    return true;
}

} // namespace veved2d
