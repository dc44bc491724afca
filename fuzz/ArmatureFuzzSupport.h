/*
 * Drives one armature file through the singleton data manager and reader, then checks that nothing
 * of it stays behind. A target calls loadAndWalk and then removeAndCheck with the same path, since
 * the manager keeps the loaded data between the two calls. The walk reads what was decoded and
 * aborts through FUZZ_CHECK on a broken invariant. The emptiness checks cover the whole manager,
 * so data left from another file would fail them too.
 */
#pragma once

// Shared by the armature readers' fuzz targets: one armature file loaded
// without sprite sheets, at once or through the loader thread and the
// per-frame delivery, every decoded armature, animation and texture walked,
// and the file removed, which must leave the data manager empty.

#include "FuzzSupport.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/editor-support/studio/armature/ArmatureDataManager.h"
#include "engine/editor-support/studio/armature/DataReaderHelper.h"

#include <chrono>
#include <string>
#include <thread>

namespace armaturefuzz {

using namespace vevedstudio;

// An empty string is fine here: touch loops zero times and never reads the pointer.
inline unsigned touchText(const std::string& text)
{
    return fuzzsupport::touch(text.data(), text.size());
}

// The sum only gives the reads a use; loadAndWalk discards it. The reads still happen because
// touch goes through a volatile pointer.
inline unsigned walk(ArmatureDataManager* manager)
{
    unsigned sum = 0;
    for (const auto& armature : manager->getArmatureDatas()) {
        sum += touchText(armature.first) + fuzzsupport::touch(&armature.second->version, sizeof(float));
        for (const auto& bone : armature.second->bones) {
            sum += touchText(bone.second->name) + touchText(bone.second->parentName);
            for (DisplayData* display : bone.second->displays) {
                sum += touchText(display->displayName) + static_cast<unsigned>(display->displayType);
                if (auto* sprite = dynamic_cast<SpriteDisplayData*>(display))
                    sum += static_cast<unsigned>(sprite->skinData.zOrder);
            }
        }
    }
    for (const auto& animation : manager->getAnimationDatas()) {
        FUZZ_CHECK(animation.second->movementNames.size() >=
                   static_cast<size_t>(animation.second->getMovementCount()));
        for (const auto& movement : animation.second->movements) {
            for (const auto& bone : movement.second->boneMovements) {
                for (FrameData* frame : bone.second->frames) {
                    sum += static_cast<unsigned>(frame->frameIndex) + touchText(frame->eventName) +
                           touchText(frame->movementName) + touchText(frame->soundName);
                    // Count and pointer must agree: parameters exist exactly when the count is
                    // positive. This also keeps the size_t conversion below from turning a
                    // negative count into a huge length.
                    FUZZ_CHECK((frame->easingParamCount > 0) == (frame->easingParams != nullptr));
                    if (frame->easingParams)
                        sum += fuzzsupport::touch(frame->easingParams,
                                                  sizeof(float) * static_cast<size_t>(frame->easingParamCount));
                }
            }
        }
    }
    for (const auto& texture : manager->getTextureDatas()) {
        for (ContourData* contour : texture.second->contours)
            sum += fuzzsupport::touch(contour->vertices.data(), contour->vertices.size() * sizeof(veved2d::Vec2));
    }
    return sum;
}

// Loads the file (through the loader thread when `async`) and walks what
// it gave.
inline void loadAndWalk(const std::string& path, bool async)
{
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    DataReaderHelper* reader = DataReaderHelper::getInstance();
    manager->addFileRecord(path);
    if (async) {
        reader->loadFileAsync("", "", path, nullptr, nullptr);
        veved2d::Scheduler* scheduler = veved2d::Director::getInstance()->getScheduler();
        // Each update stands for one frame at 60 per second. The loop is bounded so that a load
        // that never finishes ends in the check below instead of a hang: 100000 rounds of at least
        // 50 microseconds give the loader thread 5 seconds or more.
        for (int i = 0; i < 100000 && reader->getPendingCount() > 0; ++i) {
            scheduler->update(1.0f / 60.0f);
            // Asked again after the update, so that no sleep follows the last delivery.
            if (reader->getPendingCount() > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        FUZZ_CHECK(reader->getPendingCount() == 0);
    } else {
        reader->loadFile(path);
    }
    (void)walk(manager);
}

// Removes the file, which must take everything it added.
inline void removeAndCheck(const std::string& path)
{
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    manager->removeArmatureFileInfo(path);
    FUZZ_CHECK(manager->getArmatureDatas().empty());
    FUZZ_CHECK(manager->getAnimationDatas().empty());
    FUZZ_CHECK(manager->getTextureDatas().empty());
    FUZZ_CHECK(!manager->hasFileRecord(path));
    // Drained after the checks, so autoreleased objects do not pile up from one input to the next.
    if (veved2d::AutoreleasePool* pool = veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool())
        pool->clear();
}

} // namespace armaturefuzz
