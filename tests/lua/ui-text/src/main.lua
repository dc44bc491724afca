-- A ccui.Text in the middle of the window; its touch and click handlers
-- print what they get.
local director = cc.Director:getInstance()
local scene = cc.Scene:create()
local size = director:getVisibleSize()

local text = ccui.Text:create("Click me", "Sans", 32)
text:ignoreContentAdaptWithSize(false)
text:setContentSize({width = 200, height = 80})
text:setPosition(size.width / 2, size.height / 2)
text:setTouchEnabled(true)
scene:addChild(text)

local phases = {[0] = "began", "moved", "ended", "cancelled"}
text:addTouchEventListener(function(sender, phase)
    release_print("touch " .. phases[phase] .. " on " .. tolua.type(sender))
end)
text:addClickEventListener(function(sender)
    release_print("click on " .. tolua.type(sender) .. ": " .. sender:getString())
end)

if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
release_print("text shown")
