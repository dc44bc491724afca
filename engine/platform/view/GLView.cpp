/*
 * Fits a design-sized picture into the platform's frame and turns positions from one into the
 * other. setFrameSize and setDesignResolutionSize store the two sizes; updateDesignResolutionSize
 * derives the scales and the centred viewport, which the viewport, scissor, visible-area and touch
 * methods then read. A new frame size therefore reaches the scales once the design size is set
 * again. Touches go through slot tables shared by the views: begin takes a slot, move looks it up,
 * end or cancel frees it, and a batch leaves as one event through the director.
 */
#include "engine/platform/view/GLView.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventTouch.h"
#include "engine/base/events/Touch.h"
#include "engine/base/math/Mat4.h"
#include "engine/platform/view/GL.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace veved2d {

namespace glview_detail {

// Sides far beyond any screen (and beyond any GL texture, so a texture made
// at such a size is refused by the driver): larger ones do not fit the
// window system's sizes.
constexpr float kMostSide = 65536.0f;

// NaN fails these comparisons and is refused with the negative and oversized values. Zero passes,
// so a caller that divides by a side has to exclude it itself.
bool sidesAllowed(float width, float height, const char* caller)
{
    if (width >= 0.0f && width <= kMostSide && height >= 0.0f && height <= kMostSide)
        return true;
    log("GLView::%s: %g x %g is outside 0 to %g a side", caller, static_cast<double>(width),
        static_cast<double>(height), static_cast<double>(kMostSide));
    return false;
}

// Touch bookkeeping shared by all views: a slot owns the one reference of
// its touch, bit i of the used bits is set while slot i is taken, and the
// map leads from the platform's touch id to the slot.
Touch* s_touches[EventTouch::MAX_TOUCHES] = {};
// With slots 0 and 2 taken this is binary 101, that is 5, and the next touch gets slot 1.
int32_t s_indexBitsUsed = 0;
// An id is present from its begin to its end or cancel. A repeated begin is recognised by its
// presence, a stray move or end by its absence.
std::map<intptr_t, int> s_touchIdReorderMap;

// Gives the lowest free slot and marks it taken at once, so the caller must fill it or give it
// back; -1 when none is free.
int takeUnusedIndex()
{
    for (int i = 0; i < EventTouch::MAX_TOUCHES; ++i) {
        if (!(s_indexBitsUsed & (1 << i))) {
            s_indexBitsUsed |= (1 << i);
            return i;
        }
    }
    return -1;
}

void releaseIndex(int index)
{
    // The range check keeps a -1 from takeUnusedIndex away from the shift, which is undefined for
    // negative counts.
    if (index >= 0 && index < EventTouch::MAX_TOUCHES)
        s_indexBitsUsed &= ~(1 << index);
}

// The events passed in are locals of the touch handlers, so a listener must not keep the pointer
// after the dispatch.
void dispatchTouchEvent(EventTouch* event)
{
    Director::getInstance()->getEventDispatcher()->dispatchEvent(event);
}

} // namespace glview_detail

GLContextAttrs GLView::_glContextAttrs = {0, 0, 0, 0, 0, 0, 0};

void GLView::setGLContextAttrs(GLContextAttrs& glContextAttrs)
{
    // A copy is kept: later changes to the caller's struct have no effect, and neither does a call
    // made after the window exists.
    _glContextAttrs = glContextAttrs;
}

GLContextAttrs GLView::getGLContextAttrs()
{
    return _glContextAttrs;
}

GLView::GLView() = default;

GLView::~GLView()
{
    // Goes through setVR so that a renderer still set gets its cleanup call before it is deleted.
    setVR(nullptr);
}

void GLView::pollInputEvents()
{
    pollEvents();
}

void GLView::setFrameSize(float width, float height)
{
    if (!glview_detail::sidesAllowed(width, height, "setFrameSize"))
        return;
    _screenSize = Size(width, height);
    // The first accepted frame size doubles as the design size, which matches the initial scales
    // of 1. Scales and viewport are not derived here.
    if (_designResolutionSize.equals(Size::ZERO))
        _designResolutionSize = _screenSize;
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy)
{
    // Zero is turned away silently and first, because the scales are quotients by these sides;
    // other bad sizes are logged. Either way the previous design size and policy stay.
    if (width == 0.0f || height == 0.0f || !glview_detail::sidesAllowed(width, height, "setDesignResolutionSize"))
        return;
    _designResolutionSize.setSize(width, height);
    _resolutionPolicy = resolutionPolicy;
    // Under the two FIXED policies this overwrites one design side, so getDesignResolutionSize may
    // differ from what was passed in.
    updateDesignResolutionSize();
}

void GLView::updateDesignResolutionSize()
{
    if (!(_screenSize.width > 0 && _screenSize.height > 0 && _designResolutionSize.width > 0
          && _designResolutionSize.height > 0))
        return;

    // The examples below take a frame of 1440 x 660 and a design of 960 x 640: the scales start as
    // 1.5 and 1.03125.
    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;

    switch (_resolutionPolicy) {
    case ResolutionPolicy::NO_BORDER:
        // The example gives 1.5 on both axes: the picture is 960 high in a frame of 660, so 300
        // units are cut off.
        _scaleX = _scaleY = std::max(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::SHOW_ALL:
        // The example gives 1.03125 on both axes: the picture is 990 wide and leaves a border of
        // 225 on either side.
        _scaleX = _scaleY = std::min(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        _scaleX = _scaleY;
        // 1440 / 1.03125 is 1396.36, rounded up to 1397. Rounding down would leave a thin
        // uncovered strip at the frame's edge.
        _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        _scaleY = _scaleX;
        _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
        break;
    default:
        break;
    }

    const float viewPortW = _designResolutionSize.width * _scaleX;
    const float viewPortH = _designResolutionSize.height * _scaleY;
    // Centres the picture. The origin is negative where the picture exceeds the frame: y is -150
    // in the NO_BORDER example.
    _viewPortRect.setRect((_screenSize.width - viewPortW) / 2, (_screenSize.height - viewPortH) / 2, viewPortW,
                          viewPortH);

    Director* director = Director::getInstance();
    // The new size is stored before the projection is set again, so that setProjection finds it in
    // place.
    director->_winSizeInPoints = getDesignResolutionSize();
    director->_isStatusLabelUpdated = true;
    director->setProjection(director->getProjection());

    // Covers the whole frame, not the centred viewport, and needs a current GL context.
    glViewport(0, 0, static_cast<GLsizei>(_screenSize.width), static_cast<GLsizei>(_screenSize.height));
}

Rect GLView::getInputViewPortRect() const
{
    // A viewport of all zeros means that updateDesignResolutionSize has not yet got past its size
    // check.
    if (_viewPortRect.equals(Rect::ZERO))
        return Rect(0, 0, _screenSize.width, _screenSize.height);
    return _viewPortRect;
}

Size GLView::getVisibleSize() const
{
    // In the 1440 x 660 example at scale 1.5 this is 960 x 440 of the 960 x 640 design.
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const
{
    // Half of what is cut off, in design points: (640 - 440) / 2 puts the visible part at y 100 in
    // that example.
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2,
                    (_designResolutionSize.height - _screenSize.height / _scaleY) / 2);
    return Vec2::ZERO;
}

Rect GLView::getVisibleRect() const
{
    return Rect(getVisibleOrigin(), getVisibleSize());
}

Rect GLView::getSafeAreaRect() const
{
    return getVisibleRect();
}

void GLView::setViewPortInPoints(float x, float y, float w, float h)
{
    // Positions are scaled and then shifted by the viewport's origin; sizes are just scaled. With
    // SHOW_ALL in the example, x 100 becomes 100 * 1.03125 + 225 = 328.125.
    experimental::Viewport viewport(x * _scaleX + _viewPortRect.origin.x, y * _scaleY + _viewPortRect.origin.y,
                                    w * _scaleX, h * _scaleY);
    Camera::setDefaultViewport(viewport);
}

void GLView::setScissorInPoints(float x, float y, float w, float h)
{
    // Scripts and clipping nodes give any float here: clamped, NaN as 0.
    constexpr GLint hi = 2147483520, lo = -hi; // the largest float below 2^31
    // Clamping comes before the conversion because turning a float outside int's range into an int
    // is undefined in C++.
    glScissor(checked::clamp<GLint>(x * _scaleX + _viewPortRect.origin.x, lo, hi).value_or(0),
              checked::clamp<GLint>(y * _scaleY + _viewPortRect.origin.y, lo, hi).value_or(0),
              checked::clamp<GLint>(w * _scaleX, lo, hi).value_or(0),
              checked::clamp<GLint>(h * _scaleY, lo, hi).value_or(0));
}

bool GLView::isScissorEnabled()
{
    return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
}

Rect GLView::getScissorRect() const
{
    GLfloat params[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_SCISSOR_BOX, params);
    // Undoes setScissorInPoints. GL holds whole numbers, so the fractions lost on the way in do
    // not come back.
    const float x = (params[0] - _viewPortRect.origin.x) / _scaleX;
    const float y = (params[1] - _viewPortRect.origin.y) / _scaleY;
    const float w = params[2] / _scaleX;
    const float h = params[3] / _scaleY;
    return Rect(x, y, w, h);
}

std::vector<Touch*> GLView::getAllTouches() const
{
    // The pointers are borrowed: a caller that keeps a touch beyond its end must retain it.
    std::vector<Touch*> touches;
    for (Touch* touch : glview_detail::s_touches) {
        if (touch)
            touches.push_back(touch);
    }
    return touches;
}

void GLView::setVR(VRIRenderer* vrRenderer)
{
    // Without this return, setting the current renderer again would delete it and then go on using
    // it.
    if (_vrImpl == vrRenderer)
        return;
    if (_vrImpl) {
        _vrImpl->cleanup();
        delete _vrImpl;
    }
    if (vrRenderer)
        vrRenderer->setup(this);
    _vrImpl = vrRenderer;
}

void GLView::renderScene(Scene* scene, Renderer* renderer)
{
    if (_vrImpl)
        _vrImpl->render(scene, renderer);
    else
        scene->render(renderer, Mat4::IDENTITY, nullptr);
}

Vec2 GLView::toDesignPoint(float x, float y) const
{
    // Takes off the viewport's origin, then the scale; y keeps its direction. With SHOW_ALL in the
    // example, frame x 225 is design x 0 and 1215 is 960.
    return Vec2((x - _viewPortRect.origin.x) / _scaleX, (y - _viewPortRect.origin.y) / _scaleY);
}

void GLView::handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[])
{
    EventTouch touchEvent;
    for (int i = 0; i < num; ++i) {
        const intptr_t id = ids[i];
        if (glview_detail::s_touchIdReorderMap.count(id))
            continue;
        const int unusedIndex = glview_detail::takeUnusedIndex();
        // With the slots full the touch is dropped. It gets no map entry, so its later moves and
        // its end are ignored as well.
        if (unusedIndex == -1)
            continue;

        Touch* touch = new Touch();
        glview_detail::s_touches[unusedIndex] = touch;
        const Vec2 point = toDesignPoint(xs[i], ys[i]);
        // Listeners see the slot number as the touch's id, not the platform's id.
        touch->setTouchInfo(unusedIndex, point.x, point.y);
        glview_detail::s_touchIdReorderMap.emplace(id, unusedIndex);
        touchEvent.getTouches().push_back(touch);
    }
    if (touchEvent.getTouches().empty())
        return;
    touchEvent.setEventCode(EventTouch::EventCode::BEGAN);
    glview_detail::dispatchTouchEvent(&touchEvent);
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[], float fs[], float ms[])
{
    EventTouch touchEvent;
    for (int i = 0; i < num; ++i) {
        const auto found = glview_detail::s_touchIdReorderMap.find(ids[i]);
        if (found == glview_detail::s_touchIdReorderMap.end())
            continue;
        Touch* touch = glview_detail::s_touches[found->second];
        if (!touch)
            continue;
        const Vec2 point = toDesignPoint(xs[i], ys[i]);
        // A missing force array counts as force 0 for the touches of the batch.
        touch->setTouchInfo(found->second, point.x, point.y, fs ? fs[i] : 0.0f, ms ? ms[i] : 0.0f);
        touchEvent.getTouches().push_back(touch);
    }
    if (touchEvent.getTouches().empty())
        return;
    touchEvent.setEventCode(EventTouch::EventCode::MOVED);
    glview_detail::dispatchTouchEvent(&touchEvent);
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[])
{
    handleTouchesMove(num, ids, xs, ys, nullptr, nullptr);
}

void GLView::handleTouchesOfEndOrCancel(TouchEndKind kind, int num, intptr_t ids[], float xs[], float ys[])
{
    EventTouch touchEvent;
    for (int i = 0; i < num; ++i) {
        const auto found = glview_detail::s_touchIdReorderMap.find(ids[i]);
        if (found == glview_detail::s_touchIdReorderMap.end())
            continue;
        const int index = found->second;
        Touch* touch = glview_detail::s_touches[index];
        if (touch) {
            const Vec2 point = toDesignPoint(xs[i], ys[i]);
            touch->setTouchInfo(index, point.x, point.y);
            touchEvent.getTouches().push_back(touch);
        }
        // Slot, bit and map entry are cleared together and before the dispatch, so a touch begun
        // from inside a listener can already reuse them. The erase comes last because it
        // invalidates the iterator.
        glview_detail::s_touches[index] = nullptr;
        glview_detail::releaseIndex(index);
        glview_detail::s_touchIdReorderMap.erase(found);
    }
    if (touchEvent.getTouches().empty())
        return;
    touchEvent.setEventCode(kind == TouchEndKind::ENDED ? EventTouch::EventCode::ENDED
                                                        : EventTouch::EventCode::CANCELLED);
    // The slots gave up their references: a touch lives on only where a
    // listener kept it.
    const std::vector<Touch*> finished = touchEvent.getTouches();
    glview_detail::dispatchTouchEvent(&touchEvent);
    // Released after the dispatch, since the listeners still read these touches during it.
    for (Touch* touch : finished)
        touch->release();
}

void GLView::handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[])
{
    handleTouchesOfEndOrCancel(TouchEndKind::ENDED, num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[])
{
    handleTouchesOfEndOrCancel(TouchEndKind::CANCELLED, num, ids, xs, ys);
}

} // namespace veved2d
