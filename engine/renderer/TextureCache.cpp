/*
 * Owns the textures by key: each map entry accounts for one reference, which is released whenever
 * the entry goes or the cache is destroyed. Lookup and removal share one search that tries the key
 * as given and then its full path. The cache also holds the loader thread, which has to be stopped
 * through waitForQuit before the destructor runs.
 */
#include "engine/renderer/TextureCache.h"

#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"

#include <cstdio>

namespace veved2d {

TextureCache::TextureCache() = default;

TextureCache::~TextureCache()
{
    for (auto& entry : _textures)
        entry.second->release();
    // Destroying a thread object that is still joinable terminates the program, so waitForQuit
    // must have joined it by now. A null pointer is fine here.
    delete _loadingThread;
}

std::string TextureCache::getDescription() const
{
    char text[64];
    std::snprintf(text, sizeof(text), "<TextureCache | Number of textures = %d>", static_cast<int>(_textures.size()));
    return text;
}

TextureCache::TextureMap::const_iterator TextureCache::findTexture(const std::string& key) const
{
    auto found = _textures.find(key);
    // The path is resolved only after the direct lookup misses, so custom keys and full paths skip
    // the file system helper.
    if (found == _textures.end())
        found = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    return found;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const
{
    const auto found = findTexture(key);
    return found == _textures.end() ? nullptr : found->second;
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    const auto found = findTexture(key);
    if (found == _textures.end())
        return;
    // Released while the iterator is still valid, since erase ends it. The texture itself lives on
    // if others hold references.
    found->second->release();
    _textures.erase(found);
}

void TextureCache::removeAllTextures()
{
    for (auto& entry : _textures)
        entry.second->release();
    _textures.clear();
}

void TextureCache::removeUnusedTextures()
{
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the cache's own reference, so nobody else uses the texture.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            // Erasing invalidates this iterator, so the loop continues from the one erase returns
            // and advances by itself only in the other branch.
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

std::string TextureCache::getCachedTextureInfo() const
{
    std::string buffer;
    unsigned int count = 0;
    unsigned int totalBytes = 0;
    char line[4096];
    for (const auto& entry : _textures) {
        const Texture2D* texture = entry.second;
        const unsigned int bpp = texture->getBitsPerPixelForFormat();
        // A 1024 x 1024 texture at 32 bits has 33554432 bits, or 4194304 bytes, and is printed as
        // 4096 KB.
        const unsigned int bytes = static_cast<unsigned int>(texture->getPixelsWide())
            * static_cast<unsigned int>(texture->getPixelsHigh()) * bpp / 8;
        totalBytes += bytes;
        ++count;
        std::snprintf(line, sizeof(line), "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n", entry.first.c_str(),
                      static_cast<unsigned long>(texture->getReferenceCount()),
                      static_cast<unsigned long>(texture->getName()),
                      static_cast<unsigned long>(texture->getPixelsWide()),
                      static_cast<unsigned long>(texture->getPixelsHigh()), static_cast<long>(bpp),
                      static_cast<unsigned long>(bytes / 1024));
        buffer += line;
    }
    std::snprintf(line, sizeof(line), "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                  static_cast<long>(count), static_cast<unsigned long>(totalBytes / 1024),
                  totalBytes / (1024.0f * 1024.0f));
    buffer += line;
    return buffer;
}

void TextureCache::waitForQuit()
{
    {
        // The flag changes under the mutex, so a thread that tests it under the same lock before
        // sleeping cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(_requestMutex);
        _needQuit = true;
        _sleepCondition.notify_one();
    }
    // Joined after the lock is gone, because a loader that needs the mutex to see the flag would
    // otherwise never finish. The joinable test makes a second call harmless.
    if (_loadingThread && _loadingThread->joinable())
        _loadingThread->join();
}

} // namespace veved2d
