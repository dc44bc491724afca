#pragma once

#include "engine/base/Vector.h"
#include "engine/scene3d/bundle/Bundle3DData.h"

#include <string>
#include <unordered_map>

namespace veved2d {

class GLProgramState;
class MeshVertexData;

// Per model path, the records and GPU buffers of the first sprite built
// from it, so later sprites of the path read no file. Main thread only.
class Sprite3DCache {
public:
    struct Sprite3DData {
        Vector<MeshVertexData*> meshVertexDatas;
        Vector<GLProgramState*> glProgramStates;
        NodeDatas* nodedatas = nullptr;
        MaterialDatas* materialdatas = nullptr;

        Sprite3DData() = default;
        Sprite3DData(const Sprite3DData&) = delete;
        Sprite3DData& operator=(const Sprite3DData&) = delete;
        ~Sprite3DData();
    };

    static Sprite3DCache* getInstance();
    static void destroyInstance();

    Sprite3DCache() = default;
    ~Sprite3DCache();
    Sprite3DCache(const Sprite3DCache&) = delete;
    Sprite3DCache& operator=(const Sprite3DCache&) = delete;

    // Null when the path has no entry.
    Sprite3DData* getSpriteData(const std::string& key) const;
    // Takes the entry when the path has none; false (the entry stays the
    // caller's) otherwise.
    bool addSprite3DData(const std::string& key, Sprite3DData* spritedata);
    void removeSprite3DData(const std::string& key);
    void removeAllSprite3DData();

protected:
    std::unordered_map<std::string, Sprite3DData*> _spriteDatas;
    static Sprite3DCache* _cacheInstance;
};

} // namespace veved2d
