#pragma once

// The hand-written extension extras: control event handlers, the Lua
// delegates and data source of scroll and table views, the old assets
// manager's Lua delegate, the new one's Lua listener and the particle pool.

#include "engine/base/Ref.h"
#include "engine/extensions/GUI/ScrollView.h"
#include "engine/extensions/GUI/TableView.h"
#include "engine/extensions/assets-manager/AssetsManager.h"

#include <lua.hpp>

namespace veved2d {

// Sends each call as the view's handler of kind 21 or 22 (with "").
class LuaScrollViewDelegate : public Ref, public extension::ScrollViewDelegate {
public:
    void scrollViewDidScroll(extension::ScrollView* view) override;
    void scrollViewDidZoom(extension::ScrollView* view) override;
};

// Each call goes to the view's handler of kinds 21 to 26.
class LUA_TableViewDelegate : public Ref, public extension::TableViewDelegate {
public:
    void scrollViewDidScroll(extension::ScrollView* view) override;
    void scrollViewDidZoom(extension::ScrollView* view) override;
    void cellTouched(extension::TableView* table, extension::TableViewCell* cell) override;
    void cellHighlighted(extension::TableView* table, extension::TableViewCell* cell) override;
    void cellUnhighlighted(extension::TableView* table, extension::TableViewCell* cell) override;
    void cellWillRecycle(extension::TableView* table, extension::TableViewCell* cell) override;
};

// Sizes (27), cells (28) and the count (29) from the view's handlers; a
// missing handler gives the zero size, no cell, no rows. A result that is
// not finite or does not fit reads 0; one that is no cell counts as none.
class LUA_TableViewDataSource : public Ref, public extension::TableViewDataSource {
public:
    Size cellSizeForIndex(extension::TableView* table, ssize_t idx) override;
    extension::TableViewCell* cellForIndex(extension::TableView* table, ssize_t idx) override;
    ssize_t cellCount(extension::TableView* table) override;
};

// Progress (31), success (32) and error (33) handlers stored under the
// delegate itself; they go when it dies.
class LuaAssetsManagerDelegateProtocol : public Ref, public extension::AssetsManagerDelegateProtocol {
public:
    ~LuaAssetsManagerDelegateProtocol() override;
    void notifyError(extension::AssetsManager::ErrorCode code) override;
    void notifyProgress(int percent) override;
    void notifySuccess() override;
};

// Each adds its functions to the class table when the class is registered.
int lua_extend_Control(lua_State* L);
int lua_extend_ScrollView(lua_State* L);
int lua_extend_TableView(lua_State* L);

// The extras, in order, after the extension classes. Returns 1.
int lua_register_extension_manual(lua_State* L);

} // namespace veved2d
