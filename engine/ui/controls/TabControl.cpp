/*
 * Manages a set of tabs, each a header button paired with a content container, and shows one
 * container at a time. A touched TabHeader selects itself and calls the function insertTab gave
 * it, which leads to changeSelectedTab; that deactivates the old tab, activates the new one and
 * tells the tab-changed callback. Headers and containers are laid out from the dock side and the
 * header width and height, and both steps have to use the same values to meet edge to edge. A
 * header points back to its control, and that link is cut when the tab is removed or the control
 * is destroyed.
 */
#include "engine/ui/controls/TabControl.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/base/KeepAlive.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/ui/widget/Helper.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/controls/TitleFont.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>

namespace veved2d {
namespace ui {

namespace {

// Within a header the title lies above the images. Within the control the selected header lies
// above the others, so its enlarged edges cover its neighbours, and the containers lie behind all
// headers.
constexpr int kTabImageZ = -2;
constexpr int kTabTitleZ = -1;
constexpr int kTabRendererTag = -1;
constexpr int kTabSelectedHeaderZ = -1;
constexpr int kTabHeaderZ = -2;
constexpr int kTabContainerZ = -3;

} // namespace

// ---- header

TabHeader::TabHeader() = default;

TabHeader::~TabHeader()
{
    _tabLabelRender.reset();
}

TabHeader* TabHeader::create()
{
    return initAutoreleased(new (std::nothrow) TabHeader(), [](TabHeader* header) {
        if (!header->init())
            return false;
        // A new header starts with its cross hidden and its anchor at the middle of its bottom
        // edge, which matches the anchor for a control docked at the top.
        header->_frontCrossRenderer->setVisible(false);
        header->_anchorPoint = Vec2(0.5f, 0.0f);
        return true;
    });
}

TabHeader* TabHeader::create(const std::string& titleStr, const std::string& backGround, const std::string& cross,
                             TextureResType texType)
{
    // The selected background and both disabled images get empty names.
    return create(titleStr, backGround, "", cross, "", "", texType);
}

TabHeader* TabHeader::create(const std::string& titleStr, const std::string& backGround,
                             const std::string& backGroundSelected, const std::string& cross,
                             const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                             TextureResType texType)
{
    return initAutoreleased(new (std::nothrow) TabHeader(), [&](TabHeader* header) {
        if (!header->init(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType))
            return false;
        header->_frontCrossRenderer->setVisible(false);
        header->setTitleText(titleStr);
        header->_anchorPoint = Vec2(0.5f, 0.0f);
        return true;
    });
}

void TabHeader::createRenderers()
{
    // The base method has to run first: it creates the five images, which are then moved down a
    // level so the title can lie above them.
    AbstractCheckButton::createRenderers();
    for (Sprite* renderer : {_backGroundBoxRenderer.get(), _backGroundSelectedBoxRenderer.get(), _frontCrossRenderer.get(),
                             _backGroundBoxDisabledRenderer.get(), _frontCrossDisabledRenderer.get()})
        reorderProtectedChild(renderer, kTabImageZ);
    ownRenderer(_tabLabelRender, Label::create());
    addProtectedChild(_tabLabelRender.get(), kTabTitleZ, kTabRendererTag);
}

void TabHeader::handleSizeChanged()
{
    AbstractCheckButton::handleSizeChanged();
    // A size change can arrive before createRenderers has made the label, hence the check. In a
    // 120 by 40 header the title is centred at (60, 20).
    if (_tabLabelRender)
        _tabLabelRender->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
}

// Applies the custom size again after the title changed. handleSizeChanged is called directly, so
// the title is centred again even when the size comes out the same.
void TabHeader::refreshContentSize()
{
    const Size custom = _customSize;
    setContentSize(custom);
    handleSizeChanged();
}

void TabHeader::setTitleText(const std::string& text)
{
    // Setting the current text again skips the layout work.
    if (text == getTitleText())
        return;
    _tabLabelRender->setString(text);
    refreshContentSize();
}

std::string TabHeader::getTitleText() const { return _tabLabelRender ? _tabLabelRender->getString() : std::string(); }

void TabHeader::setTitleColor(const Color4B& color) { _tabLabelRender->setTextColor(color); }

const Color4B& TabHeader::getTitleColor() const
{
    // The function returns a reference, so the fallback has to be static; a local colour would be
    // gone by the time the caller read it.
    static const Color4B white(255, 255, 255, 255);
    return _tabLabelRender ? _tabLabelRender->getTextColor() : white;
}

void TabHeader::setTitleFontSize(float size)
{
    if (!Helper::isRenderableFontSize("TabHeader::setTitleFontSize", size))
        return;
    // The size is stored for every font type, because setTitleFontName passes it on when the font
    // is changed later.
    _tabLabelFontSize = size;
    switch (_fontType) {
    case FontType::SYSTEM:
        _tabLabelRender->setSystemFontSize(size);
        break;
    case FontType::TTF: {
        // The whole config is read, changed in one field and set again, so the font file and the
        // other settings survive.
        TTFConfig config = _tabLabelRender->getTTFConfig();
        config.fontSize = size;
        _tabLabelRender->setTTFConfig(config);
        break;
    }
    case FontType::BMFONT:
        // For a bitmap font the label is left alone; the stored size waits for the next font
        // change.
        return;
    }
    refreshContentSize();
}

void TabHeader::setTitleFontName(const std::string& fontName)
{
    // The helper reports which kind of font it applied, and its result is cast directly to
    // FontType, so the numbering of the two must stay in step.
    _fontType = static_cast<FontType>(
        title_font::apply(_tabLabelRender.get(), fontName, _tabLabelFontSize, _fontType == FontType::TTF));
    refreshContentSize();
}

std::string TabHeader::getTitleFontName() const
{
    switch (_fontType) {
    case FontType::TTF:
        return _tabLabelRender->getTTFConfig().fontFilePath;
    case FontType::BMFONT:
        return _tabLabelRender->getBMFontFilePath();
    case FontType::SYSTEM:
        break;
    }
    return _tabLabelRender->getSystemFontName();
}

// The index is looked up on each call and not stored, since inserting or removing other tabs
// shifts it. Without a control, or when the control does not hold this header, it is -1.
int TabHeader::getIndexInTabControl() const { return _tabView ? _tabView->indexOfTabHeader(this) : -1; }

void TabHeader::notifyTouchEnded()
{
    AbstractCheckButton::notifyTouchEnded();
    // Touching the selected header changes nothing, so a tab cannot be switched off by touching it
    // again.
    if (_isSelected)
        return;
    setSelected(true);
    dispatchSelectChangedEvent(true);
}

// Reports a selection made on the header itself. A header that belongs to no control reports
// nothing, not even to its own callback.
void TabHeader::dispatchSelectChangedEvent(bool selected)
{
    if (!_tabView)
        return;
    // A handler may remove this tab from its control, so the header keeps itself alive until the
    // last callback has returned.
    retain();
    const EventType event = selected ? EventType::SELECTED : EventType::UNSELECTED;
    if (_tabSelectedEvent) {
        // The control is told an index rather than a pointer, looked up at this moment because
        // tabs may have moved since the header was inserted.
        const int index = _tabView->indexOfTabHeader(this);
        if (index != -1)
            _tabSelectedEvent(index, event);
    }
    if (_ccEventCallback)
        _ccEventCallback(this, static_cast<int>(event));
    release();
}

Widget* TabHeader::createCloneInstance() { return create(); }

void TabHeader::copyOwnProperties(Widget* model)
{
    AbstractCheckButton::copyOwnProperties(model);
    auto* header = dynamic_cast<TabHeader*>(model);
    if (!header)
        return;
    _fontType = header->_fontType;
    _tabLabelFontSize = header->_tabLabelFontSize;
}

// ---- control

TabControl::TabItem::TabItem(TabHeader* tabHeader, Layout* tabContainer)
    : header(tabHeader)
    , container(tabContainer)
{
}

TabControl::TabControl() { setContentSize(Size(200.0f, 200.0f)); }

TabControl::~TabControl()
{
    // A header kept elsewhere must not call back into this control.
    for (TabItem* item : _tabItems) {
        item->header->_tabSelectedEvent = nullptr;
        item->header->_tabView = nullptr;
        // The items are plain structs allocated by insertTab, and the control is their only owner;
        // removeTab deletes one in the same way.
        delete item;
    }
}

TabControl* TabControl::create() { return initAutoreleased(new (std::nothrow) TabControl()); }

// Adds a tab before the one at the given index; an index equal to the count appends. A bad index
// or a null part is ignored without notice. The first tab becomes the selected one, and later tabs
// start hidden.
void TabControl::insertTab(int index, TabHeader* header, Layout* container)
{
    const int count = static_cast<int>(_tabItems.size());
    if (index < 0 || index > count || !header || !container)
        return;
    addProtectedChild(container, kTabContainerZ, kTabRendererTag);
    addProtectedChild(header, kTabHeaderZ, kTabRendererTag);

    auto* item = new TabItem{header, container};
    // The item has to be in the list before anything is selected or placed, because both find it
    // by index.
    _tabItems.insert(_tabItems.begin() + index, item);
    header->_tabView = this;
    // The function holds a bare pointer to this control, which is why removeTab and the destructor
    // clear it.
    header->_tabSelectedEvent = [this](int tabIndex, TabHeader::EventType event) { changeSelectedTab(tabIndex, event); };

    if (_tabItems.size() == 1) {
        // The tab-changed handler may remove the tab, or the control: the
        // three stay alive for the rest of this call, and a tab that left
        // the control is not placed.
        KeepAlive keepControl(this);
        KeepAlive keepHeader(header);
        KeepAlive keepContainer(container);
        changeSelectedTab(0, TabHeader::EventType::SELECTED);
        // The handler may also have inserted or moved tabs, so the index is looked up again. The
        // container is compared too, because the header may have been put back with a different
        // one.
        const int now = indexOfTabHeader(header);
        if (now < 0 || _tabItems[static_cast<size_t>(now)]->container != container)
            return;
        placeInsertedTab(now, header, container);
        return;
    }
    // A later tab joins without changing the selection, so the tab-changed callback is not called.
    deactiveTabItem(item);
    placeInsertedTab(index, header, container);
}

void TabControl::placeInsertedTab(int index, TabHeader* header, Layout* container)
{
    header->setContentSize(Size(static_cast<float>(_headerWidth), static_cast<float>(_headerHeight)));
    header->setAnchorPoint(headerAnchorForDock());
    fitHeader(header);

    // Headers before the new one keep their places; the new one and those after it each move one
    // step on.
    placeHeaders(index);
    // A zero size means the container area has not been worked out yet, so it is computed now for
    // all tabs. Otherwise the stored area is still current and only the new container needs it.
    if (_containerSize.equals(Size::ZERO)) {
        placeContainers();
    } else {
        container->setPosition(_containerPosition);
        container->setContentSize(_containerSize);
    }
}

// Brings one header in line with the texture-size setting, then stretches its images to match. The
// two flags are opposites: when the control ignores texture sizes, the header must not ignore its
// given size, so equal flags mean the header still has to be switched.
void TabControl::fitHeader(TabHeader* header)
{
    if (header->isIgnoreContentAdaptWithSize() == _ignoreHeaderTextureSize)
        header->ignoreContentAdaptWithSize(!_ignoreHeaderTextureSize);
    if (_ignoreHeaderTextureSize)
        header->setContentSize(Size(static_cast<float>(_headerWidth), static_cast<float>(_headerHeight)));
    header->backGroundTextureScaleChangedWithSize();
    for (Sprite* renderer : {header->_backGroundSelectedBoxRenderer.get(), header->_frontCrossRenderer.get(),
                             header->_backGroundBoxDisabledRenderer.get(), header->_frontCrossDisabledRenderer.get()})
        header->fitRenderer(renderer, false);
}

void TabControl::removeTab(int index)
{
    const int count = static_cast<int>(_tabItems.size());
    if (count == 0 || index < 0 || index >= count)
        return;
    TabItem* item = _tabItems[static_cast<size_t>(index)];
    // The item leaves the list before anything else, so index lookups made during the removal no
    // longer find it.
    _tabItems.erase(_tabItems.begin() + index);
    // No other tab takes over the selection, and the callback is not told. getSelectedTabIndex
    // returns -1 until something is selected again.
    if (item == _selectedItem)
        _selectedItem = nullptr;
    TabHeader* header = item->header.get();
    Layout* container = item->container.get();
    header->_tabSelectedEvent = nullptr;
    header->_tabView = nullptr;
    removeProtectedChild(header, true);
    removeProtectedChild(container, true);
    // Deleted only now because header and container were read out of the item and are used up to
    // this point.
    delete item;
    // The tabs that followed have each moved down one index, so they are placed again from here.
    // After the last tab is removed there is nothing to move.
    placeHeaders(index);
}

TabHeader* TabControl::getTabHeader(int index) const
{
    if (index < 0 || index >= static_cast<int>(_tabItems.size()))
        return nullptr;
    return _tabItems[static_cast<size_t>(index)]->header.get();
}

Layout* TabControl::getTabContainer(int index) const
{
    if (index < 0 || index >= static_cast<int>(_tabItems.size()))
        return nullptr;
    return _tabItems[static_cast<size_t>(index)]->container.get();
}

int TabControl::indexOfTabHeader(const TabHeader* tabCell) const
{
    for (size_t i = 0; i < _tabItems.size(); ++i) {
        if (_tabItems[i]->header == tabCell)
            return static_cast<int>(i);
    }
    return -1;
}

int TabControl::indexOfItem(const TabItem* item) const
{
    const auto it = std::find(_tabItems.begin(), _tabItems.end(), item);
    return it == _tabItems.end() ? -1 : static_cast<int>(it - _tabItems.begin());
}

int TabControl::getSelectedTabIndex() const { return _selectedItem ? indexOfItem(_selectedItem) : -1; }

// An index out of range clears the selection, and choosing the current tab again still runs the
// callback.
void TabControl::setSelectTab(int index) { changeSelectedTab(index, TabHeader::EventType::SELECTED); }

void TabControl::setSelectTab(TabHeader* tabHeader)
{
    const int index = indexOfTabHeader(tabHeader);
    // Unlike the index version, an unknown header or the one already selected changes nothing and
    // reports nothing.
    if (index != -1 && _tabItems[static_cast<size_t>(index)] != _selectedItem)
        changeSelectedTab(index, TabHeader::EventType::SELECTED);
}

// Every change of selection made by a touch, a setter or the first insert ends here. SELECTED
// replaces the current tab, while UNSELECTED counts only for the tab that is selected now. With
// three tabs and the first one selected, SELECTED with index 2 hides the first container and shows
// the third; with index 5 it leaves no tab selected.
void TabControl::changeSelectedTab(int tabIndex, TabHeader::EventType eventType)
{
    const bool inside = tabIndex >= 0 && tabIndex < static_cast<int>(_tabItems.size());
    if (eventType == TabHeader::EventType::SELECTED) {
        if (_selectedItem)
            deactiveTabItem(_selectedItem);
        _selectedItem = nullptr;
        if (inside) {
            _selectedItem = _tabItems[static_cast<size_t>(tabIndex)];
            activeTabItem(_selectedItem);
        }
    } else if (inside && _tabItems[static_cast<size_t>(tabIndex)] == _selectedItem) {
        deactiveTabItem(_selectedItem);
        _selectedItem = nullptr;
    }
    // The callback comes last, when the selection is settled, because it may remove tabs or the
    // control itself. It gets -1 when no tab is selected.
    if (_tabChangedCallback)
        _tabChangedCallback(getSelectedTabIndex(), TabHeader::EventType::SELECTED);
}

void TabControl::activeTabItem(TabItem* item)
{
    reorderProtectedChild(item->header.get(), kTabSelectedHeaderZ);
    // The zoom is what is added to normal size, so 0.1 gives a scale of 1.1.
    item->header->setScale(_currentHeaderZoom + 1.0f);
    item->header->setSelected(true);
    item->container->setVisible(true);
}

void TabControl::deactiveTabItem(TabItem* item)
{
    // Reverses each step of activeTabItem; the two have to be kept in step, or a tab would carry
    // part of its selected look into the background.
    reorderProtectedChild(item->header.get(), kTabHeaderZ);
    item->header->setScale(1.0f);
    item->header->setSelected(false);
    item->container->setVisible(false);
}

// The anchor lies on the edge that faces the containers: the bottom edge for headers at the top,
// the right edge for headers at the left. The enlarged selected header therefore grows away from
// the content instead of over it.
Vec2 TabControl::headerAnchorForDock() const
{
    switch (_headerDockPlace) {
    case Dock::TOP:
        return Vec2(0.5f, 0.0f);
    case Dock::LEFT:
        return Vec2(1.0f, 0.5f);
    case Dock::BOTTOM:
        return Vec2(0.5f, 1.0f);
    case Dock::RIGHT:
        return Vec2(0.0f, 0.5f);
    }
    return Vec2(0.5f, 0.0f);
}

// Places the headers from startIndex on, each at origin plus its index times step. In a 200 by 200
// control with 50 by 20 headers at the top, the origin is (25, 180) and the step (50, 0), so the
// third header stands at (125, 180). At the left the origin is (50, 190) and the step (0, -20),
// which puts the third at (50, 150). The points refer to the anchors from headerAnchorForDock.
void TabControl::placeHeaders(int startIndex)
{
    const int count = static_cast<int>(_tabItems.size());
    if (startIndex >= count)
        return;
    const float W = _contentSize.width;
    const float H = _contentSize.height;
    const float w = static_cast<float>(_headerWidth);
    const float h = static_cast<float>(_headerHeight);
    Vec2 origin;
    Vec2 step;
    switch (_headerDockPlace) {
    case Dock::TOP:
        origin.set(w / 2.0f, H - h);
        step.set(w, 0.0f);
        break;
    case Dock::LEFT:
        origin.set(w, H - h / 2.0f);
        step.set(0.0f, -h);
        break;
    case Dock::BOTTOM:
        origin.set(w / 2.0f, h);
        step.set(w, 0.0f);
        break;
    case Dock::RIGHT:
        origin.set(W - w, H - h / 2.0f);
        step.set(0.0f, -h);
        break;
    }
    for (int i = std::max(0, startIndex); i < count; ++i)
        _tabItems[static_cast<size_t>(i)]->header->setPosition(origin + step * static_cast<float>(i));
}

// Gives the containers what the header strip leaves over. With the same 200 by 200 control and 50
// by 20 headers, the top dock leaves 200 by 180 at (0, 0) and the left dock 150 by 200 at (50, 0).
// The result is stored so that placeInsertedTab can reuse it for a new tab.
void TabControl::placeContainers()
{
    const float W = _contentSize.width;
    const float H = _contentSize.height;
    const float w = static_cast<float>(_headerWidth);
    const float h = static_cast<float>(_headerHeight);
    switch (_headerDockPlace) {
    case Dock::TOP:
        _containerPosition.set(0.0f, 0.0f);
        _containerSize.setSize(W, H - h);
        break;
    case Dock::LEFT:
        _containerPosition.set(w, 0.0f);
        _containerSize.setSize(W - w, H);
        break;
    case Dock::BOTTOM:
        _containerPosition.set(0.0f, h);
        _containerSize.setSize(W, H - h);
        break;
    case Dock::RIGHT:
        _containerPosition.set(0.0f, 0.0f);
        _containerSize.setSize(W - w, H);
        break;
    }
    for (TabItem* item : _tabItems) {
        item->container->setPosition(_containerPosition);
        item->container->setContentSize(_containerSize);
    }
}

void TabControl::handleSizeChanged()
{
    placeHeaders(0);
    placeContainers();
}

void TabControl::setHeaderDockPlace(Dock dockPlace)
{
    if (_headerDockPlace == dockPlace)
        return;
    _headerDockPlace = dockPlace;
    placeHeaders(0);
    placeContainers();
    // The positions just computed assume the anchor of the new side, so the two have to change
    // together.
    const Vec2 anchor = headerAnchorForDock();
    for (TabItem* item : _tabItems)
        item->header->setAnchorPoint(anchor);
}

// The header sizes are kept as whole numbers; a size no int holds is refused.
static bool headerSizeFits(const char* what, float size)
{
    // The limit is the largest float below 2 to the power of 31. Comparing with the largest int
    // would not do, since as a float it rounds up to 2147483648, which the cast could not hold.
    // The finite check also turns away NaN.
    if (std::isfinite(size) && size > -2147483520.0f && size < 2147483520.0f)
        return true;
    log("TabControl::%s: size %g out of range", what, static_cast<double>(size));
    return false;
}

void TabControl::setHeaderWidth(float headerWidth)
{
    if (!headerSizeFits("setHeaderWidth", headerWidth))
        return;
    // The fraction is dropped, so 50.9 is stored as 50.
    _headerWidth = static_cast<int>(headerWidth);
    // At the top or bottom the width is the distance from one header to the next; at the sides it
    // is the strip taken from the containers.
    if (_headerDockPlace == Dock::TOP || _headerDockPlace == Dock::BOTTOM)
        placeHeaders(0);
    else
        placeContainers();
}

void TabControl::setHeaderHeight(float headerHeight)
{
    if (!headerSizeFits("setHeaderHeight", headerHeight))
        return;
    _headerHeight = static_cast<int>(headerHeight);
    // The height plays the opposite part: it is the step between headers at the sides and the
    // strip taken from the containers at the top or bottom.
    if (_headerDockPlace == Dock::LEFT || _headerDockPlace == Dock::RIGHT)
        placeHeaders(0);
    else
        placeContainers();
}

void TabControl::setHeaderSelectedZoom(float zoom)
{
    if (_currentHeaderZoom == zoom)
        return;
    _currentHeaderZoom = zoom;
    // Only the selected header carries the zoom, so the others stay at scale 1.
    if (_selectedItem)
        _selectedItem->header->setScale(_currentHeaderZoom + 1.0f);
}

void TabControl::ignoreHeadersTextureSize(bool ignore)
{
    if (_ignoreHeaderTextureSize == ignore)
        return;
    _ignoreHeaderTextureSize = ignore;
    for (TabItem* item : _tabItems)
        fitHeader(item->header.get());
}

Widget* TabControl::createCloneInstance() { return create(); }

void TabControl::copyOwnProperties(Widget* model)
{
    Widget::copyOwnProperties(model);
    auto* control = dynamic_cast<TabControl*>(model);
    if (!control)
        return;
    // These settings are assigned directly and not through the setters, so no layout runs here.
    // The tabs of the model are not copied by this method.
    _headerWidth = control->_headerWidth;
    _headerHeight = control->_headerHeight;
    _headerDockPlace = control->_headerDockPlace;
    _currentHeaderZoom = control->_currentHeaderZoom;
    _tabChangedCallback = control->_tabChangedCallback;
}

} // namespace ui
} // namespace veved2d
