#pragma once

#include "engine/base/Ref.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/textures/Texture2D.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace veved2d {

class Scheduler;

// One texture per key (the full path of an image file, or a key chosen by
// the caller); each entry holds one reference to its texture. Files load
// on the main thread, or are decoded on one loader thread and turned into
// textures on the main thread by a per-frame delivery callback. Only the
// main thread makes GL calls. The director creates the cache and calls
// waitForQuit before it releases it.
class TextureCache : public Ref {
public:
    // One asynchronous load, owned by the cache from the request to its
    // delivery.
    struct AsyncLoadRequest {
        AsyncLoadRequest(const std::string& path, const std::function<void(Texture2D*)>& cb,
                         const std::string& key)
            : filename(path)
            , callback(cb)
            , callbackKey(key)
        {
        }

        std::string filename;
        std::function<void(Texture2D*)> callback;
        std::string callbackKey;
        Image image;
        Image imageAlpha;
        Texture2D::PixelFormat pixelFormat = Texture2D::getDefaultAlphaPixelFormat();
        bool loadSuccess = false;
    };

    // Appended to an ETC image's path to find its alpha image; "@alpha"
    // until changed. Set it before asynchronous loads start.
    static void setETC1AlphaFileSuffix(const std::string& suffix);
    static std::string getETC1AlphaFileSuffix();

    TextureCache();
    ~TextureCache() override;

    // "<TextureCache | Number of textures = %d>"
    virtual std::string getDescription() const;

    // The cached texture of the file, else a new one decoded and uploaded
    // now; null when the file cannot be found, decoded or uploaded (and
    // nothing is cached then).
    Texture2D* addImage(const std::string& path);
    // The entry under the key as given, else a texture made from the image
    // and cached under the key; null when the upload fails.
    Texture2D* addImage(Image* image, const std::string& key);

    // Decodes the file on the loader thread; the callback gets the texture
    // (or null) on the main thread, at once when the file is cached or
    // missing. The two-argument form uses the path as the callback key.
    virtual void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback);
    void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback,
                       const std::string& callbackKey);
    // Silences pending requests; they still load and cache their textures.
    virtual void unbindImageAsync(const std::string& callbackKey);
    virtual void unbindAllImageAsync();

    // The entry under the key, else the entry under its full path; null
    // when there is neither.
    Texture2D* getTextureForKey(const std::string& key) const;
    // The key of the texture; empty when it is not cached.
    std::string getTextureFilePath(Texture2D* texture) const;

    // Decodes the file again into the cached texture, or loads it.
    bool reloadTexture(const std::string& fileName);
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Drops every texture that only the cache still references.
    void removeUnusedTextures();
    // Re-initialises the texture under srcName from the file dstName and
    // moves it to dstName's full path.
    void renameTextureWithKey(const std::string& srcName, const std::string& dstName);

    // One line per texture and a total.
    std::string getCachedTextureInfo() const;

    // Stops the loader thread and waits for it; requests not yet served
    // are never delivered.
    void waitForQuit();

    // Requests made and not yet delivered.
    int getOutstandingRequestCount() const { return _asyncRefCount; }

protected:
    using TextureMap = std::unordered_map<std::string, Texture2D*>;
    TextureMap::const_iterator findTexture(const std::string& key) const;
    TextureMap::const_iterator findTexture(const Texture2D* texture) const;

    // The loader thread: decodes requests until told to quit.
    void loaderThreadMain();
    // Main thread, every frame while requests are outstanding.
    void deliverLoadedImages(float dt);
    // The texture of a request that was decoded; null when its upload
    // fails.
    Texture2D* textureFromRequest(AsyncLoadRequest* request);
    void stopDelivery();

    std::thread* _loadingThread = nullptr;
    // The loader's ending at the process's end (ProcessEnd).
    int _loaderEnding = 0;
    std::deque<AsyncLoadRequest*> _requestQueue;
    std::deque<AsyncLoadRequest*> _responseQueue;
    // Every request not yet delivered, in request order (main thread).
    std::deque<AsyncLoadRequest*> _pendingRequests;
    std::mutex _requestMutex;
    std::mutex _responseMutex;
    std::condition_variable _sleepCondition;
    bool _needQuit = false;
    int _asyncRefCount = 0;
    // The scheduler that runs the delivery callback (retained while it
    // does).
    Scheduler* _deliveryScheduler = nullptr;
    TextureMap _textures;
};

} // namespace veved2d
