-- Breakout: a menu with a Play button, then a game of a paddle, a ball and
-- a wall of bricks in a physics world. Left and right arrows move the
-- paddle, Escape goes back to the menu. Needs no server.
local menu = require("menu")

local director = cc.Director:getInstance()
if director:getRunningScene() then
    director:replaceScene(menu.create())
else
    director:runWithScene(menu.create())
end
