/*
 * Hands out 3D sprite materials as autoreleased copies of shared prototypes. The built-in
 * prototypes sit in static slots and are made together on the first request; those read from files
 * sit in a map by full path. Callers get a clone, never the prototype, while a material around a
 * given program state is made fresh and not stored. After either release call, the next request
 * builds the prototypes it needs again.
 */
#include "engine/scene3d/nodes/Sprite3DMaterial.h"

#include "engine/platform/files/FileUtils.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/materials/Pass.h"
#include "engine/renderer/materials/Technique.h"

#include <new>

namespace veved2d {

std::unordered_map<std::string, Sprite3DMaterial*> Sprite3DMaterial::_materials;
Sprite3DMaterial* Sprite3DMaterial::_unLitMaterial = nullptr;
Sprite3DMaterial* Sprite3DMaterial::_unLitNoTexMaterial = nullptr;
Sprite3DMaterial* Sprite3DMaterial::_diffuseMaterial = nullptr;
Sprite3DMaterial* Sprite3DMaterial::_diffuseNoTexMaterial = nullptr;
Sprite3DMaterial* Sprite3DMaterial::_bumpedDiffuseMaterial = nullptr;
Sprite3DMaterial* Sprite3DMaterial::_unLitMaterialSkin = nullptr;
Sprite3DMaterial* Sprite3DMaterial::_diffuseMaterialSkin = nullptr;
Sprite3DMaterial* Sprite3DMaterial::_bumpedDiffuseMaterialSkin = nullptr;
Sprite3DMaterial* Sprite3DMaterial::_unLitNoTexMaterialSkin = nullptr;
Sprite3DMaterial* Sprite3DMaterial::_diffuseNoTexMaterialSkin = nullptr;

// Returns references to function-local statics, so the result outlives the call. Only Normal has a
// name here; setTexture takes an empty name as a reason to leave the passes alone.
const std::string& Sprite3DMaterial::samplerNameOf(MaterialTextureData::Usage usage)
{
    static const std::string normal("u_normalTex");
    static const std::string none;
    return usage == MaterialTextureData::Usage::Normal ? normal : none;
}

void Sprite3DMaterial::createBuiltInMaterial()
{
    // The loop below overwrites the slots, so references still held there would leak if they were
    // not dropped first.
    releaseBuiltInMaterial();
    struct BuiltIn {
        Sprite3DMaterial** slot;
        const char* key;
        MaterialType type;
    };
    // Each row ties a slot to its program key and to the type its clones report. A new built-in
    // also needs its slot in releaseBuiltInMaterial and a case in the lookup by type.
    const BuiltIn builtIns[] = {
        {&_unLitMaterialSkin, "Shader3DSkinPositionTexture", MaterialType::UNLIT},
        {&_diffuseMaterialSkin, "Shader3DSkinPositionNormalTexture", MaterialType::DIFFUSE},
        {&_diffuseMaterial, "Shader3DPositionNormalTexture", MaterialType::DIFFUSE},
        {&_unLitMaterial, "Shader3DPositionTexture", MaterialType::UNLIT},
        {&_unLitNoTexMaterial, "Shader3DPosition", MaterialType::UNLIT_NOTEX},
        {&_diffuseNoTexMaterial, "Shader3DPositionNormal", MaterialType::DIFFUSE_NOTEX},
        {&_bumpedDiffuseMaterial, "Shader3DPositionBumpedNormalTexture", MaterialType::BUMPED_DIFFUSE},
        {&_bumpedDiffuseMaterialSkin, "Shader3DSkinPositionBumpedNormalTexture", MaterialType::BUMPED_DIFFUSE},
        {&_unLitNoTexMaterialSkin, "Shader3DSkinPosition", MaterialType::UNLIT_NOTEX},
        {&_diffuseNoTexMaterialSkin, "Shader3DSkinPositionNormal", MaterialType::DIFFUSE_NOTEX},
    };
    for (const BuiltIn& builtIn : builtIns) {
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram(builtIn.key);
        GLProgramState* state = program ? GLProgramState::create(program) : nullptr;
        auto* material = new (std::nothrow) Sprite3DMaterial();
        if (!material)
            continue;
        // The type is set only after a successful start; otherwise the slot holds a bare material
        // with the default UNLIT type.
        if (state && material->initWithGLProgramState(state))
            material->_type = builtIn.type;
        *builtIn.slot = material;
    }
}

void Sprite3DMaterial::releaseBuiltInMaterial()
{
    // The list holds the addresses of the slots so that releaseAndClear works on the statics
    // themselves, not on copies of the pointers.
    for (Sprite3DMaterial** slot :
         {&_unLitMaterial, &_unLitNoTexMaterial, &_diffuseMaterial, &_diffuseNoTexMaterial,
          &_bumpedDiffuseMaterial, &_unLitMaterialSkin, &_diffuseMaterialSkin,
          &_bumpedDiffuseMaterialSkin, &_unLitNoTexMaterialSkin, &_diffuseNoTexMaterialSkin})
        releaseAndClear(*slot);
}

void Sprite3DMaterial::releaseCachedMaterial()
{
    for (auto& entry : _materials)
        releaseAndClear(entry.second);
    _materials.clear();
}

Sprite3DMaterial* Sprite3DMaterial::createBuiltInMaterial(MaterialType type, bool skinned)
{
    // One slot stands for the whole set, since the built-ins are created and released together.
    if (!_diffuseMaterial)
        createBuiltInMaterial();

    Sprite3DMaterial* material = nullptr;
    switch (type) {
    case MaterialType::UNLIT:
        material = skinned ? _unLitMaterialSkin : _unLitMaterial;
        break;
    case MaterialType::UNLIT_NOTEX:
        material = skinned ? _unLitNoTexMaterialSkin : _unLitNoTexMaterial;
        break;
    case MaterialType::DIFFUSE:
        material = skinned ? _diffuseMaterialSkin : _diffuseMaterial;
        break;
    case MaterialType::DIFFUSE_NOTEX:
        material = skinned ? _diffuseNoTexMaterialSkin : _diffuseNoTexMaterial;
        break;
    case MaterialType::BUMPED_DIFFUSE:
        material = skinned ? _bumpedDiffuseMaterialSkin : _bumpedDiffuseMaterial;
        break;
    // VERTEX_LIT and CUSTOM have no built-in and come out as null.
    default:
        break;
    }
    return material ? material->clone() : nullptr;
}

Sprite3DMaterial* Sprite3DMaterial::createWithFilename(const std::string& path)
{
    // Resolved first, so that two relative names of the same file meet in one map entry.
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty())
        return nullptr;
    auto found = _materials.find(fullPath);
    if (found != _materials.end())
        return found->second->clone();

    auto* material = new (std::nothrow) Sprite3DMaterial();
    if (!material)
        return nullptr;
    if (!material->initWithFile(path)) {
        delete material;
        return nullptr;
    }
    // Set before the first clone is taken, because clone copies the type along.
    material->_type = MaterialType::CUSTOM;
    // The map keeps the creation reference, which releaseCachedMaterial gives back.
    _materials[fullPath] = material;
    return material->clone();
}

// Each call wraps the given state in a new autoreleased material, which the caller must retain to
// keep.
Sprite3DMaterial* Sprite3DMaterial::createWithGLStateProgram(GLProgramState* programState)
{
    auto* material = new (std::nothrow) Sprite3DMaterial();
    if (!material)
        return nullptr;
    if (!programState || !material->initWithGLProgramState(programState)) {
        delete material;
        return nullptr;
    }
    material->_type = MaterialType::CUSTOM;
    material->autorelease();
    return material;
}

Sprite3DMaterial* Sprite3DMaterial::clone() const
{
    auto* material = new (std::nothrow) Sprite3DMaterial();
    if (!material)
        return nullptr;
    RenderState::cloneInto(material);
    for (Technique* technique : _techniques) {
        Technique* copy = technique->clone();
        if (!copy)
            continue;
        // Parents are set again down the chain, from technique to pass, so the copies point at the
        // new material and not at the one they came from.
        copy->setParent(material);
        for (ssize_t i = 0; i < copy->getPassCount(); ++i)
            copy->getPassByIndex(i)->setParent(copy);
        material->_techniques.pushBack(copy);
    }
    // Looked up by name among the copies; taking the pointer over would leave the clone working
    // with the source's technique.
    if (_currentTechnique)
        material->_currentTechnique = material->getTechniqueByName(_currentTechnique->getName());
    material->_type = _type;
    material->autorelease();
    return material;
}

void Sprite3DMaterial::setTexture(Texture2D* tex, MaterialTextureData::Usage usage)
{
    const std::string& sampler = samplerNameOf(usage);
    if (!_currentTechnique || sampler.empty())
        return;
    // Passes without a program state are skipped. Other techniques are not touched, so one made
    // current later needs its own call.
    for (Pass* pass : _currentTechnique->getPasses()) {
        if (GLProgramState* state = pass->getGLProgramState())
            state->setUniformTexture(sampler, tex);
    }
}

} // namespace veved2d
