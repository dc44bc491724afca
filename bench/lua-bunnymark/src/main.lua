-- Lua bunnymark: N sprites of one 16 x 16 texture, each moved every frame
-- from a scheduler callback, as bench/SpriteBench.cpp moves them from C++.
-- Per size one warm-up frame, then 300 timed frames; the time of a frame is
-- the director's delta at the next callback. Prints ms per frame, then ends.
-- LUA_BUNNYMARK_TEXTURE names another image (res/dot.png: 1 x 1, so that
-- the fill costs next to nothing and the per-sprite work shows).
local SIZES = {1000, 10000}
local FRAMES = 300

local director = cc.Director:getInstance()
director:setAnimationInterval(0) -- frame pacing off
local textureFile = os.getenv("LUA_BUNNYMARK_TEXTURE") or "res/bunny.png"
local texture = director:getTextureCache():addImage(textureFile)

local sizeIndex = 0
local sprites, count
local calls, total = 0, 0

local function startSize()
    sizeIndex = sizeIndex + 1
    count = SIZES[sizeIndex]
    local scene = cc.Scene:create()
    sprites = {}
    for i = 1, count do
        local sprite = cc.Sprite:createWithTexture(texture)
        scene:addChild(sprite)
        sprites[i] = sprite
    end
    if director:getRunningScene() then
        director:replaceScene(scene)
    else
        director:runWithScene(scene)
    end
    -- this callback's frame shows the scene first: the warm-up
    calls, total = 1, 0
end

local sin, cos = math.sin, math.cos

local function move(frameNumber)
    for i = 0, count - 1 do
        local phase = i * 0.37 + frameNumber * 0.05
        sprites[i + 1]:setPosition(480 + 440 * sin(phase + i % 97), 320 + 300 * cos(phase * 1.3 + i % 89))
    end
end

local function step(dt)
    if sizeIndex == 0 then
        startSize()
        return
    end
    calls = calls + 1
    -- the delta of call c is the time of the frame of call c - 1
    if calls >= 3 then
        total = total + dt
    end
    if calls <= FRAMES + 1 then
        move(calls - 1)
        return
    end
    release_print(string.format("lua-bunnymark %d sprites: %.3f ms per frame (%s)", count, total * 1000 / FRAMES,
        textureFile))
    if sizeIndex < #SIZES then
        startSize()
    else
        director:endToLua()
    end
end

director:getScheduler():scheduleScriptFunc(step, 0, false)
