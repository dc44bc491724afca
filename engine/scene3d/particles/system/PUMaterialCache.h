#pragma once

#include "engine/base/Ref.h"
#include "engine/base/math/Vec4.h"
#include "engine/renderer/RenderTypes.h"

#include <string>
#include <vector>

namespace veved2d {

// One material of a ".material" file: texture, blending, depth and colours.
class PUMaterial : public Ref {
public:
    PUMaterial();

    std::string fileName;
    std::string name;
    bool isEnabledLight = true;
    Vec4 ambientColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 diffuseColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 specularColor{0.0f, 0.0f, 0.0f, 0.0f};
    Vec4 emissiveColor{0.0f, 0.0f, 0.0f, 0.0f};
    float shininess = 0.0f;
    BlendFunc blendFunc{1, 0};
    bool depthTest = true;
    bool depthWrite = true;
    std::string textureFile;
    unsigned int wrapMode = 33071; // GL_CLAMP_TO_EDGE
};

// Every material loaded so far; the first one of a name stays.
class PUMaterialCache {
public:
    static PUMaterialCache* Instance();
    static PUMaterialCache* getInstance() { return Instance(); }
    // Releases every material.
    static void destroyInstance();

    ~PUMaterialCache();

    // Retains and appends, unless a material of that name is held already.
    void addMaterial(PUMaterial* material);
    PUMaterial* getMaterial(const std::string& name) const;

    // Compiles the file and, on its first compilation, translates its
    // materials; false when it has no statements.
    bool loadMaterials(const std::string& file);
    // Every "*.material" entry of the folder (any letter case), in
    // case-insensitive name order; false when there is none.
    bool loadMaterialsFromSearchPaths(const std::string& fileFolder);
    // Loads the folder's materials unless this cache loaded them before.
    void loadFolderOnce(const std::string& fileFolder);
    const std::vector<std::string>& getLoadedFolders() const { return _loadedFolders; }

    const std::vector<PUMaterial*>& getMaterials() const { return _materials; }

private:
    PUMaterialCache() = default;

    // Plain: retained when added, released by the destructor.
    std::vector<PUMaterial*> _materials;
    std::vector<std::string> _loadedFolders;
};

} // namespace veved2d
