-- Lua physmark: LUA_PHYSMARK_BODIES boxes of 16 x 16 (default 500), each a
-- sprite with a box body, laid out in rows under the top of a 960 x 640 edge
-- box and falling into it. The world steps 1/60 s once a frame from a
-- scheduler callback (auto step off). After 30 warm-up frames, 300 frames are
-- timed by the wall clock, and the step calls alone; prints ms per frame and
-- per step, then ends.
local socket = require("socket")
local WARMUP, FRAMES, WIDTH, HEIGHT, SIDE = 30, 300, 960, 640, 16
local count = tonumber(os.getenv("LUA_PHYSMARK_BODIES") or "500")

local director = cc.Director:getInstance()
director:setAnimationInterval(0) -- frame pacing off
local texture = director:getTextureCache():addImage("res/box.png")

local scene = cc.Scene:createWithPhysics()
local world = scene:getPhysicsWorld()
world:setAutoStep(false)
world:setGravity({x = 0, y = -9.8 * 64})

local walls = cc.Node:create()
walls:setPosition(WIDTH / 2, HEIGHT / 2)
walls:setPhysicsBody(cc.PhysicsBody:createEdgeBox({width = WIDTH, height = HEIGHT},
    {density = 0, restitution = 0.2, friction = 0.5}, 8))
scene:addChild(walls)

local perRow = math.floor((WIDTH - 40) / (SIDE + 1))
local material = {density = 1, restitution = 0.2, friction = 0.5}
for i = 0, count - 1 do
    local row, column = math.floor(i / perRow), i % perRow
    local box = cc.Sprite:createWithTexture(texture)
    box:setPosition(20 + column * (SIDE + 1) + SIDE / 2, HEIGHT - 20 - row * (SIDE + 1) - SIDE / 2)
    box:setPhysicsBody(cc.PhysicsBody:createBox({width = SIDE, height = SIDE}, material))
    scene:addChild(box)
end
director:runWithScene(scene)

local frames, started, stepping = 0, 0, 0
director:getScheduler():scheduleScriptFunc(function()
    local before = socket.gettime()
    world:step(1 / 60)
    if frames >= WARMUP then
        stepping = stepping + socket.gettime() - before
    end
    frames = frames + 1
    if frames == WARMUP then
        started = socket.gettime()
    elseif frames == WARMUP + FRAMES then
        release_print(string.format("lua-physmark %d bodies: %.3f ms per frame, %.3f ms per step", count,
            (socket.gettime() - started) * 1000 / FRAMES, stepping * 1000 / FRAMES))
        director:endToLua()
    end
end, 0, false)
