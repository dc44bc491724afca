/*
 * Builds a 3D model from a file or from the sprite cache, and draws it as a set of meshes. Loading
 * fills node, mesh and material data; vertex data and the skeleton are made from these first, then
 * buildNodes() turns the node tree into meshes of this sprite, child sprites and plain nodes, and
 * genMaterial() picks the shaders. The synchronous and asynchronous paths share these steps, and
 * after a first load they hand the node and material data to the cache for later sprites. During
 * drawing the sprite updates its bones, swaps materials when lighting starts or stops applying,
 * and passes its meshes to the renderer.
 */
#include "engine/scene3d/nodes/Sprite3D.h"

#include "engine/base/process/AsyncTaskPool.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/materials/Material.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Light.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/skeleton/AttachNode.h"
#include "engine/scene3d/bundle/Bundle3D.h"
#include "engine/scene3d/nodes/Mesh.h"
#include "engine/scene3d/skeleton/MeshSkin.h"
#include "engine/scene3d/nodes/MeshVertexData.h"
#include "engine/scene3d/skeleton/Skeleton3D.h"
#include "engine/scene3d/nodes/Sprite3DCache.h"
#include "engine/scene3d/nodes/Sprite3DMaterial.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace veved2d {

namespace {

constexpr uint32_t kGLLinear = 0x2601;

// The matrix is split into translation, rotation and scale because a node keeps these as separate
// properties. Anything else in the matrix, such as shear, has no setter here and does not reach
// the node.
void applyTransform(Node* node, const Mat4& transform)
{
    Vec3 scale, translation;
    Quaternion rotation;
    transform.decompose(&scale, &rotation, &translation);
    node->setPosition3D(translation);
    node->setRotationQuat(rotation);
    node->setScaleX(scale.x);
    node->setScaleY(scale.y);
    node->setScaleZ(scale.z);
}

// A 1 x 1 opaque texture of the colour, shared through the texture cache.
Texture2D* colourTexture(const Vec3& colour)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (!cache)
        return nullptr;
    // the import keeps colours within 0 to 1 (NaN reads 0)
    const auto channel = [](float c) { return static_cast<unsigned char>(std::lround(c * 255.0f)); };
    const unsigned char pixel[4] = {channel(colour.x), channel(colour.y), channel(colour.z), 255};
    // The key is made from the rounded bytes, so colours that round alike share one texture. For
    // (1, 0.5, 0) the channels are 255, 128 (127.5 rounds up) and 0, which gives
    // "#diffuse-colour-ff8000". That is 22 characters and the terminator, well within the 40.
    char key[40];
    std::snprintf(key, sizeof(key), "#diffuse-colour-%02x%02x%02x", pixel[0], pixel[1], pixel[2]);
    auto* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithRawData(pixel, 4, 1, 1, 8))
        texture = cache->addImage(image, key);
    // Drops the reference from new, whether or not the image could be set up. In the failing case
    // the texture is still null, and the caller then leaves the mesh's texture as it was.
    image->release();
    return texture;
}

// The textures of a new mesh from its part's material.
template <class FindMaterial>
void applyMaterialTextures(Mesh* mesh, const ModelData* modeldata, const MaterialDatas& materialdatas,
                           const FindMaterial& findMaterial)
{
    using Usage = MaterialTextureData::Usage;
    // A material drawn in its colour: a texture of it with texture
    // coordinates, a factor of the drawn colour without.
    const MaterialData* coloured = modeldata->materialId.empty()
                                       ? (materialdatas.materials.empty() ? nullptr : &materialdatas.materials[0])
                                       : findMaterial(modeldata->materialId);
    // A material drawn in its colour ends here, so its texture entries are not looked at.
    if (coloured && coloured->drawsDiffuseColor) {
        if (mesh->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_TEX_COORD)) {
            if (Texture2D* texture = colourTexture(coloured->diffuseColor))
                mesh->setTexture(texture);
        } else {
            mesh->setColorFactor(coloured->diffuseColor);
        }
        return;
    }
    // A part that names no material takes the first one in the list, and from it just the diffuse
    // file. With an empty list the code goes on to look up the empty id.
    if (modeldata->materialId.empty() && !materialdatas.materials.empty()) {
        if (const MaterialTextureData* diffuse = materialdatas.materials[0].getTextureData(Usage::Diffuse))
            mesh->setTexture(diffuse->filename);
        return;
    }
    const MaterialData* material = findMaterial(modeldata->materialId);
    if (!material)
        return;
    if (const MaterialTextureData* diffuse = material->getTextureData(Usage::Diffuse)) {
        mesh->setTexture(diffuse->filename);
        // The mesh was given a file name, so the texture is asked back from it before the wrap
        // modes can be set, and it may be null.
        if (Texture2D* texture = mesh->getTexture())
            texture->setTexParameters({kGLLinear, kGLLinear, diffuse->wrapS, diffuse->wrapT});
        // The presence of a transparency entry alone marks the mesh as transparent; its file is
        // not loaded here.
        mesh->setTransparent(material->getTextureData(Usage::Transparency) != nullptr);
    }
    if (const MaterialTextureData* normal = material->getTextureData(Usage::Normal)) {
        TextureCache* cache = Director::getInstance()->getTextureCache();
        Texture2D* texture = cache ? cache->addImage(normal->filename) : nullptr;
        if (texture)
            texture->setTexParameters({kGLLinear, kGLLinear, normal->wrapS, normal->wrapT});
        mesh->setTexture(texture, Usage::Normal);
    }
}

} // namespace

Sprite3D::Sprite3D() = default;

Sprite3D::~Sprite3D()
{
    // Scripts may hold the box: their userdata is cut loose.
    if (ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine())
        engine->releasePlainObject(&_aabb);
    // Meshes go first because their visibility callbacks capture this sprite. Attach nodes are
    // removed here rather than left to the base class, while the attachment map still exists.
    releaseMeshes();
    _meshVertexDatas.clear();
    _skeleton.reset();
    removeAllAttachNode();
    // Frees the load buffers of a sprite whose asynchronous load was dropped before its completion
    // ran. After a finished load the pointers are already null.
    deleteAsyncRecords();
}

Sprite3D* Sprite3D::create()
{
    auto* sprite = new Sprite3D();
    sprite->init();
    sprite->autorelease();
    return sprite;
}

Sprite3D* Sprite3D::create(const std::string& modelPath)
{
    auto* sprite = new Sprite3D();
    if (sprite->initWithFile(modelPath)) {
        // Also for a model built from the cache.
        sprite->fitContentSize();
        sprite->autorelease();
        return sprite;
    }
    // The sprite still has just the reference from new, so this destroys it together with whatever
    // was partly built.
    sprite->release();
    return nullptr;
}

Sprite3D* Sprite3D::create(const std::string& modelPath, const std::string& texturePath)
{
    Sprite3D* sprite = create(modelPath);
    // The given texture replaces the diffuse texture that the model's own materials set on the
    // meshes.
    if (sprite)
        sprite->setTexture(texturePath);
    return sprite;
}

bool Sprite3D::init()
{
    return Node::init();
}

void Sprite3D::createAsync(const std::string& modelPath, const std::function<void(Sprite3D*, void*)>& callback,
                           void* callbackparam)
{
    // An empty texture path means that the model keeps the textures named by its materials.
    createAsync(modelPath, "", callback, callbackparam);
}

void Sprite3D::createAsync(const std::string& modelPath, const std::string& texturePath,
                           const std::function<void(Sprite3D*, void*)>& callback, void* callbackparam)
{
    auto* sprite = new Sprite3D();
    // On a cache hit the callback runs before createAsync() returns; otherwise it runs later, from
    // the completion. Callers must be ready for both orders.
    if (sprite->loadFromCache(modelPath)) {
        sprite->autorelease();
        sprite->fitContentSize();
        if (!texturePath.empty())
            sprite->setTexture(texturePath);
        if (callback)
            callback(sprite, callbackparam);
        return;
    }

    AsyncLoadParam& param = sprite->_asyncLoadParam;
    sprite->deleteAsyncRecords();
    param.afterLoadCallback = callback;
    param.texPath = texturePath;
    param.modelPath = modelPath;
    param.callbackParam = callbackparam;
    param.result = false;
    // The worker fills these three buffers and the completion reads them. They belong to the
    // record until addToCache() takes the node and material data or deleteAsyncRecords() frees
    // them.
    param.materialdatas = new MaterialDatas();
    param.meshdatas = new MeshDatas();
    param.nodeDatas = new NodeDatas();

    // The load holds the sprite's first reference until its completion runs.
    // A task the pool drops (a stopping queue), or a completion its
    // scheduler drops (a director that ends first), is destroyed unrun on
    // the thread that drops it; the sprite and its records go with it.
    struct FirstReference {
        Sprite3D* sprite;
        bool handedOver = false;
        ~FirstReference()
        {
            if (!handedOver)
                sprite->release();
        }
    };
    // Shared, so that copies of the completion lambda refer to one flag and the reference is
    // released at most once, when the last copy goes.
    std::shared_ptr<FirstReference> first(new FirstReference{sprite});
    // Points into the sprite itself. It stays valid while the task is pending because the
    // completion lambda holds the sprite's first reference.
    AsyncLoadParam* record = &param;
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::TASK_IO,
        [first](void* loadParam) {
            // Set before the call because afterAsyncLoad() gives that same reference to the
            // autorelease pool. Without the flag the destructor would release it a second time.
            first->handedOver = true;
            first->sprite->afterAsyncLoad(loadParam);
        },
        record,
        [record]() {
            // The work reads and writes the record alone and builds no nodes or meshes; those are
            // made in afterAsyncLoad().
            record->result = loadFromFile(record->modelPath, record->nodeDatas, record->meshdatas,
                                          record->materialdatas);
        });
}

// Pointers are nulled after the delete, so repeated calls do no harm: this runs at the start of a
// load, at its end and in the destructor.
void Sprite3D::deleteAsyncRecords()
{
    delete _asyncLoadParam.meshdatas;
    delete _asyncLoadParam.materialdatas;
    delete _asyncLoadParam.nodeDatas;
    _asyncLoadParam.meshdatas = nullptr;
    _asyncLoadParam.materialdatas = nullptr;
    _asyncLoadParam.nodeDatas = nullptr;
}

void Sprite3D::afterAsyncLoad(void* param)
{
    // Takes over the load's first reference. The sprite lives through the callback below, and a
    // callback that wants to keep it must retain it or add it to a parent.
    autorelease();
    auto* record = static_cast<AsyncLoadParam*>(param);
    if (!record)
        return;
    if (record->result) {
        clearModel();
        initFrom(*record->nodeDatas, *record->meshdatas, *record->materialdatas);
        fitContentSize();
        // Another load of the same path may have filled the cache while this one was running. In
        // that case this sprite keeps what it built and its buffers are freed below.
        if (!Sprite3DCache::getInstance()->getSpriteData(record->modelPath)) {
            addToCache(record->modelPath, record->nodeDatas, record->materialdatas);
            // The node and material data now belong to the cache record, so they are cleared here
            // to keep deleteAsyncRecords() from deleting them again. The mesh data is not cached
            // and is freed there.
            record->nodeDatas = nullptr;
            record->materialdatas = nullptr;
        }
        if (!record->texPath.empty())
            setTexture(record->texPath);
    } else {
        log("Sprite3D::createAsync: cannot load \"%s\"", record->modelPath.c_str());
    }
    if (record == &_asyncLoadParam)
        deleteAsyncRecords();
    // Called after a failed load too, with a sprite that has no meshes. The record's path and
    // callback are still intact, since deleteAsyncRecords() frees just the three buffers.
    if (record->afterLoadCallback)
        record->afterLoadCallback(this, record->callbackParam);
}

// Passes ownership of the node and material data to a new cache record; the caller must not use or
// delete them afterwards. Vertex data and program states are shared with this sprite by reference.
// The record is deleted here if the cache turns it down.
void Sprite3D::addToCache(const std::string& path, NodeDatas* nodedatas, MaterialDatas* materialdatas)
{
    auto* data = new Sprite3DCache::Sprite3DData();
    data->nodedatas = nodedatas;
    data->materialdatas = materialdatas;
    data->meshVertexDatas = _meshVertexDatas;
    for (Mesh* mesh : _meshes) {
        if (GLProgramState* state = mesh->getGLProgramState())
            data->glProgramStates.pushBack(state);
    }
    if (!Sprite3DCache::getInstance()->addSprite3DData(path, data))
        delete data;
}

void Sprite3D::releaseMeshes()
{
    // A mesh someone else still holds must not call back into this sprite.
    for (Mesh* mesh : _meshes)
        mesh->setVisibleChangedCallback(nullptr);
    _meshes.clear();
}

// Loading appends to the mesh and vertex data lists, so both load paths call this first. The box
// is marked dirty because it was merged from the meshes that are now dropped.
void Sprite3D::clearModel()
{
    _aabbDirty = true;
    releaseMeshes();
    _meshVertexDatas.clear();
    _skeleton.reset();
    removeAllAttachNode();
}

bool Sprite3D::initWithFile(const std::string& path)
{
    clearModel();
    // A cached model needs no file access and is not added again. This return skips the content
    // size, which create() sets afterwards.
    if (loadFromCache(path))
        return true;

    auto meshdatas = std::make_unique<MeshDatas>();
    auto materialdatas = std::make_unique<MaterialDatas>();
    auto nodeDatas = std::make_unique<NodeDatas>();
    if (loadFromFile(path, nodeDatas.get(), meshdatas.get(), materialdatas.get())
        && initFrom(*nodeDatas, *meshdatas, *materialdatas)) {
        // release() gives both objects to the cache record. The mesh data stays with its
        // unique_ptr and is freed on return, as the vertex data has been made from it.
        addToCache(path, nodeDatas.release(), materialdatas.release());
        fitContentSize();
        return true;
    }
    log("Sprite3D: cannot load the model \"%s\"", path.c_str());
    return false;
}

// Fills the three structures and touches no sprite, which lets createAsync() run it as the pool's
// task. The extension of the given path picks the reader, and one that is not listed fails the
// load.
bool Sprite3D::loadFromFile(const std::string& path, NodeDatas* nodedatas, MeshDatas* meshdatas,
                            MaterialDatas* materialdatas)
{
    if (!nodedatas || !meshdatas || !materialdatas)
        return false;
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(path);
    const std::string ext = files->getFileExtension(path);
    if (ext == ".obj")
        return Bundle3D::loadObjModel(*meshdatas, *materialdatas, *nodedatas, fullPath);
    if (ext == ".c3b" || ext == ".c3t") {
        Bundle3D* bundle = Bundle3D::createBundle();
        // The steps run in order and stop at the first failure, which can leave earlier structures
        // filled. The bundle is destroyed in either case, and callers discard the data when false
        // is returned.
        const bool loaded = bundle->load(fullPath) && bundle->loadMeshes(*meshdatas)
                            && bundle->loadMaterials(*materialdatas) && bundle->loadNodes(*nodedatas);
        Bundle3D::destroyBundle(bundle);
        return loaded;
    }
    return false;
}

bool Sprite3D::loadFromCache(const std::string& path)
{
    Sprite3DCache::Sprite3DData* data = Sprite3DCache::getInstance()->getSpriteData(path);
    if (!data)
        return false;
    // Vertex data is shared with the other sprites of this model, while the skeleton is created
    // for this sprite from the cached node data, so that it can be posed by itself.
    for (MeshVertexData* vertexData : data->meshVertexDatas)
        _meshVertexDatas.pushBack(vertexData);
    _skeleton = Skeleton3D::create(data->nodedatas->skeleton);

    // Must follow the two steps above: parts find their index data in the vertex data list, and
    // skins are bound to the skeleton.
    buildNodes(*data->nodedatas, *data->materialdatas);
    // States are matched to meshes by position, up to the shorter of the two lists. Each is cloned
    // so that values set for one sprite do not show on another of the same model.
    for (ssize_t i = 0; i < _meshes.size() && i < data->glProgramStates.size(); ++i)
        _meshes.at(i)->setGLProgramState(data->glProgramStates.at(i)->clone());
    return true;
}

bool Sprite3D::initFrom(const NodeDatas& nodedatas, const MeshDatas& meshdatas, const MaterialDatas& materialdatas)
{
    for (const MeshData* meshdata : meshdatas.meshes) {
        if (!meshdata)
            continue;
        // Data from which no vertex data can be made is left out. Parts that refer to it find no
        // index data later and are skipped.
        if (MeshVertexData* vertexData = MeshVertexData::create(*meshdata))
            _meshVertexDatas.pushBack(vertexData);
    }
    _skeleton = Skeleton3D::create(nodedatas.skeleton);

    buildNodes(nodedatas, materialdatas);
    // Starts without lighting. The first draw that finds a matching light builds the lit
    // materials.
    genMaterial(false);
    return true;
}

// The first of an id wins, as a scan in order finds it.
struct Sprite3D::BuildTables {
    // Plain: the sprite's vertex datas hold the sub-meshes for the build.
    std::unordered_map<std::string, MeshIndexData*> indexDatas;
    // Plain: the build's material list outlives the build.
    std::unordered_map<std::string, const MaterialData*> materials;
};

// Makes the nodes and meshes from the node tree. The id tables are built once up front, so that
// each part is looked up by hash instead of by a scan over the vertex data and materials.
void Sprite3D::buildNodes(const NodeDatas& nodedatas, const MaterialDatas& materialdatas)
{
    BuildTables tables;
    for (MeshVertexData* vertexData : _meshVertexDatas) {
        for (ssize_t i = 0; i < vertexData->getMeshIndexDataCount(); ++i) {
            MeshIndexData* indexData = vertexData->getMeshIndexDataByIndex(i);
            tables.indexDatas.emplace(indexData->getId(), indexData);
        }
    }
    for (const MaterialData& material : materialdatas.materials)
        tables.materials.emplace(material.id, &material);
    // The tables live on this stack frame, so the pointer is set just for the build and cleared at
    // the end. Outside a build the two lookup methods scan the lists instead.
    _buildTables = &tables;

    // With one root node, or groups that count as meshes, the parts become meshes of this sprite.
    // With two root nodes and parts without bones, each part becomes a child sprite instead.
    const bool singleSprite = nodedatas.nodes.size() == 1 || nodedatas.groupsAsMeshes;
    for (NodeData* node : nodedatas.nodes) {
        if (node)
            createNode(node, this, materialdatas, singleSprite);
    }
    // Parts that hang on skeleton nodes come second and are placed under attach nodes, so that
    // they follow their bones.
    for (NodeData* node : nodedatas.skeleton) {
        if (node)
            createAttachSprite3DNode(node, materialdatas);
    }
    _buildTables = nullptr;
}

const MaterialData* Sprite3D::findMaterialData(const MaterialDatas& materialdatas, const std::string& id) const
{
    if (!_buildTables)
        return materialdatas.getMaterialData(id);
    const auto found = _buildTables->materials.find(id);
    return found == _buildTables->materials.end() ? nullptr : found->second;
}

// Returns null for a part without bones or a sprite without a skeleton, and the mesh is then
// created with no skin.
MeshSkin* Sprite3D::skinFor(const ModelData* modeldata) const
{
    if (!_skeleton || modeldata->bones.empty())
        return nullptr;
    return MeshSkin::create(_skeleton.get(), modeldata->bones, modeldata->inverseBindPoses);
}

Sprite3D* Sprite3D::createSprite3DNode(NodeData* nodedata, ModelData* modeldata, const MaterialDatas& materialdatas)
{
    // Looked up in this sprite, not in the new one: the parent holds the vertex data, and the
    // skeleton for the skin as well.
    MeshIndexData* indexData = getMeshIndexData(modeldata->meshPartId);
    if (!indexData)
        return nullptr;
    auto* sprite = new Sprite3D();
    sprite->setName(nodedata->id);
    Mesh* mesh = Mesh::create(nodedata->id, indexData, skinFor(modeldata));
    applyMaterialTextures(mesh, modeldata, materialdatas,
                          [&](const std::string& id) { return findMaterialData(materialdatas, id); });
    applyTransform(sprite, nodedata->transform);
    // Also gives the child the mesh's vertex data, which genMaterial() below goes through. In the
    // other order no material would be made.
    sprite->addMesh(mesh);
    // The caller gets no reference of its own and must add the sprite to a parent to keep it.
    sprite->autorelease();
    sprite->genMaterial(false);
    return sprite;
}

void Sprite3D::createAttachSprite3DNode(NodeData* nodedata, const MaterialDatas& materialdatas)
{
    for (ModelData* part : nodedata->parts) {
        if (!part)
            continue;
        // The node's id must be the name of a bone, or its parts are left out. Several parts of
        // one node share the same attach node, since a later call finds the one made by the first.
        if (AttachNode* attach = getAttachNode(nodedata->id)) {
            if (Sprite3D* sprite = createSprite3DNode(nodedata, part, materialdatas))
                attach->addChild(sprite);
        }
    }
    for (NodeData* child : nodedata->children) {
        if (child)
            createAttachSprite3DNode(child, materialdatas);
    }
}

// Turns one tree node into scene content and then goes down to its children. Parts with bones, or
// parts in the single sprite case, become meshes of this sprite; other parts become child sprites
// under root.
void Sprite3D::createNode(NodeData* nodedata, Node* root, const MaterialDatas& materialdatas, bool singleSprite)
{
    Node* node = nullptr;
    for (ModelData* part : nodedata->parts) {
        if (!part)
            continue;
        if (!part->bones.empty() || singleSprite) {
            MeshIndexData* indexData = getMeshIndexData(part->meshPartId);
            if (!indexData)
                continue;
            // The sprite takes the name of its first node only: the groups
            // of an object file are its meshes' names.
            if (singleSprite && root && (root != this || _meshes.empty()))
                root->setName(nodedata->id);
            Mesh* mesh = Mesh::create(nodedata->id, indexData, skinFor(part));
            _meshes.pushBack(mesh);
            // The box leaves out hidden meshes, so a change of visibility must mark it dirty. The
            // callback holds a plain this, which is why releaseMeshes() clears it.
            mesh->setVisibleChangedCallback([this] { onAABBDirty(); });
            applyMaterialTextures(mesh, part, materialdatas,
                          [&](const std::string& id) { return findMaterialData(materialdatas, id); });
            applyTransform(this, nodedata->transform);
            node = this;
        } else {
            Sprite3D* sprite = createSprite3DNode(nodedata, part, materialdatas);
            if (sprite && root)
                root->addChild(sprite);
            if (sprite)
                node = sprite;
        }
    }
    // A node without parts still has a transform and perhaps children, so it becomes a plain node
    // that keeps its place in the tree.
    if (nodedata->parts.empty()) {
        node = Node::create();
        node->setName(nodedata->id);
        applyTransform(node, nodedata->transform);
        if (root)
            root->addChild(node);
    }
    for (NodeData* child : nodedata->children) {
        // The choice is made anew at each level: the only child of a node has its parts added as
        // meshes to this sprite, while two or more children give child sprites for parts without
        // bones. The parent passed on is the last node made above.
        if (child)
            createNode(child, node, materialdatas, nodedata->children.size() == 1);
    }
}

// Returns null for an unknown id, and the callers then skip the part. The table and the scan agree
// on duplicates, since both take the first match in list order.
MeshIndexData* Sprite3D::getMeshIndexData(const std::string& indexId) const
{
    if (_buildTables) {
        const auto found = _buildTables->indexDatas.find(indexId);
        return found == _buildTables->indexDatas.end() ? nullptr : found->second;
    }
    for (MeshVertexData* vertexData : _meshVertexDatas) {
        if (MeshIndexData* indexData = vertexData->getMeshIndexDataById(indexId))
            return indexData;
    }
    return nullptr;
}

// A mesh without index data is turned away, because its vertex data could not be found. The vertex
// data is kept alongside the mesh for genMaterial().
void Sprite3D::addMesh(Mesh* mesh)
{
    if (!mesh || !mesh->getMeshIndexData())
        return;
    if (MeshVertexData* vertexData = mesh->getMeshIndexData()->getMeshVertexData())
        _meshVertexDatas.pushBack(vertexData);
    _meshes.pushBack(mesh);
}

// Chooses one built-in material per vertex data and gives it to the meshes that use that data. It
// runs again when lighting changes, so it must work on meshes that already have a material.
void Sprite3D::genMaterial(bool useLight)
{
    _shaderUsingLight = useLight;
    std::unordered_map<const MeshVertexData*, Sprite3DMaterial*> materials;
    for (MeshVertexData* vertexData : _meshVertexDatas) {
        const bool textured = vertexData->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        const bool skinned = vertexData->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_BLEND_INDEX)
                             && vertexData->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_BLEND_WEIGHT);
        const bool normals = vertexData->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_NORMAL);
        const bool tangentSpace = vertexData->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_TANGENT)
                                  && vertexData->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_BINORMAL);
        const bool lit = normals && useLight;
        using Type = Sprite3DMaterial::MaterialType;
        Type type;
        // The attributes present limit the choice. Data with texture coordinates, normals,
        // tangents and binormals gives BUMPED_DIFFUSE when lit and UNLIT when not; without
        // tangents the lit type is DIFFUSE. Without normals the result is unlit even if a light
        // applies.
        if (textured)
            type = lit ? (tangentSpace ? Type::BUMPED_DIFFUSE : Type::DIFFUSE) : Type::UNLIT;
        else
            type = lit ? Type::DIFFUSE_NOTEX : Type::UNLIT_NOTEX;
        materials[vertexData] = Sprite3DMaterial::createBuiltInMaterial(type, skinned);
    }

    for (Mesh* mesh : _meshes) {
        // A mesh without index data is not drawn: it gets no material.
        if (!mesh->getMeshIndexData())
            continue;
        auto found = materials.find(mesh->getMeshIndexData()->getMeshVertexData());
        if (found == materials.end() || !found->second)
            continue;
        Material* material = found->second;
        // A material already on a mesh is cloned for the next one, so each
        // mesh keeps its own state.
        if (material->getReferenceCount() != 1)
            material = material->clone();
        if (!material)
            continue;
        // The old state block moves to the new material, so that settings such as the cull face
        // survive a switch between lit and unlit.
        if (Material* old = mesh->getMaterial())
            material->setStateBlock(old->getStateBlock());
        mesh->setMaterial(material);
    }
}

void Sprite3D::setTexture(const std::string& texFile)
{
    TextureCache* cache = _director->getTextureCache();
    setTexture(cache ? cache->addImage(texFile) : nullptr);
}

// Reaches the meshes of this sprite alone. Child sprites made for separate parts keep their own
// textures.
void Sprite3D::setTexture(Texture2D* texture)
{
    for (Mesh* mesh : _meshes)
        mesh->setTexture(texture, MaterialTextureData::Usage::Diffuse, true);
}

Mesh* Sprite3D::getMesh() const
{
    return _meshes.empty() ? nullptr : _meshes.at(0);
}

// A negative index or one past the end gives null, on which setMaterial() and getMaterial() rely.
Mesh* Sprite3D::getMeshByIndex(int index) const
{
    return index >= 0 && index < _meshes.size() ? _meshes.at(index) : nullptr;
}

Mesh* Sprite3D::getMeshByName(const std::string& name) const
{
    for (Mesh* mesh : _meshes) {
        if (mesh->getName() == name)
            return mesh;
    }
    return nullptr;
}

// Meshes take the id of their node as name, so the parts of one node share it. getMeshByName()
// stops at the first of them; this collects the rest too, in mesh order.
std::vector<Mesh*> Sprite3D::getMeshArrayByName(const std::string& name) const
{
    std::vector<Mesh*> found;
    for (Mesh* mesh : _meshes) {
        if (mesh->getName() == name)
            found.push_back(mesh);
    }
    return found;
}

MeshSkin* Sprite3D::getSkin() const
{
    for (Mesh* mesh : _meshes) {
        if (mesh->getSkin())
            return mesh->getSkin();
    }
    return nullptr;
}

AttachNode* Sprite3D::getAttachNode(const std::string& boneName)
{
    auto found = _attachments.find(boneName);
    if (found != _attachments.end()) {
        if (found->second->getParent() == this)
            return found->second.get();
        // Left the children by an ordinary removal: made again.
        _attachments.erase(found);
    }
    // Null for a sprite without a skeleton or a name that is no bone of it; then nothing is added
    // to the children or the map.
    Bone3D* bone = _skeleton ? _skeleton->getBoneByName(boneName) : nullptr;
    if (!bone)
        return nullptr;
    AttachNode* attach = AttachNode::create(bone);
    addChild(attach);
    _attachments[boneName] = attach;
    return attach;
}

void Sprite3D::removeAttachNode(const std::string& boneName)
{
    auto found = _attachments.find(boneName);
    if (found == _attachments.end())
        return;
    // Moved out of the map before the removal, so that the node stays alive until the end of the
    // function and the map no longer lists it while removeChild() runs.
    Retained<AttachNode> attach = std::move(found->second);
    _attachments.erase(found);
    if (attach->getParent() == this)
        removeChild(attach.get());
}

void Sprite3D::removeAllAttachNode()
{
    // The map is emptied before the first child is removed, so code that runs during a removal
    // finds no stale entries. The clear() is needed because a moved-from map has no guaranteed
    // content.
    auto attachments = std::move(_attachments);
    _attachments.clear();
    for (auto& entry : attachments) {
        if (entry.second->getParent() == this)
            removeChild(entry.second.get());
        entry.second.reset();
    }
}

void Sprite3D::setBlendFunc(const BlendFunc& blendFunc)
{
    if (_blend == blendFunc)
        return;
    _blend = blendFunc;
    for (Mesh* mesh : _meshes)
        mesh->setBlendFunc(blendFunc);
}

// The same state object goes to the node and to its meshes, without clones, so a value set on it
// applies to the whole sprite.
void Sprite3D::setGLProgramState(GLProgramState* glProgramState)
{
    Node::setGLProgramState(glProgramState);
    for (Mesh* mesh : _meshes)
        mesh->setGLProgramState(glProgramState);
}

void Sprite3D::setGLProgram(GLProgram* glprogram)
{
    setGLProgramState(glprogram ? GLProgramState::create(glprogram) : nullptr);
}

// Returns the box in world space, computed again when it is marked dirty or the world transform
// has changed. The reference is to a member that a later call may rewrite, so copy it to keep a
// value.
const AABB& Sprite3D::getAABB() const
{
    const Mat4 transform = getNodeToWorldTransform();
    // A byte comparison can see a difference where the numbers are equal, as with 0.0 and -0.0.
    // That costs one extra computation but does not leave an old box in place.
    if (!_aabbDirty && std::memcmp(transform.m, _nodeToWorldTransform.m, sizeof(transform.m)) == 0)
        return _aabb;
    _aabb.reset();
    // With no meshes the box stays as reset and the dirty flag is not cleared by this call.
    if (!_meshes.empty()) {
        for (Mesh* mesh : _meshes) {
            if (mesh->isVisible())
                _aabb.merge(mesh->getAABB());
        }
        _aabb.transform(transform);
        _nodeToWorldTransform = transform;
        _aabbDirty = false;
    }
    return _aabb;
}

AABB Sprite3D::getAABBRecursively()
{
    AABB box;
    // A std::function is used because the lambda must call itself through a captured name. The
    // boxes are already in world space, so they can be merged without a further transform.
    std::function<void(Node*)> collect = [&box, &collect](Node* node) {
        for (Node* child : node->getChildren())
            collect(child);
        if (auto* sprite = dynamic_cast<Sprite3D*>(node))
            box.merge(sprite->getAABB());
    };
    collect(this);
    return box;
}

// Takes the size from the world box, so the sprite's own scale and rotation at the time of the
// call are part of it. Later changes do not update it.
void Sprite3D::fitContentSize()
{
    const Rect box = getBoundingBox();
    setContentSize(box.size);
}

// Drops the depth of the world box. A box from (-1, 0, -2) to (3, 5, 2) gives the origin (-1, 0)
// and the size 4 by 5.
Rect Sprite3D::getBoundingBox() const
{
    const AABB& box = getAABB();
    return Rect(box._min.x, box._min.y, box._max.x - box._min.x, box._max.y - box._min.y);
}

Action* Sprite3D::runAction(Action* action)
{
    // Stays switched on after the action has ended; draw() passes the flag to the meshes.
    setForceDepthWrite(true);
    return Node::runAction(action);
}

// Written to the state block of the current materials, so meshes without a material are skipped.
// genMaterial() carries the block over to the materials it makes later.
void Sprite3D::setCullFace(uint32_t cullFace)
{
    for (Mesh* mesh : _meshes) {
        if (Material* material = mesh->getMaterial())
            material->getStateBlock()->setCullFaceSide(cullFace);
    }
}

void Sprite3D::setCullFaceEnabled(bool enable)
{
    for (Mesh* mesh : _meshes) {
        if (Material* material = mesh->getMaterial())
            material->getStateBlock()->setCullFace(enable);
    }
}

void Sprite3D::setForce2DQueue(bool force2D)
{
    for (Mesh* mesh : _meshes)
        mesh->setForce2DQueue(force2D);
}

void Sprite3D::setMaterial(Material* material, int meshIndex)
{
    if (!material)
        return;
    // An index of -1 stands for the whole sprite. The first mesh takes the given material and the
    // others take clones, so that no two meshes share its state.
    if (meshIndex == -1) {
        for (ssize_t i = 0; i < _meshes.size(); ++i) {
            Material* own = i == 0 ? material : material->clone();
            if (own)
                _meshes.at(i)->setMaterial(own);
        }
    } else if (Mesh* mesh = getMeshByIndex(meshIndex)) {
        mesh->setMaterial(material);
    } else {
        return;
    }
    // From here on draw() no longer replaces materials when the lighting changes, which would
    // throw away the one just set. An index without a mesh returns earlier and leaves this as it
    // was.
    _usingAutogeneratedGLProgram = false;
}

Material* Sprite3D::getMaterial(int meshIndex) const
{
    Mesh* mesh = getMeshByIndex(meshIndex);
    return mesh ? mesh->getMaterial() : nullptr;
}

void Sprite3D::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    // Returns before the matrix push, so push and pop stay balanced. The children of a hidden
    // sprite are skipped with it.
    if (!_visible)
        return;
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags) | RenderCommand::FLAGS_RENDER_AS_3D;
    _director->pushMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    visitChildrenAndDraw(renderer, flags);
    _director->popMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Sprite3D::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    // The view test applies to a sprite without children. One with children goes on even when its
    // own box is out of view, so its bones are still updated for the nodes attached to them.
    if (_children.empty()) {
        if (const Camera* camera = Camera::getVisitingCamera()) {
            if (!camera->isVisibleInFrustum(&getAABB()))
                return;
        }
    }
    // Has to come before the meshes are drawn below, so that skinned meshes use the current pose.
    if (_skeleton)
        _skeleton->updateBoneMatrix();

    const Color3B& color = getDisplayedColor();
    // Brings the 0 to 255 channels to the range 0 to 1: 255 becomes 1 and 51 becomes 0.2.
    const Vec4 colour(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, getDisplayedOpacity() / 255.0f);

    Scene* scene = _director->getRunningScene();
    if (_usingAutogeneratedGLProgram && scene) {
        bool usingLight = false;
        const std::vector<BaseLight*> lights = scene->getLights();
        for (BaseLight* light : lights) {
            // A light counts when it is enabled and shares a bit with the sprite's mask. With mask
            // 6 a light of flag 2 counts (6 & 2 is 2) and one of flag 1 does not. One match
            // settles the question, so the loop stops.
            if (light->isEnabled() && (light->getLightFlag() & _lightMask) != 0) {
                usingLight = true;
                break;
            }
        }
        // Materials are made again just when the answer changes, not each frame. genMaterial()
        // records the new value in _shaderUsingLight.
        if (usingLight != _shaderUsingLight)
            genMaterial(usingLight);
    }

    for (Mesh* mesh : _meshes)
        mesh->draw(renderer, _globalZOrder, transform, flags, _lightMask, colour, _forceDepthWrite);
}

} // namespace veved2d
