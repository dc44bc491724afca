#pragma once

// One finger (touch id 1 unless given) at world (GL) points, sent through a
// view into the director's real event dispatcher.

#include "engine/base/Director.h"
#include "engine/base/math/Vec2.h"
#include "engine/platform/view/GLView.h"

#include <cstdint>

namespace testsupport {

class Finger {
public:
    enum class Phase { Begin, Move, End, Cancel };

    explicit Finger(intptr_t id = 1)
        : _id(id)
    {
    }

    void send(veved2d::GLView* view, veved2d::Director* director, Phase phase, const veved2d::Vec2& world)
    {
        const veved2d::Vec2 point = director->convertToUI(world);
        intptr_t id = _id;
        float x = point.x;
        float y = point.y;
        switch (phase) {
        case Phase::Begin:
            view->handleTouchesBegin(1, &id, &x, &y);
            _down = true;
            break;
        case Phase::Move:
            view->handleTouchesMove(1, &id, &x, &y);
            break;
        case Phase::End:
            view->handleTouchesEnd(1, &id, &x, &y);
            _down = false;
            break;
        case Phase::Cancel:
            view->handleTouchesCancel(1, &id, &x, &y);
            _down = false;
            break;
        }
        _last = world;
    }

    // A finger left down would stay in the view's process-wide table.
    void lift(veved2d::GLView* view, veved2d::Director* director)
    {
        if (_down)
            send(view, director, Phase::Cancel, _last);
    }

private:
    intptr_t _id;
    bool _down = false;
    veved2d::Vec2 _last;
};

} // namespace testsupport
