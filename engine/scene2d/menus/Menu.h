#pragma once

#include "engine/base/Value.h"
#include "engine/base/WeakRef.h"
#include "engine/base/Vector.h"
#include "engine/scene2d/nodes/Layer.h"
#include "engine/scene2d/menus/MenuItem.h"

#include <cstdarg>
#include <cstdint>
#include <string>

namespace veved2d {

class Camera;
class Event;
class Touch;

// A layer of menu items: one swallowing one-by-one touch listener finds the
// item under a touch, tracks it while the finger moves and activates it when
// the touch ends on it. The align helpers arrange the items around the
// menu's origin.
class Menu : public Layer {
public:
    enum class State : std::int32_t {
        WAITING = 0,
        TRACKING_TOUCH = 1,
    };

    static Menu* create();
    // The items end with a null.
    static Menu* create(MenuItem* item, ...);
    static Menu* createWithArray(const Vector<MenuItem*>& items);
    static Menu* createWithItems(MenuItem* item, va_list args);

    ~Menu() override;

    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool value) { _enabled = value; }
    // The first visible, enabled item whose rectangle the touch hits seen
    // through the camera; null when none.
    virtual MenuItem* findItemAt(Touch* touch, const Camera* camera);

    // "<Menu | Tag = %d>"
    std::string getDescription() const override;

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    // Forgets the selected item when it is the child.
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void onEnter() override;
    // Ends the tracking of a touch.
    void onExit() override;

    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

    bool init() override;
    bool initWithArray(const Vector<MenuItem*>& items);

    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;

    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    // The number of items of each row, ending with 0. Counts that do not
    // cover the children exactly, or one of 0 or less, are refused with a
    // log line. The va_list forms have names of their own: a literal 0
    // after the first count would otherwise pick them as a null list.
    void alignItemsInColumns(int columns, ...);
    void alignItemsInColumnsWithVaList(int columns, va_list args);
    void alignItemsInColumnsWithArray(const ValueVector& rows);
    // The number of items of each column, ending with 0; checked the same.
    void alignItemsInRows(int rows, ...);
    void alignItemsInRowsWithVaList(int rows, va_list args);
    void alignItemsInRowsWithArray(const ValueVector& columns);

protected:
    template <class>
    friend struct binder::Construct;
    Menu() = default;

    // Whether the counts are all positive and add up to the children.
    bool countsCoverChildren(const ValueVector& counts, const char* caller) const;

    bool _enabled = false;
    State _state = State::WAITING;
    // Plain: a child of this menu, cleared when it is removed.
    MenuItem* _selectedItem = nullptr;
    // The camera a touch began under, which a script can remove meanwhile.
    WeakRef<const Camera> _selectedWithCamera;
};

} // namespace veved2d
