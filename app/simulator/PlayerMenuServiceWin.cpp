/*
 * Keeps the simulator's menus as a tree of items under a root that is a plain member of the
 * service. Adding an item puts it in its parent's child list, which keeps it alive, and in two
 * lookup maps, by menu id and from command id to menu id. Removal undoes all three, children
 * first, so lists and maps must change together. After an insertion or an outermost removal the
 * siblings are renumbered, so that each order equals the index in the list.
 */
#include "app/simulator/PlayerMenuServiceWin.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace player {

namespace {
// Incremented before use and shared by all services; removing an item does not give its id back.
uint16_t s_lastMenuCommandId = 4096;
}

// ---------------------------------------------------------------------------

PlayerMenuItemWin* PlayerMenuItemWin::create(const std::string& menuId, const std::string& title)
{
    auto* item = new PlayerMenuItemWin();
    item->_menuId = menuId;
    item->_title = title;
    // The caller gets no reference of its own: the item lives on only if something retains it, as
    // the parent's child list does in addItem().
    item->autorelease();
    return item;
}

PlayerMenuItemWin::~PlayerMenuItemWin()
{
    _parent.reset();
    if (_hasSubmenu)
        veved2d::log("PlayerMenuItemWin::~PlayerMenuItemWin() - %s (HMENU)", _menuId.c_str());
    else
        veved2d::log("PlayerMenuItemWin::~PlayerMenuItemWin() - %s", _menuId.c_str());
}

void PlayerMenuItemWin::setTitle(const std::string& title)
{
    // An empty title is refused and the old one stays.
    if (title.empty()) {
        veved2d::log("MenuServiceWin::setTitle() - can not set menu title to empty, menu id (%s)", _menuId.c_str());
        return;
    }
    _title = title;
}

void PlayerMenuItemWin::setEnabled(bool enabled)
{
    // The entry is live only if both flags are true, while _isEnabled keeps the item's own
    // setting. With the menu bar off, setEnabled(true) leaves the entry grayed although
    // isEnabled() answers true.
    _entryGrayed = !(enabled && _menubarEnabled);
    _isEnabled = enabled;
}

void PlayerMenuItemWin::setChecked(bool checked)
{
    _isChecked = checked;
}

void PlayerMenuItemWin::setShortcut(const std::string& shortcut)
{
    _shortcut = shortcut;
}

// ---------------------------------------------------------------------------

PlayerMenuServiceWin::PlayerMenuServiceWin(WindowHandle hwnd) : _hwnd(hwnd)
{
    // The root is never entered in _items, so getItem() and removeItem() cannot reach it through
    // this id.
    _root._menuId = "__ROOT__";
    _root._commandId = 0;
    // The window's own menu holds the simulator's menus.
    _root._hasSubmenu = true;
}

PlayerMenuServiceWin::~PlayerMenuServiceWin()
{
    // Children hold their parent: take the tree apart from the leaves so
    // every item is freed.
    while (!_root._children.empty()) {
        // Each pass removes a first-level item with its whole subtree. Renumbering is skipped
        // since the list is being emptied, and a failed removal must break the loop or it would
        // never end.
        if (!removeItemInternal(_root._children.at(0)->_menuId, false))
            break;
    }
}

PlayerMenuItem* PlayerMenuServiceWin::addItem(const std::string& menuId, const std::string& title)
{
    // An empty parent id means the root, and 9999 is cut down to the number of children, which
    // appends the item.
    return addItem(menuId, title, std::string(), 9999);
}

PlayerMenuItem* PlayerMenuServiceWin::addItem(const std::string& menuId, const std::string& title,
                                              const std::string& parentId, int order)
{
    if (menuId.empty() || title.empty()) {
        veved2d::log("MenuServiceWin::addItem() - menuId and title must is non-empty");
        return nullptr;
    }
    if (_items.count(menuId)) {
        veved2d::log("MenuServiceWin::addItem() - menu id (%s) is exists", menuId.c_str());
        return nullptr;
    }

    PlayerMenuItemWin* parent = &_root;
    if (!parentId.empty()) {
        // An unknown parent id is not an error: the item lands at the top level.
        auto it = _items.find(parentId);
        if (it != _items.end())
            parent = it->second;
    }
    // The first child turns a plain item into a submenu. The root already has the flag set, so it
    // is not marked as a group.
    if (!parent->_hasSubmenu) {
        parent->_hasSubmenu = true;
        parent->_isGroup = true;
    }

    PlayerMenuItemWin* item = PlayerMenuItemWin::create(menuId, title);
    item->_commandId = ++s_lastMenuCommandId;
    item->_parent = parent;

    ssize_t count = parent->_children.size();
    // Clamps the order to the list: with three children, -5 becomes 0, 1 stays 1 and 9 becomes 3.
    ssize_t position = std::max(order, 0);
    if (position >= count)
        position = count;
    parent->_children.insert(position, item);
    _items[menuId] = item;
    _commandId2menuId[item->_commandId] = menuId;
    updateChildrenOrder(parent);
    return item;
}

PlayerMenuItem* PlayerMenuServiceWin::getItem(const std::string& menuId)
{
    auto it = _items.find(menuId);
    if (it == _items.end()) {
        veved2d::log("MenuServiceWin::getItem() - Invalid menu id (%s)", menuId.c_str());
        return nullptr;
    }
    return it->second;
}

PlayerMenuItemWin* PlayerMenuServiceWin::getItemByCommandId(uint16_t commandId)
{
    // Goes from command id to menu id to item; unlike getItem(), a miss is not logged.
    auto it = _commandId2menuId.find(commandId);
    if (it == _commandId2menuId.end())
        return nullptr;
    auto item = _items.find(it->second);
    return item == _items.end() ? nullptr : item->second;
}

bool PlayerMenuServiceWin::removeItem(const std::string& menuId)
{
    return removeItemInternal(menuId, true);
}

bool PlayerMenuServiceWin::removeItemInternal(const std::string& menuId, bool isUpdateChildrenOrder)
{
    auto it = _items.find(menuId);
    if (it == _items.end()) {
        veved2d::log("MenuServiceWin::removeItem() - Invalid menu id (%s)", menuId.c_str());
        return false;
    }
    PlayerMenuItemWin* item = it->second;
    // Children hold a reference to this item, so they go first. Their order is not updated because
    // their parent is about to leave too.
    while (!item->_children.empty()) {
        if (!removeItemInternal(item->_children.at(0)->_menuId, false))
            return false;
    }

    // Copies: erasing the item from its parent may free it.
    const std::string id = item->_menuId;
    const uint16_t commandId = item->_commandId;
    // Read before the item can be freed. The parent outlives this call, being either the root or
    // still held by its own parent's list.
    PlayerMenuItemWin* parent = item->_parent.get();

    auto& siblings = parent->_children;
    auto found = std::find_if(siblings.begin(), siblings.end(),
                              [commandId](PlayerMenuItemWin* child) { return child->_commandId == commandId; });
    // From here on menuId must not be used: in recursive calls it refers to the string inside the
    // item itself.
    _items.erase(id);
    _commandId2menuId.erase(commandId);
    if (found != siblings.end()) {
        veved2d::log("MenuServiceWin::removeItem() - remove menu item (%s)", id.c_str());
        siblings.erase(found - siblings.begin());
    } else {
        veved2d::log("MenuServiceWin::removeItem() - remove menu item (%s) failed, not found command id from "
                     "parent->children",
                     id.c_str());
    }
    // Closes the gap: after the middle one of orders 0, 1, 2 is removed, the last becomes 1.
    if (isUpdateChildrenOrder)
        updateChildrenOrder(parent);
    return true;
}

void PlayerMenuServiceWin::setMenuBarEnabled(bool enabled)
{
    _menubarEnabled = enabled;
    // Only the root's direct children are visited; items deeper in the tree keep their flags.
    for (PlayerMenuItemWin* child : _root._children) {
        child->_entryGrayed = !enabled;
        child->_menubarEnabled = enabled;
    }
}

void PlayerMenuServiceWin::updateChildrenOrder(PlayerMenuItemWin* parent)
{
    int order = 0;
    for (PlayerMenuItemWin* child : parent->_children)
        child->_order = order++;
}

} // namespace player
