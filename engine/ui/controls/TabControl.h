#pragma once

#include "engine/base/Retained.h"
#include "engine/ui/controls/AbstractCheckButton.h"

#include <functional>
#include <string>
#include <vector>

namespace veved2d {

class Label;

namespace ui {

class Layout;
class TabControl;

// A tab's header: a check button with a title label that selects its tab
// when released.
class TabHeader : public AbstractCheckButton {
public:
    enum class EventType { SELECTED = 0, UNSELECTED = 1 };
    enum class FontType { SYSTEM = 0, TTF = 1, BMFONT = 2 };
    using ccTabSelectedCallback = std::function<void(int, EventType)>;

    static TabHeader* create();
    static TabHeader* create(const std::string& titleStr, const std::string& backGround, const std::string& cross,
                             TextureResType texType = TextureResType::LOCAL);
    static TabHeader* create(const std::string& titleStr, const std::string& backGround,
                             const std::string& backGroundSelected, const std::string& cross,
                             const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                             TextureResType texType = TextureResType::LOCAL);

    ~TabHeader() override;

    std::string getDescription() const override { return "TabHeader"; }

    Label* getTitleRenderer() const { return _tabLabelRender.get(); }
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color4B& color);
    const Color4B& getTitleColor() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return _tabLabelFontSize; }
    // An existing file is a TrueType font, or a bitmap font when its name
    // holds ".fnt" in any case; any other name is a system font.
    void setTitleFontName(const std::string& fontName);
    std::string getTitleFontName() const;
    FontType getTitleFontType() const { return _fontType; }

    // -1 when not in a control.
    int getIndexInTabControl() const;

protected:
    TabHeader();

    void handleSizeChanged() override;
    void createRenderers() override;
    void notifyTouchEnded() override;
    Widget* createCloneInstance() override;
    void copyOwnProperties(Widget* model) override;
    void dispatchSelectChangedEvent(bool selected) override;

    void refreshContentSize();

    // Owned, and a protected child.
    Retained<Label> _tabLabelRender;
    float _tabLabelFontSize = 12.0f;
    // Plain: the control that lists this header sets it, and clears it when
    // the header leaves and when the control goes.
    TabControl* _tabView = nullptr;
    ccTabSelectedCallback _tabSelectedEvent;
    FontType _fontType = FontType::SYSTEM;

    friend class TabControl;
};

// Tab headers along one edge and, in the rest of the area, the container of
// the selected tab; the other containers are hidden.
class TabControl : public Widget {
public:
    enum class Dock { TOP = 0, LEFT = 1, BOTTOM = 2, RIGHT = 3 };
    using ccTabControlCallback = std::function<void(int, TabHeader::EventType)>;

    static TabControl* create();

    ~TabControl() override;

    std::string getDescription() const override { return "TabControl"; }

    // Nothing for an index above the count.
    void insertTab(int index, TabHeader* header, Layout* container);
    // Nothing for an index outside the list.
    void removeTab(int index);
    size_t getTabCount() const { return _tabItems.size(); }
    // Null for an index outside the list.
    TabHeader* getTabHeader(int index) const;
    Layout* getTabContainer(int index) const;
    int indexOfTabHeader(const TabHeader* tabCell) const;
    int getSelectedTabIndex() const;

    // Deselects every tab for an index outside the list.
    void setSelectTab(int index);
    void setSelectTab(TabHeader* tabHeader);

    void setHeaderDockPlace(Dock dockPlace);
    Dock getHeaderDockPlace() const { return _headerDockPlace; }
    // Stored as whole numbers; the headers keep their size.
    void setHeaderWidth(float headerWidth);
    int getHeaderWidth() const { return _headerWidth; }
    void setHeaderHeight(float headerHeight);
    int getHeaderHeight() const { return _headerHeight; }
    void setHeaderSelectedZoom(float zoom);
    float getHeaderSelectedZoom() const { return _currentHeaderZoom; }
    void ignoreHeadersTextureSize(bool ignore);
    bool isIgnoreHeadersTextureSize() const { return _ignoreHeaderTextureSize; }

    // Called with the selected index (-1 for none) and SELECTED.
    void setTabChangedEventListener(const ccTabControlCallback& callback) { _tabChangedCallback = callback; }

protected:
    TabControl();

    void handleSizeChanged() override;
    Widget* createCloneInstance() override;
    void copyOwnProperties(Widget* model) override;

private:
    // Owns its header and container, which are also protected children: a
    // script that removes those leaves the item detached ones.
    struct TabItem {
        TabItem(TabHeader* tabHeader, Layout* tabContainer);
        TabItem(const TabItem&) = delete;
        TabItem& operator=(const TabItem&) = delete;
        Retained<TabHeader> header;
        Retained<Layout> container;
    };

    void changeSelectedTab(int tabIndex, TabHeader::EventType eventType);
    void activeTabItem(TabItem* item);
    void deactiveTabItem(TabItem* item);
    void placeHeaders(int startIndex);
    void placeContainers();
    void fitHeader(TabHeader* header);
    // Sizes and places a tab that insertTab has just listed at index.
    void placeInsertedTab(int index, TabHeader* header, Layout* container);
    Vec2 headerAnchorForDock() const;
    int indexOfItem(const TabItem* item) const;

    ccTabControlCallback _tabChangedCallback;
    TabItem* _selectedItem = nullptr;
    int _headerHeight = 20;
    int _headerWidth = 50;
    Dock _headerDockPlace = Dock::TOP;
    Vec2 _containerPosition;
    Size _containerSize;
    float _currentHeaderZoom = 0.1f;
    bool _ignoreHeaderTextureSize = true;
    // Owned records; header and container are protected children.
    std::vector<TabItem*> _tabItems;
};

} // namespace ui
} // namespace veved2d
