/*
 * Implements the entries of a menu: a plain item that runs a callback, and kinds that draw it as a
 * label, as up to three images, or as a list of alternatives shown one at a time. The factories
 * turn a target and selector into the one callback type, build the object, run its init function
 * and end in finishItem. After that an item is driven through selected, unselected, setEnabled and
 * activate; subclasses override these where their look changes and call the base version, which
 * keeps the flags and fires the callback. Labels and images are child nodes, and the item's
 * content size follows them because rect is computed from it. The default font name and size are
 * the one piece of state shared between items.
 */
#include "engine/scene2d/menus/MenuItem.h"

#include "engine/base/Log.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/text/LabelAtlas.h"
#include "engine/scene2d/nodes/Protocols.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/actions/IntervalActions.h"

#include <cstdio>

namespace veved2d {

namespace menuitem_detail {

// The factories' ending: autoreleased when the initialiser succeeded,
// deleted otherwise.
template <class T>
T* finishItem(T* item, bool initialised)
{
    if (initialised) {
        item->autorelease();
        return item;
    }
    // No autorelease has happened on this path, so the object is destroyed at once and the caller
    // gets null.
    delete item;
    return nullptr;
}

// Defaults for font items that are created later. MenuItemFont::initWithString copies both into
// the new item, so changing them leaves existing items as they are.
std::uint32_t s_fontSize = 32;
std::string s_fontName = "Marker Felt";

} // namespace menuitem_detail

using menuitem_detail::finishItem;

// MenuItem

MenuItem* MenuItem::create()
{
    return create(ccMenuCallback());
}

MenuItem* MenuItem::create(const ccMenuCallback& callback)
{
    auto* item = new MenuItem();
    return finishItem(item, item->initItem(callback));
}

MenuItem* MenuItem::create(Ref* target, SEL_MenuHandler selector)
{
    return create(bindSelector(target, selector));
}

MenuItem::~MenuItem() = default;

// Wraps the pair in a lambda that passes the activated item to the method as sender. A null target
// or selector gives an empty callback, which activate skips. The target is captured as a plain
// pointer and not retained, so it has to stay alive for as long as the item can be activated.
ccMenuCallback MenuItem::bindSelector(Ref* target, SEL_MenuHandler selector)
{
    if (!target || !selector)
        return ccMenuCallback();
    return [target, selector](Ref* sender) { (target->*selector)(sender); };
}

// Shared first step of the init functions. The flags are written directly and not through
// setEnabled, so no subclass override runs before its label, images or sub-items are in place.
bool MenuItem::initItem(const ccMenuCallback& callback)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    _enabled = true;
    _selected = false;
    return true;
}

bool MenuItem::initWithTarget(Ref* target, SEL_MenuHandler selector)
{
    return initItem(bindSelector(target, selector));
}

void MenuItem::setTarget(Ref* target, SEL_MenuHandler selector)
{
    _callback = bindSelector(target, selector);
}

// The item's box in its parent's coordinates, without scale or rotation. At position (100, 50)
// with size 40 x 20 and anchor (0.5, 0.5), the origin is (100 - 20, 50 - 10) = (80, 40) and the
// size stays 40 x 20.
Rect MenuItem::rect() const
{
    return Rect(_position.x - _contentSize.width * _anchorPoint.x,
        _position.y - _contentSize.height * _anchorPoint.y, _contentSize.width, _contentSize.height);
}

// A disabled item does nothing here. Otherwise the C++ callback runs first and the Lua handler
// second, and overrides in subclasses do their own work before calling this.
void MenuItem::activate()
{
    if (!_enabled)
        return;
    // The callback may remove the item from its menu.
    retain();
    if (_callback)
        _callback(this);
    // The event carries this item as its source, so the reference taken above must still be held
    // here even if the callback has detached the item.
    if (_scriptType == kScriptKindLua) {
        if (ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine()) {
            BasicScriptData data{this, nullptr};
            ScriptEvent event(kScriptMenuClickedEvent, &data);
            engine->sendScriptEvent(&event);
        }
    }
    // Balances the retain and may destroy the item, so no member may be touched after this line.
    release();
}

void MenuItem::selected()
{
    _selected = true;
}

void MenuItem::unselected()
{
    _selected = false;
}

void MenuItem::setEnabled(bool value)
{
    _enabled = value;
}

std::string MenuItem::getDescription() const
{
    char text[64];
    // The text fits with room to spare: 18 characters before the number, at most 11 for a 32-bit
    // int with its sign, then the bracket and the terminator make 31 of the 64 bytes.
    std::snprintf(text, sizeof(text), "<MenuItem | tag = %d>", _tag);
    return text;
}

// MenuItemLabel

MenuItemLabel* MenuItemLabel::create(Node* label)
{
    return create(label, ccMenuCallback());
}

MenuItemLabel* MenuItemLabel::create(Node* label, const ccMenuCallback& callback)
{
    auto* item = new MenuItemLabel();
    return finishItem(item, item->initWithLabel(label, callback));
}

MenuItemLabel* MenuItemLabel::create(Node* label, Ref* target, SEL_MenuHandler selector)
{
    return create(label, bindSelector(target, selector));
}

// Succeeds with a null label too; the item then has no label and keeps the content size it had.
// The scale and colour backups get values first, so that selecting or disabling the item later has
// something to go back to.
bool MenuItemLabel::initWithLabel(Node* label, const ccMenuCallback& callback)
{
    initItem(callback);
    _originalScale = 1.0f;
    _colorBackup = Color3B(255, 255, 255);
    _disabledColor = Color3B(126, 126, 126);
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// Swaps the label child and takes over its size. The new label is attached before the old one is
// removed, so a refused label leaves the item unchanged. Passing null just removes the current
// label and keeps the content size.
void MenuItemLabel::setLabel(Node* label)
{
    if (label == _label)
        return;
    if (label) {
        addChild(label);
        if (label->getParent() != this)
            return;  // refused (and logged) by addChild
        // With its anchor at the bottom left, the label starts at the item's own origin and covers
        // exactly the content size set next.
        label->setAnchorPoint(Vec2(0.0f, 0.0f));
        setContentSize(label->getContentSize());
    }
    if (Node* old = _label.get())
        removeChild(old, true);
    _label = label;
}

std::string MenuItemLabel::getString() const
{
    // The cast gives null both for a missing label and for a node that holds no text, so either
    // case ends in an empty string.
    auto* protocol = dynamic_cast<LabelProtocol*>(_label.get());
    return protocol ? protocol->getString() : std::string();
}

void MenuItemLabel::setString(const std::string& text)
{
    auto* protocol = dynamic_cast<LabelProtocol*>(_label.get());
    if (!protocol) {
        log("MenuItemLabel::setString: the label does not take a string");
        return;
    }
    protocol->setString(text);
    // A new text usually has a new size; without this the item's rectangle would still match the
    // old text.
    setContentSize(_label->getContentSize());
}

// Returns the item to its resting scale before the callback runs. The actions are stopped first,
// since a zoom still running would overwrite the scale on its next step. This stops other actions
// on the item as well, not just the zoom.
void MenuItemLabel::activate()
{
    if (!_enabled)
        return;
    stopAllActions();
    setScale(_originalScale);
    MenuItem::activate();
}

// Starts the zoom to 1.2 times the resting scale and remembers that scale for unselected and
// activate.
void MenuItemLabel::selected()
{
    if (!_enabled)
        return;
    MenuItem::selected();
    // While a zoom is running the current scale is an in-between value, so the remembered one is
    // kept. If an item of scale 1.0 is pressed again while shrinking through 1.1, the target stays
    // 1.2; reading the scale here would give 1.32, and the item would grow with repeated quick
    // presses.
    if (Action* running = getActionByTag(kZoomActionTag))
        stopAction(running);
    else
        _originalScale = getScale();
    Action* zoom = ScaleTo::create(0.1f, _originalScale * 1.2f);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

// Shrinks back from wherever the zoom has got to. The new action carries the same tag, which lets
// a following selected recognise that the scale is still in motion.
void MenuItemLabel::unselected()
{
    if (!_enabled)
        return;
    MenuItem::unselected();
    stopActionByTag(kZoomActionTag);
    Action* zoom = ScaleTo::create(0.1f, _originalScale);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

void MenuItemLabel::setEnabled(bool enabled)
{
    // The colour is saved and swapped only on a real change of state. Disabling twice would
    // otherwise save the disabled grey as the backup, and enabling would then bring back grey.
    if (_enabled != enabled) {
        if (!enabled) {
            _colorBackup = getColor();
            setColor(_disabledColor);
        } else {
            setColor(_colorBackup);
        }
    }
    // The base call comes last because the comparison above needs the old flag.
    MenuItem::setEnabled(enabled);
}

// MenuItemAtlasFont

MenuItemAtlasFont* MenuItemAtlasFont::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                             int itemHeight, char startCharMap)
{
    return create(text, charMapFile, itemWidth, itemHeight, startCharMap, ccMenuCallback());
}

MenuItemAtlasFont* MenuItemAtlasFont::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                             int itemHeight, char startCharMap, const ccMenuCallback& callback)
{
    auto* item = new MenuItemAtlasFont();
    return finishItem(item, item->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap, callback));
}

MenuItemAtlasFont* MenuItemAtlasFont::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                             int itemHeight, char startCharMap, Ref* target,
                                             SEL_MenuHandler selector)
{
    return create(text, charMapFile, itemWidth, itemHeight, startCharMap, bindSelector(target, selector));
}

bool MenuItemAtlasFont::initWithString(const std::string& text, const std::string& charMapFile, int itemWidth,
                                       int itemHeight, char startCharMap, const ccMenuCallback& callback)
{
    LabelAtlas* label = LabelAtlas::create();
    // The cast to unsigned char keeps codes above 127 positive where char is signed: the byte 0xC0
    // is passed as 192 and not as -64.
    label->initWithString(text, charMapFile, itemWidth, itemHeight, static_cast<unsigned char>(startCharMap));
    return initWithLabel(label, callback);
}

// MenuItemFont

MenuItemFont* MenuItemFont::create(const std::string& text)
{
    return create(text, ccMenuCallback());
}

MenuItemFont* MenuItemFont::create(const std::string& text, const ccMenuCallback& callback)
{
    auto* item = new MenuItemFont();
    return finishItem(item, item->initWithString(text, callback));
}

MenuItemFont* MenuItemFont::create(const std::string& text, Ref* target, SEL_MenuHandler selector)
{
    return create(text, bindSelector(target, selector));
}

void MenuItemFont::setFontSize(std::uint32_t size)
{
    menuitem_detail::s_fontSize = size;
}

std::uint32_t MenuItemFont::getFontSize()
{
    return menuitem_detail::s_fontSize;
}

void MenuItemFont::setFontName(const std::string& name)
{
    menuitem_detail::s_fontName = name;
}

const std::string& MenuItemFont::getFontName()
{
    return menuitem_detail::s_fontName;
}

// Takes a snapshot of the shared defaults, so the item's own name and size can later differ from
// them through setFontNameObj and setFontSizeObj.
bool MenuItemFont::initWithString(const std::string& text, const ccMenuCallback& callback)
{
    _fontName = menuitem_detail::s_fontName;
    _fontSize = menuitem_detail::s_fontSize;
    Label* label = Label::createWithSystemFont(text, _fontName, static_cast<float>(_fontSize), Size::ZERO,
        TextHAlignment::LEFT, TextVAlignment::TOP);
    return initWithLabel(label, callback);
}

// Called after a font change, which alters the label's size, to keep the item's rectangle in step
// with the text.
void MenuItemFont::fitToLabel()
{
    if (_label)
        setContentSize(_label->getContentSize());
}

// Changes this item alone, unlike the static setFontSize. The label is checked by a cast because
// setLabel accepts any kind of node.
void MenuItemFont::setFontSizeObj(std::uint32_t size)
{
    _fontSize = size;
    auto* label = dynamic_cast<Label*>(_label.get());
    if (!label) {
        log("MenuItemFont::setFontSizeObj: the label is not a Label");
        return;
    }
    label->setSystemFontSize(static_cast<float>(size));
    fitToLabel();
}

void MenuItemFont::setFontNameObj(const std::string& name)
{
    _fontName = name;
    auto* label = dynamic_cast<Label*>(_label.get());
    if (!label) {
        log("MenuItemFont::setFontNameObj: the label is not a Label");
        return;
    }
    label->setSystemFontName(name);
    fitToLabel();
}

// MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite)
{
    return create(normalSprite, selectedSprite, disabledSprite, ccMenuCallback());
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, const ccMenuCallback& callback)
{
    // Without a disabled image, a disabled item goes on showing its normal one.
    return create(normalSprite, selectedSprite, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                       const ccMenuCallback& callback)
{
    auto* item = new MenuItemSprite();
    return finishItem(item, item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Ref* target,
                                       SEL_MenuHandler selector)
{
    return create(normalSprite, selectedSprite, nullptr, bindSelector(target, selector));
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite, Ref* target,
                                       SEL_MenuHandler selector)
{
    return create(normalSprite, selectedSprite, disabledSprite, bindSelector(target, selector));
}

// initItem has to come first: the image setters below decide what is visible from the enabled
// flag. Any of the three images may be null.
bool MenuItemSprite::initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                          const ccMenuCallback& callback)
{
    initItem(callback);
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    if (_normalImage)
        setContentSize(_normalImage->getContentSize());
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// Puts an image into one of the three slots and tells the caller whether the slot changed. It
// returns false for the image already there, for null on an empty slot, and for an image addChild
// refused; callers then skip their refresh. The new child is added before the old one is removed,
// so a refusal keeps the old image on screen.
bool MenuItemSprite::replaceImage(WeakRef<Node>& slot, Node* image)
{
    if (image == slot)
        return false;
    if (image) {
        addChild(image);
        if (image->getParent() != this)
            return false;  // refused (and logged) by addChild
        // Places the image's bottom left corner on the item's origin, so a normal image fills the
        // content size taken from it.
        image->setAnchorPoint(Vec2(0.0f, 0.0f));
    }
    if (slot)
        removeChild(slot, true);
    slot = image;
    return true;
}

// Of the three images only this one sets the item's size. A larger selected or disabled image
// therefore does not widen the area given by rect.
void MenuItemSprite::setNormalImage(Node* image)
{
    if (!replaceImage(_normalImage, image))
        return;
    if (_normalImage)
        setContentSize(_normalImage->getContentSize());
    refreshImageVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image)
{
    if (replaceImage(_selectedImage, image))
        refreshImageVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image)
{
    if (replaceImage(_disabledImage, image))
        refreshImageVisibility();
}

// Shows the image for an item that is not pressed, and is the one place that picks between normal
// and disabled. A disabled item with a disabled image shows that one; if it has none, showDisabled
// is false and the normal image stays visible. The selected image is hidden in both cases.
void MenuItemSprite::refreshImageVisibility()
{
    const bool showDisabled = !_enabled && _disabledImage;
    if (_normalImage)
        _normalImage->setVisible(!showDisabled);
    if (_selectedImage)
        _selectedImage->setVisible(false);
    if (_disabledImage)
        _disabledImage->setVisible(showDisabled);
}

// Shows the pressed look until unselected restores the resting one. With no normal image the
// visibility is left alone, and with no selected image the normal one stays up, so a press does
// not blank the item.
void MenuItemSprite::selected()
{
    MenuItem::selected();
    if (!_normalImage)
        return;
    if (_disabledImage)
        _disabledImage->setVisible(false);
    if (_selectedImage) {
        _normalImage->setVisible(false);
        _selectedImage->setVisible(true);
    } else {
        _normalImage->setVisible(true);
    }
}

void MenuItemSprite::unselected()
{
    MenuItem::unselected();
    refreshImageVisibility();
}

void MenuItemSprite::setEnabled(bool enabled)
{
    if (_enabled == enabled)
        return;
    // The flag must change before the refresh, which reads it to choose the image.
    MenuItem::setEnabled(enabled);
    refreshImageVisibility();
}

// MenuItemImage

MenuItemImage* MenuItemImage::create()
{
    auto* item = new MenuItemImage();
    return finishItem(item, item->init());
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage)
{
    return create(normalImage, selectedImage, "", ccMenuCallback());
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage)
{
    return create(normalImage, selectedImage, disabledImage, ccMenuCallback());
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const ccMenuCallback& callback)
{
    return create(normalImage, selectedImage, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const ccMenuCallback& callback)
{
    auto* item = new MenuItemImage();
    return finishItem(item, item->initWithNormalImage(normalImage, selectedImage, disabledImage, callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     Ref* target, SEL_MenuHandler selector)
{
    return create(normalImage, selectedImage, "", bindSelector(target, selector));
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, Ref* target, SEL_MenuHandler selector)
{
    return create(normalImage, selectedImage, disabledImage, bindSelector(target, selector));
}

bool MenuItemImage::init()
{
    return initWithNormalImage("", "", "", ccMenuCallback());
}

bool MenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, const ccMenuCallback& callback)
{
    // An empty file name means no image for that slot, so no sprite is created and the slot stays
    // null.
    auto spriteOf = [](const std::string& file) -> Node* { return file.empty() ? nullptr : Sprite::create(file); };
    return initWithNormalSprite(spriteOf(normalImage), spriteOf(selectedImage), spriteOf(disabledImage), callback);
}

// Wraps the frame in a sprite of its own and goes through setNormalImage, so the old child is
// replaced and the item resized to the new frame.
void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame)
{
    setNormalImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame)
{
    setSelectedImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame)
{
    setDisabledImage(Sprite::createWithSpriteFrame(frame));
}

// MenuItemToggle

MenuItemToggle* MenuItemToggle::create()
{
    return create(static_cast<MenuItem*>(nullptr));
}

MenuItemToggle* MenuItemToggle::create(MenuItem* item)
{
    auto* toggle = new MenuItemToggle();
    return finishItem(toggle, toggle->initWithItem(item));
}

MenuItemToggle* MenuItemToggle::create(const ccMenuCallback& callback, const Vector<MenuItem*>& items)
{
    auto* toggle = new MenuItemToggle();
    return finishItem(toggle, toggle->initWithCallback(callback, items));
}

// The argument list must end with a null MenuItem pointer, because the initialiser reads pointers
// until it meets one. A null first item gives an empty toggle.
MenuItemToggle* MenuItemToggle::create(const ccMenuCallback& callback, MenuItem* item, ...)
{
    va_list args;
    va_start(args, item);
    auto* toggle = new MenuItemToggle();
    const bool initialised = toggle->initWithCallback(callback, item, args);
    va_end(args);
    return finishItem(toggle, initialised);
}

MenuItemToggle* MenuItemToggle::create(Ref* target, SEL_MenuHandler selector, const Vector<MenuItem*>& items)
{
    return create(bindSelector(target, selector), items);
}

MenuItemToggle* MenuItemToggle::create(Ref* target, SEL_MenuHandler selector, MenuItem* item, ...)
{
    va_list args;
    va_start(args, item);
    auto* toggle = new MenuItemToggle();
    const bool initialised = toggle->initWithCallback(bindSelector(target, selector), item, args);
    va_end(args);
    return finishItem(toggle, initialised);
}

MenuItemToggle::~MenuItemToggle() = default;

bool MenuItemToggle::initWithItem(MenuItem* item)
{
    initItem(ccMenuCallback());
    if (item)
        addSubItem(item);
    // Setting the index to no selection first is needed: setSelectedIndex returns early when the
    // index is unchanged, so starting from 0 would leave the first item unattached. With an empty
    // list the call does nothing and there is no selected item.
    _selectedIndex = kNoSelection;
    setSelectedIndex(0);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

bool MenuItemToggle::initWithCallback(const ccMenuCallback& callback, MenuItem* item, va_list args)
{
    initItem(callback);
    // The first item is the named parameter and the rest come from args. Nothing is read from args
    // when the first item is already null.
    for (MenuItem* next = item; next; next = va_arg(args, MenuItem*))
        _subItems.pushBack(next);
    _selectedIndex = kNoSelection;
    setSelectedIndex(0);
    return true;
}

bool MenuItemToggle::initWithCallback(const ccMenuCallback& callback, const Vector<MenuItem*>& items)
{
    initItem(callback);
    _subItems = items;
    _selectedIndex = kNoSelection;
    setSelectedIndex(0);
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item)
{
    if (item)
        _subItems.pushBack(item);
}

void MenuItemToggle::setSubItems(const Vector<MenuItem*>& items)
{
    _subItems = items;
}

// The bounds check covers an empty list and an index left over from a longer one: with index 3 and
// a list since replaced by two items, the result is null.
MenuItem* MenuItemToggle::getSelectedItem() const
{
    if (_selectedIndex >= static_cast<std::uint32_t>(_subItems.size()))
        return nullptr;
    return _subItems.at(static_cast<ssize_t>(_selectedIndex));
}

// Makes one sub-item the toggle's visible child and takes over its size. An unchanged index, an
// empty list or an index past the end leaves the toggle as it was.
void MenuItemToggle::setSelectedIndex(std::uint32_t index)
{
    if (index == _selectedIndex || _subItems.empty())
        return;
    if (index >= static_cast<std::uint32_t>(_subItems.size())) {
        log("MenuItemToggle::setSelectedIndex: index %u is past the %d sub-items", index,
            static_cast<int>(_subItems.size()));
        return;
    }
    _selectedIndex = index;
    // The old item goes only while it lives and is still the toggle's child.
    if (MenuItem* old = _selectedItem.get())
        if (old->getParent() == this)
            old->removeFromParentAndCleanup(false);
    // The old item was detached without cleanup, so its actions and timers are not discarded and
    // it can be shown again on a later turn.
    MenuItem* item = _subItems.at(static_cast<ssize_t>(index));
    _selectedItem = item;
    if (item->getParent() != this)
        addChild(item);
    const Size& size = item->getContentSize();
    setContentSize(size);
    // Centres the item in the toggle. A sub-item of 80 x 30 goes to (40, 15), and with the centre
    // anchor from initItem it fills the toggle exactly.
    item->setPosition(size.width / 2, size.height / 2);
}

// Moves to the next sub-item before the callback runs, so a callback that asks for the selected
// index sees the new state. The index wraps round: with three items, index 2 becomes (2 + 1) % 3 =
// 0. The test for an empty list also guards the modulo against division by zero; the callback
// still fires in that case.
void MenuItemToggle::activate()
{
    if (_enabled && !_subItems.empty())
        setSelectedIndex((_selectedIndex + 1) % static_cast<std::uint32_t>(_subItems.size()));
    MenuItem::activate();
}

// Passes the press on to the sub-item on show, so that its own effect, such as a label's zoom or
// an image swap, is what the user sees.
void MenuItemToggle::selected()
{
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem())
        item->selected();
}

void MenuItemToggle::unselected()
{
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem())
        item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled)
{
    if (_enabled == enabled)
        return;
    MenuItem::setEnabled(enabled);
    // Hidden sub-items are switched too, so whichever one is shown next already has the toggle's
    // state.
    for (MenuItem* item : _subItems)
        item->setEnabled(enabled);
}

// Sub-items that are not on show are not children of the toggle, so a cleanup that walks the
// children would miss them; the loop reaches them through the list.
void MenuItemToggle::cleanup()
{
    for (MenuItem* item : _subItems)
        item->cleanup();
    Node::cleanup();
}

} // namespace veved2d
