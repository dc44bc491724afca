/*
 * Checks the menu tree held by the player's menu service, without a window behind it. Items are
 * added under a parent's id at a wanted order, then looked up by text id or by command id, and
 * removed together with what hangs below them. After each change the siblings' orders are expected
 * to run from 0 without gaps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/simulator/PlayerMenuServiceWin.h"

using player::PlayerMenuItemWin;
using player::PlayerMenuServiceWin;

namespace {

// Gives "id:order" for each child, so one comparison covers both the place in the list and the
// stored number.
std::vector<std::string> childIds(const PlayerMenuItemWin& parent)
{
    std::vector<std::string> ids;
    for (auto* child : parent.getChildren())
        ids.push_back(child->getMenuId() + ":" + std::to_string(child->getOrder()));
    return ids;
}

} // namespace

TEST(PlayerMenuService, AddOrderRemoveAndRenumber)
{
    PlayerMenuServiceWin menu(nullptr);
    auto* file = static_cast<PlayerMenuItemWin*>(menu.addItem("FILE", "File"));
    ASSERT_NE(file, nullptr);
    // An order past the end means last, so A, B and C get 0, 1 and 2. D at order 1 then goes in
    // after A and pushes B to 2 and C to 3.
    menu.addItem("A", "a", "FILE", 9999);
    menu.addItem("B", "b", "FILE", 9999);
    menu.addItem("C", "c", "FILE", 9999);
    menu.addItem("D", "d", "FILE", 1);
    EXPECT_TRUE(file->isGroup());
    EXPECT_EQ(childIds(*file), (std::vector<std::string>{"A:0", "D:1", "B:2", "C:3"}));
    EXPECT_TRUE(menu.removeItem("D"));
    EXPECT_EQ(childIds(*file), (std::vector<std::string>{"A:0", "B:1", "C:2"}));

    // Unknown parent and order 0: under the root, first; negative order clamps.
    menu.addItem("X", "x", "NOPE", 0);
    // -5 counts as 0, so Y goes in front of X, and FILE, once at 0, ends at 2.
    menu.addItem("Y", "y", "", -5);
    EXPECT_EQ(childIds(menu.getRoot()), (std::vector<std::string>{"Y:0", "X:1", "FILE:2"}));
}

TEST(PlayerMenuService, RefusalsAndLookups)
{
    PlayerMenuServiceWin menu(nullptr);
    auto* first = static_cast<PlayerMenuItemWin*>(menu.addItem("ONE", "One"));
    EXPECT_EQ(menu.addItem("ONE", "Again"), nullptr);
    EXPECT_EQ(menu.addItem("", "t"), nullptr);
    EXPECT_EQ(menu.addItem("id", ""), nullptr);
    EXPECT_EQ(menu.getItem("missing"), nullptr);
    EXPECT_FALSE(menu.removeItem("missing"));

    auto* sep = static_cast<PlayerMenuItemWin*>(menu.addItem("SEP", "-"));
    EXPECT_TRUE(sep->isSeparator());
    // The refused additions in between used up no command id, so the separator gets the very next
    // one.
    EXPECT_EQ(sep->getCommandId(), first->getCommandId() + 1);
    EXPECT_EQ(menu.getItemByCommandId(first->getCommandId()), first);
    EXPECT_EQ(menu.getItemByCommandId(0), nullptr);
}

TEST(PlayerMenuService, CommandIdsStartAt4097ForTheProcess)
{
    // This process's first menu item (each test executable's tests run in
    // their own process, so the check holds only when this runs first).
    PlayerMenuServiceWin menu(nullptr);
    auto* item = static_cast<PlayerMenuItemWin*>(menu.addItem("FIRST", "First"));
    // Ids run on through the process, so an exact match would fail if another test had added items
    // first.
    EXPECT_GE(item->getCommandId(), 4097);
}

TEST(PlayerMenuService, RemovingAGroupRemovesItsSubtree)
{
    PlayerMenuServiceWin menu(nullptr);
    menu.addItem("VIEW", "View");
    menu.addItem("SCALE", "Scale", "VIEW", 0);
    auto* leaf = static_cast<PlayerMenuItemWin*>(menu.addItem("S50", "50%", "SCALE", 0));
    // Copied now, because the leaf goes away with its ancestor and must not be read afterwards.
    uint16_t leafCommand = leaf->getCommandId();
    EXPECT_TRUE(menu.removeItem("VIEW"));
    EXPECT_EQ(menu.getItemByCommandId(leafCommand), nullptr);
    EXPECT_EQ(menu.getItem("SCALE"), nullptr);
    EXPECT_TRUE(menu.getRoot().getChildren().empty());
}

TEST(PlayerMenuService, EnabledCheckedAndMenuBar)
{
    PlayerMenuServiceWin menu(nullptr);
    auto* top = static_cast<PlayerMenuItemWin*>(menu.addItem("TOP", "Top"));
    auto* sub = static_cast<PlayerMenuItemWin*>(menu.addItem("SUB", "Sub", "TOP", 0));
    sub->setChecked(true);
    EXPECT_TRUE(sub->isChecked());
    sub->setEnabled(false);
    EXPECT_TRUE(sub->isEntryGrayed());

    menu.setMenuBarEnabled(false);
    EXPECT_TRUE(top->isEntryGrayed());
    top->setEnabled(true);  // the bar is off: the entry stays grey
    EXPECT_TRUE(top->isEntryGrayed());
    // isEnabled tells the item's own flag, while the grey state also depends on the menu bar. That
    // is why the entry turns normal again below without another setEnabled call.
    EXPECT_TRUE(top->isEnabled());
    menu.setMenuBarEnabled(true);
    EXPECT_FALSE(top->isEntryGrayed());

    // An empty title is ignored and the old one stays.
    top->setTitle("");
    EXPECT_EQ(top->getTitle(), "Top");
    top->setTitle("Renamed");
    EXPECT_EQ(top->getTitle(), "Renamed");
}
