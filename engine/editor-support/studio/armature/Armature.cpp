/*
 * Builds a skeleton of bones from registered armature data, steps it every frame and draws what
 * the bones show. A named init finds the data, makes a fresh animation and creates the bones,
 * parents before children, then poses them from the first movement. After that, update advances
 * the animation first and the bones second, and visit hands all child drawing to draw. The bones
 * are shared between the name dictionary, the list of top bones and the child nodes, so adding or
 * removing one has to keep the three in step. Bones that leave pass through forgetBone while the
 * animation still exists.
 */
#include "engine/editor-support/studio/armature/Armature.h"

#include "engine/base/Director.h"
#include "engine/base/InitAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/math/AffineTransform.h"
#include "engine/editor-support/studio/armature/ArmatureAnimation.h"
#include "engine/editor-support/studio/armature/ArmatureDataManager.h"
#include "engine/editor-support/studio/armature/Bone.h"
#include "engine/editor-support/studio/armature/BoundsUnion.h"
#include "engine/editor-support/studio/armature/ColliderDetector.h"
#include "engine/editor-support/studio/armature/DisplayFactory.h"
#include "engine/editor-support/studio/armature/DisplayManager.h"
#include "engine/editor-support/studio/armature/Skin.h"
#include "engine/editor-support/studio/armature/Tween.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/drawing/DrawPrimitives.h"

#include <algorithm>

namespace vevedstudio {

namespace {

const char kNewArmatureName[] = "new_armature";
const char kProgramName[] = "ShaderPositionTextureColor";
// Doubles as the "nothing chosen" mark in draw: a bone or armature whose function equals this one
// leaves the choice to the next rule.
constexpr veved2d::BlendFunc kBlendDefault{1, 771};
// Used in place of the default for skins whose texture is missing or has no premultiplied alpha.
constexpr veved2d::BlendFunc kBlendAlpha{770, 771};

} // namespace

Armature* Armature::create()
{
    return veved2d::initAutoreleased(new (std::nothrow) Armature());
}

Armature* Armature::create(const std::string& name)
{
    return veved2d::initAutoreleased(new (std::nothrow) Armature(),
                                     [&](Armature* armature) { return armature->init(name); });
}

Armature* Armature::create(const std::string& name, Bone* parentBone)
{
    return veved2d::initAutoreleased(new (std::nothrow) Armature(),
                                     [&](Armature* armature) { return armature->init(name, parentBone); });
}

// The bones go first because forgetBone still needs the animation to take their tweens off its
// list. The animation is then cut off with init(nullptr), so one that a script still holds has no
// pointer to the dead armature.
Armature::~Armature()
{
    releaseBones();
    if (_animation) {
        _animation->init(nullptr);
        veved2d::releaseAndClear(_animation);
    }
    veved2d::releaseAndClear(_armatureData);
}

void Armature::forgetBone(Bone* bone)
{
    // A bone and its displays that outlive their time in the armature keep
    // no link to it.
    bone->setArmature(nullptr);
    // The tween leaves the animation's list before its own link is cleared; otherwise the
    // animation would go on stepping the tween of a bone that is gone.
    if (bone->getTween()) {
        if (_animation)
            _animation->removeTween(bone->getTween());
        bone->getTween()->setAnimation(nullptr);
    }
    if (DisplayManager* manager = bone->getDisplayManager()) {
        for (DecorativeDisplay* display : manager->getDecorativeDisplayList()) {
            veved2d::Node* node = display->getDisplay();
            if (!node)
                continue;
            DisplayManager::dropBorrowedParent(node);
            // A skin that this bone took last belongs to no bone now.
            auto* skin = dynamic_cast<Skin*>(node);
            // The owner is compared because a skin may have been taken over by another bone since;
            // that bone's links must stay.
            if (skin && skin->getBone() == bone)
                skin->dropBoneLinks();
        }
    }
}

// Cuts the links of all bones before either container is cleared, since clearing may drop the last
// reference to a bone. Child nodes are not touched here, so init removes those itself.
void Armature::releaseBones()
{
    for (const auto& entry : _boneDic)
        forgetBone(entry.second);
    _boneDic.clear();
    _topBoneList.clear();
}

bool Armature::init()
{
    return init(std::string());
}

// The parent bone is stored before the main init runs, because the admission check there reads it.
bool Armature::init(const std::string& name, Bone* parentBone)
{
    _parentBone = parentBone;
    return init(name);
}

// Can run again on a live armature: the old children, bones and animation are dropped and built
// anew. An unknown name or a refused admission returns false before any of that, so the earlier
// bones stay.
bool Armature::init(const std::string& name)
{
    if (!Node::init())
        return false;
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    ArmatureData* armatureData = name.empty() ? nullptr : manager->getArmatureData(name);
    if (!name.empty() && !armatureData)
        return false;
    ArmatureBuild build;
    if (!name.empty() && !DisplayFactory::admitArmature(name, _parentBone))
        return false;

    removeAllChildren();
    // Must come before the old animation is dropped, as forgetBone takes each tween off that
    // animation's list.
    releaseBones();
    if (_animation) {
        _animation->init(nullptr);
        veved2d::releaseAndClear(_animation);
    }
    _animation = new ArmatureAnimation();
    _animation->init(this);
    _blendFunc = kBlendDefault;
    setName(name);

    if (!name.empty()) {
        AnimationData* animationData = manager->getAnimationData(name);
        _animation->setAnimationData(animationData);
        setArmatureData(armatureData);

        for (const auto& entry : armatureData->bones) {
            DisplayFactory::buildBudget().spend();
            // The dictionary's order says nothing about parents. createBone builds missing parents
            // itself, so a bone may already exist when its turn comes and is then simply returned.
            Bone* bone = createBone(entry.second->name);
            if (!bone || !animationData || animationData->movementNames.empty())
                continue;
            // Frame 0 of the first listed movement supplies the starting pose and display. A bone
            // without frames there keeps display index -1 from createBone.
            MovementData* movement = animationData->getMovement(animationData->movementNames.front());
            MovementBoneData* movementBone = movement ? movement->getMovementBoneData(bone->getName()) : nullptr;
            FrameData* first = movementBone && !movementBone->frames.empty() ? movementBone->getFrameData(0) : nullptr;
            if (first) {
                bone->getTweenData()->copy(first);
                bone->changeDisplayWithIndex(first->displayIndex, false);
            }
        }
        // A zero-time step places the bones, so that updateOffsetPoint measures the posed skeleton
        // and not the unplaced bones.
        update(0.0f);
        updateOffsetPoint();
    } else {
        setName(kNewArmatureName);
        ArmatureData* newData = ArmatureData::create();
        newData->name = kNewArmatureName;
        AnimationData* newAnimation = AnimationData::create();
        newAnimation->name = kNewArmatureName;
        manager->addArmatureData(kNewArmatureName, newData);
        manager->addAnimationData(kNewArmatureName, newAnimation);
        setArmatureData(newData);
        _animation->setAnimationData(newAnimation);
    }

    setGLProgramState(veved2d::GLProgramState::getOrCreateWithGLProgramName(kProgramName));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

// Swaps the data only. Bones already built keep the bone data they were given; later createBone
// calls look in the new data.
void Armature::setArmatureData(ArmatureData* armatureData)
{
    veved2d::replaceRetained(_armatureData, armatureData);
}

void Armature::setAnimation(ArmatureAnimation* animation)
{
    // Without this exit, setting the same animation again would detach it from its armature just
    // below.
    if (animation == _animation)
        return;
    // The old one, if a script keeps it, drives nothing.
    if (_animation && _animation->getArmature() == this)
        _animation->init(nullptr);
    veved2d::replaceRetained(_animation, animation);
    // Each tween keeps its own link to the animation, so all of them have to be pointed at the new
    // one.
    for (const auto& entry : _boneDic) {
        if (Tween* tween = entry.second->getTween())
            tween->setAnimation(_animation);
    }
}

// Returns the existing bone, or builds it after its parents by recursion; null when the data has
// no such bone. For a loop such as hand under arm under hand, building "hand" notes its name and
// builds "arm" first. "arm" finds its parent "hand" in the noted names and becomes a top bone, and
// "hand" is then attached below it.
Bone* Armature::createBone(const std::string& boneName)
{
    if (Bone* existing = getBone(boneName))
        return existing;
    BoneData* boneData = _armatureData ? _armatureData->getBoneData(boneName) : nullptr;
    if (!boneData)
        return nullptr;
    std::string parentName = boneData->parentName;
    // A parent chain that comes back to a bone being built ends here: that
    // bone becomes a top-level one.
    if (parentName == boneName ||
        std::find(_bonesBeingBuilt.begin(), _bonesBeingBuilt.end(), parentName) != _bonesBeingBuilt.end())
        parentName.clear();
    Bone* bone = nullptr;
    if (!parentName.empty()) {
        _bonesBeingBuilt.push_back(boneName);
        createBone(parentName);
        _bonesBeingBuilt.pop_back();
        // The parent's chain may have built this bone already.
        if (Bone* existing = getBone(boneName))
            return existing;
    }
    bone = Bone::create(boneName);
    // If the data names a parent that it does not contain, the recursive call built nothing, and
    // addBone makes this bone a top one.
    addBone(bone, parentName);
    bone->setBoneData(boneData);
    // Starts with no display chosen; init or a later movement picks one.
    bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
    return bone;
}

// Files the bone under its name and either below its parent bone or in the top list. An unknown
// parent, or the bone's own name as parent, gives a top bone.
void Armature::addBone(Bone* bone, const std::string& parentName)
{
    if (!bone)
        return;
    if (!bone->getTween() || !bone->getDisplayManager()) {
        veved2d::log("Armature: bone '%s' was never initialised; not added", bone->getName().c_str());
        return;
    }
    // A bone of the same name leaves first: the dictionary keeps one.
    Bone* old = getBone(bone->getName());
    if (old && old != bone)
        removeBone(old, true);
    Bone* parent = parentName.empty() ? nullptr : getBone(parentName);
    if (parent && parent != bone)
        parent->addChildBone(bone);
    else if (!_topBoneList.contains(bone))
        _topBoneList.pushBack(bone);
    bone->setArmature(this);
    _boneDic.insert(bone->getName(), bone);
    // A node can have only one scene parent, so a bone that is already placed is not added again.
    if (!bone->getParent())
        addChild(bone);
}

Bone* Armature::getBone(const std::string& name) const
{
    return _boneDic.at(name);
}

void Armature::changeBoneParent(Bone* bone, const std::string& parentName)
{
    if (!bone)
        return;
    // Only the parent changes: the bone keeps its display.
    if (Bone* parent = bone->getParentBone())
        parent->detachChildBone(bone);
    if (parentName.empty())
        return;
    Bone* newParent = getBone(parentName);
    if (newParent && newParent != bone) {
        // The result is read back, not assumed, since the new parent may not have taken the bone.
        // The bone must end up below a parent or in the top list, because update starts only from
        // the top bones.
        newParent->addChildBone(bone);
        if (bone->getParentBone() == newParent)
            _topBoneList.eraseObject(bone);
        else if (!_topBoneList.contains(bone))
            _topBoneList.pushBack(bone);
    } else if (!_topBoneList.contains(bone)) {
        _topBoneList.pushBack(bone);
    }
}

// Takes the bone out of the animation, its parent, the top list, the dictionary and the child
// nodes. Any of these may hold the last reference, so the bone is retained until the end.
void Armature::removeBone(Bone* bone, bool recursion)
{
    if (!bone)
        return;
    bone->retain();
    forgetBone(bone);
    bone->removeFromParent(recursion);
    _topBoneList.eraseObject(bone);
    // Erased only if the entry is this very bone: another bone may hold the same name by now.
    if (_boneDic.at(bone->getName()) == bone)
        _boneDic.erase(bone->getName());
    removeChild(bone, true);
    bone->release();
}

// Walks the children backwards, so where displays overlap the one drawn last, and so seen on top,
// is found first. Null when no bone is hit.
Bone* Armature::getBoneAtPoint(float x, float y) const
{
    for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
        auto* bone = dynamic_cast<Bone*>(*it);
        if (bone && bone->getDisplayManager() && bone->getDisplayManager()->containPoint(x, y))
            return bone;
    }
    return nullptr;
}

// Keeps two anchor positions: the real one, which getAnchorPointInPoints reports, and one shifted
// by the offset. With size 100 x 200, anchor (0.5, 0.5) and offset (20, 0), the real point is (50,
// 100) and the shifted one (30, 100).
void Armature::setAnchorPoint(const veved2d::Vec2& point)
{
    if (point.equals(_anchorPoint))
        return;
    _anchorPoint = point;
    _realAnchorPointInPoints.set(_contentSize.width * point.x, _contentSize.height * point.y);
    _anchorPointInPoints.set(_contentSize.width * point.x - _offsetPoint.x,
                             _contentSize.height * point.y - _offsetPoint.y);
    _transformDirty = true;
    _inverseDirty = true;
}

// Fits size and anchor to the bones' bounds. A box with origin (-50, -10) and size 100 x 200 gives
// offset (50, 10) and anchor (0.5, 0.05), whose shifted point is (0, 0): the skeleton's own origin
// stays the pivot.
void Armature::updateOffsetPoint()
{
    const veved2d::Rect rect = getBoundingBox();
    setContentSize(rect.size);
    _offsetPoint.set(-rect.origin.x, -rect.origin.y);
    // An empty box would divide by zero, so the anchor is then left alone.
    if (rect.size.width != 0.0f && rect.size.height != 0.0f)
        setAnchorPoint(veved2d::Vec2(_offsetPoint.x / rect.size.width, _offsetPoint.y / rect.size.height));
}

void Armature::onEnter()
{
    // When the script reports the event as handled, it replaces the rest of this method, the
    // scheduling of update included.
    if (_scriptType == veved2d::kScriptKindProxy &&
        veved2d::ScriptEngineRegistry::getInstance()->sendNodeEventToScriptObjectExtended(this, veved2d::kNodeOnEnter))
        return;
    Node::onEnter();
    scheduleUpdate();
}

void Armature::onExit()
{
    if (_scriptType == veved2d::kScriptKindProxy &&
        veved2d::ScriptEngineRegistry::getInstance()->sendNodeEventToScriptObjectExtended(this, veved2d::kNodeOnExit))
        return;
    Node::onExit();
    unscheduleUpdate();
}

void Armature::update(float dt)
{
    if (!_animation)
        return;
    // The animation delivers its events inside its update, and a callback may release this
    // armature; the extra reference keeps it alive to the last line.
    retain();
    _animation->update(dt);
    // A copy: an event callback of a nested armature may edit the list.
    const veved2d::Vector<Bone*> topBones = _topBoneList;
    for (Bone* bone : topBones)
        bone->update(dt);
    // Cleared only after the bones have updated, so they can still see that the armature moved.
    _armatureTransformDirty = false;
    release();
}

const veved2d::Mat4& Armature::getNodeToParentTransform() const
{
    // The dirty state is noted before the base method, which may clear it while rebuilding the
    // matrix. The note lasts until the next update.
    if (_transformDirty)
        _armatureTransformDirty = true;
    return Node::getNodeToParentTransform();
}

veved2d::Rect Armature::getBoundingBox() const
{
    BoundsUnion bounds;
    for (Node* child : _children) {
        auto* bone = dynamic_cast<Bone*>(child);
        if (!bone || !bone->getDisplayManager())
            continue;
        const veved2d::Rect r = bone->getDisplayManager()->getBoundingBox();
        // A bone with nothing to show reports a zero rectangle; adding it would stretch the union
        // to the origin.
        if (!r.equals(veved2d::Rect::ZERO))
            bounds.add(r);
    }
    return veved2d::applyTransformToRect(bounds.rect(), getNodeToParentTransform());
}

// Replaces the normal child traversal: the children are sorted and then drawn by draw alone.
// Nothing may return between the push and the pop, or the matrix stack would stay out of balance.
void Armature::visit(veved2d::Renderer* renderer, const veved2d::Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible)
        return;
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!isVisitableByVisitingCamera())
        return;
    _director->pushMatrix(veved2d::Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(veved2d::Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    sortAllChildren();
    draw(renderer, _modelViewTransform, flags);
    _director->popMatrix(veved2d::Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Armature::draw(veved2d::Renderer* renderer, const veved2d::Mat4& transform, std::uint32_t flags)
{
    // The count is read on every step: a visited child may edit the list.
    for (ssize_t i = 0; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        auto* bone = dynamic_cast<Bone*>(child);
        if (!bone) {
            child->visit(renderer, transform, flags);
            continue;
        }
        Node* node = bone->getDisplayRenderNode();
        if (!node)
            continue;
        switch (bone->getDisplayRenderNodeType()) {
        case DisplaySprite: {
            auto* skin = dynamic_cast<Skin*>(node);
            if (!skin)
                break;
            // Has to precede the draw, which would otherwise use the skin's previous placement.
            skin->updateTransform();
            const veved2d::BlendFunc& boneFunc = bone->getBlendFunc();
            // The bone's own function wins, then one set on the armature. With neither, the
            // texture decides, and a missing texture counts as not premultiplied.
            if (boneFunc != kBlendDefault) {
                skin->setBlendFunc(boneFunc);
            } else if (_blendFunc == kBlendDefault) {
                const bool premultiplied = skin->getTexture() && skin->getTexture()->hasPremultipliedAlpha();
                skin->setBlendFunc(premultiplied ? _blendFunc : kBlendAlpha);
            } else {
                skin->setBlendFunc(_blendFunc);
            }
            skin->draw(renderer, transform, flags);
            break;
        }
        // A nested armature is drawn directly, without its visit, so it takes this armature's
        // transform and flags unchanged.
        case DisplayArmature:
            node->draw(renderer, transform, flags);
            break;
        default:
            node->visit(renderer, transform, flags);
            break;
        }
    }
}

void Armature::drawContour()
{
    for (const auto& entry : _boneDic) {
        ColliderDetector* detector = entry.second->getColliderDetector();
        if (!detector)
            continue;
        for (ColliderBody* body : detector->getColliderBodyList()) {
            const std::vector<veved2d::Vec2>& vertices = body->getCalculatedVertexList();
            if (!vertices.empty())
                veved2d::DrawPrimitives::drawPoly(vertices.data(), static_cast<unsigned int>(vertices.size()), true);
        }
    }
}

Bone* Armature::getParentBone() const
{
    return _parentBone;
}

void Armature::setParentBone(Bone* parentBone)
{
    _parentBone = parentBone;
    // The armature is the same as before, but calling setArmature again after the field has
    // changed lets each bone take up the new parent.
    for (const auto& entry : _boneDic)
        entry.second->setArmature(this);
}

} // namespace vevedstudio
