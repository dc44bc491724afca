#pragma once

// Turns armature files into armature data and enters them into the data
// manager: at once on the calling thread, or decoded on one loader thread
// and delivered on the main thread, one file per frame, with the file's
// sprite sheets and the caller's progress callback.

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/Scheduler.h"
#include "engine/editor-support/studio/armature/ArmatureDatas.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vevedstudio {

enum FileKind : int {
    XmlFile = 0,
    JsonFile = 1,
    BinaryFile = 2,
};

// One queued asynchronous load.
struct LoadRequest {
    std::string filename;
    std::string fileContent;
    FileKind fileKind = XmlFile;
    std::string baseFilePath;
    // Held until the load is delivered or dropped.
    veved2d::Retained<veved2d::Ref> target;
    veved2d::SEL_SCHEDULE selector = nullptr;
    bool autoLoadSpriteFile = false;
    std::string imagePath;
    std::string plistPath;
    // Main thread only: the file was removed while its load was pending.
    bool cancelled = false;
};

// The state of decoding one file.
class LoadContext {
public:
    LoadContext() = default;
    ~LoadContext();
    LoadContext(const LoadContext&) = delete;
    LoadContext& operator=(const LoadContext&) = delete;

    // Take the decoder's reference: entered into the manager at once for a
    // synchronous load, kept for delivery for an asynchronous one.
    void addArmatureData(ArmatureData* data);
    void addAnimationData(AnimationData* data);
    void addTextureData(TextureData* data);

    // The bones of the armature of that name with their parent names: an
    // armature decoded from this file first, then the manager's (copied).
    bool copyBoneParents(const std::string& armatureName,
                         std::unordered_map<std::string, std::string>* parents) const;

    // Whether the sprite sheets the file lists are to be added.
    bool autoLoadSpriteFile() const;
    bool isAsync() const { return request != nullptr; }

    // Enters what an asynchronous decode kept, in decode order; with
    // `enter` false it is only freed.
    void deliverData(bool enter);

    LoadRequest* request = nullptr;
    std::deque<std::string> spriteSheetQueue;
    float contentScale = 0.0f;
    std::string filename;
    std::string baseFilePath;
    float flashVersion = 0.0f;
    float studioVersion = 0.0f;

private:
    enum class ItemKind { Armature, Animation, Texture };
    struct Item {
        ItemKind kind;
        // Plain: the decoded object's only reference, made on the loader
        // thread, which alone reaches it until deliverData hands it to the
        // manager or releases it on the main thread.
        veved2d::Ref* data;
    };
    void enter(ItemKind kind, veved2d::Ref* data);

    std::vector<Item> _decoded;
};

class DataReaderHelper : public veved2d::Ref {
public:
    static DataReaderHelper* getInstance();
    // Forgets the loaded files and destroys the reader: loads still
    // pending are dropped without their callbacks.
    static void purge();

    static void setPositionScale(float scale);
    static float getPositionScale();

    // The kind of a path by its extension in any case; false for another.
    static bool fileKindOf(const std::string& path, FileKind* kind);
    // The path up to and including its last "/".
    static std::string basePathOf(const std::string& path);

    // The rules that finish a bone's key frames: start frames summed from
    // the durations, rotations unwrapped, a closing copy of the last frame.
    static void sumStartFrames(MovementBoneData* movementBone);
    static void unwrapRotations(MovementBoneData* movementBone);
    static void addClosingFrame(MovementBoneData* movementBone);
    // The rules a JSON or binary bone's key frames take from its data
    // version: start frames summed and the closing frame below 0.3, rotations
    // unwrapped below 1.0.
    static void finishKeyFrames(MovementBoneData* movementBone, float dataVersion);
    static constexpr float kVersionStartFrames = 0.3f;
    static constexpr float kVersionNoUnwrap = 1.0f;
    static constexpr float kVersionColorMember = 1.1f;
    // Saturates at the int range; NaN gives 0.
    static int saturatedInt(double value);

    ~DataReaderHelper() override;

    void loadFile(const std::string& filePath);
    void loadFileAsync(const std::string& imagePath, const std::string& plistPath, const std::string& filePath,
                       veved2d::Ref* target, veved2d::SEL_SCHEDULE selector);
    void forgetFile(const std::string& filePath);

    static void parseXml(const std::string& content, LoadContext* context);
    static void parseJson(const std::string& content, LoadContext* context);
    static void parseBinary(const std::string& content, LoadContext* context);

    // Finishes at most one decoded asynchronous load.
    void deliverLoaded(float dt);

    unsigned int getPendingCount() const { return _pendingCount; }
    unsigned int getTotalCount() const { return _totalCount; }
    static bool isFileLoaded(const std::string& filePath);

private:
    DataReaderHelper() = default;

    std::string readWhole(const std::string& filePath, FileKind kind);
    static void decode(const std::string& content, FileKind kind, LoadContext* context);
    void loaderLoop();
    // Asks the loader to quit and joins it.
    void stopLoader();
    float progress() const;

    std::thread _loaderThread;
    // The loader's ending at the process's end (ProcessEnd).
    int _loaderEnding = 0;
    // Guards the request queue, the quit flag and the loader's wait.
    std::mutex _requestLock;
    std::condition_variable _wakeUp;
    std::deque<LoadRequest*> _requestQueue;
    bool _quitRequested = false;

    std::mutex _resultLock;
    std::deque<LoadContext*> _resultQueue;

    std::mutex _fileLock;

    // Main thread only.
    unsigned int _pendingCount = 0;
    unsigned int _totalCount = 0;
    std::vector<LoadRequest*> _pendingRequests;
    veved2d::Retained<veved2d::Scheduler> _scheduler;
};

} // namespace vevedstudio
