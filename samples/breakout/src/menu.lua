-- The menu: a title, the best score of this run and a Play button (Space
-- plays too).
local common = require("common")

local M = {}
M.best = 0

function M.create()
    local size = cc.Director:getInstance():getVisibleSize()
    local scene = cc.Scene:create()
    scene:addChild(cc.LayerColor:create({r = 20, g = 24, b = 40, a = 255}, size.width, size.height))
    scene:addChild(common.label("BREAKOUT", 48, size.width / 2, size.height * 0.75))
    scene:addChild(common.label("best score: " .. M.best, 20, size.width / 2, size.height * 0.75 - 50))
    scene:addChild(common.label("arrows move the paddle, Escape ends the game", 16, size.width / 2, 60))

    local function play()
        -- Required here, not at the top: the game scene requires the menu.
        local game = require("game")
        cc.Director:getInstance():replaceScene(cc.TransitionFade:create(0.3, game.create()))
    end

    -- A button without images: its title is the only thing drawn, so a
    -- coloured box sits behind it and the button takes the box's size.
    local back = common.box(160, 56, {r = 60, g = 120, b = 200})
    back:setPosition(size.width / 2, size.height / 2)
    scene:addChild(back)
    local button = ccui.Button:create()
    button:setTitleFontName(common.font)
    button:setTitleFontSize(28)
    button:setTitleText("Play")
    button:ignoreContentAdaptWithSize(false)
    button:setContentSize({width = 160, height = 56})
    button:setPosition(size.width / 2, size.height / 2)
    button:addClickEventListener(function()
        release_print("menu: Play clicked")
        play()
    end)
    scene:addChild(button)

    common.keyboard(scene, function(key)
        if key == common.KEY_SPACE then
            play()
        end
    end)
    scene:registerScriptHandler(function(event)
        if event == "enter" then
            release_print("menu shown")
        end
    end)
    return scene
end

return M
