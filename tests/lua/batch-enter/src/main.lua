-- Systems added to a running particle batch node whose "enter" handlers
-- change the batch: one removes the systems added before it, one moves its
-- system to the scene. Frames are drawn after both.
local director = cc.Director:getInstance()
local scene = cc.Scene:create()
local batch = cc.ParticleBatchNode:create("res/dot.png", 4)
scene:addChild(batch)

local function system()
  local s = cc.ParticleSystemQuad:createWithTotalParticles(5)
  s:setTexture(batch:getTexture())
  s:setPosition(100, 100)
  return s
end

local function onEnter(node, handler)
  node:registerScriptHandler(function(event)
    if event == "enter" then handler() end
  end)
end

local function addBoth()
  local earlier = {system(), system()}
  batch:addChild(earlier[1])
  batch:addChild(earlier[2])
  local remover = system()
  onEnter(remover, function()
    for _, s in ipairs(earlier) do s:removeFromParent() end
  end)
  batch:addChild(remover, 5)
  release_print(string.format("remover: %d children, atlas index %d, bound %s",
    batch:getChildrenCount(), remover:getAtlasIndex(), tostring(remover:getBatchNode() == batch)))

  local mover = system()
  onEnter(mover, function()
    if mover:getParent() ~= batch then return end
    mover:retain()
    mover:removeFromParent()
    scene:addChild(mover)
    mover:release()
  end)
  batch:addChild(mover, 6)
  release_print(string.format("mover: in the scene %s, bound %s, running %s, %d children",
    tostring(mover:getParent() == scene), tostring(mover:getBatchNode() ~= nil), tostring(mover:isRunning()),
    batch:getChildrenCount()))
end

local scheduler = director:getScheduler()
local frames, entry = 0, nil
entry = scheduler:scheduleScriptFunc(function()
  frames = frames + 1
  if frames == 1 then addBoth() end
  if frames < 10 then return end
  scheduler:unscheduleScriptEntry(entry)
  release_print("drew " .. frames .. " frames")
  director:endToLua()
end, 0, false)

director:runWithScene(scene)
