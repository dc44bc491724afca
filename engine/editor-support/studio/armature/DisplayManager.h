#pragma once

// The displays of one bone: a list of decorative displays (display data,
// the node that shows it, colliders) of which at most one is shown.

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/Vector.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"
#include "engine/editor-support/studio/armature/ArmatureDatas.h"
#include "engine/editor-support/studio/armature/Bone.h"

#include <string>

namespace veved2d {
class Node;
}

namespace vevedstudio {

class ColliderDetector;

class DecorativeDisplay : public veved2d::Ref {
public:
    static DecorativeDisplay* create();

    DecorativeDisplay() = default;
    ~DecorativeDisplay() override;

    virtual bool init() { return true; }

    virtual void setDisplay(veved2d::Node* display);
    virtual veved2d::Node* getDisplay() const { return _display.get(); }
    virtual void setDisplayData(DisplayData* data);
    virtual DisplayData* getDisplayData() const { return _displayData.get(); }
    virtual void setColliderDetector(ColliderDetector* detector);
    virtual ColliderDetector* getColliderDetector() const { return _colliderDetector.get(); }

protected:
    veved2d::Retained<veved2d::Node> _display;
    veved2d::Retained<DisplayData> _displayData;
    veved2d::Retained<ColliderDetector> _colliderDetector;
};

class DisplayManager : public veved2d::Ref {
public:
    static DisplayManager* create(Bone* bone);

    // Not initialised (scripts' "new"): without a bone it shows nothing.
    DisplayManager() = default;
    ~DisplayManager() override;

    virtual bool init(Bone* bone);

    virtual void initDisplayList(BoneData* boneData);
    virtual void setCurrentDecorativeDisplay(DecorativeDisplay* decoDisplay);
    virtual DecorativeDisplay* getCurrentDecorativeDisplay() const { return _currentDecoDisplay; }
    // Null outside the list.
    virtual DecorativeDisplay* getDecorativeDisplayByIndex(int index) const;
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }
    virtual bool containPoint(float x, float y);
    virtual bool containPoint(const veved2d::Vec2& point);
    virtual void setForceChangeDisplay(bool force) { _forceChangeDisplay = force; }
    virtual bool isForceChangeDisplay() const { return _forceChangeDisplay; }

    void addDisplay(DisplayData* displayData, int index);
    void addDisplay(veved2d::Node* display, int index);
    // Nothing outside the list.
    void removeDisplay(int index);
    // Hides the shown display and forgets its index, so that any later
    // choice shows one again.
    void dropShownDisplay();
    // An index past the list stores only the force flag; a negative one
    // hides the display.
    void changeDisplayWithIndex(int index, bool force);
    void changeDisplayWithName(const std::string& name, bool force);
    void changeDisplayByIndex(int index, bool force) { changeDisplayWithIndex(index, force); }
    void changeDisplayByName(const std::string& name, bool force) { changeDisplayWithName(name, force); }

    veved2d::Rect getBoundingBox() const;
    veved2d::Size getContentSize() const;
    veved2d::Vec2 getAnchorPoint() const;
    veved2d::Vec2 getAnchorPointInPoints() const;

    int getCurrentDisplayIndex() const { return _displayIndex; }
    veved2d::Node* getDisplayRenderNode() const { return _displayRenderNode.get(); }
    DisplayType getDisplayRenderNodeType() const { return _displayRenderType; }
    const veved2d::Vector<DecorativeDisplay*>& getDecorativeDisplayList() const { return _decoDisplayList; }

    void setBone(Bone* bone) { _bone = bone; }
    Bone* getBone() const { return _bone; }

protected:
    // The element at the index, or a new one appended for any other index.
    DecorativeDisplay* displayAtOrAppended(int index);
    // Removes the node from its parent, or drops a borrowed parent link.
    static void detachDisplayNode(veved2d::Node* node);
public:
    // Drops the parent link of a node its parent does not list (a particle
    // display parented to the armature without being its child).
    static void dropBorrowedParent(veved2d::Node* node);

protected:

    veved2d::Vector<DecorativeDisplay*> _decoDisplayList;
    veved2d::Retained<veved2d::Node> _displayRenderNode;
    DisplayType _displayRenderType = DisplayNone;
    // One of the list's displays; null once the list lets it go.
    veved2d::WeakRef<DecorativeDisplay> _currentDecoDisplay;
    int _displayIndex = -1;
    bool _forceChangeDisplay = false;
    bool _visible = true;
    // The bone holds its display manager: the link back is weak.
    veved2d::WeakRef<Bone> _bone;
};

} // namespace vevedstudio
