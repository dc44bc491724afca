/*
 * Holds the list of displays of one bone and switches which of them is shown. Choices by index or
 * name go through changeDisplayWithIndex to setCurrentDecorativeDisplay, which swaps the
 * colliders, detaches the old node and links the new one to the bone. The index, the current
 * decorative display, the render node and its type describe one choice between them, so code that
 * edits the list has to drop or choose again the shown display. Nodes are made by DisplayFactory
 * or handed in ready made; particle systems get a parent link without being listed as children,
 * which is why nodes are detached in two ways.
 */
#include "engine/editor-support/studio/armature/DisplayManager.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/Bone.h"
#include "engine/editor-support/studio/armature/ColliderDetector.h"
#include "engine/editor-support/studio/armature/DisplayFactory.h"
#include "engine/editor-support/studio/armature/Skin.h"
#include "engine/scene2d/particles/ParticleSystemQuad.h"

namespace vevedstudio {

DecorativeDisplay* DecorativeDisplay::create()
{
    return veved2d::initAutoreleased(new (std::nothrow) DecorativeDisplay());
}

DecorativeDisplay::~DecorativeDisplay()
{
    // The explicit order releases the collider last, after the display; the members' own
    // destruction would release it first.
    _displayData.reset();
    _display.reset();
    _colliderDetector.reset();
}

void DecorativeDisplay::setDisplay(veved2d::Node* display)
{
    // The manager holds the shown node by a reference of its own, so a new node here appears after
    // the display is chosen again.
    _display = display;
}

void DecorativeDisplay::setDisplayData(DisplayData* data)
{
    _displayData = data;
}

void DecorativeDisplay::setColliderDetector(ColliderDetector* detector)
{
    // Does not activate the detector; that happens when the display becomes the current one.
    _colliderDetector = detector;
}

DisplayManager* DisplayManager::create(Bone* bone)
{
    return veved2d::initAutoreleased(new (std::nothrow) DisplayManager(),
                                     [bone](DisplayManager* manager) { return manager->init(bone); });
}

DisplayManager::~DisplayManager()
{
    // Drop borrowed parent links of particle displays before the list goes.
    for (DecorativeDisplay* display : _decoDisplayList) {
        if (veved2d::Node* node = display->getDisplay()) {
            // The shown node is left for detachDisplayNode below, which also cleans it up.
            if (node != _displayRenderNode.get())
                dropBorrowedParent(node);
        }
    }
    _decoDisplayList.clear();
    if (_displayRenderNode) {
        detachDisplayNode(_displayRenderNode.get());
        _displayRenderNode.reset();
    }
}

void DisplayManager::detachDisplayNode(veved2d::Node* node)
{
    veved2d::Node* parent = node->getParent();
    if (!parent)
        return;
    // A listed child is removed in the normal way. A borrowed parent has no child entry to remove,
    // so the node is cleaned up here and its link cleared by hand.
    if (parent->getChildren().contains(node)) {
        node->removeFromParentAndCleanup(true);
    } else {
        node->cleanup();
        node->setParent(nullptr);
    }
}

void DisplayManager::dropBorrowedParent(veved2d::Node* node)
{
    veved2d::Node* parent = node->getParent();
    // Unlike detachDisplayNode, leaves a real child in place and does no cleanup; it is meant for
    // nodes that are not shown.
    if (parent && !parent->getChildren().contains(node))
        node->setParent(nullptr);
}

bool DisplayManager::init(Bone* bone)
{
    _bone = bone;
    // A null bone or one without data gives an empty list, and init still succeeds.
    initDisplayList(bone ? bone->getBoneData() : nullptr);
    return true;
}

void DisplayManager::initDisplayList(BoneData* boneData)
{
    // The shown display goes with the old list; the same index of the new
    // one is shown in its place.
    const int shown = _displayIndex;
    // Resets the index to -1, hence the copy above; without the reset, changeDisplayWithIndex
    // would take the same index as already shown and return.
    dropShownDisplay();
    _decoDisplayList.clear();
    // One bracket around the loop makes all the displays of the bone draw on the same budget.
    ArmatureBuild build;
    if (boneData) {
        for (DisplayData* displayData : boneData->displays) {
            DecorativeDisplay* decoDisplay = DecorativeDisplay::create();
            // Shares the bone data's object, whereas DisplayFactory::addDisplay stores a copy.
            decoDisplay->setDisplayData(displayData);
            DisplayFactory::createDisplay(_bone, decoDisplay);
            // Added even when no node was made, so that list positions match those in the bone
            // data.
            _decoDisplayList.pushBack(decoDisplay);
        }
    }
    // If display 2 was shown and the new list has two entries, nothing is shown and the index
    // stays -1.
    if (shown >= 0 && shown < _decoDisplayList.size())
        changeDisplayWithIndex(shown, _forceChangeDisplay);
}

void DisplayManager::dropShownDisplay()
{
    // Both are tested because an empty display can be chosen: the index is then set while there is
    // no node.
    if (_displayIndex < 0 && !_displayRenderNode)
        return;
    setCurrentDecorativeDisplay(nullptr);
    _displayIndex = -1;
}

DecorativeDisplay* DisplayManager::displayAtOrAppended(int index)
{
    // An index outside the list is not kept: asking for 10 in a list of three appends at 3.
    if (index >= 0 && index < _decoDisplayList.size())
        return _decoDisplayList.at(index);
    DecorativeDisplay* decoDisplay = DecorativeDisplay::create();
    _decoDisplayList.pushBack(decoDisplay);
    return decoDisplay;
}

void DisplayManager::addDisplay(DisplayData* displayData, int index)
{
    if (!displayData)
        return;
    DecorativeDisplay* decoDisplay = displayAtOrAppended(index);
    DisplayFactory::addDisplay(_bone, decoDisplay, displayData);
    // The shown display was replaced. Clearing the index first gets past the early return for an
    // unchanged index, so the new node is swapped in.
    if (index == _displayIndex) {
        _displayIndex = -1;
        changeDisplayWithIndex(index, false);
    }
}

void DisplayManager::addDisplay(veved2d::Node* display, int index)
{
    if (!display)
        return;
    auto* shownArmature = dynamic_cast<Armature*>(display);
    // Comes before displayAtOrAppended, so that a refused armature leaves no empty entry in the
    // list.
    if (shownArmature && DisplayFactory::showsOwnChain(_bone, shownArmature, shownArmature->getName()))
        return;
    DecorativeDisplay* decoDisplay = displayAtOrAppended(index);
    DisplayData* displayData = nullptr;
    if (auto* skin = dynamic_cast<Skin*>(display)) {
        skin->setBone(_bone);
        auto* spriteData = SpriteDisplayData::create();
        displayData = spriteData;
        DisplayFactory::initSpriteDisplay(_bone, decoDisplay, skin->getDisplayName(), skin);
        const SpriteDisplayData* source = dynamic_cast<SpriteDisplayData*>(decoDisplay->getDisplayData());
        // The skin takes its placement from the sprite data this entry had before or, failing
        // that, from the nearest earlier sprite. The search starts at the second to last entry
        // because an appended one is last and has no data: with four entries it looks at 2, 1, 0.
        for (ssize_t i = _decoDisplayList.size() - 2; !source && i >= 0; --i)
            source = dynamic_cast<SpriteDisplayData*>(_decoDisplayList.at(i)->getDisplayData());
        if (source) {
            const BaseData skinData = source->skinData;
            skin->setSkinData(skinData);
            spriteData->skinData = skinData;
        } else {
            skin->setSkinData(BaseData());
        }
    } else if (dynamic_cast<veved2d::ParticleSystemQuad*>(display)) {
        displayData = ParticleDisplayData::create();
        // Leaves any former parent first, then takes the armature as a borrowed parent, as
        // DisplayFactory::createParticleDisplay does.
        display->removeFromParentAndCleanup(true);
        if (_bone && _bone->getArmature())
            display->setParent(_bone->getArmature());
    } else if (auto* armature = dynamic_cast<Armature*>(display)) {
        auto* armatureData = ArmatureDisplayData::create();
        // Lets changeDisplayWithName find the armature.
        armatureData->displayName = armature->getName();
        displayData = armatureData;
        // This link is what showsOwnChain follows upwards.
        armature->setParentBone(_bone);
    } else {
        displayData = DisplayData::create();
    }
    decoDisplay->setDisplay(display);
    // Replaced last, since the search for a placement reads the former data of this entry.
    decoDisplay->setDisplayData(displayData);
    if (index == _displayIndex) {
        _displayIndex = -1;
        changeDisplayWithIndex(index, false);
    }
}

void DisplayManager::removeDisplay(int index)
{
    if (index < 0 || index >= _decoDisplayList.size())
        return;
    // Has to happen before the erase, while the list still holds the display and its collider can
    // be switched off.
    if (index == _displayIndex)
        dropShownDisplay();
    DecorativeDisplay* removed = _decoDisplayList.at(index);
    if (veved2d::Node* node = removed->getDisplay()) {
        if (node != _displayRenderNode.get())
            dropBorrowedParent(node);
    }
    _decoDisplayList.erase(index);
}

DecorativeDisplay* DisplayManager::getDecorativeDisplayByIndex(int index) const
{
    if (index < 0 || index >= _decoDisplayList.size())
        return nullptr;
    return _decoDisplayList.at(index);
}

void DisplayManager::changeDisplayWithIndex(int index, bool force)
{
    // Stored even when the index is unchanged or past the list.
    _forceChangeDisplay = force;
    if (index == _displayIndex)
        return;
    if (index >= _decoDisplayList.size())
        return;
    _displayIndex = index;
    if (index < 0) {
        if (_displayRenderNode) {
            detachDisplayNode(_displayRenderNode.get());
            setCurrentDecorativeDisplay(nullptr);
        }
        return;
    }
    setCurrentDecorativeDisplay(_decoDisplayList.at(index));
}

void DisplayManager::changeDisplayWithName(const std::string& name, bool force)
{
    // The first match wins when names repeat. Without a match nothing changes, the force flag
    // included.
    for (ssize_t i = 0; i < _decoDisplayList.size(); ++i) {
        DisplayData* data = _decoDisplayList.at(i)->getDisplayData();
        if (data && data->displayName == name) {
            changeDisplayWithIndex(static_cast<int>(i), force);
            return;
        }
    }
}

void DisplayManager::setCurrentDecorativeDisplay(DecorativeDisplay* decoDisplay)
{
    // The old collider goes off before the new one goes on, so choosing the same display again
    // leaves its collider active.
    if (_currentDecoDisplay && _currentDecoDisplay->getColliderDetector())
        _currentDecoDisplay->getColliderDetector()->setActive(false);
    _currentDecoDisplay = decoDisplay;
    if (_currentDecoDisplay && _currentDecoDisplay->getColliderDetector())
        _currentDecoDisplay->getColliderDetector()->setActive(true);

    veved2d::Node* displayRenderNode = _currentDecoDisplay ? _currentDecoDisplay->getDisplay() : nullptr;
    // Held across the detach of the old one, which may run handlers.
    const veved2d::Retained<veved2d::Node> keep(displayRenderNode);
    if (_displayRenderNode) {
        // The bone lets go of the nested armature before the node is detached.
        if (dynamic_cast<Armature*>(_displayRenderNode.get()) && _bone)
            _bone->setChildArmature(nullptr);
        detachDisplayNode(_displayRenderNode.get());
    }
    _displayRenderNode = displayRenderNode;

    if (_displayRenderNode) {
        if (auto* armature = dynamic_cast<Armature*>(_displayRenderNode.get())) {
            if (_bone) {
                // Links both ways: the bone to its child armature, and the armature to the bone
                // showing it.
                _bone->setChildArmature(armature);
                armature->setParentBone(_bone);
            }
        } else if (auto* particle = dynamic_cast<veved2d::ParticleSystemQuad*>(_displayRenderNode.get())) {
            // A particle effect starts afresh whenever it is shown.
            particle->resetSystem();
        }
        if (_bone) {
            // The new node takes on the bone's present colour and opacity, and below the
            // visibility last set on the manager.
            _displayRenderNode->setColor(_bone->getDisplayedColor());
            _displayRenderNode->setOpacity(_bone->getDisplayedOpacity());
        }
        _displayRenderNode->setVisible(_visible);
        DisplayData* data = _currentDecoDisplay->getDisplayData();
        // The type comes from the data and not from the node's class, so updateDisplay casts the
        // node dynamically before using it.
        _displayRenderType = data ? data->displayType : DisplayNone;
    } else {
        _displayRenderType = DisplayNone;
    }
}

void DisplayManager::setVisible(bool visible)
{
    // With nothing shown the request is dropped, and the next display uses the earlier value.
    if (!_displayRenderNode)
        return;
    _visible = visible;
    _displayRenderNode->setVisible(visible);
}

bool DisplayManager::containPoint(const veved2d::Vec2& point)
{
    if (!_visible || _displayIndex < 0 || !_currentDecoDisplay || !_displayRenderNode)
        return false;
    DisplayData* data = _currentDecoDisplay->getDisplayData();
    if (!data || data->displayType != DisplaySprite)
        return false;
    // A child with tag 0 stands in for the display itself when there is one.
    veved2d::Node* node = _displayRenderNode->getChildByTag(0);
    if (!node)
        node = _displayRenderNode.get();
    const veved2d::Vec2 local = node->convertToNodeSpace(point);
    const veved2d::Size& size = node->getContentSize();
    // Tests the content box with its edges included, not the pixels: for a size of 100 x 50, (100,
    // 50) is inside and (100.5, 50) is not.
    return local.x >= 0.0f && local.y >= 0.0f && local.x <= size.width && local.y <= size.height;
}

bool DisplayManager::containPoint(float x, float y)
{
    return containPoint(veved2d::Vec2(x, y));
}

veved2d::Rect DisplayManager::getBoundingBox() const
{
    // With nothing shown, this and the getters below return zeros, which look the same as a
    // display of no size.
    return _displayRenderNode ? _displayRenderNode->getBoundingBox() : veved2d::Rect(0, 0, 0, 0);
}

veved2d::Size DisplayManager::getContentSize() const
{
    return _displayRenderNode ? _displayRenderNode->getContentSize() : veved2d::Size(0, 0);
}

veved2d::Vec2 DisplayManager::getAnchorPoint() const
{
    return _displayRenderNode ? _displayRenderNode->getAnchorPoint() : veved2d::Vec2(0, 0);
}

veved2d::Vec2 DisplayManager::getAnchorPointInPoints() const
{
    return _displayRenderNode ? _displayRenderNode->getAnchorPointInPoints() : veved2d::Vec2(0, 0);
}

} // namespace vevedstudio
