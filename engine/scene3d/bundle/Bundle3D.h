#pragma once

#include "engine/base/Data.h"
#include "engine/base/math/Vec3.h"
#include "engine/scene3d/bundle/Bundle3DData.h"
#include "engine/scene3d/bundle/BundleReader.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace veved2d {

// Reads one 3D model file at a time (".c3t" text, ".c3b" binary) into the
// model records; ".obj" files go through the static import. Failures show
// only in the results: nothing is logged. No shared state: one reader per
// thread.
class Bundle3D {
public:
    static Bundle3D* createBundle();
    static void destroyBundle(Bundle3D* bundle);

    Bundle3D();

    // Drops the data of the loaded form; version, path and directory stay.
    virtual void clear();
    // By the lower-cased extension; the path already loaded is a no-op.
    virtual bool load(const std::string& path);
    // The id is not used.
    virtual bool loadSkinData(const std::string& id, SkinData* skindata);
    // An empty id takes the first animation.
    virtual bool loadAnimationData(const std::string& id, Animation3DData* animationdata);
    virtual bool loadMeshes(MeshDatas& meshdatas);
    // Appends; true once dispatched.
    virtual bool loadNodes(NodeDatas& nodedatas);
    virtual bool loadMaterials(MaterialDatas& materialdatas);
    virtual ~Bundle3D();

    // Three points per triangle of every mesh of the file.
    static std::vector<Vec3> getTrianglesList(const std::string& path);

    // A Wavefront object and its material libraries (found against the
    // base path, or the object's own directory without one).
    static bool loadObjModel(MeshDatas& meshdatas, MaterialDatas& materialdatas, NodeDatas& nodedatas,
                             const std::string& fullPath, const char* mtlBasePath = nullptr);

    static unsigned int parseGLEnum(const std::string& str);
    static MaterialTextureData::Usage parseTextureUsage(const std::string& str);
    static int parseVertexAttribIndex(const std::string& str);

    Bundle3D(const Bundle3D&) = delete;
    Bundle3D& operator=(const Bundle3D&) = delete;

protected:
    bool loadText(const std::string& path);
    bool loadBinary(const std::string& path);
    BundleReference* seekToType(unsigned int type, const std::string& id = "");
    void setModelDirectory(const std::string& path);

    // Binary layouts.
    bool loadMeshDatasBinary(MeshDatas& meshdatas);
    bool loadMeshDataBinaryOld(MeshDatas& meshdatas);
    bool loadMaterialsBinary(MaterialDatas& materialdatas);
    bool loadMaterialDataBinary_0_1(MaterialDatas& materialdatas);
    bool loadMaterialDataBinary_0_2(MaterialDatas& materialdatas);
    bool loadNodesBinary(NodeDatas& nodedatas);
    bool loadSkinDataBinary(SkinData* skindata);
    bool loadAnimationDataBinary(const std::string& id, Animation3DData* animationdata);

    // Text layouts.
    bool loadMeshDatasJson(MeshDatas& meshdatas);
    bool loadMeshDataJson_0_1(MeshDatas& meshdatas);
    bool loadMaterialsJson(MaterialDatas& materialdatas);
    bool loadMaterialDataJson_0_1(MaterialDatas& materialdatas);
    bool loadMaterialDataJson_0_2(MaterialDatas& materialdatas);
    bool loadNodesJson(NodeDatas& nodedatas);
    bool loadSkinDataJson(SkinData* skindata);
    bool loadAnimationDataJson(const std::string& id, Animation3DData* animationdata);

    // Nodes of the old versions, from the skin.
    void getModelRelativeData(NodeDatas& nodedatas);

    bool isOldNodeVersion() const;

    std::string _modelPath;
    std::string _path;
    std::string _version;
    std::string _jsonBuffer;
    rapidjson::Document _jsonReader;
    Data _binaryBuffer;
    BundleReader _binaryReader;
    unsigned int _referenceCount = 0;
    std::unique_ptr<BundleReference[]> _references;
    bool _isBinary = false;
    // Made on the script thread: a script may hold it.
    bool _scriptVisible = true;
};

} // namespace veved2d
