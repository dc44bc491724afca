#pragma once

#include "engine/base/Ref.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace veved2d {

class Texture2D;

// One texture per key (the full path of an image file, or a key chosen by
// the caller); each entry holds one reference to its texture. The director
// creates the cache and calls waitForQuit before it releases it.
class TextureCache : public Ref {
public:
    TextureCache();
    ~TextureCache() override;

    // "<TextureCache | Number of textures = %d>"
    virtual std::string getDescription() const;

    // The entry under the key, else the entry under its full path; null
    // when there is neither.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Drops every texture that only the cache still references.
    void removeUnusedTextures();

    // One line per texture and a total.
    std::string getCachedTextureInfo() const;

    // Stops the loader thread and waits for it.
    void waitForQuit();

protected:
    using TextureMap = std::unordered_map<std::string, Texture2D*>;
    TextureMap::const_iterator findTexture(const std::string& key) const;

    std::thread* _loadingThread = nullptr;
    std::mutex _requestMutex;
    std::condition_variable _sleepCondition;
    bool _needQuit = false;
    TextureMap _textures;
};

} // namespace veved2d
