/*
 * Turns the display data of a bone into scene nodes and moves the shown node along with the bone.
 * createDisplay reads the data already stored in the decorative display, asks the shared build
 * budget, and hands over to the sprite, armature or particle creator, which stores its node back
 * in the same decorative display. A nested armature is built from inside this path, so the chain
 * check and the budget bracket have to come before the node is made. updateDisplay is the
 * per-frame half: it works on the node the bone's display manager currently shows and then places
 * that display's colliders.
 */
#include "engine/editor-support/studio/armature/DisplayFactory.h"

#include "engine/base/Log.h"
#include "engine/base/math/AffineTransform.h"
#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/ArmatureDataManager.h"
#include "engine/editor-support/studio/armature/Bone.h"
#include "engine/editor-support/studio/armature/ColliderDetector.h"
#include "engine/editor-support/studio/armature/DisplayManager.h"
#include "engine/editor-support/studio/armature/ProcessBase.h"
#include "engine/editor-support/studio/armature/Skin.h"
#include "engine/editor-support/studio/armature/TransformHelper.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/particles/ParticleSystemQuad.h"

#include <algorithm>
#include <vector>

namespace vevedstudio {

veved2d::ReadBudget& DisplayFactory::buildBudget()
{
    // One budget for the whole process: nested builds meet in this object, which is what lets an
    // inner armature count against the outermost build.
    static veved2d::ReadBudget budget;
    return budget;
}

namespace {

// Where the data of the armature came from, for the log.
std::string armatureFile(const std::string& name)
{
    std::string file;
    size_t key = 0;
    size_t bytes = 0;
    // Data without a recorded source is logged under the armature's own name.
    if (!ArmatureDataManager::getInstance()->armatureSource(name, &file, &key, &bytes))
        file = name;
    return file;
}

// "Armature" and, for one shown by a bone, the bone and its armature.
std::string shownBy(Bone* bone)
{
    // A bone that belongs to no armature gives the same text as no bone at all.
    Armature* owner = bone ? bone->getArmature() : nullptr;
    if (!owner)
        return "Armature";
    return "Armature \"" + owner->getName() + "\", bone \"" + bone->getName() + "\"";
}

} // namespace

bool DisplayFactory::admitArmature(const std::string& name, Bone* parentBone)
{
    std::string file;
    // Data without a recorded source is admitted with the key of empty content, zero bytes and the
    // armature's name in place of a file.
    size_t key = veved2d::ReadBudget::contentKey(nullptr, 0);
    size_t bytes = 0;
    if (!ArmatureDataManager::getInstance()->armatureSource(name, &file, &key, &bytes))
        file = name;
    return buildBudget().admitKnownFile(file, key, bytes, shownBy(parentBone).c_str());
}

bool DisplayFactory::admitDisplay(Bone* bone, size_t units)
{
    veved2d::ReadBudget& budget = buildBudget();
    // Checks for all the units but spends one. With 256 allowed and 255 used, a sprite asking 2 is
    // refused (257), while a particle system asking 1 still fits (256).
    if (budget.used() + units <= budget.allowed()) {
        budget.spend();
        return true;
    }
    if (budget.refuseOnce()) {
        Armature* owner = bone ? bone->getArmature() : nullptr;
        const std::string file = owner ? armatureFile(owner->getName()) : std::string("(no file)");
        veved2d::log("%s: the displays of this build ask for more work than the size of its files allows; "
                     "\"%s\": this display and any further ones are left empty",
                     shownBy(bone).c_str(), file.c_str());
    }
    return false;
}

void DisplayFactory::addDisplay(Bone* bone, DecorativeDisplay* decoDisplay, DisplayData* displayData)
{
    if (!decoDisplay || !displayData)
        return;
    // Opened before the copy so that the bracket inside createDisplay nests in this one and both
    // share a budget.
    ArmatureBuild build;
    DisplayData* copy = nullptr;
    // The copy must be of the class that matches displayType, because createSpriteDisplay casts by
    // that type without a check. Any other type leaves the decorative display as it was.
    switch (displayData->displayType) {
    case DisplaySprite: copy = SpriteDisplayData::create(); break;
    case DisplayArmature: copy = ArmatureDisplayData::create(); break;
    case DisplayParticle: copy = ParticleDisplayData::create(); break;
    default: return;
    }
    copy->copy(displayData);
    // Must come before createDisplay, which takes the type and the name from the decorative
    // display.
    decoDisplay->setDisplayData(copy);
    createDisplay(bone, decoDisplay);
}

void DisplayFactory::createDisplay(Bone* bone, DecorativeDisplay* decoDisplay)
{
    if (!decoDisplay || !decoDisplay->getDisplayData())
        return;
    const int type = decoDisplay->getDisplayData()->displayType;
    if (type != DisplaySprite && type != DisplayArmature && type != DisplayParticle)
        return;
    ArmatureBuild build;
    // A sprite asks for two units, the display and its skin. The second is spent in
    // createSpriteDisplay once the skin exists, so a skin that fails to load costs one.
    if (!admitDisplay(bone, type == DisplaySprite ? 2 : 1))
        return;
    switch (type) {
    case DisplaySprite: createSpriteDisplay(bone, decoDisplay); break;
    case DisplayArmature: createArmatureDisplay(bone, decoDisplay); break;
    case DisplayParticle: createParticleDisplay(bone, decoDisplay); break;
    default: break;
    }
}

void DisplayFactory::createSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay)
{
    auto* displayData = static_cast<SpriteDisplayData*>(decoDisplay->getDisplayData());
    const std::string textureName = DisplayData::changeDisplayToTexture(displayData->displayName);
    // Frames are looked up by texture name plus ".png", so "arm" asks for "arm.png". An empty
    // texture name gives a skin without a frame.
    Skin* skin = textureName.empty() ? Skin::create() : Skin::createWithSpriteFrameName(textureName + ".png");
    // Stored before the null check, so a failed skin also clears the node held here before.
    decoDisplay->setDisplay(skin);
    if (!skin)
        return;
    buildBudget().spend();
    skin->setBone(bone);
    initSpriteDisplay(bone, decoDisplay, displayData->displayName, skin);
    Armature* armature = bone ? bone->getArmature() : nullptr;
    if (armature) {
        ArmatureData* armatureData = armature->getArmatureData();
        // From VERSION_COMBINED on, the skin's placement comes from the display's own data; older
        // data takes it from the bone. The bone is not null here, since the armature was reached
        // through it.
        if (armatureData && armatureData->version >= VERSION_COMBINED)
            skin->setSkinData(displayData->skinData);
        else if (bone->getBoneData())
            skin->setSkinData(*bone->getBoneData());
    }
}

// Gives a skin the anchor and collider of its texture. Also used by DisplayManager::addDisplay for
// skins made elsewhere. When no texture data is found under the name, the skin keeps its anchor
// and the decorative display its collider.
void DisplayFactory::initSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay, const std::string& displayName,
                                       Skin* skin)
{
    if (!decoDisplay || !skin)
        return;
    const std::string textureName = DisplayData::changeDisplayToTexture(displayName);
    TextureData* textureData = ArmatureDataManager::getInstance()->getTextureData(textureName);
    if (!textureData)
        return;
    skin->setAnchorPoint(veved2d::Vec2(textureData->pivotX, textureData->pivotY));
    if (!textureData->contours.empty()) {
        ColliderDetector* detector = ColliderDetector::create(bone);
        detector->addContourDataList(textureData->contours);
        decoDisplay->setColliderDetector(detector);
    }
}

void DisplayFactory::createArmatureDisplay(Bone* bone, DecorativeDisplay* decoDisplay)
{
    const std::string& name = decoDisplay->getDisplayData()->displayName;
    // Checked before creation: building an armature builds its displays too, so one naming an
    // armature of its own chain would recurse.
    if (!showsOwnChain(bone, nullptr, name))
        decoDisplay->setDisplay(Armature::create(name, bone));
}

bool DisplayFactory::showsOwnChain(Bone* bone, Armature* armature, const std::string& name)
{
    // The armatures from the bone's own up through the bones showing them;
    // a chain that comes back to one already seen ends there.
    std::vector<Armature*> seen;
    // Example: a bone of "hero" shows "weapon", and a bone of "weapon" asks for "hero". The first
    // step sees "weapon", the second goes through its parent bone to "hero" and returns true. The
    // walk otherwise ends at an armature that no bone shows.
    for (Bone* owner = bone; owner;) {
        Armature* own = owner->getArmature();
        if (!own || std::find(seen.begin(), seen.end(), own) != seen.end())
            break;
        // Given an armature, identity decides, so a different armature of the same name is
        // accepted.
        if (armature ? own == armature : own->getName() == name) {
            veved2d::log("Armature: %s is shown by one of its own bones; no display added", name.c_str());
            return true;
        }
        seen.push_back(own);
        owner = own->getParentBone();
    }
    return false;
}

void DisplayFactory::createParticleDisplay(Bone* bone, DecorativeDisplay* decoDisplay)
{
    const std::string& file = decoDisplay->getDisplayData()->displayName;
    // An empty dictionary would make a system of defaults.
    veved2d::FileUtils* files = veved2d::FileUtils::getInstance();
    if (file.empty() || files->getValueMapFromFile(files->fullPathForFilename(file)).empty())
        return;
    veved2d::ParticleSystemQuad* system = veved2d::ParticleSystemQuad::create(file);
    if (!system)
        return;
    system->removeFromParentAndCleanup(true);
    // Sets the parent link without adding the system to the armature's children. DisplayManager
    // recognises such a borrowed link by the missing child entry and clears it when the display
    // goes.
    if (bone && bone->getArmature())
        system->setParent(bone->getArmature());
    decoDisplay->setDisplay(system);
}

void DisplayFactory::updateDisplay(Bone* bone, float dt, bool dirty)
{
    if (!bone || !bone->getDisplayManager())
        return;
    DisplayManager* manager = bone->getDisplayManager();
    veved2d::Node* display = manager->getDisplayRenderNode();
    if (!display)
        return;
    switch (manager->getDisplayRenderNodeType()) {
    case DisplaySprite:
        // A skin follows the bone and needs work just when the bone has changed; particles and
        // nested armatures below advance with time, so they run on every call.
        if (dirty) {
            if (auto* skin = dynamic_cast<Skin*>(display))
                skin->updateArmatureTransform();
        }
        break;
    case DisplayParticle:
        if (auto* system = dynamic_cast<veved2d::ParticleSystemQuad*>(display)) {
            BaseData node;
            // The bone's matrix is split into parts and position and scale are applied; the
            // rotation is not passed on to the system.
            TransformHelper::matrixToNode(bone->getNodeToArmatureTransform(), node);
            system->setPosition(node.x, node.y);
            system->setScaleX(node.scaleX);
            system->setScaleY(node.scaleY);
            system->update(dt);
        }
        break;
    case DisplayArmature:
        if (auto* armature = dynamic_cast<Armature*>(display)) {
            armature->sortAllChildren();
            armature->update(dt);
        }
        break;
    default:
        display->setAdditionalTransform(bone->getNodeToArmatureTransform());
        break;
    }

    DecorativeDisplay* current = manager->getCurrentDecorativeDisplay();
    // Runs after the switch, so that the transform read here includes what the switch has just set
    // on the display.
    if (dirty && current && current->getColliderDetector()) {
        veved2d::Mat4 transform = display->getNodeToParentTransform();
        const veved2d::Vec2 anchor = veved2d::applyTransformToPoint(display->getAnchorPointInPoints(), transform);
        // Elements 12 and 13 hold the translation. They are replaced by the transformed anchor, so
        // the shapes are placed around the anchor and not the node's corner: with no rotation or
        // scale, translation (10, 20) and anchor (5, 5) give (15, 25).
        transform.m[12] = anchor.x;
        transform.m[13] = anchor.y;
        // Takes the shapes on into the space of the armature's parent.
        if (Armature* armature = bone->getArmature())
            transform = veved2d::concatTransforms(armature->getNodeToParentTransform(), transform);
        current->getColliderDetector()->updateTransform(transform);
    }
}

} // namespace vevedstudio
