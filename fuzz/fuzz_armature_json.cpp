// The JSON armature reader: the input (after a selector byte) is written as
// an ".ExportJson" file and loaded without sprite sheets, at once (selector
// bit 0 clear) or through the loader thread and the per-frame delivery
// (set). Every armature, animation and texture is walked, then the file is
// removed, which must leave the data manager empty. With selector bit 1
// every armature is also built and each of its movements played for a few
// frames and drawn into the renderer's queues, in a hidden window opened
// once, with a sheet of the frames bone0.png to bone3.png.

#include "ArmatureFuzzSupport.h"

#include "engine/base/Director.h"
#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/ArmatureAnimation.h"
#include "engine/editor-support/studio/armature/ArmatureDataManager.h"
#include "engine/editor-support/studio/armature/BatchNode.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace vevedstudio;

namespace {

bool openWindow()
{
    veved2d::Director* director = veved2d::Director::getInstance();
    veved2d::GLViewImpl* view = veved2d::GLViewImpl::createWithRect("fuzz-armature", veved2d::Rect(0, 0, 32, 32));
    if (!view) {
        std::fprintf(stderr, "fuzz_armature_json: no GL window (run under xvfb-run)\n");
        return false;
    }
    director->setOpenGLView(view);
    const testsupport::TempDir& dir = fuzzsupport::scratch();
    std::string frames;
    for (int i = 0; i < 4; ++i) {
        frames += "<key>bone" + std::to_string(i) + ".png</key><dict><key>frame</key><string>{{" +
                  std::to_string(i * 4) + ",0},{4,4}}</string><key>offset</key><string>{0,0}</string>"
                  "<key>rotated</key><false/><key>sourceSize</key><string>{4,4}</string></dict>";
    }
    dir.write("sheets/bones.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" +
                  frames + "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>");
    std::vector<unsigned char> pixels(16 * 4 * 4, 255);
    auto* image = new veved2d::Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 16, 4, 8, false);
    image->saveToFile(dir / "sheets/bones.png", false);
    image->release();
    return true;
}

// Builds every armature, plays each movement for a few frames (with a jump
// and a speed change) and queues its drawing, inside a batch node.
void buildAndPlay(ArmatureDataManager* manager)
{
    veved2d::Renderer* renderer = veved2d::Director::getInstance()->getRenderer();
    std::vector<std::string> names;
    for (const auto& armature : manager->getArmatureDatas())
        names.push_back(armature.first);
    for (const std::string& name : names) {
        Armature* armature = Armature::create(name);
        if (!armature)
            continue;
        BatchNode* batch = BatchNode::create();
        batch->addChild(armature);
        ArmatureAnimation* animation = armature->getAnimation();
        animation->setMovementEventCallFunc([](Armature*, MovementEventType, const std::string&) {});
        animation->setFrameEventCallFunc([](Bone*, const std::string&, int, int) {});
        const ssize_t movements = animation->getMovementCount();
        for (ssize_t m = 0; m < movements && m < 8; ++m) {
            animation->playWithIndex(static_cast<int>(m));
            for (int f = 0; f < 6; ++f) {
                armature->update(f == 3 ? 0.5f : 1.0f / 60.0f);
                batch->visit(renderer, veved2d::Mat4::IDENTITY, 0);
                renderer->clean();
            }
            animation->gotoAndPlay(1);
            animation->setSpeedScale(2.0f);
            armature->update(1.0f / 30.0f);
        }
        (void)armature->getBoundingBox();
        (void)armature->getBoneAtPoint(1.0f, 1.0f);
        batch->removeAllChildren();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector))
        return 0;
    const std::string path = fuzzsupport::writeScratch("armature.ExportJson", data, size);
    armaturefuzz::loadAndWalk(path, selector & 1);
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    if (selector & 2) {
        static const bool ready = openWindow();
        if (ready) {
            veved2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(fuzzsupport::scratch() /
                                                                               "sheets/bones.plist");
            buildAndPlay(manager);
            veved2d::SpriteFrameCache::getInstance()->removeSpriteFrames();
            // An armature display without a name is an empty armature,
            // which registers its data under "new_armature".
            manager->removeArmatureData("new_armature");
            manager->removeAnimationData("new_armature");
        }
    }
    armaturefuzz::removeAndCheck(path);
    return 0;
}
