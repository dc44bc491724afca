/*
 * Loads armature files and hands the decoded armature, animation and texture data to
 * ArmatureDataManager. loadFile does the whole job on the calling thread. loadFileAsync reads the
 * file there too, then queues a LoadRequest; loaderLoop decodes it on its own thread into a
 * LoadContext, and deliverLoaded, run by the scheduler, enters the result and calls the target.
 * The request and result queues each have a lock, and a third keeps file reading apart from sprite
 * sheet loading. The list of loaded files and the pending counts have no lock, so the load calls
 * belong on the scheduler's thread.
 */
#include "engine/editor-support/studio/armature/DataReaderHelper.h"

#include "engine/base/Director.h"
#include "engine/base/process/ProcessEnd.h"
#include "engine/editor-support/studio/armature/ArmatureDataManager.h"
#include "engine/platform/files/FileUtils.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

namespace vevedstudio {

namespace {

DataReaderHelper* s_reader = nullptr;
std::vector<std::string> s_loadedFiles;
// Atomic because decoding on the loader thread reads it while another thread may set it.
std::atomic<float> s_positionScale{1.0f};

constexpr double kUnwrapPi = 3.141592653589793;
constexpr double kUnwrapTwoPi = 6.283185307179586;

double saturate(double value)
{
    return std::min(std::max(value, static_cast<double>(INT_MIN)), static_cast<double>(INT_MAX));
}

// Shifts the earlier angle by one full turn when the step to the next exceeds half a turn. From
// 3.0 to -3.0 the difference is -6.0, so the earlier angle becomes about -3.28 and the step
// shrinks to 0.28.
void unwrapSkew(float& previous, float current)
{
    const double difference = static_cast<double>(current) - previous;
    if (difference < -kUnwrapPi || difference > kUnwrapPi)
        previous = static_cast<float>(difference < 0 ? previous - kUnwrapTwoPi : previous + kUnwrapTwoPi);
}

} // namespace

// --- LoadContext ---

LoadContext::~LoadContext()
{
    deliverData(false);
}

void LoadContext::enter(ItemKind kind, veved2d::Ref* data)
{
    if (!data)
        return;
    // In an asynchronous load the item keeps the caller's reference until deliverData. Otherwise
    // the data go to the manager now and that reference is released below.
    if (isAsync()) {
        _decoded.push_back(Item{kind, data});
        return;
    }
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    switch (kind) {
    case ItemKind::Armature: {
        auto* armature = static_cast<ArmatureData*>(data);
        manager->addArmatureData(armature->name, armature, filename);
        break;
    }
    case ItemKind::Animation: {
        auto* animation = static_cast<AnimationData*>(data);
        manager->addAnimationData(animation->name, animation, filename);
        break;
    }
    case ItemKind::Texture: {
        auto* texture = static_cast<TextureData*>(data);
        manager->addTextureData(texture->name, texture, filename);
        break;
    }
    }
    data->release();
}

void LoadContext::addArmatureData(ArmatureData* data)
{
    enter(ItemKind::Armature, data);
}

void LoadContext::addAnimationData(AnimationData* data)
{
    enter(ItemKind::Animation, data);
}

void LoadContext::addTextureData(TextureData* data)
{
    enter(ItemKind::Texture, data);
}

void LoadContext::deliverData(bool enterThem)
{
    std::vector<Item> items;
    // The list is emptied before the loop, so a second call, such as the one from the destructor,
    // finds nothing to release again.
    items.swap(_decoded);
    LoadRequest* keptRequest = request;
    request = nullptr; // entered as a synchronous load would
    for (const Item& item : items) {
        if (enterThem)
            enter(item.kind, item.data);
        else
            item.data->release();
    }
    request = keptRequest;
}

bool LoadContext::copyBoneParents(const std::string& armatureName,
                                  std::unordered_map<std::string, std::string>* parents) const
{
    // Searched from the back, so of two armatures with one name the one decoded last counts.
    // Armatures waiting in this context are tried before the manager, which has not been given
    // them yet.
    for (auto it = _decoded.rbegin(); it != _decoded.rend(); ++it) {
        if (it->kind != ItemKind::Armature)
            continue;
        auto* armature = static_cast<ArmatureData*>(it->data);
        if (armature->name != armatureName)
            continue;
        if (parents) {
            parents->clear();
            for (const auto& bone : armature->bones)
                (*parents)[bone.first] = bone.second->parentName;
        }
        return true;
    }
    return ArmatureDataManager::copyBoneParents(armatureName, parents);
}

bool LoadContext::autoLoadSpriteFile() const
{
    // The request carries a copy of the setting, taken in loadFileAsync, so the loader thread need
    // not ask the manager.
    if (request)
        return request->autoLoadSpriteFile;
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    return manager && manager->isAutoLoadSpriteFile();
}

// --- DataReaderHelper ---

DataReaderHelper* DataReaderHelper::getInstance()
{
    if (!s_reader)
        s_reader = new DataReaderHelper();
    return s_reader;
}

void DataReaderHelper::purge()
{
    s_loadedFiles.clear();
    DataReaderHelper* reader = s_reader;
    // Cleared before the release, so getInstance makes a new reader from here on even if the old
    // one is still held elsewhere.
    s_reader = nullptr;
    if (reader)
        reader->release();
}

void DataReaderHelper::setPositionScale(float scale)
{
    s_positionScale.store(scale);
}

float DataReaderHelper::getPositionScale()
{
    return s_positionScale.load();
}

// On an unknown extension kind is left untouched, which loadFileAsync relies on for its default.
// With a null kind the call only tells whether the extension is known.
bool DataReaderHelper::fileKindOf(const std::string& path, FileKind* kind)
{
    const std::string ext = veved2d::FileUtils::getInstance()->getFileExtension(path);
    FileKind found;
    if (ext == ".xml")
        found = XmlFile;
    else if (ext == ".json" || ext == ".exportjson")
        found = JsonFile;
    else if (ext == ".csb")
        found = BinaryFile;
    else
        return false;
    if (kind)
        *kind = found;
    return true;
}

std::string DataReaderHelper::basePathOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int DataReaderHelper::saturatedInt(double value)
{
    // NaN passes through saturate unchanged, and converting it to int is undefined, so it is
    // caught first.
    if (std::isnan(value))
        return 0;
    return static_cast<int>(saturate(value));
}

void DataReaderHelper::sumStartFrames(MovementBoneData* movementBone)
{
    // Durations of 5, 3 and 4 give start positions 0, 5 and 8 and a total of 12. The sum is a
    // double held to the int range at each step.
    double total = 0.0;
    for (FrameData* frame : movementBone->frames) {
        frame->frameIndex = saturatedInt(total);
        total = saturate(total + frame->duration);
    }
    movementBone->duration = static_cast<float>(total);
}

void DataReaderHelper::unwrapRotations(MovementBoneData* movementBone)
{
    auto& frames = movementBone->frames;
    // Walked from the end because each step changes the earlier frame, which must have its final
    // angle before it is compared with the one before it. The last frame stays as it is.
    for (ssize_t i = frames.size() - 1; i > 0; --i) {
        FrameData* current = *(frames.begin() + i);
        FrameData* previous = *(frames.begin() + (i - 1));
        unwrapSkew(previous->skewX, current->skewX);
        unwrapSkew(previous->skewY, current->skewY);
    }
}

void DataReaderHelper::addClosingFrame(MovementBoneData* movementBone)
{
    if (movementBone->frames.empty())
        return;
    auto* closing = new FrameData();
    closing->copy(movementBone->frames.back());
    closing->frameIndex = saturatedInt(movementBone->duration);
    movementBone->addFrameData(closing);
    closing->release();
}

void DataReaderHelper::finishKeyFrames(MovementBoneData* movementBone, float dataVersion)
{
    if (dataVersion < kVersionStartFrames)
        sumStartFrames(movementBone);
    if (dataVersion < kVersionNoUnwrap)
        unwrapRotations(movementBone);
    // Last, since the closing frame is placed at the duration that sumStartFrames has set.
    if (dataVersion < kVersionStartFrames)
        addClosingFrame(movementBone);
}

void DataReaderHelper::stopLoader()
{
    {
        std::lock_guard<std::mutex> lock(_requestLock);
        // Set under the lock so that the loader cannot miss it between testing the condition and
        // going to sleep. Only the decode in progress is finished; queued requests stay queued.
        _quitRequested = true;
    }
    _wakeUp.notify_all();
    if (_loaderThread.joinable())
        _loaderThread.join();
}

bool DataReaderHelper::isFileLoaded(const std::string& filePath)
{
    return std::find(s_loadedFiles.begin(), s_loadedFiles.end(), filePath) != s_loadedFiles.end();
}

DataReaderHelper::~DataReaderHelper()
{
    // The handler captures this, so it is removed first. Once stopLoader has joined the thread,
    // the queues can be emptied without their locks.
    veved2d::ProcessEnd::remove(_loaderEnding);
    stopLoader();

    // Loads still pending: their targets go uncalled, their data unused.
    for (LoadRequest* request : _requestQueue) {
        delete request;
    }
    _requestQueue.clear();
    for (LoadContext* context : _resultQueue) {
        delete context->request;
        delete context;
    }
    _resultQueue.clear();
    if (_scheduler) {
        _scheduler->unschedule(static_cast<veved2d::SEL_SCHEDULE>(&DataReaderHelper::deliverLoaded), this);
        _scheduler.reset();
    }
    if (s_reader == this)
        s_reader = nullptr;
}

std::string DataReaderHelper::readWhole(const std::string& filePath, FileKind kind)
{
    std::lock_guard<std::mutex> lock(_fileLock);
    veved2d::FileUtils* files = veved2d::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(filePath);
    if (fullPath.empty())
        return std::string();
    if (kind != BinaryFile)
        return files->getStringFromFile(fullPath);
    std::string bytes;
    veved2d::ResizableBufferAdapter<std::string> buffer(&bytes);
    // A failed read must not leave partial bytes for the decoder.
    if (files->readFileContents(fullPath, &buffer) != veved2d::FileReadStatus::Ok)
        bytes.clear();
    return bytes;
}

void DataReaderHelper::decode(const std::string& content, FileKind kind, LoadContext* context)
{
    switch (kind) {
    case XmlFile:
        parseXml(content, context);
        break;
    case JsonFile:
        parseJson(content, context);
        break;
    case BinaryFile:
        parseBinary(content, context);
        break;
    }
}

void DataReaderHelper::loadFile(const std::string& filePath)
{
    if (isFileLoaded(filePath))
        return;
    // Listed before the load, so a file that fails or has an unknown extension is not tried again
    // until forgetFile or purge removes it.
    s_loadedFiles.push_back(filePath);

    FileKind kind;
    if (!fileKindOf(filePath, &kind))
        return;
    const std::string content = readWhole(filePath, kind);
    ArmatureDataManager::getInstance()->recordFileContent(filePath, content);
    LoadContext context;
    context.filename = filePath;
    context.baseFilePath = basePathOf(filePath);
    decode(content, kind, &context);
}

float DataReaderHelper::progress() const
{
    // With 4 loads counted and 1 pending the result is 0.75. With none counted it is 1, which
    // avoids a division by zero.
    if (_totalCount == 0)
        return 1.0f;
    return static_cast<float>(_totalCount - _pendingCount) / static_cast<float>(_totalCount);
}

void DataReaderHelper::loadFileAsync(const std::string& imagePath, const std::string& plistPath,
                                     const std::string& filePath, veved2d::Ref* target,
                                     veved2d::SEL_SCHEDULE selector)
{
    // A listed file calls back at once, even while its own load is pending, so the progress passed
    // may be below 1.
    if (isFileLoaded(filePath)) {
        if (target && selector)
            (target->*selector)(progress());
        return;
    }
    s_loadedFiles.push_back(filePath);

    if (!_loaderThread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(_requestLock);
            // stopLoader leaves the flag set, and a new thread would quit at once with it.
            _quitRequested = false;
        }
        _loaderThread = std::thread(&DataReaderHelper::loaderLoop, this);
        // The file being read is finished, then the thread is joined.
        veved2d::ProcessEnd::remove(_loaderEnding);
        _loaderEnding = veved2d::ProcessEnd::add("the armature loader", [this] {
            stopLoader();
            return true;
        });
    }

    // Tested before the count goes up, so deliverLoaded is scheduled for the first pending load
    // and not again for each file.
    if (_pendingCount == 0) {
        veved2d::Scheduler* scheduler = veved2d::Director::getInstance()->getScheduler();
        _scheduler = scheduler;
        _scheduler->schedule(static_cast<veved2d::SEL_SCHEDULE>(&DataReaderHelper::deliverLoaded), this, 0.0f,
                             false);
    }
    ++_pendingCount;
    ++_totalCount;

    auto* request = new LoadRequest();
    request->filename = filePath;
    request->baseFilePath = basePathOf(filePath);
    request->target = target;
    request->selector = selector;
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    request->autoLoadSpriteFile = manager && manager->isAutoLoadSpriteFile();
    request->imagePath = imagePath;
    request->plistPath = plistPath;
    FileKind kind = XmlFile;
    fileKindOf(filePath, &kind); // another extension is decoded as XML
    request->fileKind = kind;
    request->fileContent = readWhole(filePath, kind);
    if (manager)
        manager->recordFileContent(filePath, request->fileContent);
    _pendingRequests.push_back(request);

    {
        std::lock_guard<std::mutex> lock(_requestLock);
        _requestQueue.push_back(request);
    }
    _wakeUp.notify_one();
}

void DataReaderHelper::forgetFile(const std::string& filePath)
{
    auto it = std::find(s_loadedFiles.begin(), s_loadedFiles.end(), filePath);
    if (it != s_loadedFiles.end())
        s_loadedFiles.erase(it);
    // A pending load is marked, not removed: deliverLoaded drops its data but still counts it and
    // calls its target.
    for (LoadRequest* request : _pendingRequests) {
        if (request->filename == filePath)
            request->cancelled = true;
    }
}

void DataReaderHelper::loaderLoop()
{
    for (;;) {
        LoadRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestLock);
            _wakeUp.wait(lock, [this] { return _quitRequested || !_requestQueue.empty(); });
            if (_quitRequested)
                return;
            request = _requestQueue.front();
            _requestQueue.pop_front();
        }
        auto* context = new LoadContext();
        context->request = request;
        context->filename = request->filename;
        context->baseFilePath = request->baseFilePath;
        // Decoding runs without the request lock, so new requests can be queued meanwhile.
        decode(request->fileContent, request->fileKind, context);
        std::lock_guard<std::mutex> lock(_resultLock);
        _resultQueue.push_back(context);
    }
}

void DataReaderHelper::deliverLoaded(float)
{
    LoadContext* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(_resultLock);
        if (_resultQueue.empty())
            return;
        context = _resultQueue.front();
        _resultQueue.pop_front();
    }
    // A progress callback may purge the reader.
    retain();
    LoadRequest* request = context->request;
    const bool enter = !request->cancelled;
    context->deliverData(enter);
    if (enter) {
        ArmatureDataManager* manager = ArmatureDataManager::getInstance();
        if (!request->imagePath.empty() && !request->plistPath.empty()) {
            std::lock_guard<std::mutex> lock(_fileLock);
            manager->addSpriteFrameFromFile(request->plistPath, request->imagePath, context->filename);
        }
        while (!context->spriteSheetQueue.empty()) {
            const std::string path = context->spriteSheetQueue.front();
            {
                std::lock_guard<std::mutex> lock(_fileLock);
                manager->addSpriteFrameFromFile(request->baseFilePath + path + ".plist",
                                                request->baseFilePath + path + ".png", context->filename);
            }
            context->spriteSheetQueue.pop_front();
        }
    }

    // The count drops before the callback, so the last load reports 1. The request leaves the
    // pending list before it is deleted, or forgetFile would write to freed memory.
    --_pendingCount;
    _pendingRequests.erase(std::find(_pendingRequests.begin(), _pendingRequests.end(), request));
    if (request->target && request->selector)
        (request->target.get()->*(request->selector))(progress());
    delete request;
    delete context;

    // Tested after the callback, which may have started new loads; the schedule and the total then
    // stay.
    if (_pendingCount == 0) {
        _totalCount = 0;
        if (_scheduler) {
            _scheduler->unschedule(static_cast<veved2d::SEL_SCHEDULE>(&DataReaderHelper::deliverLoaded), this);
            _scheduler.reset();
        }
    }
    // No member may be used after this: if the callback purged the reader, this release can
    // destroy it.
    release();
}

} // namespace vevedstudio
