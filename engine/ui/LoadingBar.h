#pragma once

#include "engine/ui/Widget.h"

namespace veved2d {
namespace ui {

// The progress bar widget: the percentage of its image that is shown.
class LoadingBar : public Widget {
public:
    static LoadingBar* create();

    ~LoadingBar() override;

    // Clamped to 0..100; stored only when it differs.
    void setPercent(float percent);
    float getPercent() const { return _percent; }

protected:
    LoadingBar();

    float _percent = 100.0f;
};

} // namespace ui
} // namespace veved2d
