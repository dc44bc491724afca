-- Physics as a script meets it: a wheel that never turns under a rotary
-- spring, boxes of no size, a query right after an add, a coin a begin
-- handler moves, and a crate put to rest and frozen before its scene is
-- replaced. Each step prints a line; the client ends by itself.
local director = cc.Director:getInstance()
local scene = cc.Scene:createWithPhysics()
local world = scene:getPhysicsWorld()
world:setGravity({x = 0, y = 0})

local function bodyNode(body, x, y)
  local node = cc.Node:create()
  node:setPosition(x, y)
  scene:addChild(node)
  node:setPhysicsBody(body)
  return node
end

local edge = bodyNode(cc.PhysicsBody:createEdgeBox({width = 460, height = 300}), 240, 160)
local wheelBody = cc.PhysicsBody:createCircle(10)
local wheel = bodyNode(wheelBody, 60, 60)
wheelBody:addMoment(math.huge)
wheelBody:getFirstShape():setMoment(math.huge)
release_print("wheel moment infinite: " .. tostring(wheelBody:getMoment() == PHYSICS_INFINITY))
world:addJoint(cc.PhysicsJointRotarySpring:construct(edge:getPhysicsBody(), wheelBody, 10, 1))

release_print(string.format("boxes of no size: %s %s", tostring(cc.PhysicsBody:createBox({width = 0, height = 0})),
  tostring(cc.PhysicsShapeBox:create({width = 0, height = 20}))))

local coinBody = cc.PhysicsBody:createBox({width = 20, height = 20})
local coin = bodyNode(coinBody, 200, 200)
coinBody:setDynamic(false)
local ballBody = cc.PhysicsBody:createCircle(5)
bodyNode(ballBody, 150, 200)
coinBody:setContactTestBitmask(-1)
ballBody:setContactTestBitmask(-1)
ballBody:setVelocity({x = 600, y = 0})
local moved = 0
local listener = cc.EventListenerPhysicsContact:create()
listener:registerScriptHandler(function(contact)
  if moved == 0 then
    coin:setPosition(400, 250)
    moved = 1
  end
  return true
end, 53) -- the begin handler
director:getEventDispatcher():addEventListenerWithSceneGraphPriority(listener, scene)

local crateBody = cc.PhysicsBody:createBox({width = 20, height = 20})
bodyNode(crateBody, 300, 80)

local frames = 0
local scheduler = director:getScheduler()
local entry
entry = scheduler:scheduleScriptFunc(function()
  frames = frames + 1
  if frames == 1 then
    local spotBody = cc.PhysicsBody:createCircle(10)
    bodyNode(spotBody, 100, 250)
    local found = 0
    world:queryPoint(function(_, shape)
      if shape:getBody() == spotBody then found = found + 1 end
      return true
    end, {x = 100, y = 250})
    release_print("found right after the add: " .. found)
  elseif frames == 2 then
    crateBody:setResting(true)
    crateBody:setDynamic(false)
    release_print("frozen crate resting: " .. tostring(crateBody:isResting()))
  elseif moved == 1 then
    moved = 2
  elseif moved == 2 then
    moved = 3
    release_print("coin found at its new place: " .. tostring(world:getShape({x = 400, y = 250}) ~= nil) ..
      ", at the old: " .. tostring(world:getShape({x = 200, y = 200}) ~= nil))
  elseif frames == 70 then
    release_print(string.format("wheel turned %.1f after 70 frames", wheel:getRotation()))
    director:replaceScene(cc.Scene:create())
  elseif frames == 75 then
    scheduler:unscheduleScriptEntry(entry)
    release_print("scene replaced")
    director:endToLua()
  end
end, 0, false)

director:runWithScene(scene)
