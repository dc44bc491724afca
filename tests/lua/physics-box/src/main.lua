-- A box falls onto a floor in a physics scene; a begin handler reports each
-- contact, and after two seconds of frames the box's resting height.
local scene = cc.Scene:createWithPhysics()
local world = scene:getPhysicsWorld()

local floor = cc.Node:create()
floor:setPhysicsBody(cc.PhysicsBody:createEdgeSegment({x = 0, y = 40}, {x = 480, y = 40}))
floor:getPhysicsBody():setContactTestBitmask(-1)
scene:addChild(floor)

local box = cc.Node:create()
box:setPhysicsBody(cc.PhysicsBody:createBox({width = 20, height = 20}))
box:getPhysicsBody():setContactTestBitmask(-1)
box:setPosition(240, 120)
scene:addChild(box)

local contacts = 0
local listener = cc.EventListenerPhysicsContact:create()
listener:registerScriptHandler(function(contact)
  contacts = contacts + 1
  local data = contact:getContactData()
  release_print(string.format("contact %d: %s with %s, %d points", contacts, tolua.type(contact:getShapeA()),
    tolua.type(contact:getShapeB()), #data.points))
  return true
end, 53)
cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)

local frames = 0
scene:scheduleUpdateWithPriorityLua(function()
  frames = frames + 1
  if frames == 240 then
    release_print(string.format("resting at %.1f after %d contacts", box:getPositionY(), contacts))
  end
end, 0)

cc.Director:getInstance():runWithScene(scene)
