-- Two forms beside the handler sequences, on the senders of handlers.lua
-- (the global "handlers") and the classes of sweep.lua (the global
-- "sweep"):
--   during a script call: the sender made and its handler registered as a
--     game does, the script's own references to it given back, then each
--     row of it (own and inherited) that can run the handler called from
--     the script; on its first call the handler ends what dispatched it,
--     takes the sender out of the scene, lets go of it (collected twice)
--     and empties the scene, all while the row runs.
--   tree events: a node of every node class of the swept modules, and a
--     Lua component, whose "enter", "exit", "cleanup",
--     "enterTransitionFinish" and "exitTransitionStart" handlers change the
--     tree around them (add a node to the parent, remove themselves or the
--     next sibling, empty the parent, push, pop or replace the scene, start
--     a transition to the running scene); the nodes enter and leave a
--     running scene directly and through a transition.
-- A row may raise or return; the process must not end.
local H, S = handlers, sweep
local shared = H.shared
local F = {}

local function director() return cc.Director:getInstance() end

-- A triage run drives only the runs whose label holds this text.
F.only = os.getenv("VEVED_FORMS_ONLY")

-- Rows left out of a form, with the reason: "module.Class:row" or
-- "module.Class" (a node class of the tree form).
F.skip = {}

-- Rows the handler of the form "during a script call" does not call
-- again inside itself, with the reason.
F.noStep = {}

---------------------------------------------------------------------------
-- During a script call

-- The rows that can run a sender's handlers, by the verbs of their names:
-- moves and jumps, inserts and reloads, plays and steps, selections and
-- values, sends and closes, the tree's own events.
F.verbs = {"^jump", "^scroll", "^insert", "^reload", "^play", "^step$", "^update", "^clear", "^goto", "^setSelect",
           "^setCurrent", "^setPercent", "^setValue", "^setContentOffset", "^setZoomScale", "^setAnimation",
           "^addAnimation", "^send", "^activate$", "^selected$", "^unselected$", "^onEnter", "^onExit", "^cleanup$",
           "^remove", "^stop", "^pause$", "^resume$", "^abort$", "^close$", "^checkUpdate$", "^downloadFailed",
           "^query", "^rayCast$", "^move$", "^onTouch", "^intercept", "Async$", "^startAutorepeat$", "^doLayout$",
           "^setEnabled$", "^setHighlighted$"}

-- Made at the call: an argument that must be fresh, or the run's handler.
local freshMt = {}
local function fresh(f) return setmetatable({f}, freshMt) end
local theHandler = fresh(function(h) return function(...) h(...) return true end end)

-- Arguments tried in turn on a row until its call runs the handler.
F.argumentLists = {{n = 0}, {n = 1, true}, {n = 1, 0}, {n = 1, 1}, {n = 1, 0.1}, {n = 1, 50}, {n = 2, 0, true},
                   {n = 2, 0.05, true}, {n = 1, {x = 0, y = -20}}}

-- Per kind: objects besides the case's own whose rows run its handlers
-- (objects(ctx)), and rows with the arguments that make them run it,
-- tried first on every object of the run that has the row.
-- prepare(ctx) runs before the calls, between() after a call that did
-- not run the handler, finish(ctx) at the end.
local function physicsScene(ctx)
  director():replaceScene(ctx.scene)
  sweep_frames(2)
end
local function backToTheSweep()
  if director():getRunningScene() ~= sweep_scene then director():replaceScene(sweep_scene) end
  sweep_frames(1)
end
local function waitForTransfer() sweep_wait(20) end
F.during = {
  ["widget"] = {
    calls = {{"scrollToPage", 1}, {"setCurrentPageIndex", 1}, {"jumpToItem", 5, {x = 0, y = 0}, {x = 0, y = 0}},
             {"scrollToItem", 5, {x = 0, y = 0}, {x = 0, y = 0}, 0}, {"setSelectedButton", 1},
             {"setSelectTab", 1}, {"setPercent", 60}, {"setSelected", true}},
  },
  ["control"] = {
    calls = {{"sendActionsForControlEvents", 511}, {"setValue", 0.7}, {"setValue", 3}, {"setSelected", true},
             {"setHighlighted", true}},
  },
  ["table"] = {
    calls = {{"setContentOffset", {x = 0, y = -30}}, {"setContentOffset", {x = 0, y = -30}, false},
             {"setZoomScale", 1.5}, {"reloadData"}, {"insertCellAtIndex", 0}, {"updateCellAtIndex", 0}},
  },
  ["action"] = {
    objects = function() return {director():getActionManager()} end,
    calls = {{"update", 0.1}, {"step", 0.05}},
  },
  ["physics contact"] = {
    prepare = physicsScene,
    finish = backToTheSweep,
    -- steps until the falling boxes meet
    calls = {{"step", 0.1}, {"step", 0.1}, {"step", 0.1}, {"step", 0.1}, {"step", 0.1}, {"step", 0.1},
             {"queryRect", theHandler, {x = -20, y = -20, width = 40, height = 40}},
             {"queryPoint", theHandler, {x = 0, y = 0}}, {"rayCast", theHandler, {x = -50, y = 1}, {x = 50, y = 1}}},
  },
  ["navigation"] = {
    -- the scene's mesh moves its agents: the first step starts the move
    objects = function() return {sweep_scene:getNavMesh()} end,
    calls = {{"update", 0.5}, {"update", 0.5}},
  },
  ["armature"] = {
    objects = function(ctx) return {ctx.sender and ctx.sender:getAnimation()} end,
    calls = {{"update", 0.5}, {"play", "move1", -1, 0}, {"playWithIndex", 1, -1, 0}, {"gotoAndPlay", 3}},
  },
  ["timeline"] = {
    calls = {{"gotoFrameAndPlay", 0, true}, {"gotoFrameAndPause", 3}, {"step", 0.2}},
  },
  ["skeleton"] = {
    calls = {{"setAnimation", 0, "idle", false}, {"clearTracks"}, {"clearTrack", 0}, {"update", 0.5}},
  },
  ["event listener"] = {
    objects = function() return {director():getEventDispatcher()} end,
    calls = {{"dispatchCustomEvent", "sweep"},
             {"dispatchEvent", fresh(function() return cc.EventKeyboard:new(6, true) end)},
             {"dispatchEvent", fresh(function() return cc.EventMouse:new(0) end)}},
  },
  ["async load"] = {
    calls = {{"addImageAsync", "sweep.png", theHandler}},
  },
  ["network"] = {
    -- answers reach the script through the scheduler's queue, which a
    -- frame drawn from the script runs
    -- (a frame at a time until the first answer, two seconds at the most)
    objects = function() return {director()} end,
    between = waitForTransfer,
    calls = {},
  },
  ["draw"] = {
    objects = function() return {director()} end,
    calls = {{"drawScene"}},
  },
  ["menu"] = {
    calls = {{"activate"}},
  },
  ["scheduler"] = {
    calls = {{"update", 0.1}},
  },
}

for i = 1, 100 do F.during["network"].calls[i] = {"drawScene"} end

-- Kinds whose handlers no row of the script runs, with the reason.
F.unreachable = {
  ["touch"] = "only the view's input dispatches touches: a script's touch event carries none",
}

local function skipped(full, row)
  return F.skip[full] or F.skip[full .. ":" .. row] or S.skip[full] or S.skip[full .. ":" .. row] or
         S.skip["*:" .. row]
end

-- The rows of the object's class, own and inherited, by name.
local function rowsOf(o)
  local full = type(o) == "userdata" and tolua.type(o)
  local module, name = tostring(full):match("^([^.]+)%.(.+)$")
  if not module or type(_G[module]) ~= "table" or type(_G[module][name]) ~= "table" then return full, {} end
  local rows = {}
  for _, row in ipairs(S.rows(module, name)) do rows[row] = true end
  for _, e in ipairs(S.inheritedRows(module, name)) do rows[e[1]] = true end
  return full, rows
end

-- The run's objects: the case's own (userdata of its context) and the
-- kind's, by a key that finds them again in a fresh context.
local function objectsOf(c, ctx)
  local list = {}
  for k, v in pairs(ctx) do
    if type(v) == "userdata" then list[#list + 1] = {k, v} end
  end
  table.sort(list, function(a, b) return (a[1] == "sender") or (b[1] ~= "sender" and a[1] < b[1]) end)
  local d = F.during[c.kind]
  if d and d.objects then
    for i, o in ipairs(d.objects(ctx)) do list[#list + 1] = {i, o, true} end
  end
  return list
end
local function findObject(c, ctx, key, extra)
  if not extra then return ctx[key] end
  local d = F.during[c.kind]
  return d.objects(ctx)[key]
end

-- The calls a case's run makes: {key, extra, full, row, argument lists}.
local function plan(c)
  local ok, ctx = pcall(c.make)
  if not ok or type(ctx) ~= "table" then return {} end
  -- what the registration makes is the run's too
  pcall(c.register, ctx, function() return c.result end)
  local calls, seen = {}, {}
  local d = F.during[c.kind] or {}
  for _, entry in ipairs(objectsOf(c, ctx)) do
    local key, o, extra = entry[1], entry[2], entry[3]
    local full, rows = rowsOf(o)
    local function add(row, lists)
      local id = full .. ":" .. row
      if not seen[id] and not skipped(full, row) then
        seen[id] = true
        calls[#calls + 1] = {key, extra, full, row, lists}
      end
    end
    for _, call in ipairs(d.calls or {}) do
      if rows[call[1]] then
        local lists = {}
        for _, other in ipairs(d.calls) do
          if other[1] == call[1] then lists[#lists + 1] = {n = #other - 1, unpack(other, 2)} end
        end
        add(call[1], lists)
      end
    end
    -- the case's own objects add the rows of the verbs; the kind's others
    -- give only the rows it lists
    if not extra then
      local names = {}
      for row in pairs(rows) do names[#names + 1] = row end
      table.sort(names)
      for _, row in ipairs(names) do
        for _, verb in ipairs(F.verbs) do
          if row:find(verb) then
            add(row, F.argumentLists)
            break
          end
        end
      end
    end
  end
  if c.finish then pcall(c.finish, ctx) end
  shared.remove(ctx.sender)
  shared.releaseHeld()
  sweep_scene:removeAllChildren()
  return calls
end

local function realArguments(list, h)
  local args = {n = list.n}
  for i = 1, list.n do
    local v = list[i]
    if getmetatable(v) ~= freshMt then
      args[i] = v
    elseif v == theHandler then
      args[i] = v[1](h)
    else
      local ok, made = pcall(v[1])
      args[i] = ok and made or nil
    end
  end
  return args
end

-- Reached per kind: rows whose call ran the handler, "Class:row".
F.reached = {}
-- The rows written by hand among those called ("Class:row" -> true).
F.writtenCalled = {}

-- Rows written by hand that a run calls but whose call cannot run the
-- kind's handler, with the reason.
local later = "its answer reaches the script through the scheduler's queue, on a later frame"
F.writtenUnreached = {
  ["sp.SkeletonAnimation:addAnimation"] = "the entry is queued after the current one: its events come on later updates",
  ["cc.NavMeshAgent:move"] = "the move starts on the mesh's next update (the kind's update row runs the handler)",
  ["cc.WebSocket:close"] = later,
  ["cc.WebSocket:sendString"] = later,
  ["cc.XMLHttpRequest:abort"] = later,
  ["cc.XMLHttpRequest:send"] = later,
  ["ccs.ArmatureDataManager:addArmatureFileInfoAsync"] = "the load ends on a worker: " .. later,
}

-- One call: a fresh sender with the hostile handler, the script's
-- references given back, the row called with each list until the
-- handler runs inside it. True when it ran there.
local function callOnce(c, call)
  local key, extra, full, row, lists = unpack(call)
  local label = c.kind .. " (" .. c.name .. "), " .. full .. ":" .. row .. " during its call"
  if F.only and not label:find(F.only, 1, true) then return false end
  sweep_note(label .. ": made")
  local ok, ctx = pcall(c.make)
  if not ok or type(ctx) ~= "table" then return false end
  shared.hold(ctx.sender)
  local during, fired, again = false, false, nil
  local handler = function(...)
    if during and not fired then
      fired = true
      -- steps what dispatched it (the row again, inside its own handler)
      -- and ends it, then the sender goes: out of the scene, every
      -- reference given back, collected twice; the scene emptied
      sweep_note(label .. ": the row again inside its handler")
      if again then pcall(again) end
      sweep_note(label .. ": the handler")
      local kept = {}
      for k, v in pairs(ctx) do kept[k] = v end
      local stop = c.acts and c.acts.stop
      if stop then pcall(stop, kept, ...) end
      kept = nil
      shared.remove(ctx.sender)
      shared.drop(ctx)
      sweep_scene:removeAllChildren()
      sweep_note(label .. ": after the handler")
    end
    return c.result
  end
  sweep_note(label .. ": registered")
  local registered = pcall(c.register, ctx, handler)
  sweep_clear_pool()
  local d = F.during[c.kind] or {}
  if registered and d.prepare then pcall(d.prepare, ctx) end
  local o = registered and findObject(c, ctx, key, extra)
  local keep = setmetatable({}, {__mode = "v"})
  for k, v in pairs(ctx) do keep[k] = v end
  if o then
    local f = o[row]
    if sweep_is_written(f) then F.writtenCalled[full .. ":" .. row] = true end
    for _, list in ipairs(lists) do
      local args = realArguments(list, handler)
      sweep_note(label .. ": the call with " .. args.n .. " arguments")
      again = not F.noStep[full .. ":" .. row] and function() f(o, unpack(args, 1, args.n)) end
      during = true
      pcall(f, o, unpack(args, 1, args.n))
      during = false
      args, again = nil, nil
      if fired then break end
      if d.between then d.between() end
    end
  end
  o = nil
  sweep_note(label .. ": the end")
  sweep_frames(1)
  if d.finish then pcall(d.finish, keep) end
  if c.finish then pcall(c.finish, keep) end
  shared.remove(keep.sender)
  shared.releaseHeld()
  sweep_scene:removeAllChildren()
  ctx, keep, handler = nil, nil, nil
  return fired
end

-- Every case of the kind, every row its plan finds. Returns the rows
-- reached ("Class:row" sorted, no repeats), how many were called, why
-- none can reach the kind ("" when one can), the rows written by hand
-- reached and those called but neither reached nor excused (sorted).
function F.duringCalls(kind)
  local reached, names, calls = {}, {}, 0
  F.writtenCalled = {}
  for _, c in ipairs(H.cases) do
    if c.kind == kind then
      for _, call in ipairs(plan(c)) do
        calls = calls + 1
        if callOnce(c, call) then
          local id = call[3] .. ":" .. call[4]
          if not reached[id] then
            reached[id] = true
            names[#names + 1] = id
          end
        end
      end
    end
  end
  table.sort(names)
  F.reached[kind] = names
  local written, missed = {}, {}
  for id in pairs(F.writtenCalled) do
    if reached[id] then
      written[#written + 1] = id
    elseif not F.writtenUnreached[id] then
      missed[#missed + 1] = id
    end
  end
  table.sort(written)
  table.sort(missed)
  backToTheSweep()
  return names, calls, F.unreachable[kind] or "", written, missed
end

---------------------------------------------------------------------------
-- Tree events

F.events = {"enter", "exit", "cleanup", "enterTransitionFinish", "exitTransitionStart"}

-- What a handler does on its first call of each event, given the node (or
-- component) it came to and the parent it had when it was called. Acts on
-- the scene run once per event and run: a hundred handlers pushing a
-- scene each would only pile scenes up.
local function newScene() return cc.Scene:create() end
F.treeActs = {
  {"adds a node to the parent", function(_, parent) parent:addChild(cc.Node:create()) end},
  {"removes itself", function(self)
    if tolua.type(self) == "cc.ComponentLua" then
      self:getOwner():removeComponent(self)
    else
      getmetatable(cc.Node).removeFromParent(self)
    end
  end},
  {"removes the next sibling", function(self, parent)
    local children, after = parent:getChildren(), false
    local own = self.getOwner and self:getOwner() or self
    for _, child in ipairs(children) do
      if after then getmetatable(cc.Node).removeFromParent(child) return end
      after = child == own
    end
  end},
  {"empties the parent", function(_, parent) parent:removeAllChildren() end},
  {"pushes a scene", function() director():pushScene(newScene()) end, once = true},
  -- one pop a run: the pushed scene's; the next would pop the sweep's
  {"pops the scene", function() director():popScene() end, once = "run"},
  {"pops the scene as it leaves", function() director():popScene() end, once = "run",
   on = {exit = true, cleanup = true, exitTransitionStart = true}},
  {"replaces the scene", function() director():replaceScene(newScene()) end, once = true},
  {"starts a transition to the running scene", function()
    director():replaceScene(cc.TransitionFade:create(0.05, director():getRunningScene()))
  end, once = true},
}

local function isNodeClass(cls)
  local nodeRows, mt = getmetatable(cc.Node), getmetatable(cls)
  while type(mt) == "table" do
    if mt == nodeRows then return true end
    mt = getmetatable(mt)
  end
  return false
end

-- The node classes of the swept modules: {full, make} sorted by name, and
-- the ones without an object ("full: why").
local nodeClasses, unmade
local function nodeKinds()
  if nodeClasses then return nodeClasses, unmade end
  nodeClasses, unmade = {}, {}
  for _, module in ipairs(sweep_modules) do
    for _, name in ipairs(S.classes(module)) do
      local full = module .. "." .. name
      if isNodeClass(_G[module][name]) then
        local reason = F.skip[full] or S.skip[full]
        local ways = not reason and S.receivers(module, name) or {}
        if reason then
          unmade[#unmade + 1] = full .. ": " .. reason
        elseif not ways[1] then
          unmade[#unmade + 1] = full .. ": no way makes one"
        else
          nodeClasses[#nodeClasses + 1] = {full, ways[1][3]}
        end
      end
    end
  end
  return nodeClasses, unmade
end

-- Reached: events per node class (and "cc.ComponentLua").
F.treeReached = {}

-- The component's script: its events go to the form's handler.
local componentScript
local function componentFile()
  if not componentScript then
    componentScript = cc.FileUtils:getInstance():getWritablePath() .. "sweep_component.lua"
    local file = assert(io.open(componentScript, "wb"))
    file:write("return {onEnter = function(self) forms.componentEvent(self, 'enter') end,\n" ..
               "        onExit = function(self) forms.componentEvent(self, 'exit') end}\n")
    file:close()
  end
  return componentScript
end

local current -- the run's handler while it runs
-- The scenes the nodes enter, a kind of their own.
local runningScene = "cc.Scene (running)"
function F.componentEvent(component, event)
  if current then current(component, event, "cc.ComponentLua") end
end

-- Frames until the running scene is the one given (at most max).
local function untilRunning(scene, max)
  for _ = 1, max do
    sweep_frames(1)
    if director():getRunningScene() == scene then break end
  end
  sweep_frames(1)
end

-- One run: a node of every class and the component's owner in one
-- parent, each handler doing the act; in and out of a pushed scene,
-- directly or through transitions.
local function treeRun(act, throughTransition)
  local label = "tree events, a handler that " .. act[1] .. (throughTransition and ", through a transition" or
                ", directly")
  if F.only and not label:find(F.only, 1, true) then return end
  local done, sceneActs = {}, {}
  current = function(o, event, full)
    done[o] = done[o] or {}
    local reached = F.treeReached[full] or {}
    F.treeReached[full] = reached
    reached[event] = true
    if done[o][event] or (act.on and not act.on[event]) then return end
    done[o][event] = true
    if act.once and sceneActs[act.once == "run" or event] then return end
    if act.once then sceneActs[act.once == "run" or event] = true end
    sweep_note(label .. ": " .. full .. " on " .. event)
    local ok, p = pcall(function() return o.getOwner and o:getOwner():getParent() or o:getParent() end)
    pcall(act[2], o, ok and p or nil)
    sweep_note(label .. ": " .. full .. " after " .. event)
  end
  local handlerOf = function(full)
    return function(o) return function(event) if current then current(o, event, full) end end end
  end
  local register = getmetatable(cc.Node).registerScriptHandler
  -- a pushed scene of its own, running, its handler doing the act too
  local base = cc.Scene:create()
  register(base, handlerOf(runningScene)(base))
  director():pushScene(base)
  untilRunning(base, 3)
  sweep_note(label .. ": made")
  local parent = cc.Node:create()
  for _, entry in ipairs((nodeKinds())) do
    sweep_note(label .. ": " .. entry[1] .. " made")
    local ok, node = pcall(entry[2])
    if ok and type(node) == "userdata" and pcall(parent.addChild, parent, node) then
      pcall(register, node, handlerOf(entry[1])(node))
    end
  end
  local owner = cc.Node:create()
  local component = cc.ComponentLua:create(componentFile())
  owner:addComponent(component)
  parent:addChild(owner)
  owner, component = nil, nil
  -- the parent alone holds the nodes, the script the parent until it enters
  shared.hold(parent)
  sweep_clear_pool()
  if throughTransition then
    local scene = cc.Scene:create()
    register(scene, handlerOf(runningScene)(scene))
    scene:addChild(parent)
    shared.releaseHeld()
    parent = nil
    sweep_note(label .. ": entering through a transition")
    director():replaceScene(cc.TransitionFade:create(0.05, scene))
    untilRunning(scene, 12)
    sweep_note(label .. ": leaving through a transition")
    local after = cc.Scene:create()
    director():replaceScene(cc.TransitionFade:create(0.05, after))
    scene = nil
    untilRunning(after, 12)
  else
    sweep_note(label .. ": entering")
    -- (the scene's own handler may have popped or replaced it)
    pcall(base.addChild, base, parent)
    shared.releaseHeld()
    sweep_frames(1)
    sweep_note(label .. ": leaving")
    pcall(parent.removeFromParent, parent)
    parent = nil
    sweep_frames(1)
  end
  base = nil
  sweep_note(label .. ": back to the sweep's scene")
  current = nil
  sweep_frames(2)
  director():popToRootScene()
  untilRunning(sweep_scene, 4)
  if director():getRunningScene() ~= sweep_scene then
    director():replaceScene(sweep_scene)
    untilRunning(sweep_scene, 4)
  end
end

-- Every act, directly and through transitions. Returns the classes
-- reached (with the events each got), the node classes and those left
-- out with their reasons.
function F.treeEvents()
  local classes, left = nodeKinds()
  for _, act in ipairs(F.treeActs) do
    treeRun(act, false)
    treeRun(act, true)
  end
  local reached, missed = {}, {}
  local all = {{"cc.ComponentLua"}, {runningScene}}
  for _, e in ipairs(classes) do all[#all + 1] = e end
  for _, e in ipairs(all) do
    local events = F.treeReached[e[1]]
    if events then
      local list = {}
      for _, event in ipairs(F.events) do if events[event] then list[#list + 1] = event end end
      reached[#reached + 1] = e[1] .. " (" .. table.concat(list, ",") .. ")"
    else
      missed[#missed + 1] = e[1]
    end
  end
  return reached, #all, missed, left
end

return F
