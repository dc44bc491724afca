/*
 * Maps full paths or caller-chosen keys to textures and owns one reference to each. Files can be
 * loaded at once, or decoded on a loader thread and turned into textures later by a scheduled
 * delivery, since the GL upload is kept off that thread. A request passes from the request queue
 * to the loader, then through the response queue to delivery, while the pending list owns it the
 * whole way. Each queue has its own mutex, and the texture map and pending list are not touched by
 * the loader. Removing an entry gives up only the cache's reference, so other holders keep their
 * texture.
 */
#include "engine/renderer/textures/TextureCache.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/formats/NinePatchImageParser.h"
#include "engine/base/process/ProcessEnd.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/files/FileUtils.h"

#include <cstdio>

namespace veved2d {

namespace texturecache_detail {

// Appended to the whole file name, extension included: the alpha image for "a.pkm" is looked for
// as "a.pkm@alpha". An empty suffix turns the lookup off.
std::string s_etc1AlphaFileSuffix = "@alpha";

// A texture made from the image in the format; null when the upload fails.
Texture2D* uploadImage(Image* image, Texture2D::PixelFormat format)
{
    auto* texture = new Texture2D();
    if (texture->initWithImage(image, format))
        return texture;
    texture->release();
    return nullptr;
}

// Gives the texture the alpha texture made from the image, when both the
// decoded alpha image and its upload are there.
void attachAlphaTexture(Texture2D* texture, Image* alphaImage, Texture2D::PixelFormat format)
{
    if (alphaImage->getFileType() != Image::Format::ETC)
        return;
    if (Texture2D* alpha = uploadImage(alphaImage, format)) {
        texture->setAlphaTexture(alpha);
        alpha->release();
    }
}

// The cap insets of a ".9.png" image become the texture's own.
void applyNinePatchInsets(Image* image, Texture2D* texture, const std::string& path)
{
    if (!NinePatchImageParser::isNinePatchImage(path))
        return;
    const NinePatchImageParser parser(
        image, Rect(0, 0, static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight())), false);
    texture->setCapInsetsForFrame(nullptr, parser.parseCapInset());
}

} // namespace texturecache_detail

void TextureCache::setETC1AlphaFileSuffix(const std::string& suffix)
{
    texturecache_detail::s_etc1AlphaFileSuffix = suffix;
}

std::string TextureCache::getETC1AlphaFileSuffix()
{
    return texturecache_detail::s_etc1AlphaFileSuffix;
}

TextureCache::TextureCache() = default;

TextureCache::~TextureCache()
{
    // A running loader thread cannot be discarded.
    if (_loadingThread && _loadingThread->joinable())
        waitForQuit();
    // The loader has been joined by this point, so no thread can still be using a request when the
    // requests are deleted below.
    ProcessEnd::remove(_loaderEnding);
    stopDelivery();
    // Every request not delivered, wherever it waits.
    for (AsyncLoadRequest* request : _pendingRequests)
        delete request;
    // The two queues hold the same pointers as the pending list. They are cleared without
    // deleting, because a second delete would free a request twice.
    _pendingRequests.clear();
    _requestQueue.clear();
    _responseQueue.clear();
    for (auto& entry : _textures)
        entry.second->release();
    delete _loadingThread;
}

std::string TextureCache::getDescription() const
{
    char text[64];
    std::snprintf(text, sizeof(text), "<TextureCache | Number of textures = %d>", static_cast<int>(_textures.size()));
    return text;
}

// Returns a texture owned by the cache; a caller that keeps it must retain it. The key is the full
// path, so different relative names that resolve to one file share one texture. Null comes back
// when the file is not found, cannot be decoded or cannot be uploaded, and nothing is cached then,
// so a later call tries again.
Texture2D* TextureCache::addImage(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(path);
    if (fullPath.empty()) {
        if (!path.empty())
            log("TextureCache::addImage() - can not load %s: no such file in the search paths", path.c_str());
        return nullptr;
    }
    const auto found = _textures.find(fullPath);
    if (found != _textures.end() && found->second)
        return found->second;

    auto* image = new Image();
    if (!image->initWithImageFile(fullPath)) {
        log("TextureCache::addImage() - can not load %s: %s", path.c_str(),
            files->isFileExist(fullPath) ? "not an image it can decode" : "no such file");
        image->release();
        return nullptr;
    }
    Texture2D* texture = texturecache_detail::uploadImage(image, Texture2D::getDefaultAlphaPixelFormat());
    if (!texture) {
        log("TextureCache::addImage() - can not load %s: the texture could not be made", path.c_str());
        image->release();
        return nullptr;
    }
    // The map takes over the reference the texture was created with, so there is no retain here.
    _textures[fullPath] = texture;

    const std::string& suffix = texturecache_detail::s_etc1AlphaFileSuffix;
    const std::string alphaPath = path + suffix;
    if (image->getFileType() == Image::Format::ETC && !suffix.empty()
        && FileUtils::getInstance()->isFileExist(alphaPath)) {
        auto* alphaImage = new Image();
        // A failure of the alpha image does not fail the load: the texture is then returned
        // without a separate alpha texture.
        if (alphaImage->initWithImageFile(alphaPath))
            texturecache_detail::attachAlphaTexture(texture, alphaImage, Texture2D::getDefaultAlphaPixelFormat());
        alphaImage->release();
    }
    texturecache_detail::applyNinePatchInsets(image, texture, path);
    image->release();
    return texture;
}

// The key is used as given, without resolving it to a path. When it is already taken the cached
// texture is returned and the image is ignored, so new pixels under an old key require removing
// the entry first.
Texture2D* TextureCache::addImage(Image* image, const std::string& key)
{
    const auto found = _textures.find(key);
    if (found != _textures.end() && found->second)
        return found->second;
    Texture2D* texture = texturecache_detail::uploadImage(image, Texture2D::getDefaultAlphaPixelFormat());
    if (texture)
        _textures[key] = texture;
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback)
{
    addImageAsync(path, callback, path);
}

// The callback may run before this call returns: a cached texture is passed to it at once, and a
// missing file gives it null. Otherwise it runs from a later delivery. The callback key serves
// only to find the request again in unbindImageAsync.
void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback,
                                 const std::string& callbackKey)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string fullPath = fileUtils->fullPathForFilename(path);

    const auto found = _textures.find(fullPath);
    if (found != _textures.end() && found->second) {
        if (callback)
            callback(found->second);
        return;
    }
    if (fullPath.empty() || !fileUtils->isFileExist(fullPath)) {
        if (callback)
            callback(nullptr);
        return;
    }

    if (!_loadingThread) {
        // Cleared before the thread starts, because the loader leaves its loop as soon as it sees
        // the flag set.
        _needQuit = false;
        _loadingThread = new std::thread(&TextureCache::loaderThreadMain, this);
        // The image being decoded is finished, then the thread is joined.
        _loaderEnding = ProcessEnd::add("the texture loader", [this] {
            waitForQuit();
            return true;
        });
    }
    // Delivery is scheduled only while requests are outstanding. The scheduler is retained and
    // remembered so that stopDelivery unschedules from the same one that was used here.
    if (_asyncRefCount == 0) {
        _deliveryScheduler = Director::getInstance()->getScheduler();
        _deliveryScheduler->retain();
        _deliveryScheduler->schedule(static_cast<SEL_SCHEDULE>(&TextureCache::deliverLoadedImages), this, 0.0f,
                                     false);
    }
    ++_asyncRefCount;

    auto* request = new AsyncLoadRequest(fullPath, callback, callbackKey);
    // The pending list must receive requests in the same order as the request queue, since
    // delivery removes its front entry without comparing.
    _pendingRequests.push_back(request);

    std::lock_guard<std::mutex> lock(_requestMutex);
    _requestQueue.push_back(request);
    _sleepCondition.notify_one();
}

// Silences every undelivered request with this key but does not cancel the load: the image is
// still decoded and its texture cached. No lock is needed because the loader does not read the
// callback.
void TextureCache::unbindImageAsync(const std::string& callbackKey)
{
    for (AsyncLoadRequest* request : _pendingRequests) {
        if (request->callbackKey == callbackKey)
            request->callback = nullptr;
    }
}

void TextureCache::unbindAllImageAsync()
{
    for (AsyncLoadRequest* request : _pendingRequests)
        request->callback = nullptr;
}

void TextureCache::loaderThreadMain()
{
    for (;;) {
        AsyncLoadRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestMutex);
            // Tested before taking a request, so quitting skips what is still queued; the
            // destructor deletes those requests through the pending list.
            if (_needQuit)
                break;
            if (!_requestQueue.empty()) {
                request = _requestQueue.front();
                _requestQueue.pop_front();
            }
            if (!request) {
                if (_needQuit)
                    break;
                // The wait releases the mutex while sleeping. Looping back afterwards checks the
                // flag and the queue again, which also covers a wakeup without a cause.
                _sleepCondition.wait(lock);
                continue;
            }
        }

        // Decoding runs with no mutex held, so a slow image does not block addImageAsync or the
        // delivery.
        request->loadSuccess = request->image.initWithImageFileThreadSafe(request->filename);
        const std::string& suffix = texturecache_detail::s_etc1AlphaFileSuffix;
        if (request->loadSuccess && request->image.getFileType() == Image::Format::ETC && !suffix.empty()) {
            const std::string alphaPath = request->filename + suffix;
            if (FileUtils::getInstance()->isFileExist(alphaPath))
                request->imageAlpha.initWithImageFileThreadSafe(alphaPath);
        }

        // Failed requests are handed back as well, so that their callbacks still run and the
        // outstanding count returns to zero.
        std::lock_guard<std::mutex> lock(_responseMutex);
        _responseQueue.push_back(request);
    }
}

Texture2D* TextureCache::textureFromRequest(AsyncLoadRequest* request)
{
    // The cache is searched again because the texture may have arrived since the request was made.
    // When one file is requested twice before delivery, the second request finds the first one's
    // texture and its own decoded image is dropped.
    const auto found = _textures.find(request->filename);
    if (found != _textures.end() && found->second)
        return found->second;
    if (!request->loadSuccess)
        return nullptr;
    Texture2D* texture = texturecache_detail::uploadImage(&request->image, request->pixelFormat);
    if (!texture)
        return nullptr;
    texturecache_detail::applyNinePatchInsets(&request->image, texture, request->filename);
    _textures[request->filename] = texture;
    // The callback may drop the cache's reference; keep the texture alive
    // for this frame.
    texture->retain();
    // The pool holds this extra reference until it is drained, which also keeps
    // removeUnusedTextures from dropping the new texture before its receiver has retained it.
    texture->autorelease();
    texturecache_detail::attachAlphaTexture(texture, &request->imageAlpha, request->pixelFormat);
    return texture;
}

void TextureCache::deliverLoadedImages(float /*dt*/)
{
    for (;;) {
        AsyncLoadRequest* request = nullptr;
        {
            // The lock covers only the pop. The upload and the callback run without it, so the
            // loader can go on adding responses and a callback can request more images.
            std::lock_guard<std::mutex> lock(_responseMutex);
            if (_responseQueue.empty())
                break;
            request = _responseQueue.front();
            _responseQueue.pop_front();
        }
        // One thread serves the requests in order, so the oldest pending
        // request is this one.
        _pendingRequests.pop_front();

        Texture2D* texture = textureFromRequest(request);
        if (request->callback)
            request->callback(texture);
        delete request;
        // Counted down only after the callback. A callback that requests another image thus finds
        // the count above zero and does not schedule the delivery a second time.
        --_asyncRefCount;
    }
    if (_asyncRefCount == 0)
        stopDelivery();
}

// Called when the last request is delivered and again from the destructor; the null pointer makes
// the second call do nothing. Unscheduling comes before the release, which may destroy the
// scheduler.
void TextureCache::stopDelivery()
{
    if (!_deliveryScheduler)
        return;
    _deliveryScheduler->unschedule(static_cast<SEL_SCHEDULE>(&TextureCache::deliverLoadedImages), this);
    _deliveryScheduler->release();
    _deliveryScheduler = nullptr;
}

TextureCache::TextureMap::const_iterator TextureCache::findTexture(const std::string& key) const
{
    // The key is tried as given first, which finds textures stored under a caller's own key, and
    // then as a file name resolved to its full path.
    auto found = _textures.find(key);
    if (found == _textures.end())
        found = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    return found;
}

// A linear search by address, so its cost grows with the number of cached textures.
TextureCache::TextureMap::const_iterator TextureCache::findTexture(const Texture2D* texture) const
{
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture)
            return it;
    }
    return _textures.end();
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const
{
    const auto found = findTexture(key);
    return found == _textures.end() ? nullptr : found->second;
}

// Returns the map key, which is a full path for textures loaded from files but the caller's own
// key for those added from an image. A texture that is not cached gives an empty string.
std::string TextureCache::getTextureFilePath(Texture2D* texture) const
{
    const auto found = findTexture(texture);
    return found == _textures.end() ? std::string() : found->first;
}

bool TextureCache::reloadTexture(const std::string& fileName)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(fileName);
    if (fullPath.empty())
        return false;
    const auto found = _textures.find(fullPath);
    // A file that is not cached yet is simply loaded. A cached one is filled again in the same
    // texture object, so everything that already holds it shows the new pixels.
    if (found == _textures.end() || !found->second)
        return addImage(fullPath) != nullptr;

    auto* image = new Image();
    const bool reloaded = image->initWithImageFile(fullPath) && found->second->initWithImage(image);
    image->release();
    return reloaded;
}

void TextureCache::removeTexture(Texture2D* texture)
{
    if (!texture)
        return;
    const auto found = findTexture(texture);
    if (found == _textures.end())
        return;
    // Released before the erase, because the iterator is the last access to the pointer.
    found->second->release();
    _textures.erase(found);
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    const auto found = findTexture(key);
    if (found == _textures.end())
        return;
    found->second->release();
    _textures.erase(found);
}

// Loads in progress are not cancelled, and their textures enter the emptied cache when they are
// delivered.
void TextureCache::removeAllTextures()
{
    for (auto& entry : _textures)
        entry.second->release();
    _textures.clear();
}

void TextureCache::removeUnusedTextures()
{
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 means the cache holds the only reference. Taking the iterator that erase
        // returns keeps the loop valid after a removal.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Loads the destination file into the existing texture object and moves the entry to that file's
// full path. Nothing changes when the source is not cached or the destination cannot be decoded.
void TextureCache::renameTextureWithKey(const std::string& srcName, const std::string& dstName)
{
    const auto found = findTexture(srcName);
    if (found == _textures.end())
        return;
    auto* image = new Image();
    if (image->initWithImageFile(dstName)) {
        Texture2D* texture = found->second;
        texture->initWithImage(image);
        const std::string dstPath = FileUtils::getInstance()->fullPathForFilename(dstName);
        if (dstPath != found->first) {
            // The entry's reference moves to the new key; when that key is
            // taken the reference is given up instead of leaking.
            if (!_textures.emplace(dstPath, texture).second)
                texture->release();
            _textures.erase(found);
        }
    }
    image->release();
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
        // Width times height times bits per pixel, divided by 8: a 1024 x 1024 texture at 32 bits
        // gives 4194304 bytes, reported as 4096 KB. Mipmap levels and a separate alpha texture are
        // not counted.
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
        std::lock_guard<std::mutex> lock(_requestMutex);
        // The flag is set under the mutex the loader holds when it checks it. The loader therefore
        // either sees the flag or is already waiting when the notification arrives.
        _needQuit = true;
        _sleepCondition.notify_one();
    }
    // The join lasts until the image being decoded is finished. After it the thread is no longer
    // joinable, so a second call, such as one from the destructor after the process-end handler,
    // returns at once.
    if (_loadingThread && _loadingThread->joinable())
        _loadingThread->join();
}

} // namespace veved2d
