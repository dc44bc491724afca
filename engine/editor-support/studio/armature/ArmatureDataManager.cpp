/*
 * Stores armature, animation and texture data by name, with a record per config file of the names
 * and sprite sheets it brought. The addArmatureFileInfo calls make the record, set the
 * sprite-loading flag and hand the path to DataReaderHelper; the add methods enter each name in
 * both a map and the record. removeArmatureFileInfo walks that record to take it all out again.
 * SpriteFrameHolder separately keeps a reference to each sheet's frames. The manager's own mutex
 * guards maps and records, while s_managerMutex guards the instance pointer and is taken first
 * when both are needed.
 */
#include "engine/editor-support/studio/armature/ArmatureDataManager.h"

#include "engine/base/ReadBudget.h"
#include "engine/base/Value.h"
#include "engine/editor-support/studio/armature/DataReaderHelper.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"

#include <atomic>

namespace vevedstudio {

namespace {

SpriteFrameHolder* s_holder = nullptr;

// Written by the main thread, read by the loader thread's lookups; the
// lookups hold s_managerMutex so the manager cannot go while they copy.
std::atomic<ArmatureDataManager*> s_manager{nullptr};
std::mutex s_managerMutex;

} // namespace

// --- SpriteFrameHolder ---

SpriteFrameHolder* SpriteFrameHolder::getInstance()
{
    if (!s_holder)
        s_holder = new SpriteFrameHolder();
    return s_holder;
}

void SpriteFrameHolder::purge()
{
    delete s_holder;
    // Cleared so that the next getInstance makes a new holder instead of returning the deleted
    // one. The destructor works on its own members and does not go through getInstance.
    s_holder = nullptr;
}

SpriteFrameHolder::~SpriteFrameHolder()
{
    for (auto it = _heldFrames.begin(); it != _heldFrames.end();) {
        // removeFramesFromFile erases this entry, so the key is copied and the iterator moved on
        // first. Erasing from a std::map invalidates only iterators to the erased element, so the
        // advanced one stays good.
        const std::string path = it->first;
        ++it;
        removeFramesFromFile(path);
    }
}

void SpriteFrameHolder::addFramesFromFile(const std::string& plistPath, const std::string& imagePath)
{
    // The cache must be filled before holdFrames runs, because that looks the frames up in it by
    // name.
    veved2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, imagePath);
    holdFrames(plistPath);
}

void SpriteFrameHolder::holdFrames(const std::string& plistPath)
{
    // A sheet is held once however often it is added, which matches the single release per frame
    // in dropFrames.
    if (_heldFrames.count(plistPath))
        return;
    veved2d::FileUtils* files = veved2d::FileUtils::getInstance();
    // The plist is read here only for its frame names; the frames themselves come from the cache.
    const veved2d::ValueMap dict = files->getValueMapFromFile(files->fullPathForFilename(plistPath));
    std::vector<veved2d::SpriteFrame*> held;
    auto frames = dict.find("frames");
    if (frames != dict.end() && frames->second.getType() == veved2d::Value::Type::MAP) {
        veved2d::SpriteFrameCache* cache = veved2d::SpriteFrameCache::getInstance();
        for (const auto& entry : frames->second.asValueMap()) {
            veved2d::SpriteFrame* frame = cache->getSpriteFrameByName(entry.first);
            if (frame)
                frame->retain();
            held.push_back(frame);
        }
    }
    // A plist without a "frames" map is stored with an empty list, so heldFramesOf returns an
    // empty vector for it and not null.
    _heldFrames.emplace(plistPath, std::move(held));
}

void SpriteFrameHolder::dropFrames(const std::string& plistPath)
{
    auto it = _heldFrames.find(plistPath);
    if (it == _heldFrames.end())
        return;
    // The list is moved out and its entry erased before any release, so the map no longer names
    // the sheet while its frames are going away.
    std::vector<veved2d::SpriteFrame*> held = std::move(it->second);
    _heldFrames.erase(it);
    for (veved2d::SpriteFrame* frame : held) {
        if (frame)
            frame->release();
    }
}

void SpriteFrameHolder::removeFramesFromFile(const std::string& plistPath)
{
    veved2d::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plistPath);
    dropFrames(plistPath);
}

// The pointer leads into the map. Adding other sheets leaves it valid, dropping this one does not.
const std::vector<veved2d::SpriteFrame*>* SpriteFrameHolder::heldFramesOf(const std::string& plistPath) const
{
    auto it = _heldFrames.find(plistPath);
    return it == _heldFrames.end() ? nullptr : &it->second;
}

// --- ArmatureDataManager ---

ArmatureDataManager* ArmatureDataManager::getInstance()
{
    ArmatureDataManager* manager = s_manager.load();
    // Checking and creating are not one locked step, so the first call belongs on the main thread.
    if (!manager) {
        manager = new ArmatureDataManager();
        if (!manager->init()) {
            delete manager;
            return nullptr;
        }
        // Published only after init succeeded, so a lookup from the loader thread finds either no
        // manager or one ready for use.
        std::lock_guard<std::mutex> lock(s_managerMutex);
        s_manager.store(manager);
    }
    return manager;
}

void ArmatureDataManager::destroyInstance()
{
    SpriteFrameHolder::purge();
    DataReaderHelper::purge();
    ArmatureDataManager* manager = nullptr;
    {
        // Taking the lock waits for a copyBoneParents in progress to finish; later ones find null.
        // The release comes after the block, when no lookup can still reach the manager.
        std::lock_guard<std::mutex> lock(s_managerMutex);
        manager = s_manager.exchange(nullptr);
    }
    if (manager)
        manager->release();
}

ArmatureDataManager::~ArmatureDataManager()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _animationMap.clear();
    _armatureMap.clear();
    _textureMap.clear();
    _fileRecords.clear();
}

bool ArmatureDataManager::init()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _armatureMap.clear();
    _animationMap.clear();
    _textureMap.clear();
    return true;
}

void ArmatureDataManager::addArmatureData(const std::string& id, ArmatureData* armatureData,
                                          const std::string& configFilePath)
{
    if (!armatureData)
        return;
    std::lock_guard<std::mutex> lock(_mutex);
    // The subscript makes the record if the path has none yet. Null data returned earlier, so it
    // leaves no record behind.
    _fileRecords[configFilePath].armatures.push_back(id);
    // The latest file to bring a name wins: if a.json and then b.json add "hero", armatureSource
    // reports b.json.
    _armatureFiles[id] = configFilePath;
    _armatureMap.insert(id, armatureData);
}

void ArmatureDataManager::recordFileContent(const std::string& configFilePath, const std::string& content)
{
    std::lock_guard<std::mutex> lock(_mutex);
    FileRecord& record = _fileRecords[configFilePath];
    record.read = true;
    // Only the key and size are kept, not the text. Reading a file again overwrites both.
    record.contentKey = veved2d::ReadBudget::contentKey(content.data(), content.size());
    record.bytes = content.size();
}

bool ArmatureDataManager::armatureSource(const std::string& id, std::string* file, size_t* contentKey,
                                         size_t* bytes) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto name = _armatureFiles.find(id);
    if (name == _armatureFiles.end())
        return false;
    auto record = _fileRecords.find(name->second);
    // A record can exist before its content was noted, as addFileRecord makes an empty one; the
    // read flag tells them apart. The outputs are written only on success and stay untouched when
    // the result is false.
    if (record == _fileRecords.end() || !record->second.read)
        return false;
    *file = name->second;
    *contentKey = record->second.contentKey;
    *bytes = record->second.bytes;
    return true;
}

ArmatureData* ArmatureDataManager::getArmatureData(const std::string& id)
{
    // The mutex covers the lookup only, not the use of the returned pointer afterwards.
    std::lock_guard<std::mutex> lock(_mutex);
    return _armatureMap.at(id);
}

void ArmatureDataManager::removeArmatureData(const std::string& id)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // The name's source goes together with its data, so armatureSource does not report a file for
    // an armature that was removed.
    _armatureFiles.erase(id);
    _armatureMap.erase(id);
}

void ArmatureDataManager::addAnimationData(const std::string& id, AnimationData* animationData,
                                           const std::string& configFilePath)
{
    if (!animationData)
        return;
    std::lock_guard<std::mutex> lock(_mutex);
    _fileRecords[configFilePath].animations.push_back(id);
    _animationMap.insert(id, animationData);
}

AnimationData* ArmatureDataManager::getAnimationData(const std::string& id)
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _animationMap.at(id);
}

void ArmatureDataManager::removeAnimationData(const std::string& id)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _animationMap.erase(id);
}

void ArmatureDataManager::addTextureData(const std::string& id, TextureData* textureData,
                                         const std::string& configFilePath)
{
    if (!textureData)
        return;
    std::lock_guard<std::mutex> lock(_mutex);
    _fileRecords[configFilePath].textures.push_back(id);
    _textureMap.insert(id, textureData);
}

TextureData* ArmatureDataManager::getTextureData(const std::string& id)
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _textureMap.at(id);
}

void ArmatureDataManager::removeTextureData(const std::string& id)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _textureMap.erase(id);
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath)
{
    addFileRecord(configFilePath);
    // Set before the load starts, so isAutoLoadSpriteFile already gives this file's choice during
    // it. There is one flag for the whole manager: the latest call decides.
    _autoLoadSpriteFile = true;
    DataReaderHelper::getInstance()->loadFile(configFilePath);
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                              const std::string& configFilePath)
{
    addFileRecord(configFilePath);
    // The caller names the sheet here, and it is added explicitly below.
    _autoLoadSpriteFile = false;
    DataReaderHelper::getInstance()->loadFile(configFilePath);
    addSpriteFrameFromFile(plistPath, imagePath, configFilePath);
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& configFilePath, veved2d::Ref* target,
                                                   veved2d::SEL_SCHEDULE selector)
{
    addFileRecord(configFilePath);
    _autoLoadSpriteFile = true;
    DataReaderHelper::getInstance()->loadFileAsync("", "", configFilePath, target, selector);
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& imagePath, const std::string& plistPath,
                                                   const std::string& configFilePath, veved2d::Ref* target,
                                                   veved2d::SEL_SCHEDULE selector)
{
    addFileRecord(configFilePath);
    _autoLoadSpriteFile = false;
    DataReaderHelper::getInstance()->loadFileAsync(imagePath, plistPath, configFilePath, target, selector);
    // Runs as soon as loadFileAsync returns, on the calling thread, and does not wait for the
    // selector.
    addSpriteFrameFromFile(plistPath, imagePath, configFilePath);
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath)
{
    FileRecord record;
    {
        // The record is moved out under the lock and worked through after it. The remove methods
        // below lock the same non-recursive mutex, so calling them inside this block would
        // deadlock. A path without a record leaves the lists empty, and only forgetFile has work
        // to do.
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _fileRecords.find(configFilePath);
        if (it != _fileRecords.end()) {
            record = std::move(it->second);
            _fileRecords.erase(it);
        }
    }
    for (const std::string& name : record.armatures)
        removeArmatureData(name);
    for (const std::string& name : record.animations)
        removeAnimationData(name);
    for (const std::string& name : record.textures)
        removeTextureData(name);
    for (const std::string& plist : record.plistFiles)
        SpriteFrameHolder::getInstance()->removeFramesFromFile(plist);
    DataReaderHelper::getInstance()->forgetFile(configFilePath);
}

void ArmatureDataManager::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                                 const std::string& configFilePath)
{
    {
        // The lock ends before the sheet is loaded, so the loader thread's lookups do not wait for
        // that file work.
        std::lock_guard<std::mutex> lock(_mutex);
        _fileRecords[configFilePath].plistFiles.push_back(plistPath);
    }
    SpriteFrameHolder::getInstance()->addFramesFromFile(plistPath, imagePath);
}

void ArmatureDataManager::addFileRecord(const std::string& configFilePath)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // emplace leaves an existing record as it is, so loading a path again keeps the names already
    // listed for removal.
    _fileRecords.emplace(configFilePath, FileRecord());
}

FileRecord* ArmatureDataManager::getFileRecord(const std::string& configFilePath)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // The address survives later insertions, as unordered_map elements do not move on a rehash,
    // but removeArmatureFileInfo ends its life. The lock is gone by the time the caller uses it.
    return &_fileRecords[configFilePath];
}

bool ArmatureDataManager::hasFileRecord(const std::string& configFilePath)
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _fileRecords.count(configFilePath) != 0;
}

bool ArmatureDataManager::copyBoneParents(const std::string& armatureName,
                                          std::unordered_map<std::string, std::string>* parents)
{
    // Held for the whole copy, so destroyInstance cannot take the manager away meanwhile. Keep
    // this order, instance mutex before the manager's own: code taking them the other way round
    // could deadlock with this.
    std::lock_guard<std::mutex> instanceLock(s_managerMutex);
    ArmatureDataManager* manager = s_manager.load();
    if (!manager)
        return false;
    std::lock_guard<std::mutex> lock(manager->_mutex);
    ArmatureData* armature = manager->_armatureMap.at(armatureName);
    if (!armature)
        return false;
    // With null parents the call only tells whether the armature exists. Otherwise old contents
    // are cleared, but only once the armature is found.
    if (parents) {
        parents->clear();
        armature->readBones([parents](const veved2d::Map<std::string, BoneData*>& bones) {
            // Names are copied as strings, so the loader thread keeps no pointer to a BoneData
            // after the locks go. A bone "arm" whose parentName is "body" gives the entry "arm" to
            // "body".
            for (const auto& bone : bones)
                (*parents)[bone.first] = bone.second->parentName;
        });
    }
    return true;
}

} // namespace vevedstudio
