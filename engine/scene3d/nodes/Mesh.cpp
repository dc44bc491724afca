/*
 * Joins geometry, a material, textures and an optional skin into one mesh command for the
 * renderer. The setters may run before a material exists: they store their value, and setMaterial
 * later replays the textures and blend function onto the new passes. bindMeshCommand refreshes the
 * command's material ID after such changes and does nothing until both material and index data are
 * there. draw fills the command, sets depth and blend state, writes colour, palette and light
 * uniforms to each pass, then queues the command. Program states may keep a pointer into the
 * skin's palette, so the palette is reset before a skin or material is let go.
 */
#include "engine/scene3d/nodes/Mesh.h"

#include "engine/base/settings/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/buffers/IndexBuffer.h"
#include "engine/renderer/materials/Material.h"
#include "engine/renderer/materials/Pass.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/materials/Technique.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/renderer/buffers/VertexAttribBinding.h"
#include "engine/renderer/buffers/VertexBuffer.h"
#include "engine/scene2d/nodes/Light.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/nodes/MeshIndexData.h"
#include "engine/scene3d/skeleton/MeshSkin.h"
#include "engine/scene3d/nodes/MeshVertexData.h"
#include "engine/scene3d/skeleton/Skeleton3D.h"

#include <algorithm>

namespace veved2d {

namespace {

constexpr const char* kDummyTextureKey = "/dummyTexture";
// Bit 6 matches the attribute index 6 in kNormalAttrib; setLightUniforms tests it to see whether
// the vertices carry normals.
constexpr uint32_t kVertexAttribFlagNormal = 1u << 6;

// The last value is the size in bytes: three floats make 12, two make 8.
constexpr MeshVertexAttrib kPositionAttrib{3, 0x1406, 0, 12};
constexpr MeshVertexAttrib kNormalAttrib{3, 0x1406, 6, 12};
constexpr MeshVertexAttrib kTexCoordAttrib{2, 0x1406, 2, 8};

Pass* firstPass(Material* material)
{
    // Null when there is no material, technique or pass, so callers need only one check.
    Technique* technique = material ? material->getTechnique() : nullptr;
    return technique && technique->getPassCount() > 0 ? technique->getPassByIndex(0) : nullptr;
}

// Every pass of the material's current technique.
template <class F>
void forEachPass(Material* material, F&& f)
{
    // Covers the current technique only, whereas resetPalette and setMaterial go through all of
    // them.
    Technique* technique = material ? material->getTechnique() : nullptr;
    if (!technique)
        return;
    for (Pass* pass : technique->getPasses())
        f(pass);
}

// Points every program state of the material that may hold a skin's
// palette at one zero row, so none keeps a pointer into a palette that goes.
void resetPalette(Material* material)
{
    // Static, because the states keep this pointer after the function has returned.
    static const Vec4 kNoPalette[1] = {Vec4(0, 0, 0, 0)};
    if (!material)
        return;
    // All techniques, not just the current one: an earlier draw may have set the palette while
    // another technique was current.
    for (Technique* technique : material->getTechniques())
        for (Pass* pass : technique->getPasses())
            if (GLProgramState* state = pass->getGLProgramState())
                state->setUniformVec4v("u_matrixPalette", 1, kNoPalette);
}

Vec3 lightColor(const BaseLight* light, float scale)
{
    // The colour bytes run from 0 to 255. With a scale of intensity / 255, a byte of 255 at
    // intensity 0.5 gives 0.5.
    const Color3B& c = light->getDisplayedColor();
    return Vec3(c.r * scale, c.g * scale, c.b * scale);
}

Vec3 worldPosition(const BaseLight* light)
{
    // The fourth column of the world matrix is its translation.
    const Mat4 world = light->getNodeToWorldTransform();
    return Vec3(world.m[12], world.m[13], world.m[14]);
}

Vec3 normalized(Vec3 v)
{
    v.normalize();
    return v;
}

} // namespace

Mesh::Mesh() = default;

Mesh::~Mesh()
{
    _textures.clear();
    // Has to come before the skin and material are dropped: the material may be held elsewhere and
    // outlive this mesh, and its states would then point into a freed palette.
    if (_skin)
        resetPalette(_material.get());
    _skin.reset();
    _meshIndexData.reset();
    _vertexData.reset();
    _material.reset();
}

Mesh* Mesh::create(const std::string& name, MeshIndexData* indexData, MeshSkin* skin)
{
    auto* mesh = new Mesh();
    // The caller gets an autoreleased mesh and must retain it to keep it. It has no material yet,
    // so draw skips it until one is set.
    mesh->autorelease();
    mesh->bindMeshCommand();
    mesh->_name = name;
    mesh->setMeshIndexData(indexData);
    mesh->setSkin(skin);
    return mesh;
}

Mesh* Mesh::create(const std::vector<float>& positions, const std::vector<float>& normals,
                   const std::vector<float>& texs, const IndexArray& indices)
{
    // Integer division drops an incomplete last position: 10 floats make 3 vertices.
    const size_t vertexCount = positions.size() / 3;
    // Arrays that are too short would be read past their end in the loop below. Longer ones pass,
    // and their surplus is ignored.
    if ((!normals.empty() && normals.size() < vertexCount * 3) || (!texs.empty() && texs.size() < vertexCount * 2)) {
        log("Mesh::create: normals or texture coordinates are shorter than the %zu positions", vertexCount);
        return nullptr;
    }
    // The attributes must be listed in the order in which the loop writes them. With all three
    // present a vertex takes 3 + 3 + 2 = 8 floats, the normal starting at float 3 and the texture
    // coordinates at float 6.
    std::vector<MeshVertexAttrib> attribs;
    int perVertex = 0;
    if (!positions.empty()) {
        attribs.push_back(kPositionAttrib);
        perVertex += 3;
    }
    if (!normals.empty()) {
        attribs.push_back(kNormalAttrib);
        perVertex += 3;
    }
    if (!texs.empty()) {
        attribs.push_back(kTexCoordAttrib);
        perVertex += 2;
    }
    std::vector<float> vertices;
    vertices.reserve(vertexCount * static_cast<size_t>(perVertex));
    for (size_t i = 0; i < vertexCount; ++i) {
        vertices.insert(vertices.end(), positions.begin() + static_cast<ssize_t>(i * 3),
                        positions.begin() + static_cast<ssize_t>(i * 3 + 3));
        if (!normals.empty())
            vertices.insert(vertices.end(), normals.begin() + static_cast<ssize_t>(i * 3),
                            normals.begin() + static_cast<ssize_t>(i * 3 + 3));
        if (!texs.empty())
            vertices.insert(vertices.end(), texs.begin() + static_cast<ssize_t>(i * 2),
                            texs.begin() + static_cast<ssize_t>(i * 2 + 2));
    }
    return create(vertices, perVertex, indices, attribs);
}

// The per-vertex size is ignored; the layout follows from attribs alone, so their order and sizes
// must match the floats in vertices.
Mesh* Mesh::create(const std::vector<float>& vertices, int /*perVertexSizeInFloat*/, const IndexArray& indices,
                   const std::vector<MeshVertexAttrib>& attribs)
{
    MeshData meshdata;
    meshdata.attributes = attribs;
    meshdata.vertices = vertices;
    // Exactly one submesh goes in, which is why index 0 is asked for below.
    meshdata.subMeshIndices.push_back(indices);
    meshdata.subMeshIds.push_back("");
    MeshVertexData* vertexData = MeshVertexData::create(meshdata);
    MeshIndexData* indexData = vertexData ? vertexData->getMeshIndexDataByIndex(0) : nullptr;
    if (!indexData) {
        // Indices past the vertices have their line from the vertex data.
        const bool saidThere = vertexData && !indices.empty()
                               && *std::max_element(indices.begin(), indices.end())
                                      >= vertexData->getVertexBuffer()->getVertexNumber();
        if (!saidThere)
            log("Mesh::create: the vertices and indices make no drawable mesh");
        return nullptr;
    }
    return create("", indexData, nullptr);
}

Texture2D* Mesh::getDummyTexture()
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (!cache)
        return nullptr;
    // The texture is made once and then found under its key, so meshes without a texture share it.
    if (Texture2D* texture = cache->getTextureForKey(kDummyTextureKey))
        return texture;
    // One fully transparent black pixel.
    const unsigned char pixel[4] = {0, 0, 0, 0};
    auto* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithRawData(pixel, sizeof(pixel), 1, 1, 8, false))
        texture = cache->addImage(image, kDummyTextureKey);
    // Drops the reference from new, on success and failure alike.
    image->release();
    return texture;
}

void Mesh::setTexture(const std::string& texPath)
{
    // The call below replaces this with the texture's own path, so texPath itself stays only when
    // not even the dummy texture can be had.
    _texFile = texPath;
    TextureCache* cache = Director::getInstance()->getTextureCache();
    setTexture(cache ? cache->addImage(texPath) : nullptr, TextureUsage::Diffuse, true);
}

void Mesh::setTexture(Texture2D* tex)
{
    setTexture(tex, TextureUsage::Diffuse, true);
}

void Mesh::setTexture(const std::string& texPath, TextureUsage usage)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    setTexture(cache ? cache->addImage(texPath) : nullptr, usage, true);
}

void Mesh::setTexture(Texture2D* tex, TextureUsage usage, bool cacheFileName)
{
    // A null texture, such as one from a failed load, becomes the dummy.
    if (!tex)
        tex = getDummyTexture();
    // Kept even when there is no material yet, so that setMaterial can apply it later.
    if (tex)
        _textures[usage].reset(tex);

    // A diffuse texture belongs to the pass and enters the material ID, hence the rebind. A normal
    // map is only a uniform, and other usages are just stored.
    if (usage == TextureUsage::Diffuse) {
        forEachPass(_material.get(), [tex](Pass* pass) { pass->setTexture(tex); });
        bindMeshCommand();
        if (cacheFileName && tex)
            _texFile = tex->getPath();
    } else if (usage == TextureUsage::Normal) {
        forEachPass(_material.get(), [tex](Pass* pass) {
            if (GLProgramState* state = pass->getGLProgramState())
                state->setUniformTexture("u_normalTex", tex);
        });
    }
}

Texture2D* Mesh::getTexture() const
{
    return getTexture(TextureUsage::Diffuse);
}

Texture2D* Mesh::getTexture(TextureUsage usage) const
{
    auto found = _textures.find(usage);
    return found == _textures.end() ? nullptr : found->second.get();
}

void Mesh::setVisible(bool visible)
{
    // The callback runs on real changes only, and after the flag is set, so it sees the new value.
    if (_visible == visible)
        return;
    _visible = visible;
    if (_visibleChanged)
        _visibleChanged();
}

GLProgramState* Mesh::getGLProgramState() const
{
    // The first pass of the current technique speaks for the whole mesh; further passes may have
    // other states.
    Pass* pass = firstPass(_material.get());
    return pass ? pass->getGLProgramState() : nullptr;
}

ssize_t Mesh::getMeshVertexAttribCount() const
{
    MeshVertexData* data = _meshIndexData ? _meshIndexData->getMeshVertexData() : nullptr;
    return data ? data->getMeshVertexAttribCount() : 0;
}

MeshVertexAttrib Mesh::getMeshVertexAttribute(int idx) const
{
    MeshVertexData* data = _meshIndexData ? _meshIndexData->getMeshVertexData() : nullptr;
    // A bad index or missing data gives an attribute with vertexAttrib -1, so callers should test
    // for that before using the rest.
    if (!data || idx < 0 || idx >= data->getMeshVertexAttribCount()) {
        MeshVertexAttrib none;
        none.vertexAttrib = -1;
        return none;
    }
    return data->getMeshVertexAttrib(idx);
}

int Mesh::getVertexSizeInBytes() const
{
    VertexBuffer* buffer = _meshIndexData ? _meshIndexData->getVertexBuffer() : nullptr;
    return buffer ? buffer->getSizePerVertex() : 0;
}

bool Mesh::hasVertexAttrib(int attrib) const
{
    MeshVertexData* data = _meshIndexData ? _meshIndexData->getMeshVertexData() : nullptr;
    return data && data->hasVertexAttrib(attrib);
}

uint32_t Mesh::getVertexBuffer() const
{
    VertexBuffer* buffer = _meshIndexData ? _meshIndexData->getVertexBuffer() : nullptr;
    // Zero is GL's name for no buffer.
    return buffer ? buffer->getVBO() : 0;
}

uint32_t Mesh::getIndexBuffer() const
{
    return _meshIndexData && _meshIndexData->getIndexBuffer() ? _meshIndexData->getIndexBuffer()->getVBO() : 0;
}

uint32_t Mesh::getPrimitiveType() const
{
    return _meshIndexData ? _meshIndexData->getPrimitiveType() : 0;
}

ssize_t Mesh::getIndexCount() const
{
    return _meshIndexData && _meshIndexData->getIndexBuffer() ? _meshIndexData->getIndexBuffer()->getIndexNumber()
                                                              : 0;
}

void Mesh::setBlendFunc(const BlendFunc& blendFunc)
{
    if (_blend != blendFunc)
        _blend = blendFunc;
    // Not limited to a changed value: setMaterial passes _blend itself, which compares equal, yet
    // the new material still has to receive it.
    if (_material) {
        _material->getStateBlock()->setBlendFunc(blendFunc);
        bindMeshCommand();
    }
}

void Mesh::calculateAABB()
{
    if (!_meshIndexData)
        return;
    // Starts again from the untransformed box, so repeated calls do not pile up transforms.
    _aabb = _meshIndexData->getAABB();
    if (_skin && _skin->getBoneCount() > 0) {
        Bone3D* root = _skin->getBoneByIndex(0);
        // Climbs from the first bone to the topmost ancestor that still belongs to the skin; an
        // index of -1 marks a parent outside it.
        while (root->getParentBone() && _skin->getBoneIndex(root->getParentBone()) != -1)
            root = root->getParentBone();
        Mat4 transform;
        // Carries the box from the bind pose to the root bone's current pose. If the root was
        // bound at height 5 and now stands at 7, the box moves up by 2. Only the root counts, and
        // only its pose at the time of this call.
        Mat4::multiply(root->getWorldMat(), _skin->getInvBindPose(root), &transform);
        _aabb.transform(transform);
    }
}

void Mesh::setGLProgramState(GLProgramState* glProgramState)
{
    Material* material = Material::createWithGLStateProgram(glProgramState);
    if (!material)
        return;
    // The new material takes over the old state block, so depth, culling and blend settings
    // survive the change of program.
    if (_material)
        material->setStateBlock(_material->getStateBlock());
    setMaterial(material);
}

void Mesh::setMaterial(Material* material)
{
    if (!material)
        return;
    // The outgoing material may live on elsewhere, so it must not keep a pointer into this skin's
    // palette.
    if (_skin && material != _material.get())
        resetPalette(_material.get());
    _material = material;
    for (Technique* technique : _material->getTechniques()) {
        // A binding joins the vertex layout to one program, so each pass needs its own.
        // setMeshIndexData does not remake them, so the index data should be set before the
        // material.
        for (Pass* pass : technique->getPasses())
            pass->setVertexAttribBinding(
                VertexAttribBinding::create(_meshIndexData.get(), pass->getGLProgramState()));
    }
    // Ascending usage order; a copy, as setTexture writes the map.
    const std::map<TextureUsage, Retained<Texture2D>> textures = _textures;
    for (const auto& entry : textures)
        setTexture(entry.second.get(), entry.first, true);
    // Hands the stored blend function to the new material's state block.
    setBlendFunc(_blend);
    bindMeshCommand();
}

void Mesh::setSkin(MeshSkin* skin)
{
    if (_skin.get() == skin)
        return;
    // Must run while the old skin is still held; the next draw writes the new skin's palette.
    if (_skin)
        resetPalette(_material.get());
    _skin = skin;
    calculateAABB();
}

void Mesh::setMeshIndexData(MeshIndexData* indexdata)
{
    if (_meshIndexData.get() == indexdata)
        return;
    _meshIndexData = indexdata;
    _vertexData = indexdata ? indexdata->getMeshVertexData() : nullptr;
    // The box depends on both geometry and skin, so this setter and setSkin each recompute it, and
    // either may be called first.
    calculateAABB();
    bindMeshCommand();
}

void Mesh::bindMeshCommand()
{
    // Setters call this at any stage, so a half-built mesh is normal here and simply waits.
    if (!_material || !_meshIndexData)
        return;
    Pass* pass = firstPass(_material.get());
    if (!pass)
        return;
    GLProgramState* state = pass->getGLProgramState();
    const uint32_t texture = pass->getTexture() ? pass->getTexture()->getName() : 0;
    // The ID is built from the texture, program state and buffers of the first pass, so it has to
    // be made again whenever one of them changes.
    _meshCommand.genMaterialID(texture, state, getVertexBuffer(), getIndexBuffer(), BlendFunc{1, 0x0303});
    // Each bind turns culling and depth testing back on, so switching either off has to come after
    // the last setter that ends here.
    _material->getStateBlock()->setCullFace(true);
    _material->getStateBlock()->setDepthTest(true);
}

void Mesh::draw(Renderer* renderer, float globalZOrder, const Mat4& transform, uint32_t flags, unsigned int lightMask,
                const Vec4& color, bool forceDepthWrite)
{
    if (!_visible || !renderer || !_material || !_meshIndexData || !firstPass(_material.get()))
        return;

    // A colour with alpha below 1 makes the mesh transparent for this draw even when the flag is
    // not set.
    const bool isTransparent = _isTransparent || color.w < 1.0f;
    // A transparent mesh gives up its global order and is queued at 0.
    const float globalZ = isTransparent ? 0.0f : globalZOrder;
    if (isTransparent)
        flags |= RenderCommand::FLAGS_RENDER_AS_3D;

    _meshCommand.init(globalZ, _material.get(), getVertexBuffer(), getIndexBuffer(), getPrimitiveType(), getIndexFormat(),
                      getIndexCount(), transform, flags);

    RenderState::StateBlock* block = _material->getStateBlock();
    // The state block belongs to the material, so this is set on each draw. A transparent mesh
    // leaves depth alone, so as not to hide what is drawn behind it later, unless forceDepthWrite
    // asks otherwise.
    block->setDepthWrite(!isTransparent || forceDepthWrite);
    _meshCommand.setTransparent(isTransparent);
    _meshCommand.setSkipBatching(isTransparent);
    _meshCommand.set3D(!_force2DQueue);
    // In the 2D queue an opaque mesh is blended as well.
    block->setBlend(_force2DQueue || isTransparent);

    Scene* scene = Director::getInstance()->getRunningScene();
    const bool lit = scene && !scene->getLights().empty();
    // The factor tints only the colour and leaves alpha alone: (1, 1, 1, 0.5) with a factor of
    // (0.5, 1, 1, 0.2) gives (0.5, 1, 1, 0.5).
    const Vec4 drawnColor(color.x * _colorFactor.x, color.y * _colorFactor.y, color.z * _colorFactor.z, color.w);
    forEachPass(_material.get(), [&](Pass* pass) {
        GLProgramState* state = pass->getGLProgramState();
        if (!state)
            return;
        state->setUniformVec4("u_color", drawnColor);
        // Passes a pointer into the skin's own palette, which is what resetPalette later has to
        // clear.
        if (_skin)
            state->setUniformVec4v("u_matrixPalette", _skin->getMatrixPaletteSize(), _skin->getMatrixPalette());
        // Must follow the u_color line above, as setLightUniforms may overwrite that uniform with
        // an ambient-tinted colour.
        if (lit)
            setLightUniforms(pass, scene, drawnColor, lightMask);
    });

    renderer->addCommand(&_meshCommand);
}

void Mesh::resetLightUniformValues()
{
    Configuration* conf = Configuration::getInstance();
    // A negative limit counts as zero, which leaves the arrays empty and their uniforms unset.
    const size_t maxDir = static_cast<size_t>(std::max(0, conf->getMaxDirLightInShader()));
    const size_t maxPoint = static_cast<size_t>(std::max(0, conf->getMaxPointLightInShader()));
    const size_t maxSpot = static_cast<size_t>(std::max(0, conf->getMaxSpotLightInShader()));
    const Vec3 zero(0.0f, 0.0f, 0.0f);
    // The arrays are uploaded at full length, so slots without a light must hold black to add
    // nothing.
    _dirLightUniformColorValues.assign(maxDir, zero);
    _dirLightUniformDirValues.assign(maxDir, zero);
    _pointLightUniformColorValues.assign(maxPoint, zero);
    _pointLightUniformPositionValues.assign(maxPoint, zero);
    _pointLightUniformRangeInverseValues.assign(maxPoint, 0.0f);
    _spotLightUniformColorValues.assign(maxSpot, zero);
    _spotLightUniformPositionValues.assign(maxSpot, zero);
    _spotLightUniformDirValues.assign(maxSpot, zero);
    _spotLightUniformInnerAngleCosValues.assign(maxSpot, 1.0f);
    _spotLightUniformOuterAngleCosValues.assign(maxSpot, 0.0f);
    _spotLightUniformRangeInverseValues.assign(maxSpot, 0.0f);
}

void Mesh::setLightUniforms(Pass* pass, Scene* scene, const Vec4& color, unsigned int lightmask)
{
    if (!pass || !scene)
        return;
    GLProgramState* state = pass->getGLProgramState();
    if (!state)
        return;
    VertexAttribBinding* binding = pass->getVertexAttributeBinding();
    // Without a binding no flag is set, and the mesh takes the ambient-only path at the end.
    const uint32_t attribFlags = binding ? binding->getVertexAttribsFlags() : 0;
    auto used = [lightmask](const BaseLight* light) {
        // One shared bit is enough: a light with flag 2 reaches a mesh with mask 3 but not one
        // with mask 1.
        return light->isEnabled() && (light->getLightFlag() & lightmask) != 0;
    };

    if (attribFlags & kVertexAttribFlagNormal) {
        // Clears what the previous pass or frame left, so a removed light does not go on shining.
        resetLightUniformValues();
        size_t dirCount = 0, pointCount = 0, spotCount = 0;
        Vec3 ambient(0.0f, 0.0f, 0.0f);
        for (BaseLight* light : scene->getLights()) {
            if (!used(light))
                continue;
            const Vec3 c = lightColor(light, light->getIntensity() / 255.0f);
            switch (light->getLightType()) {
            case BaseLight::LightType::DIRECTIONAL:
                // Lights past the shader's limit are dropped in scene order: with room for one,
                // the second directional light is ignored. Point and spot lights follow the same
                // rule.
                if (dirCount < _dirLightUniformColorValues.size()) {
                    auto* dir = static_cast<DirectionLight*>(light);
                    _dirLightUniformColorValues[dirCount] = c;
                    _dirLightUniformDirValues[dirCount] = normalized(dir->getDirectionInWorld());
                    ++dirCount;
                }
                break;
            case BaseLight::LightType::POINT:
                if (pointCount < _pointLightUniformColorValues.size()) {
                    auto* point = static_cast<PointLight*>(light);
                    _pointLightUniformColorValues[pointCount] = c;
                    _pointLightUniformPositionValues[pointCount] = worldPosition(point);
                    // A range of 20 is stored as 0.05. The range must not be zero, or the value
                    // becomes infinite.
                    _pointLightUniformRangeInverseValues[pointCount] = 1.0f / point->getRange();
                    ++pointCount;
                }
                break;
            case BaseLight::LightType::SPOT:
                if (spotCount < _spotLightUniformColorValues.size()) {
                    auto* spot = static_cast<SpotLight*>(light);
                    _spotLightUniformColorValues[spotCount] = c;
                    _spotLightUniformPositionValues[spotCount] = worldPosition(spot);
                    _spotLightUniformDirValues[spotCount] = normalized(spot->getDirectionInWorld());
                    _spotLightUniformInnerAngleCosValues[spotCount] = spot->getCosInnerAngle();
                    _spotLightUniformOuterAngleCosValues[spotCount] = spot->getCosOuterAngle();
                    _spotLightUniformRangeInverseValues[spotCount] = 1.0f / spot->getRange();
                    ++spotCount;
                }
                break;
            case BaseLight::LightType::AMBIENT:
                // Ambient lights are summed into one colour, so no limit applies to their number.
                ambient += c;
                break;
            }
        }
        // Gives the full array length, not the number of lights found, so that the black slots
        // overwrite old values in the shader.
        const auto count = [](const auto& values) { return static_cast<ssize_t>(values.size()); };
        if (!_dirLightUniformColorValues.empty()) {
            state->setUniformVec3v("u_DirLightSourceColor", count(_dirLightUniformColorValues),
                                   _dirLightUniformColorValues.data());
            state->setUniformVec3v("u_DirLightSourceDirection", count(_dirLightUniformDirValues),
                                   _dirLightUniformDirValues.data());
        }
        if (!_pointLightUniformColorValues.empty()) {
            state->setUniformVec3v("u_PointLightSourceColor", count(_pointLightUniformColorValues),
                                   _pointLightUniformColorValues.data());
            state->setUniformVec3v("u_PointLightSourcePosition", count(_pointLightUniformPositionValues),
                                   _pointLightUniformPositionValues.data());
            state->setUniformFloatv("u_PointLightSourceRangeInverse", count(_pointLightUniformRangeInverseValues),
                                    _pointLightUniformRangeInverseValues.data());
        }
        if (!_spotLightUniformColorValues.empty()) {
            state->setUniformVec3v("u_SpotLightSourceColor", count(_spotLightUniformColorValues),
                                   _spotLightUniformColorValues.data());
            state->setUniformVec3v("u_SpotLightSourcePosition", count(_spotLightUniformPositionValues),
                                   _spotLightUniformPositionValues.data());
            state->setUniformVec3v("u_SpotLightSourceDirection", count(_spotLightUniformDirValues),
                                   _spotLightUniformDirValues.data());
            state->setUniformFloatv("u_SpotLightSourceInnerAngleCos", count(_spotLightUniformInnerAngleCosValues),
                                    _spotLightUniformInnerAngleCosValues.data());
            state->setUniformFloatv("u_SpotLightSourceOuterAngleCos", count(_spotLightUniformOuterAngleCosValues),
                                    _spotLightUniformOuterAngleCosValues.data());
            state->setUniformFloatv("u_SpotLightSourceRangeInverse", count(_spotLightUniformRangeInverseValues),
                                    _spotLightUniformRangeInverseValues.data());
        }
        _ambientValue = ambient;
        // Set even when the scene has no ambient light, so an earlier colour goes back to black.
        state->setUniformVec3("u_AmbientLightSourceColor", _ambientValue);
        return;
    }

    // Without normals only ambient light can act, and it is multiplied into u_color instead of
    // having its own uniform.
    Vec3 ambient(0.0f, 0.0f, 0.0f);
    // Tells a scene without ambient light, where u_color stays as draw set it, from one whose
    // ambient light is black and darkens the mesh.
    bool found = false;
    for (BaseLight* light : scene->getLights()) {
        if (light->getLightType() == BaseLight::LightType::AMBIENT && used(light)) {
            found = true;
            ambient += lightColor(light, light->getIntensity());
        }
    }
    if (found) {
        // The sum was made in 0 to 255 units. One white light at intensity 0.5 gives 127.5, so 0.5
        // after scaling, and a red of 0.8 becomes 0.4; alpha is kept.
        ambient = ambient * (1.0f / 255.0f);
        state->setUniformVec4("u_color", Vec4(color.x * ambient.x, color.y * ambient.y, color.z * ambient.z, color.w));
    }
}

} // namespace veved2d
