#pragma once

#include "engine/renderer/materials/Material.h"
#include "engine/scene3d/bundle/Bundle3DData.h"

#include <string>
#include <unordered_map>

namespace veved2d {

class GLProgramState;
class Texture2D;

// The material of 3D sprites: one built-in per 3D program, handed out as
// clones; a cache of materials read from files; materials around a given
// program state. Main thread only.
class Sprite3DMaterial : public Material {
public:
    enum class MaterialType {
        UNLIT = 0,
        UNLIT_NOTEX = 1,
        VERTEX_LIT = 2,
        DIFFUSE = 3,
        DIFFUSE_NOTEX = 4,
        BUMPED_DIFFUSE = 5,
        CUSTOM = 6,
    };

    MaterialType getMaterialType() const { return _type; }

    // A fresh clone of the built-in of the kind; null for a kind without one.
    static Sprite3DMaterial* createBuiltInMaterial(MaterialType type, bool skinned);
    // A clone of the file's material, read once per full path; null when the
    // path does not resolve or the file is no material.
    static Sprite3DMaterial* createWithFilename(const std::string& path);
    // Null when the state cannot make a technique.
    static Sprite3DMaterial* createWithGLStateProgram(GLProgramState* programState);

    // Creates all eight built-ins again.
    static void createBuiltInMaterial();
    static void releaseBuiltInMaterial();
    static void releaseCachedMaterial();

    Sprite3DMaterial* clone() const override;

    // Into the sampler of the usage on every pass of the current technique.
    void setTexture(Texture2D* tex, MaterialTextureData::Usage usage);

    // The sampler uniform of a usage; empty for usages without one.
    static const std::string& samplerNameOf(MaterialTextureData::Usage usage);

protected:
    Sprite3DMaterial() = default;
    ~Sprite3DMaterial() override = default;

    MaterialType _type = MaterialType::UNLIT;

    static std::unordered_map<std::string, Sprite3DMaterial*> _materials;
    static Sprite3DMaterial* _unLitMaterial;
    static Sprite3DMaterial* _unLitNoTexMaterial;
    static Sprite3DMaterial* _diffuseMaterial;
    static Sprite3DMaterial* _diffuseNoTexMaterial;
    static Sprite3DMaterial* _bumpedDiffuseMaterial;
    static Sprite3DMaterial* _unLitMaterialSkin;
    static Sprite3DMaterial* _diffuseMaterialSkin;
    static Sprite3DMaterial* _bumpedDiffuseMaterialSkin;
    static Sprite3DMaterial* _unLitNoTexMaterialSkin;
    static Sprite3DMaterial* _diffuseNoTexMaterialSkin;
};

} // namespace veved2d
