#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "app/simulator/PlayerProtocol.h"
#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/Vector.h"

namespace player {

class PlayerMenuItem : public veved2d::Ref {
public:
    ~PlayerMenuItem() override = default;

    std::string getMenuId() const { return _menuId; }
    std::string getTitle() const { return _title; }
    int getOrder() const { return _order; }
    bool isGroup() const { return _isGroup; }
    bool isEnabled() const { return _isEnabled; }
    bool isChecked() const { return _isChecked; }
    std::string getShortcut() const { return _shortcut; }

    virtual void setTitle(const std::string& title) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void setChecked(bool checked) = 0;
    virtual void setShortcut(const std::string& shortcut) = 0;

protected:
    std::string _menuId;
    std::string _title;  // "-" is a separator
    int _order = 0;      // index among the parent's children
    bool _isGroup = false;
    bool _isEnabled = true;
    bool _isChecked = false;
    std::string _shortcut;
};

class PlayerMenuServiceWin;

// One menu entry of the simulator window. Without native menus here the
// item itself is the menu model: its children, command id and the state its
// entry shows.
class PlayerMenuItemWin : public PlayerMenuItem {
public:
    static PlayerMenuItemWin* create(const std::string& menuId, const std::string& title);
    ~PlayerMenuItemWin() override;

    void setTitle(const std::string& title) override;
    void setEnabled(bool enabled) override;
    void setChecked(bool checked) override;
    void setShortcut(const std::string& shortcut) override;

    uint16_t getCommandId() const { return _commandId; }
    PlayerMenuItemWin* getParent() const { return _parent.get(); }
    const veved2d::Vector<PlayerMenuItemWin*>& getChildren() const { return _children; }
    bool isSeparator() const { return _title == "-"; }
    // What the entry shows: greyed when disabled or when its menu bar is off.
    bool isEntryGrayed() const { return _entryGrayed; }
    bool hasSubmenu() const { return _hasSubmenu; }

private:
    friend class PlayerMenuServiceWin;
    PlayerMenuItemWin() = default;

    veved2d::Retained<PlayerMenuItemWin> _parent;  // null for the root
    uint16_t _commandId = 0;
    bool _hasSubmenu = false;
    bool _menubarEnabled = true;
    bool _entryGrayed = false;
    veved2d::Vector<PlayerMenuItemWin*> _children;
};

class PlayerMenuServiceProtocol : public PlayerServiceProtocol {
public:
    virtual PlayerMenuItem* addItem(const std::string& menuId, const std::string& title) = 0;
    virtual PlayerMenuItem* addItem(const std::string& menuId, const std::string& title,
                                    const std::string& parentId, int order) = 0;
    virtual PlayerMenuItem* getItem(const std::string& menuId) = 0;
    virtual bool removeItem(const std::string& menuId) = 0;
    virtual void setMenuBarEnabled(bool enabled) = 0;
};

// The simulator's menus: items by id and by command id (command ids count
// from 4097 for the whole process).
class PlayerMenuServiceWin : public PlayerMenuServiceProtocol {
public:
    explicit PlayerMenuServiceWin(WindowHandle hwnd);
    ~PlayerMenuServiceWin() override;

    PlayerMenuItem* addItem(const std::string& menuId, const std::string& title) override;
    PlayerMenuItem* addItem(const std::string& menuId, const std::string& title, const std::string& parentId,
                            int order) override;
    PlayerMenuItem* getItem(const std::string& menuId) override;
    PlayerMenuItemWin* getItemByCommandId(uint16_t commandId);
    bool removeItem(const std::string& menuId) override;
    void setMenuBarEnabled(bool enabled) override;

    const PlayerMenuItemWin& getRoot() const { return _root; }
    bool isMenuBarEnabled() const { return _menubarEnabled; }

private:
    bool removeItemInternal(const std::string& menuId, bool isUpdateChildrenOrder);
    static void updateChildrenOrder(PlayerMenuItemWin* parent);

    [[maybe_unused]] WindowHandle _hwnd;
    bool _menubarEnabled = true;
    PlayerMenuItemWin _root;
    // Plain: each item is kept by its parent's child list; removal erases
    // the entry before the item leaves that list.
    std::unordered_map<std::string, PlayerMenuItemWin*> _items;
    std::unordered_map<uint16_t, std::string> _commandId2menuId;
};

} // namespace player
