#pragma once

// The armature, animation and texture data of the loaded armature files by
// name, with per file what it brought so that a whole file can be taken out
// again; and the holder that keeps the sprite frames of the sheets those
// files added.

#include "engine/base/Map.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/editor-support/studio/armature/ArmatureDatas.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace veved2d {
class SpriteFrame;
}

namespace vevedstudio {

struct FileRecord {
    std::vector<std::string> plistFiles;
    std::vector<std::string> armatures;
    std::vector<std::string> animations;
    std::vector<std::string> textures;
    // The file's size and content key (veved2d::ReadBudget), once read.
    bool read = false;
    size_t contentKey = 0;
    size_t bytes = 0;
};

// Retains the frames of each sprite sheet an armature file added until the
// sheet is removed again.
class SpriteFrameHolder {
public:
    static SpriteFrameHolder* getInstance();
    static void purge();

    void addFramesFromFile(const std::string& plistPath, const std::string& imagePath);
    void holdFrames(const std::string& plistPath);
    void dropFrames(const std::string& plistPath);
    void removeFramesFromFile(const std::string& plistPath);

    // The frames held for the sheet (null entries for names the cache did
    // not know), or null when the sheet is not held.
    const std::vector<veved2d::SpriteFrame*>* heldFramesOf(const std::string& plistPath) const;

private:
    SpriteFrameHolder() = default;
    ~SpriteFrameHolder();

    // Plain: each frame is retained when its file is added and released
    // when the file's frames are dropped; the destructor drops them all.
    std::map<std::string, std::vector<veved2d::SpriteFrame*>> _heldFrames;
};

// Main-thread object; the maps and records take one mutex on every access
// so that the armature loader thread can copy what it needs.
class ArmatureDataManager : public veved2d::Ref {
public:
    static ArmatureDataManager* getInstance();
    static void destroyInstance();

    ~ArmatureDataManager() override;

    virtual bool init();

    void addArmatureData(const std::string& id, ArmatureData* armatureData, const std::string& configFilePath = "");
    ArmatureData* getArmatureData(const std::string& id);
    void removeArmatureData(const std::string& id);

    void addAnimationData(const std::string& id, AnimationData* animationData,
                          const std::string& configFilePath = "");
    AnimationData* getAnimationData(const std::string& id);
    void removeAnimationData(const std::string& id);

    void addTextureData(const std::string& id, TextureData* textureData, const std::string& configFilePath = "");
    TextureData* getTextureData(const std::string& id);
    void removeTextureData(const std::string& id);

    void addArmatureFileInfo(const std::string& configFilePath);
    void addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                             const std::string& configFilePath);
    void addArmatureFileInfoAsync(const std::string& configFilePath, veved2d::Ref* target,
                                  veved2d::SEL_SCHEDULE selector);
    void addArmatureFileInfoAsync(const std::string& imagePath, const std::string& plistPath,
                                  const std::string& configFilePath, veved2d::Ref* target,
                                  veved2d::SEL_SCHEDULE selector);

    virtual void removeArmatureFileInfo(const std::string& configFilePath);

    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                const std::string& configFilePath = "");

    bool isAutoLoadSpriteFile() const { return _autoLoadSpriteFile; }

    // Main thread only: the loader thread never changes the maps.
    const veved2d::Map<std::string, ArmatureData*>& getArmatureDatas() const { return _armatureMap; }
    const veved2d::Map<std::string, AnimationData*>& getAnimationDatas() const { return _animationMap; }
    const veved2d::Map<std::string, TextureData*>& getTextureDatas() const { return _textureMap; }

    void addFileRecord(const std::string& configFilePath);
    // The path's record; an empty one is made for a path without, so the
    // result is never null.
    FileRecord* getFileRecord(const std::string& configFilePath);
    bool hasFileRecord(const std::string& configFilePath);

    // Notes the size and content key of a config file as it is read.
    void recordFileContent(const std::string& configFilePath, const std::string& content);
    // The file the armature data of that name came from, with its content
    // key and size; false for data read from no file (built by a script).
    bool armatureSource(const std::string& id, std::string* file, size_t* contentKey, size_t* bytes) const;

    // For the loader thread: the bone names of the armature of that name
    // with their parent names, copied under the mutex; false when there is
    // no such armature. Safe while the manager is being made or destroyed.
    static bool copyBoneParents(const std::string& armatureName,
                                std::unordered_map<std::string, std::string>* parents);

private:
    ArmatureDataManager() = default;

    mutable std::mutex _mutex;
    veved2d::Map<std::string, ArmatureData*> _armatureMap;
    veved2d::Map<std::string, AnimationData*> _animationMap;
    veved2d::Map<std::string, TextureData*> _textureMap;
    bool _autoLoadSpriteFile = false;
    std::unordered_map<std::string, FileRecord> _fileRecords;
    // Armature name to the config file that brought it.
    std::unordered_map<std::string, std::string> _armatureFiles;
};

} // namespace vevedstudio
