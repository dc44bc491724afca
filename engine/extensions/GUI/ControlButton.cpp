/*
 * A push button that keeps a title, title colour, title node and background for each control state
 * and shows the set that fits the current one. Registered title nodes and backgrounds are hidden
 * children; needsLayout picks one of each, with NORMAL as the fallback, sizes the background and
 * makes the button as large as both together. The touch handlers turn touches into highlight
 * changes and control events, which the base class delivers. The create functions all end in
 * initWithLabelAndBackgroundSprite, which has to set _parentInited before any layout takes effect.
 */
#include "engine/extensions/GUI/ControlButton.h"

#include "engine/base/Log.h"
#include "engine/base/events/Touch.h"
#include "engine/extensions/GUI/ControlUtils.h"
#include "engine/scene2d/nodes/Protocols.h"
#include "engine/scene2d/actions/IntervalActions.h"
#include "engine/scene2d/text/Label.h"
#include "engine/ui/widget/Scale9Sprite.h"

namespace veved2d {
namespace extension {

namespace {

// Getters that return a reference need a string that outlives the call when there is no font name
// to give.
const std::string& emptyString()
{
    static const std::string empty;
    return empty;
}

// Runs the given init on a fresh button. Success hands it to the autorelease pool; failure deletes
// it, so callers get null and own nothing.
template <class Init>
ControlButton* createButton(ControlButton* button, Init init)
{
    if (init(button)) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

} // namespace

ControlButton::ControlButton() = default;

ControlButton::~ControlButton()
{
    _titleLabel.reset();
    _backgroundSprite.reset();
    _backgroundSpriteDispatchTable.clear();
    _titleLabelDispatchTable.clear();
}

ControlButton* ControlButton::create()
{
    return createButton(new ControlButton(), [](ControlButton* b) { return b->init(); });
}

ControlButton* ControlButton::create(Node* label, ui::Scale9Sprite* backgroundSprite)
{
    return create(label, backgroundSprite, true);
}

ControlButton* ControlButton::create(Node* label, ui::Scale9Sprite* backgroundSprite, bool adjustBackGroundSize)
{
    return createButton(new ControlButton(), [&](ControlButton* b) {
        return b->initWithLabelAndBackgroundSprite(label, backgroundSprite, adjustBackGroundSize);
    });
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize)
{
    return createButton(new ControlButton(), [&](ControlButton* b) {
        return b->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize);
    });
}

ControlButton* ControlButton::create(ui::Scale9Sprite* sprite)
{
    return createButton(new ControlButton(), [&](ControlButton* b) { return b->initWithBackgroundSprite(sprite); });
}

bool ControlButton::init()
{
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", "Helvetica", 12),
                                            ui::Scale9Sprite::create(), true);
}

// Passing false keeps the background at its own preferred size instead of fitting it to the title,
// which is empty at first.
bool ControlButton::initWithBackgroundSprite(ui::Scale9Sprite* sprite)
{
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", "Arial", 30), sprite, false);
}

bool ControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                        float fontSize)
{
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont(title, fontName, fontSize),
                                            ui::Scale9Sprite::create(), true);
}

bool ControlButton::initWithLabelAndBackgroundSprite(Node* node, ui::Scale9Sprite* backgroundSprite,
                                                     bool adjustBackGroundSize)
{
    // A null node also casts to null, so one test turns away both a missing title and a node that
    // is not a label.
    auto* label = dynamic_cast<LabelProtocol*>(node);
    if (!label || !backgroundSprite) {
        log("ControlButton: the title must be a label and the background must not be null");
        return false;
    }
    if (!Control::init())
        return false;

    _isPushed = false;
    // From here on needsLayout does its work. The next setters already trigger it while the tables
    // are empty, which is why it has to cope with null nodes.
    _parentInited = true;
    // A zero size switches background adjusting on, so the caller's choice has to be set after
    // this line, or it would be lost.
    setPreferredSize(Size::ZERO);
    setAdjustBackgroundImage(adjustBackGroundSize);
    _zoomOnTouchDown = true;
    _scaleRatio = 1.1f;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));

    setTitleLabel(node);
    setBackgroundSprite(backgroundSprite);
    setColor(Color3B(255, 255, 255));
    setOpacity(255);
    setOpacityModifyRGB(true);

    setTitleForState(label->getString(), State::NORMAL);
    // The label's own colour is still intact: setColor above reaches registered nodes only, and
    // this label is not registered until the next line. Registering it first would let the layout
    // paint it with the white fallback.
    setTitleColorForState(node->getColor(), State::NORMAL);
    setTitleLabelForState(node, State::NORMAL);
    setBackgroundSpriteForState(backgroundSprite, State::NORMAL);
    setLabelAnchorPoint(Vec2(0.5f, 0.5f));

    needsLayout();
    return true;
}

void ControlButton::setMargins(int marginH, int marginV)
{
    _marginV = marginV;
    _marginH = marginH;
    needsLayout();
}

void ControlButton::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    needsLayout();
}

void ControlButton::setSelected(bool selected)
{
    Control::setSelected(selected);
    needsLayout();
}

void ControlButton::setHighlighted(bool highlighted)
{
    // The state changes before the base call because the base setter already triggers a layout,
    // which reads _state.
    _state = highlighted ? State::HIGHLIGHTED : State::NORMAL;
    Control::setHighlighted(highlighted);

    // A zoom still running would compete with the new one over the scale.
    if (Action* action = getActionByTag(kZoomActionTag))
        stopAction(action);
    needsLayout();
    if (_zoomOnTouchDown) {
        // Only a highlighted, enabled and unselected button grows; in the other cases it returns
        // to 1. With the initial ratio of 1.1, a press enlarges it by a tenth within 0.05 seconds.
        // The target is absolute, so quick presses do not add up.
        const float scaleValue = (isHighlighted() && isEnabled() && !isSelected()) ? _scaleRatio : 1.0f;
        Action* zoomAction = ScaleTo::create(0.05f, scaleValue);
        zoomAction->setTag(kZoomActionTag);
        runAction(zoomAction);
    }
}

// setPreferredSize writes the same flag, so the later of the two calls decides.
void ControlButton::setAdjustBackgroundImage(bool adjustBackgroundImage)
{
    _doesAdjustBackgroundImage = adjustBackgroundImage;
    needsLayout();
}

void ControlButton::setPreferredSize(const Size& size)
{
    // Only a size that is zero both ways means "follow the title". A size such as 120 by 0 turns
    // adjusting off, and needsLayout takes a dimension that the sprite reports as zero or less
    // from the title.
    if (size.width == 0.0f && size.height == 0.0f) {
        _doesAdjustBackgroundImage = true;
    } else {
        _doesAdjustBackgroundImage = false;
        for (auto& entry : _backgroundSpriteDispatchTable)
            entry.second->setPreferredSize(size);
    }
    // Kept so that backgrounds registered later get this size as well.
    _preferredSize = size;
    needsLayout();
}

void ControlButton::setLabelAnchorPoint(const Vec2& labelAnchorPoint)
{
    _labelAnchorPoint = labelAnchorPoint;
    if (_titleLabel)
        _titleLabel->setAnchorPoint(labelAnchorPoint);
}

// Changes only which node counts as shown. The next layout chooses again from the table, so a
// lasting title has to go through setTitleLabelForState.
void ControlButton::setTitleLabel(Node* label)
{
    _titleLabel = label;
}

void ControlButton::setBackgroundSprite(ui::Scale9Sprite* sprite)
{
    _backgroundSprite = sprite;
}

// A state without a title of its own uses NORMAL's: with only NORMAL set to "Play", HIGHLIGHTED
// gives "Play" too.
std::string ControlButton::getTitleForState(State state)
{
    auto found = _titleDispatchTable.find(static_cast<int>(state));
    if (found != _titleDispatchTable.end())
        return found->second;
    found = _titleDispatchTable.find(static_cast<int>(State::NORMAL));
    if (found != _titleDispatchTable.end())
        return found->second;
    return std::string();
}

void ControlButton::setTitleForState(const std::string& title, State state)
{
    // An empty title just removes the entry, so the state falls back to NORMAL's title and does
    // not become blank.
    _titleDispatchTable.erase(static_cast<int>(state));
    if (!title.empty())
        _titleDispatchTable[static_cast<int>(state)] = title;
    if (getState() == state)
        needsLayout();
}

Color3B ControlButton::getTitleColorForState(State state) const
{
    auto found = _titleColorDispatchTable.find(static_cast<int>(state));
    if (found != _titleColorDispatchTable.end())
        return found->second;
    found = _titleColorDispatchTable.find(static_cast<int>(State::NORMAL));
    if (found != _titleColorDispatchTable.end())
        return found->second;
    // White is the last resort, when neither the state nor NORMAL has a colour.
    return Color3B(255, 255, 255);
}

void ControlButton::setTitleColorForState(const Color3B& color, State state)
{
    _titleColorDispatchTable[static_cast<int>(state)] = color;
    if (getState() == state)
        needsLayout();
}

Node* ControlButton::getTitleLabelForState(State state)
{
    // The lookup relies on the table giving null for an absent key. The result is null when NORMAL
    // has no node either, and callers have to allow for that.
    if (Node* title = _titleLabelDispatchTable.at(static_cast<int>(state)))
        return title;
    return _titleLabelDispatchTable.at(static_cast<int>(State::NORMAL));
}

void ControlButton::setTitleLabelForState(Node* titleLabel, State state)
{
    if (!titleLabel) {
        log("ControlButton::setTitleLabelForState: the title node is null");
        return;
    }
    // The same node again may have no other owner than the table.
    titleLabel->retain();
    if (Node* previous = _titleLabelDispatchTable.at(static_cast<int>(state))) {
        // The old node leaves the children as well as the table; otherwise it would stay in the
        // button with nothing left to manage it.
        removeChild(previous, true);
        _titleLabelDispatchTable.erase(static_cast<int>(state));
    }
    _titleLabelDispatchTable.insert(static_cast<int>(state), titleLabel);
    // Starts hidden because nodes for several states share the button; needsLayout shows the
    // chosen one.
    titleLabel->setVisible(false);
    titleLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Order 1 draws the title above the backgrounds, which are added with the default order.
    addChild(titleLabel, 1);
    titleLabel->release();
    if (getState() == state)
        needsLayout();
}

// Builds a new label at size 12 in place of the state's old one, so a size given through
// setTitleTTFSizeForState has to be set after the font.
void ControlButton::setTitleTTFForState(const std::string& fontName, State state)
{
    setTitleLabelForState(Label::createWithSystemFont(getTitleForState(state), fontName, 12), state);
}

const std::string& ControlButton::getTitleTTFForState(State state)
{
    if (auto* label = dynamic_cast<Label*>(getTitleLabelForState(state)))
        return label->getSystemFontName();
    return emptyString();
}

void ControlButton::setTitleTTFSizeForState(float size, State state)
{
    // A state without its own label resolves to NORMAL's, and the new size then applies to that
    // shared label.
    if (auto* label = dynamic_cast<Label*>(getTitleLabelForState(state)))
        label->setSystemFontSize(size);
}

float ControlButton::getTitleTTFSizeForState(State state)
{
    if (auto* label = dynamic_cast<Label*>(getTitleLabelForState(state)))
        return label->getSystemFontSize();
    return 0.0f;
}

void ControlButton::setTitleBMFontForState(const std::string& fntFile, State state)
{
    setTitleLabelForState(
        Label::createWithBMFont(fntFile, getTitleForState(state), TextHAlignment::LEFT, 0, Vec2::ZERO), state);
}

const std::string& ControlButton::getTitleBMFontForState(State state)
{
    if (auto* label = dynamic_cast<Label*>(getTitleLabelForState(state)))
        return label->getBMFontFilePath();
    return emptyString();
}

ui::Scale9Sprite* ControlButton::getBackgroundSpriteForState(State state)
{
    if (ui::Scale9Sprite* sprite = _backgroundSpriteDispatchTable.at(static_cast<int>(state)))
        return sprite;
    return _backgroundSpriteDispatchTable.at(static_cast<int>(State::NORMAL));
}

void ControlButton::setBackgroundSpriteForState(ui::Scale9Sprite* sprite, State state)
{
    if (!sprite) {
        log("ControlButton::setBackgroundSpriteForState: the background is null");
        return;
    }
    // The table may hold the last reference to this sprite. If it is registered again for the same
    // state, erasing the entry would destroy it before it is put back.
    sprite->retain();
    if (ui::Scale9Sprite* previous = _backgroundSpriteDispatchTable.at(static_cast<int>(state))) {
        removeChild(previous, true);
        _backgroundSpriteDispatchTable.erase(static_cast<int>(state));
    }
    _backgroundSpriteDispatchTable.insert(static_cast<int>(state), sprite);
    sprite->setVisible(false);
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(sprite);
    sprite->release();

    if (_preferredSize.width != 0.0f || _preferredSize.height != 0.0f) {
        // A different size first, so that the nine slices are laid out again.
        sprite->setPreferredSize(Size(_preferredSize.width + 1.0f, _preferredSize.height + 1.0f));
        sprite->setPreferredSize(_preferredSize);
    }
    if (getState() == state)
        needsLayout();
}

void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, State state)
{
    setBackgroundSpriteForState(ui::Scale9Sprite::createWithSpriteFrame(spriteFrame), state);
}

void ControlButton::needsLayout()
{
    if (!_parentInited)
        return;
    // The old pair is hidden before the lookups below replace the pointers. Afterwards the
    // previous state's nodes could no longer be reached and would stay visible beside the new
    // ones.
    if (_titleLabel)
        _titleLabel->setVisible(false);
    if (_backgroundSprite)
        _backgroundSprite->setVisible(false);

    setLabelAnchorPoint(_labelAnchorPoint);

    _currentTitle = getTitleForState(_state);
    _currentTitleColor = getTitleColorForState(_state);
    setTitleLabel(getTitleLabelForState(_state));

    auto* label = dynamic_cast<LabelProtocol*>(_titleLabel.get());
    // With no title stored for the state or for NORMAL, the label keeps the text it has.
    if (label && !_currentTitle.empty())
        label->setString(_currentTitle);

    // This centre comes from the old content size and is only provisional. Its purpose is to put
    // both nodes on one point, so that the union of their boxes below measures their real overlap.
    const Vec2 centre(getContentSize().width / 2, getContentSize().height / 2);
    if (_titleLabel) {
        _titleLabel->setColor(_currentTitleColor);
        _titleLabel->setPosition(centre);
    }

    setBackgroundSprite(getBackgroundSpriteForState(_state));
    if (_backgroundSprite)
        _backgroundSprite->setPosition(centre);

    Size titleLabelSize;
    if (_titleLabel)
        titleLabelSize = _titleLabel->getBoundingBox().size;

    if (_backgroundSprite) {
        if (_doesAdjustBackgroundImage) {
            // The margins count on both sides: a title of 80 by 20 with margins 8 and 4 gives a
            // background of 96 by 28.
            _backgroundSprite->setContentSize(Size(titleLabelSize.width + static_cast<float>(_marginH) * 2,
                                                   titleLabelSize.height + static_cast<float>(_marginV) * 2));
        } else {
            // A missing dimension comes from the title: a preferred size of 0 by 50 with a title
            // of 80 by 20 gives 80 by 50.
            Size preferredSize = _backgroundSprite->getPreferredSize();
            if (preferredSize.width <= 0)
                preferredSize.width = titleLabelSize.width;
            if (preferredSize.height <= 0)
                preferredSize.height = titleLabelSize.height;
            _backgroundSprite->setContentSize(preferredSize);
        }
    }

    Rect rectTitle;
    if (_titleLabel)
        rectTitle = _titleLabel->getBoundingBox();
    Rect rectBackground;
    if (_backgroundSprite)
        rectBackground = _backgroundSprite->getBoundingBox();
    // The button has to cover both nodes. With centred anchors, a title of 120 by 20 on a
    // background of 100 by 40 makes it 120 by 40, so the title may stick out of the background and
    // still be touched.
    const Rect maxRect = ControlUtils::rectUnion(rectTitle, rectBackground);
    setContentSize(Size(maxRect.size.width, maxRect.size.height));

    // The new content size has moved the centre, so both nodes are placed again before they are
    // shown.
    const Vec2 newCentre(getContentSize().width / 2, getContentSize().height / 2);
    if (_titleLabel) {
        _titleLabel->setPosition(newCentre);
        _titleLabel->setVisible(true);
    }
    if (_backgroundSprite) {
        _backgroundSprite->setPosition(newCentre);
        _backgroundSprite->setVisible(true);
    }
}

bool ControlButton::handleTouchBegan(Touch* touch, Event*)
{
    if (!isTouchInside(touch) || !isEnabled() || !isVisible() || !hasVisibleParents())
        return false;
    for (Node* c = _parent; c; c = c->getParent()) {
        if (!c->isVisible())
            return false;
    }
    // The pushed flag and the highlight are set before the event goes out, so actions see the
    // button already pressed. Returning true claims the touch, and the later handlers depend on
    // that.
    _isPushed = true;
    setHighlighted(true);
    sendActionsForControlEvents(EventType::TOUCH_DOWN);
    return true;
}

void ControlButton::handleTouchMoved(Touch* touch, Event*)
{
    // A button that is disabled or selected during the touch loses its highlight and sends no drag
    // events.
    if (!isEnabled() || !isPushed() || isSelected()) {
        if (isHighlighted())
            setHighlighted(false);
        return;
    }
    // The highlight flag remembers whether the touch was inside at the last move. After a press,
    // moves that are inside, outside, outside and inside send DRAG_INSIDE, DRAG_EXIT, DRAG_OUTSIDE
    // and DRAG_ENTER.
    const bool isTouchMoveInside = isTouchInside(touch);
    if (isTouchMoveInside && !isHighlighted()) {
        setHighlighted(true);
        sendActionsForControlEvents(EventType::DRAG_ENTER);
    } else if (isTouchMoveInside && isHighlighted()) {
        sendActionsForControlEvents(EventType::DRAG_INSIDE);
    } else if (!isTouchMoveInside && isHighlighted()) {
        setHighlighted(false);
        sendActionsForControlEvents(EventType::DRAG_EXIT);
    } else {
        sendActionsForControlEvents(EventType::DRAG_OUTSIDE);
    }
}

void ControlButton::handleTouchEnded(Touch* touch, Event*)
{
    // The press ends before the position is tested, so the touch is measured against the box laid
    // out for NORMAL, and actions find the button released.
    _isPushed = false;
    setHighlighted(false);
    if (isTouchInside(touch))
        sendActionsForControlEvents(EventType::TOUCH_UP_INSIDE);
    else
        sendActionsForControlEvents(EventType::TOUCH_UP_OUTSIDE);
}

// No position test here: a cancelled touch counts neither as inside nor as outside.
void ControlButton::handleTouchCancelled(Touch*, Event*)
{
    _isPushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(EventType::TOUCH_CANCEL);
}

void ControlButton::setOpacity(std::uint8_t opacity)
{
    Control::setOpacity(opacity);
    // Hidden nodes of the other states get the value too, so a later state change does not bring
    // back an old opacity.
    for (auto& entry : _backgroundSpriteDispatchTable)
        entry.second->setOpacity(opacity);
    for (auto& entry : _titleLabelDispatchTable)
        entry.second->setOpacity(opacity);
}

void ControlButton::updateDisplayedOpacity(std::uint8_t parentOpacity)
{
    Control::updateDisplayedOpacity(parentOpacity);
    for (auto& entry : _backgroundSpriteDispatchTable)
        entry.second->updateDisplayedOpacity(parentOpacity);
    for (auto& entry : _titleLabelDispatchTable)
        entry.second->updateDisplayedOpacity(parentOpacity);
}

void ControlButton::setColor(const Color3B& color)
{
    Control::setColor(color);
    for (auto& entry : _backgroundSpriteDispatchTable)
        entry.second->setColor(color);
    // For titles this lasts only until the next layout, which paints the shown one in its state's
    // title colour. A lasting colour goes through setTitleColorForState.
    for (auto& entry : _titleLabelDispatchTable)
        entry.second->setColor(color);
}

void ControlButton::updateDisplayedColor(const Color3B& parentColor)
{
    Control::updateDisplayedColor(parentColor);
    // The nodes of the states not shown are updated as well, so they match the parent's colour
    // when a state change reveals them.
    for (auto& entry : _backgroundSpriteDispatchTable)
        entry.second->updateDisplayedColor(parentColor);
    for (auto& entry : _titleLabelDispatchTable)
        entry.second->updateDisplayedColor(parentColor);
}

} // namespace extension
} // namespace veved2d
