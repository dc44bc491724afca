/*
 * Finds material scripts in a folder, compiles them and keeps the resulting materials for lookup
 * by name. loadFolderOnce leads to loadMaterialsFromSearchPaths, which calls loadMaterials for
 * each file found; the translate manager then receives this cache together with the compiled
 * nodes. The cache holds one reference to each material until it is destroyed.
 */
#include "engine/scene3d/particles/system/PUMaterialCache.h"

#include "engine/platform/files/FileUtils.h"
#include "engine/scene3d/particles/script/PUScriptCompiler.h"
#include "engine/scene3d/particles/script/PUTranslateManager.h"

#include <algorithm>
#include <cctype>

namespace veved2d {

namespace {

PUMaterialCache* s_materialCache = nullptr;

std::string lowered(std::string text)
{
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char may hold for non-ASCII bytes.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

PUMaterial::PUMaterial() = default;

PUMaterialCache* PUMaterialCache::Instance()
{
    if (!s_materialCache)
        s_materialCache = new PUMaterialCache();
    return s_materialCache;
}

void PUMaterialCache::destroyInstance()
{
    delete s_materialCache;
    s_materialCache = nullptr;
}

void PUMaterialCache::loadFolderOnce(const std::string& fileFolder)
{
    // Folder names are compared as written, so "fx" and "fx/" count as two folders.
    if (std::find(_loadedFolders.begin(), _loadedFolders.end(), fileFolder) != _loadedFolders.end())
        return;
    loadMaterialsFromSearchPaths(fileFolder);
    // Recorded whatever the load answered, so a folder without materials is not searched again
    // either.
    _loadedFolders.push_back(fileFolder);
}

PUMaterialCache::~PUMaterialCache()
{
    for (PUMaterial* material : _materials)
        material->release();
}

void PUMaterialCache::addMaterial(PUMaterial* material)
{
    if (!material || getMaterial(material->name))
        return;
    // Pairs with the release in the destructor; a rejected null or duplicate is not retained.
    material->retain();
    _materials.push_back(material);
}

PUMaterial* PUMaterialCache::getMaterial(const std::string& name) const
{
    for (PUMaterial* material : _materials)
        if (material->name == name)
            return material;
    return nullptr;
}

bool PUMaterialCache::loadMaterials(const std::string& file)
{
    bool isFirstCompile = true;
    const PUAbstractNodeList* nodes = PUScriptCompiler::Instance()->compile(file, isFirstCompile);
    if (!nodes || nodes->empty())
        return false;
    // A file compiled before is not translated again, yet the call still answers true.
    if (isFirstCompile)
        PUTranslateManager::Instance()->translateMaterialNodes(this, nodes);
    return true;
}

bool PUMaterialCache::loadMaterialsFromSearchPaths(const std::string& fileFolder)
{
    static const std::string suffix = ".material";
    std::vector<std::string> names;
    for (std::string entry : FileUtils::getInstance()->listFiles(fileFolder)) {
        // A folder comes marked by a trailing "/"; it is passed on like a file.
        if (!entry.empty() && entry.back() == '/')
            entry.pop_back();
        // Without a "/" the search gives npos, and adding 1 wraps to 0, so the whole entry is
        // kept. "fx/Fire.Material/" becomes "Fire.Material".
        const std::string name = entry.substr(entry.find_last_of('/') + 1);
        // The length test comes first because the subtraction would wrap around for names shorter
        // than the suffix.
        if (name.size() >= suffix.size() && lowered(name.substr(name.size() - suffix.size())) == suffix)
            names.push_back(name);
    }
    // The order decides which file wins when two define the same material name, since the first
    // one stays. Names that differ only in case fall back to an exact comparison, so the result
    // does not depend on the listing order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = lowered(a), lb = lowered(b);
        return la != lb ? la < lb : a < b;
    });
    for (const std::string& name : names)
        loadMaterials(fileFolder + "/" + name);
    // Tells whether matching entries were found, not whether they loaded.
    return !names.empty();
}

} // namespace veved2d
