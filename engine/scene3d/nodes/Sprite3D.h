#pragma once

#include "engine/base/Retained.h"
#include "engine/base/Vector.h"
#include "engine/base/math/AABB.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Protocols.h"
#include "engine/scene3d/bundle/Bundle3DData.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace veved2d {

namespace binder {
template <class>
struct Construct;
}

class AttachNode;
class Material;
class Mesh;
class MeshIndexData;
class MeshSkin;
class MeshVertexData;
class Skeleton3D;
class Texture2D;

// A scene node showing a 3D model: meshes over the model's shared vertex
// datas, a skeleton, attach nodes that follow bones and the child nodes of
// the model's node tree. Culled against the visiting camera; picks lit or
// unlit built-in materials from the running scene's lights unless a
// material was set by hand. Main thread only, but for the file reading of
// createAsync.
class Sprite3D : public Node, public BlendProtocol {
public:
    static Sprite3D* create();
    // Null (with a log line) when the model cannot be loaded.
    static Sprite3D* create(const std::string& modelPath);
    static Sprite3D* create(const std::string& modelPath, const std::string& texturePath);

    // A cached model calls back before returning; another is read on the
    // task pool's IO worker and completed on the main thread. The callback
    // must retain the sprite to keep it past the frame.
    static void createAsync(const std::string& modelPath,
                            const std::function<void(Sprite3D*, void*)>& callback, void* callbackparam);
    static void createAsync(const std::string& modelPath, const std::string& texturePath,
                            const std::function<void(Sprite3D*, void*)>& callback, void* callbackparam);

    void setTexture(const std::string& texFile);
    void setTexture(Texture2D* texture);

    // The first mesh, or null.
    Mesh* getMesh() const;
    // Null outside the list.
    Mesh* getMeshByIndex(int index) const;
    Mesh* getMeshByName(const std::string& name) const;
    std::vector<Mesh*> getMeshArrayByName(const std::string& name) const;
    const Vector<Mesh*>& getMeshes() const { return _meshes; }
    ssize_t getMeshCount() const { return _meshes.size(); }
    // Retains the mesh and its vertex data; a mesh without index data is
    // refused.
    void addMesh(Mesh* mesh);

    // The skin of the first skinned mesh, or null.
    MeshSkin* getSkin() const;
    Skeleton3D* getSkeleton() const { return _skeleton.get(); }

    // Made on first request for a bone of the skeleton; null without one.
    AttachNode* getAttachNode(const std::string& boneName);
    void removeAttachNode(const std::string& boneName);
    void removeAllAttachNode();

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blend; }

    void setGLProgramState(GLProgramState* glProgramState) override;
    void setGLProgram(GLProgram* glprogram) override;

    // The world box of the visible meshes, cached against the node-to-world
    // transform.
    const AABB& getAABB() const;
    AABB getAABBRecursively();
    Rect getBoundingBox() const override;

    // Turns forced depth writing on.
    Action* runAction(Action* action) override;

    void setCullFace(uint32_t cullFace);
    void setCullFaceEnabled(bool enable);
    void setForce2DQueue(bool force2D);

    void setLightMask(unsigned int mask) { _lightMask = mask; }
    unsigned int getLightMask() const { return _lightMask; }
    void setForceDepthWrite(bool value) { _forceDepthWrite = value; }
    bool isForceDepthWrite() const { return _forceDepthWrite; }

    // -1: the first mesh gets the material, the others clones. Either way
    // the automatic materials are off for good. A null material or an
    // index outside the list is ignored.
    void setMaterial(Material* material, int meshIndex = -1);
    // Null outside the list.
    Material* getMaterial(int meshIndex) const;
    void genMaterial(bool useLight = false);

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    bool init() override;

    // Model building.
    bool initWithFile(const std::string& path);
    // Reads the file into the records; touches no GL state, node or script.
    static bool loadFromFile(const std::string& path, NodeDatas* nodedatas, MeshDatas* meshdatas,
                             MaterialDatas* materialdatas);
    bool loadFromCache(const std::string& path);
    bool initFrom(const NodeDatas& nodedatas, const MeshDatas& meshdatas, const MaterialDatas& materialdatas);
    // The first sub-mesh of the id over the vertex datas, or null.
    MeshIndexData* getMeshIndexData(const std::string& indexId) const;

    void onAABBDirty() { _aabbDirty = true; }

    // The state of one asynchronous load, held by the sprite.
    struct AsyncLoadParam {
        std::function<void(Sprite3D*, void*)> afterLoadCallback;
        void* callbackParam = nullptr;
        bool result = false;
        std::string modelPath;
        std::string texPath;
        MeshDatas* meshdatas = nullptr;
        MaterialDatas* materialdatas = nullptr;
        NodeDatas* nodeDatas = nullptr;
    };

    // The main-thread completion of createAsync.
    void afterAsyncLoad(void* param);

protected:
    template <class>
    friend struct binder::Construct;
    Sprite3D();
    ~Sprite3D() override;

    // Meshes, vertex datas, skeleton and attach nodes go.
    void clearModel();
    void releaseMeshes();
    // The content size becomes the bounding box's.
    void fitContentSize();
    void createNode(NodeData* nodedata, Node* root, const MaterialDatas& materialdatas, bool singleSprite);
    Sprite3D* createSprite3DNode(NodeData* nodedata, ModelData* modeldata, const MaterialDatas& materialdatas);
    void createAttachSprite3DNode(NodeData* nodedata, const MaterialDatas& materialdatas);
    // A skin from the skeleton when the part has bones.
    MeshSkin* skinFor(const ModelData* modeldata) const;
    // Stores the model records and this sprite's buffers under the path.
    void addToCache(const std::string& path, NodeDatas* nodedatas, MaterialDatas* materialdatas);
    void deleteAsyncRecords();
    // Sub-meshes and materials by id, made for one build.
    struct BuildTables;
    void buildNodes(const NodeDatas& nodedatas, const MaterialDatas& materialdatas);
    const MaterialData* findMaterialData(const MaterialDatas& materialdatas, const std::string& id) const;

    Retained<Skeleton3D> _skeleton;
    Vector<MeshVertexData*> _meshVertexDatas;
    std::unordered_map<std::string, Retained<AttachNode>> _attachments;
    BlendFunc _blend{0x0302, 0x0303}; // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
    Vector<Mesh*> _meshes;
    mutable AABB _aabb;
    mutable Mat4 _nodeToWorldTransform;
    mutable bool _aabbDirty = true;
    unsigned int _lightMask = 0xFFFFFFFFu;
    bool _shaderUsingLight = false;
    bool _forceDepthWrite = false;
    bool _usingAutogeneratedGLProgram = true;
    AsyncLoadParam _asyncLoadParam;
    // Plain: the tables of the build in progress, a local of buildNodes.
    const BuildTables* _buildTables = nullptr;
};

} // namespace veved2d
