#pragma once

// A view without a window for frame loops in tests. What it sees is kept
// in a record that outlives the view (the director's purge deletes it).

#include "engine/base/Director.h"
#include "engine/platform/view/GLView.h"

namespace testsupport {

struct ViewRecord {
    int ends = 0;
    int swaps = 0;
    int polls = 0;
    int closeChecks = 0;
    // windowShouldClose turns true at this check (never when negative).
    int closeAtCheck = -1;
    bool deleted = false;
};

class HeadlessGLView : public veved2d::GLView {
public:
    // One reference, the caller's.
    HeadlessGLView(float frameWidth, float frameHeight, ViewRecord* record)
        : _record(record)
    {
        setFrameSize(frameWidth, frameHeight);
    }
    ~HeadlessGLView() override
    {
        if (_record)
            _record->deleted = true;
    }

    // Gives up the reference of whoever set the view, as desktop views do.
    void end() override
    {
        if (_record)
            ++_record->ends;
        release();
    }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override
    {
        if (_record)
            ++_record->swaps;
    }
    void setIMEKeyboardState(bool) override {}
    bool windowShouldClose() override
    {
        if (!_record)
            return false;
        const int check = _record->closeChecks++;
        return _record->closeAtCheck >= 0 && check >= _record->closeAtCheck;
    }
    void pollEvents() override
    {
        if (_record)
            ++_record->polls;
    }
    void* getWin32Window() override { return nullptr; }

private:
    ViewRecord* _record;
};

// Gives the director a new headless view of width x height points, fitted
// exactly; the director holds the only reference.
inline void installHeadlessView(veved2d::Director* director, float width, float height, ViewRecord* record)
{
    auto* view = new HeadlessGLView(width, height, record);
    view->setDesignResolutionSize(width, height, veved2d::ResolutionPolicy::EXACT_FIT);
    director->setOpenGLView(view);
    view->release();
}

} // namespace testsupport
