/*
 * Creates progress bars and keeps their percentage within range.
 */
#include "engine/ui/LoadingBar.h"

#include <algorithm>

namespace veved2d {
namespace ui {

LoadingBar* LoadingBar::create()
{
    auto* bar = new LoadingBar();
    if (bar->init()) {
        bar->autorelease();
        return bar;
    }
    delete bar;
    return nullptr;
}

LoadingBar::LoadingBar() = default;

LoadingBar::~LoadingBar() = default;

void LoadingBar::setPercent(float percent)
{
    // 130 becomes 100 and -5 becomes 0; NaN also becomes 0, because max keeps its first argument
    // when the comparison fails.
    const float clamped = std::min(100.0f, std::max(0.0f, percent));
    if (clamped == _percent)
        return;
    _percent = clamped;
}

} // namespace ui
} // namespace veved2d
