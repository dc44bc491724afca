/*
 * Checks what Lua sees when one object still links to another that is gone. A script builds the
 * pair, keeps only the linking object alive, through the table `kept` or the scene, and settle()
 * then frees the target before the link is used again. A dead link is expected to read nil or
 * false or to stay quiet, while the object that holds it goes on working. Teardown gives back what
 * outlives a test: retained objects, cached sprite frames and the search paths.
 */
#include "engine/platform/files/FileUtils.h"

#include "scripting/lua-bindings/extension/ExtensionFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace linksscripts_test {

using namespace veved2d;

// Links to objects that go away while the linking object stays: the script
// drops the target, collects, runs frames, then uses the link again.
class LinksScripts : public extensiontest::ExtensionFixture {
protected:
    void SetUp() override
    {
        ExtensionFixture::SetUp();
        // FileUtils is a singleton, so a path added by one test would still be searched in the
        // next; the list is saved here and put back in TearDown().
        searchPaths = FileUtils::getInstance()->getSearchPaths();
    }
    void TearDown() override
    {
        // Balances each retain() made through `kept`; `or {}` covers a test that never fills it.
        // This has to come before the base teardown, because it still runs Lua.
        run("for _, o in ipairs(kept or {}) do o:release() end kept = nil "
            "cc.SpriteFrameCache:getInstance():removeSpriteFrames()");
        FileUtils::getInstance()->setSearchPaths(searchPaths);
        ExtensionFixture::TearDown();
    }

    // Drops the autoreleased objects and the unreferenced Lua values.
    void settle()
    {
        run("collectgarbage()");
        for (int i = 0; i < 3; ++i)
            frame();
    }

    std::vector<std::string> searchPaths;
};

TEST_F(LinksScripts, ControlsOutliveTheirSpritesAndTargets)
{
    // The colour picker's frames, all on one sheet texture.
    const std::string sheet = png("extensions/CCControlColourPickerSpriteSheet.png", 64, 64);
    // The sheet was written below this directory, so its relative name under extensions/ resolves
    // once the directory is searched.
    FileUtils::getInstance()->addSearchPath(dir.path());
    run("sheet = '" + sheet + R"lua('
        kept = {}
        local frames = cc.SpriteFrameCache:getInstance()
        for _, name in ipairs({"menuColourPanelBackground.png", "huePickerBackground.png", "colourPicker.png",
                               "colourPickerBackground.png", "colourPickerOverlay.png", "colourPickerShadow.png"}) do
            frames:addSpriteFrame(cc.SpriteFrame:create(sheet, {x = 0, y = 0, width = 32, height = 32}), name)
        end

        -- the disc's sprites belong to the target node, which lets them go
        holder = cc.Node:create()
        scene:addChild(holder)
        disc = cc.ControlSaturationBrightnessPicker:create(holder, {x = 0, y = 0})
        disc:retain()
        kept[#kept + 1] = disc
        holder:removeAllChildren()

        -- the hue ring of a colour picker that is gone
        local picker = cc.ControlColourPicker:create()
        ring = picker:getHuePicker()
        ring:retain()
        kept[#kept + 1] = ring
        ring:registerControlEventHandler(record("changed"), 256))lua");
    // `picker` was local to the chunk, so nothing in the script holds it now; the ring lives on
    // through its own retain().
    settle();
    check({
        {"tostring(disc:getBackground()) .. tostring(disc:getOverlay()) .. tostring(disc:getShadow()) .. "
         "tostring(disc:getSlider())",
         "nilnilnilnil"},
        {"disc:setEnabled(false):isEnabled()", "false"},
    });
    // 256 is the event the handler was registered for. Exactly one call is expected, so setHue(90)
    // must add none.
    run("ring:sendActionsForControlEvents(256) ring:setHue(90)");
    EXPECT_EQ("changed(cc.ControlHuePicker, 256)", calls());
}

TEST_F(LinksScripts, ViewsForgetGoneTouchesAndCells)
{
    // A touch the view tracked ends while it is hidden, and is gone.
    run(R"lua(
        sv = cc.ScrollView:create({width = 100, height = 100})
        scene:addChild(sv))lua");
    frame();
    // The view is hidden between beginning and end, so the end comes while it cannot take part in
    // touches.
    run("sendTouch('began', 50, 50) sv:setVisible(false) sendTouch('ended', 50, 50) sv:setVisible(true)");
    settle();
    // This new touch alone must start a drag, so the earlier one may no longer count.
    run("sendTouch('began', 50, 50)");
    EXPECT_EQ("true", eval("sv:isDragging()"));
    run("sendTouch('ended', 50, 50) sv:removeFromParent()");

    // The touched cell goes between the touch's beginning and its end.
    run(R"lua(
        rows = 3
        tv = cc.TableView:create({width = 100, height = 100})
        tv:setDelegate()
        tv:registerScriptHandler(function(view, i) return 100, 30 end, 6)
        tv:registerScriptHandler(function(view, i) return view:dequeueCell() or cc.TableViewCell:new() end, 7)
        tv:registerScriptHandler(function(view) return rows end, 8)
        tv:registerScriptHandler(record("touched"), 2)
        tv:registerScriptHandler(record("highlighted"), 3)
        tv:registerScriptHandler(record("unhighlighted"), 4)
        tv:reloadData()
        scene:addChild(tv))lua");
    frame();
    // Rows are 30 high, so y = 15 falls inside a row.
    run("sendTouch('began', 50, 15)");
    EXPECT_EQ("highlighted(cc.TableView, cc.TableViewCell)", calls());
    // With no rows the reload takes the touched cell out of use, and dequeueing until nil empties
    // the reuse queue, so settle() can free it.
    run("rows = 0 tv:reloadData() while tv:dequeueCell() do end");
    settle();
    run("sendTouch('ended', 50, 15)");
    // Neither "touched" nor "unhighlighted" may arrive for the cell that is gone.
    EXPECT_EQ("", calls());
}

TEST_F(LinksScripts, AssetsManagerLinks)
{
    run("storage = '" + dir.path() + "/store/'" + R"lua(
        kept = {}
        local manager = cc.AssetsManagerEx:create("missing.manifest", storage)
        event = cc.EventAssetsManagerEx:new("name", manager, 0)
        event:retain()
        kept[#kept + 1] = event
        listener = cc.EventListenerAssetsManagerEx:create(manager, function() end)
        listener:retain()
        kept[#kept + 1] = listener

        -- a delegate of the script's replaces the one create made
        local simple = cc.AssetsManager:create("https://127.0.0.1:1/p.zip", "https://127.0.0.1:1/v", storage,
                                               function() end, function() end, function() end)
        simple:setDelegate(function() end, 0))lua");
    // Asked before settle(), while the manager still exists; without this the later "false" would
    // not show that its going made the difference.
    EXPECT_EQ("true", eval("listener:checkAvailable()"));
    settle();
    check({
        {"event:getAssetsManagerEx()", "nil"},
        {"listener:checkAvailable()", "false"},
    });
}

} // namespace linksscripts_test
