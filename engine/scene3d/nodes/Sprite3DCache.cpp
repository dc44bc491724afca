/*
 * Keeps one heap entry per key in a single shared instance that is made on first use. The map
 * holds plain pointers, so an accepted entry belongs to the cache and is deleted on removal, on
 * clearing or with the cache itself. Pointers from getSpriteData stay valid only until then.
 */
#include "engine/scene3d/nodes/Sprite3DCache.h"

#include "engine/base/script/ScriptSupport.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/scene3d/nodes/MeshVertexData.h"

namespace veved2d {

Sprite3DCache* Sprite3DCache::_cacheInstance = nullptr;

Sprite3DCache::Sprite3DData::~Sprite3DData()
{
    delete nodedatas;
    delete materialdatas;
    meshVertexDatas.clear();
    glProgramStates.clear();
}

Sprite3DCache* Sprite3DCache::getInstance()
{
    if (!_cacheInstance)
        _cacheInstance = new Sprite3DCache();
    return _cacheInstance;
}

void Sprite3DCache::destroyInstance()
{
    delete _cacheInstance;
    _cacheInstance = nullptr;
}

Sprite3DCache::~Sprite3DCache()
{
    // Done before the entries go, and skipped when no script engine is registered.
    if (ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine())
        engine->releasePlainObject(this);
    removeAllSprite3DData();
}

Sprite3DCache::Sprite3DData* Sprite3DCache::getSpriteData(const std::string& key) const
{
    auto found = _spriteDatas.find(key);
    return found == _spriteDatas.end() ? nullptr : found->second;
}

bool Sprite3DCache::addSprite3DData(const std::string& key, Sprite3DData* spritedata)
{
    // An existing entry is never replaced, so pointers already handed out for the key stay good.
    if (!spritedata || _spriteDatas.count(key))
        return false;
    _spriteDatas[key] = spritedata;
    return true;
}

void Sprite3DCache::removeSprite3DData(const std::string& key)
{
    auto found = _spriteDatas.find(key);
    if (found == _spriteDatas.end())
        return;
    delete found->second;
    _spriteDatas.erase(found);
}

void Sprite3DCache::removeAllSprite3DData()
{
    for (auto& entry : _spriteDatas)
        delete entry.second;
    _spriteDatas.clear();
}

} // namespace veved2d
