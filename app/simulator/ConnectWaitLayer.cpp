/*
 * Builds the whole waiting screen in the constructor and afterwards changes only the status text
 * and the button's animation. The design resolution is set first, because the layout then reads
 * visibleRect(), which asks the GL view anew and leaves the answer in a file-wide copy for
 * getCachedVisibleRect(). Each embedded picture goes from bytes to an Image, to a cached texture,
 * to a sprite. Two paths lead on from there: a touch on the play button sets up the runtime and
 * starts the script, and the per-frame update copies the upload server's current file name into
 * the status label.
 */
#include "app/simulator/ConnectWaitLayer.h"

#include <cstddef>
#include <cstdio>

#include "app/SimulatorSettingsReader.h"
#include "app/simulator/ConsoleCommand.h"
#include "app/simulator/RuntimeEngine.h"
#include "app/simulator/UploadServer.h"
#include "engine/base/Director.h"
#include "engine/base/Version.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/Touch.h"
#include "engine/platform/view/GLView.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/actions/IntervalActions.h"

// The pictures, generated at build time (tools/connect-wait-art).
extern const unsigned char kConnectWaitLandscapeBackground[];
extern const size_t kConnectWaitLandscapeBackgroundSize;
extern const unsigned char kConnectWaitPortraitBackground[];
extern const size_t kConnectWaitPortraitBackgroundSize;
extern const unsigned char kConnectWaitPlayButton[];
extern const size_t kConnectWaitPlayButtonSize;
extern const unsigned char kConnectWaitShine[];
extern const size_t kConnectWaitShineSize;

using veved2d::Director;
using veved2d::Vec2;

namespace {

// One copy for the whole process, not one per layer. While the director has no GL view it keeps
// its last value, so positions then come from that or from zeros.
veved2d::Rect s_visibleRect(0, 0, 0, 0);

// Read anew for every position.
const veved2d::Rect& visibleRect()
{
    if (veved2d::GLView* view = Director::getInstance()->getOpenGLView())
        s_visibleRect = view->getVisibleRect();
    return s_visibleRect;
}

// The caller takes over the reference made by new; the constructor hands it to a Retained member
// through adopt, so nothing is released here.
veved2d::Image* decodePicture(const unsigned char* data, size_t size)
{
    auto* image = new veved2d::Image();
    image->initWithImageData(data, static_cast<ssize_t>(size));
    return image;
}

// The key names the texture in the director's cache. The constructor tests each returned sprite
// for null before it uses it.
veved2d::Sprite* cachedSprite(veved2d::Image* image, const std::string& key)
{
    veved2d::Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image, key);
    return veved2d::Sprite::createWithTexture(texture);
}

} // namespace

// The constructor does the complete set-up, init() included, so no further call is needed here. A
// caller that keeps the layer must retain it or add it to a parent.
ConnectWaitLayer* ConnectWaitLayer::create()
{
    auto* layer = new ConnectWaitLayer();
    layer->autorelease();
    return layer;
}

veved2d::Rect ConnectWaitLayer::getCachedVisibleRect()
{
    return s_visibleRect;
}

ConnectWaitLayer::ConnectWaitLayer()
{
    init();
    Director* director = Director::getInstance();
    veved2d::GLView* view = director->getOpenGLView();
    const bool landscape = SimulatorSettingsReader::getInstance()->isLandscape();

    // Must come before the first visibleRect() call: the positions below are in design units, and
    // a rectangle read earlier would belong to the previous resolution.
    if (landscape) {
        _imagebg.adopt(decodePicture(kConnectWaitLandscapeBackground, kConnectWaitLandscapeBackgroundSize));
        if (view)
            view->setDesignResolutionSize(1280, 800, veved2d::ResolutionPolicy::EXACT_FIT);
    } else {
        _imagebg.adopt(decodePicture(kConnectWaitPortraitBackground, kConnectWaitPortraitBackgroundSize));
        if (view)
            view->setDesignResolutionSize(800, 1280, veved2d::ResolutionPolicy::FIXED_HEIGHT);
    }
    veved2d::Sprite* background = cachedSprite(_imagebg.get(), "play_background");
    if (background) {
        background->setAnchorPoint(Vec2(0.5f, 0.5f));
        background->setPosition(Vec2(visibleRect().origin.x + visibleRect().size.width / 2,
                                     visibleRect().origin.y + visibleRect().size.height / 2));
        // The z-orders stack the screen: background 9000, labels 9001 to 9003, shine 9998 and the
        // button 9999, so the shine glows from behind the button.
        addChild(background, 9000);
    }

    _imageplay.adopt(decodePicture(kConnectWaitPlayButton, kConnectWaitPlayButtonSize));
    _playButton = cachedSprite(_imageplay.get(), "play_enable");
    if (_playButton)
        addChild(_playButton, 9999);

    _imageShine.adopt(decodePicture(kConnectWaitShine, kConnectWaitShineSize));
    veved2d::Sprite* shine = cachedSprite(_imageShine.get(), "shine");
    if (shine) {
        shine->setOpacity(0);
        // One round lasts 0.4 + 4 x 0.8 + 0.4 = 4 seconds. It begins and ends at opacity 0, so the
        // repeat shows no jump.
        shine->runAction(veved2d::RepeatForever::create(veved2d::Sequence::create(
            veved2d::DelayTime::create(0.4f), veved2d::FadeTo::create(0.8f, 200), veved2d::FadeTo::create(0.8f, 255),
            veved2d::FadeTo::create(0.8f, 200), veved2d::FadeTo::create(0.8f, 0), veved2d::DelayTime::create(0.4f),
            nullptr)));
        addChild(shine, 9998);
    }

    std::string ip = getLocalIPAddress();
    if (ip.empty())
        ip = "0.0.0.0";
    auto* ipLabel = veved2d::Label::createWithSystemFont("IP: " + ip, "", 72);
    ipLabel->setAnchorPoint(Vec2(0, 0));
    // With a visible rectangle of 1280 by 800 at the origin this is (72, 600), and the status
    // label, placed 72 lower, lands at (72, 528).
    ipLabel->setPosition(Vec2(visibleRect().origin.x + 72, visibleRect().origin.y + visibleRect().size.height - 200));
    addChild(ipLabel, 9001);

    char versionText[128];
    // snprintf cuts the text at 127 characters plus the terminator, so long version strings are
    // shortened and can not overrun the buffer.
    std::snprintf(versionText, sizeof(versionText), "runtimeVersion:%s \nengineVersion:%s",
                  RuntimeEngine::getInstance()->getRuntimeVersion().c_str(), veved2d::veved2dVersion());
    auto* versionLabel = veved2d::Label::createWithSystemFont(versionText, "", 24);
    versionLabel->setAnchorPoint(Vec2(0, 0));
    // The anchor is the lower left corner, so the label's own width has to be taken off to bring
    // it to the right edge. A width of 300.7 is cut to 300, which on a 1280 wide screen gives x =
    // 980.
    const int versionWidth = static_cast<int>(versionLabel->getContentSize().width);
    versionLabel->setPosition(Vec2(visibleRect().origin.x + visibleRect().size.width - versionWidth,
                                   visibleRect().origin.y));
    versionLabel->setHorizontalAlignment(veved2d::TextHAlignment::LEFT);
    addChild(versionLabel, 9002);

    _statusLabel = veved2d::Label::createWithSystemFont("waiting for debugger to connect ...", "", 36);
    _statusLabel->setAnchorPoint(Vec2(0, 0));
    _statusLabel->setPosition(Vec2(visibleRect().origin.x + 72, ipLabel->getPositionY() - 72));
    _statusLabel->setHorizontalAlignment(veved2d::TextHAlignment::LEFT);
    addChild(_statusLabel, 9003);

    const Vec2 buttonPosition = landscape ? Vec2(902, 400) : Vec2(400, 500);
    if (_playButton)
        _playButton->setPosition(buttonPosition);
    // The same point as the button, so both pictures stay centred on each other; a new button
    // position must be given to both.
    if (shine)
        shine->setPosition(buttonPosition);

    if (_playButton) {
        auto* listener = veved2d::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](veved2d::Touch* touch, veved2d::Event*) {
            if (!hitsPlayButton(touch))
                return false;
            // Stops the animation of an earlier tap. ScaleBy is relative to the current scale, but
            // the closing ScaleTo is absolute: a tap arriving at scale 0.95 shrinks to 0.855 and
            // still ends at 1.0.
            _playButton->stopAllActions();
            _playButton->runAction(veved2d::Sequence::createWithTwoActions(veved2d::ScaleBy::create(0.05f, 0.9f),
                                                                           veved2d::ScaleTo::create(0.125f, 1.0f)));
            return true;
        };
        listener->onTouchEnded = [this](veved2d::Touch* touch, veved2d::Event*) {
            // The release is tested again, so a finger that slides off the button before lifting
            // starts nothing.
            if (!hitsPlayButton(touch))
                return;
            RuntimeEngine::getInstance()->setupRuntime();
            RuntimeEngine::getInstance()->startScript(std::string());
        };
        // The callbacks hold a plain this, so the listener must not outlive the layer. It is bound
        // to the button, which is the layer's child.
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, _playButton);
    }

    scheduleUpdate();
}

ConnectWaitLayer::~ConnectWaitLayer() = default;

bool ConnectWaitLayer::hitsPlayButton(veved2d::Touch* touch) const
{
    // The touch goes from view coordinates to GL coordinates and then into the button's own space.
    // The button's position and its current animation scale are thereby accounted for, and the
    // plain content size is enough for the test.
    const Vec2 gl = Director::getInstance()->convertToGL(touch->getLocationInView());
    const Vec2 local = _playButton->convertToNodeSpace(gl);
    const veved2d::Size size = _playButton->getContentSize();
    return veved2d::Rect(0, 0, size.width, size.height).containsPoint(local);
}

void ConnectWaitLayer::update(float /*dt*/)
{
    const std::string file = UploadServer::getInstance()->getCurrentFile();
    // An empty name leaves the label alone, so the last file stays visible between uploads. The
    // comparison avoids setting the same text again each frame.
    if (!file.empty() && file != _statusLabel->getString())
        _statusLabel->setString(file);
}
