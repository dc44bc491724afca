-- Actions that hold actions, nested as deep as scripts can make them: lists
-- for a sequence or a spawn, chains built by hand, and every wrapper around
-- a deep chain. What builds is run on a node to its end.
local director = cc.Director:getInstance()
local scene = cc.Scene:create()
local node = cc.Node:create()
scene:addChild(node)

local function list(n)
  local t = {}
  for i = 1, n do t[i] = cc.DelayTime:create(0) end
  return t
end

local built = {}
local function report(name, action)
  release_print(name .. ": " .. (action and "built" or "nil"))
  if action then built[#built + 1] = action end
end

for _, n in ipairs({10001, 10002, 300000}) do
  report("Sequence of " .. n, cc.Sequence:create(list(n)))
  report("Spawn of " .. n, cc.Spawn:create(list(n)))
end

-- By hand, one level at a time, until create refuses.
local chain, levels = cc.DelayTime:create(0), 0
while levels < 300000 do
  local next = cc.Sequence:create(chain, cc.DelayTime:create(0))
  if not next then break end
  chain, levels = next, levels + 1
end
release_print("hand-nested chain stops at " .. levels .. " levels")
report("hand-nested chain", chain)

-- Each wrapper refuses the deepest chain (10,000 levels).
local wrappers = {
  Repeat = function(a) return cc.Repeat:create(a, 2) end,
  RepeatForever = function(a) return cc.RepeatForever:create(a) end,
  TargetedAction = function(a) return cc.TargetedAction:create(node, a) end,
  Speed = function(a) return cc.Speed:create(a, 2) end,
  EaseIn = function(a) return cc.EaseIn:create(a, 2) end,
  EaseSineOut = function(a) return cc.EaseSineOut:create(a) end,
}
for _, name in ipairs({"Repeat", "RepeatForever", "TargetedAction", "Speed", "EaseIn", "EaseSineOut"}) do
  report(name .. " of the chain", wrappers[name](chain))
  -- one level less leaves room for the wrapper
  report(name .. " of a shallower chain", wrappers[name](cc.Sequence:create(list(10000))))
end

for _, action in ipairs(built) do node:runAction(action) end
local scheduler = director:getScheduler()
local frames, entry = 0, nil
entry = scheduler:scheduleScriptFunc(function()
  frames = frames + 1
  if frames < 5 then return end
  scheduler:unscheduleScriptEntry(entry)
  node:stopAllActions()
  built = nil
  collectgarbage()
  release_print("ran " .. frames .. " frames")
  director:endToLua()
end, 0, false)

director:runWithScene(scene)
