#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/Geometry.h"
#include "engine/scene2d/nodes/Layer.h"

namespace veved2d {
class Image;
class Label;
class Sprite;
class Touch;
} // namespace veved2d

// The screen the debug runtime shows while it waits for a development tool:
// background, pulsing play button, IP address, status line and versions.
// The status line names the file the upload server writes; a tap on the
// button starts the project at once. The pictures are compiled in.
class ConnectWaitLayer : public veved2d::Layer {
public:
    // Autoreleased.
    static ConnectWaitLayer* create();

    ConnectWaitLayer();
    ~ConnectWaitLayer() override;

    void update(float dt) override;

    veved2d::Sprite* getPlayButton() const { return _playButton; }
    veved2d::Label* getStatusLabel() const { return _statusLabel; }

    // The GL view's visible rectangle as the layout last read it; the zero
    // rectangle before any layout.
    static veved2d::Rect getCachedVisibleRect();

private:
    bool hitsPlayButton(veved2d::Touch* touch) const;

    veved2d::Retained<veved2d::Image> _imagebg;
    veved2d::Retained<veved2d::Image> _imageplay;
    veved2d::Retained<veved2d::Image> _imageShine;
    // Plain: a child of this layer, kept by its child list.
    veved2d::Label* _statusLabel = nullptr;
    // Plain: a child of this layer, kept by its child list.
    veved2d::Sprite* _playButton = nullptr;
};
