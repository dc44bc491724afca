-- src/main.lua: a hero that the arrow keys move, under a title.
local director = cc.Director:getInstance()
local size = director:getVisibleSize()
local scene = cc.Scene:create()

local hero = cc.Sprite:create("hero.png") -- res/hero.png
hero:setPosition(size.width / 2, size.height / 2)
scene:addChild(hero)

local title = cc.Label:createWithTTF("arrows move, Escape quits", "DejaVuSans.ttf", 24)
title:setPosition(size.width / 2, size.height - 40)
scene:addChild(title)

local speed = 0
local keys = cc.EventListenerKeyboard:create()
keys:registerScriptHandler(function(key) -- 38: a key went down
    if key == 26 then speed = -200 elseif key == 27 then speed = 200 end -- left, right
    if key == 6 then director:endToLua() end -- Escape
end, 38)
keys:registerScriptHandler(function() speed = 0 end, 39) -- 39: a key went up
scene:getEventDispatcher():addEventListenerWithSceneGraphPriority(keys, scene)

scene:scheduleUpdateWithPriorityLua(function(dt) hero:setPositionX(hero:getPositionX() + speed * dt) end, 0)
director:runWithScene(scene)
release_print("my game runs") -- print() writes nothing; release_print writes to the log
