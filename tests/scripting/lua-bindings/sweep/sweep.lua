-- The Lua API sweep: every row of every class of a module, its own and
-- those it inherits, called on objects made every way the class offers
-- (singleton accessors, every working factory form, new, else objects of
-- its subclasses), with a fixed table of hostile arguments. A call may
-- raise or return; what it must not do is end the process. The host
-- provides:
--   sweep_note(...)    records the call about to run, its parts joined (printed
--                      if the process dies)
--   sweep_frames(n)    draws n frames with the sweep scene running
--   sweep_scene        that scene
--   sweep_offline      true when the process has no network but loopback
--   sweep_modules      the names of the modules swept
local S = {}

-- Rows left out, with the reason: "module.Class:row", "*:row" for every
-- class, or "module.Class" for the whole class.
S.skip = {
  ["*:retain"] = "keeps the object for good",
  ["cc.Director:endToLua"] = "ends the run",
  ["cc.Director:end"] = "ends the run",
  ["cc.GLView:endToLua"] = "closes the run's window",
  ["cc.Director:restart"] = "ends the run",
  ["cc.Director:popScene"] = "ends the run when the sweep's scene is the only one",
  ["cc.Director:popToSceneStackLevel"] = "ends the run at level 0",
  ["cc.Director:popToRootScene"] = "ends the run when the sweep's scene is the only one",
  ["cc.Director:mainLoop"] = "a frame inside a frame is the host's to draw",
  ["cc.Director:setOpenGLView"] = "the run's own window",
  ["cc.Application:openURL"] = "opens the desktop's browser",
  ["cc.FileUtils:removeDirectory"] = "deletes the user's files",
  ["cc.FileUtils:removeFile"] = "deletes the user's files",
  ["cc.FileUtils:renameFile"] = "moves the user's files",
  ["cc.FileUtils:writeToFile"] = "writes where the user's files are",
  ["cc.FileUtils:writeStringToFile"] = "writes where the user's files are",
  ["cc.FileUtils:createDirectory"] = "writes where the user's files are",
}
-- A triage run leaves out the rows a file names, one key per line.
if os.getenv("VEVED_SWEEP_SKIP") then
  local file = io.open(os.getenv("VEVED_SWEEP_SKIP"))
  for line in file and file:lines() or function() end do S.skip[line] = "left out by the triage run" end
  if file then file:close() end
end

-- Rows ("module.Class:row", or "module.Class" for all its rows, own and
-- inherited) whose value tables are left out (their other calls are
-- made), with the fault they meet.
S.skipTables = {}
local function tablesLeftOut(full, row)
  return S.skipTables[full] or S.skipTables[full .. ":" .. row]
end

-- Without an isolated network, rows that connect are left out too.
S.online = {
  ["cc.WebSocket"] = "connects to the network",
  ["cc.XMLHttpRequest:send"] = "connects to the network",
  ["cc.CClientSocket:connectSocket"] = "connects to the network",
  ["cc.Console:listenOnTCP"] = "listens on a port",
}

-- Rows whose result comes with a reference that the script holds and only
-- release gives back: the sweep gives it back after the call (or hands it
-- to the function given).
S.owned = {
  ["cc.RenderTexture:newImage"] = true,
  ["cc.Bundle3D:createBundle"] = function(b) cc.Bundle3D:destroyBundle(b) end,
}

-- The argument values, in order: name and maker. Numbers past what a
-- size, a count, a byte or an integer holds are "field" values too: value
-- tables carry them (see S.valueTables). A row that accepted a "hostile"
-- one has its receiver used before the next row (see S.use).
local long = string.rep("x", 4096)
S.values = {
  {"nil", function() return nil end},
  {"true", function() return true end},
  {"function", function() return print end},
  {"userdata", function() return io.stdout end},
  {"director", function() return cc.Director:getInstance() end},
  {"0", function() return 0 end},
  {"-1", function() return -1 end, field = true},
  {"1e300", function() return 1e300 end, field = true},
  {"nan", function() return 0 / 0 end, field = true},
  {"inf", function() return math.huge end, field = true},
  {"-inf", function() return -math.huge end, field = true},
  {"1e30", function() return 1e30 end, field = true},
  {"-1e30", function() return -1e30 end, field = true},
  {"256", function() return 256 end, field = true},
  {"2^32", function() return 4294967296 end, field = true},
  -- large values in range: sizes, counts and indexes the engine must bound
  {"65536", function() return 65536 end, hostile = true},
  {"1e6", function() return 1e6 end, hostile = true},
  {"2^24", function() return 16777216 end, hostile = true},
  {"2^31-1", function() return 2147483647 end, hostile = true},
  {"''", function() return "" end},
  {"long", function() return long end},
  {"{}", function() return {} end},
  {"self-removing callback", function()
    return function(sender)
      if type(sender) == "userdata" and sender.removeFromParent then pcall(sender.removeFromParent, sender) end
    end
  end},
  {"hostile handler", function() return S.hostileHandler end},
}

-- Rows whose receiver is used (S.use) right after each hostile value they
-- accept, not only after the last: a rate that only shows in the frames
-- after it was set.
S.usedAfterEach = {
  ["sp.SkeletonRenderer:setTimeScale"] = true,
  ["sp.SkeletonAnimation:setTimeScale"] = true,
}

-- A handler that does to what it is given what a game's handler may: take
-- it out of the scene, let go of it, reload or replace its data, step or
-- end what dispatched it.
S.handlerRows = {
  {"removeFromParent"}, {"removeAllChildren"}, {"stopAllActions"}, {"unscheduleUpdate"}, {"cleanup"},
  {"release"}, {"stop"}, {"step", 1}, {"update", 1}, {"gotoFrameAndPlay", 0}, {"setAnimation", 0, "a", false},
  {"clearTracks"}, {"reload"}, {"reloadData"}, {"removeAllItems"}, {"setEnabled", false},
}
local inHandler = false
function S.hostileHandler(...)
  if inHandler then return end
  inHandler = true
  for i = 1, select("#", ...) do
    local o = select(i, ...)
    if type(o) == "userdata" then
      for _, h in ipairs(S.handlerRows) do
        local ok, f = pcall(function() return o[h[1]] end)
        if ok and type(f) == "function" then pcall(f, o, unpack(h, 2)) end
      end
    end
  end
  inHandler = false
  return true
end

-- Argument lists built from one value: alone, repeated, and after
-- ordinary leading arguments.
S.lists = {
  {"v", function(v) return {n = 1, v} end},
  {"v,v", function(v) return {n = 2, v, v} end},
  {"v,v,v", function(v) return {n = 3, v, v, v} end},
  {"v,v,v,v", function(v) return {n = 4, v, v, v, v} end},
  {"1,v", function(v) return {n = 2, 1, v} end},
  {"1,1,v", function(v) return {n = 3, 1, 1, v} end},
  {"'a',v", function(v) return {n = 2, "a", v} end},
}

-- Ways to make an object: the factory or "new" with these arguments.
S.makers = {
  {"create", {n = 0}}, {"create", {n = 1, 1}}, {"create", {n = 2, 1, 1}}, {"create", {n = 3, 8, 8, 8}},
  {"create", {n = 1, "sweep.png"}}, {"create", {n = 1, "a"}}, {"create", {n = 2, "a", 12}},
  {"new", {n = 0}},
}

-- Classes that no way gives an object of (none of their own, none of a
-- subclass), with the reason: their rows are called on the class only.
S.unreachable = {
  ["cc.Timer"] = "no row gives one: the scheduler keeps its timers to itself",
}

-- Ways to an object of a class that its own rows do not make: reached
-- through another object.
S.accessors = {
  ["cc.GLView"] = function() return cc.Director:getInstance():getOpenGLView() end,
  ["cc.GLViewImpl"] = function() return cc.Director:getInstance():getOpenGLView() end,
  ["cc.PhysicsWorld"] = function() return cc.Scene:createWithPhysics():getPhysicsWorld() end,
  ["cc.GLProgramState"] = function() return cc.GLProgramState:getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP") end,
  ["cc.GLProgram"] = function() return cc.GLProgramCache:getInstance():getGLProgram("ShaderPositionTextureColor_noMVP") end,
  ["cc.TextureCache"] = function() return cc.Director:getInstance():getTextureCache() end,
  ["cc.EventDispatcher"] = function() return cc.Director:getInstance():getEventDispatcher() end,
  ["cc.ActionManager"] = function() return cc.Director:getInstance():getActionManager() end,
  ["cc.Renderer"] = function() return cc.Director:getInstance():getRenderer() end,
  ["cc.Application"] = function() return cc.Application:getInstance() end,
  ["cc.Console"] = function() return cc.Director:getInstance():getConsole() end,
  ["cc.ActionTween"] = function() return cc.ActionTween:create(1, "width", 0, 10) end,
  ["cc.CatmullRomTo"] = function() return cc.CatmullRomTo:create(1, S.path()) end,
  ["cc.CatmullRomBy"] = function() return cc.CatmullRomBy:create(1, S.path()) end,
  ["cc.PageTurn3D"] = function() return cc.PageTurn3D:create(1, {width = 4, height = 4}) end,
  ["cc.TransitionEaseScene"] = function() return cc.TransitionSlideInL:create(1, cc.Scene:create()) end,
  ["cc.AutoPolygon"] = function() return cc.AutoPolygon:new("sweep.png") end,
  ["cc.CClientSocket"] = function() return S.clientSocket() end,
  ["cc.EventController"] = function() return cc.EventController:new(0, nil, false) end,
  ["cc.EventKeyboard"] = function() return cc.EventKeyboard:new(1, true) end,
  ["cc.EventCustom"] = function() return cc.EventCustom:new("sweep") end,
  ["cc.EventFocus"] = function() return cc.EventFocus:new(ccui.Widget:create(), ccui.Widget:create()) end,
  ["cc.EventMouse"] = function() return cc.EventMouse:new(0) end,
  ["cc.EventAssetsManagerEx"] = function() return cc.EventAssetsManagerEx:new("sweep", S.assetsManager(), 0) end,
  ["cc.Manifest"] = function() return S.assetsManager():getLocalManifest() end,
  ["cc.PhysicsShapeBox"] = function() return cc.PhysicsShapeBox:create({width = 10, height = 10}) end,
  ["cc.PhysicsShapeEdgeBox"] = function() return cc.PhysicsShapeEdgeBox:create({width = 10, height = 10}) end,
  ["cc.PhysicsShapeEdgeSegment"] = function() return cc.PhysicsShapeEdgeSegment:create({x = 0, y = 0}, {x = 10, y = 0}) end,
  ["cc.PhysicsShapePolygon"] = function() return cc.PhysicsShapePolygon:create(S.triangle()) end,
  ["cc.PhysicsShapeEdgePolygon"] = function() return cc.PhysicsShapeEdgePolygon:create(S.triangle()) end,
  ["cc.PhysicsShapeEdgeChain"] = function() return cc.PhysicsShapeEdgeChain:create(S.triangle()) end,
  ["cc.EventListenerPhysicsContactWithBodies"] = function()
    return cc.EventListenerPhysicsContactWithBodies:create(cc.PhysicsBody:createCircle(4), cc.PhysicsBody:createCircle(4))
  end,
  ["cc.EventListenerPhysicsContactWithShapes"] = function()
    return cc.EventListenerPhysicsContactWithShapes:create(cc.PhysicsShapeCircle:create(4), cc.PhysicsShapeCircle:create(4))
  end,
  ["cc.PhysicsContact"] = function() return S.contact("begin") end,
  ["cc.Sprite3DMaterial"] = function() return cc.Sprite3DMaterial:createBuiltInMaterial(0, false) end,
  ["cc.Material"] = function() return S.material() end,
  ["cc.Technique"] = function() return S.material():getTechnique() end,
  ["cc.Pass"] = function() return S.material():getTechnique():getPassByIndex(0) end,
  ["cc.Properties"] = function() return cc.Properties:createNonRefCounted(S.fixture("sweep.properties")) end,
  ["sp.SkeletonAnimation"] = function()
    return sp.SkeletonAnimation:create(S.fixture("sweep.json"), S.fixture("sweep.atlas"))
  end,
}
for kind in ("Distance Fixed Gear Groove Limit Motor Pin Ratchet RotaryLimit RotarySpring Spring"):gmatch("%S+") do
  S.accessors["cc.PhysicsJoint" .. kind] = function() return S.joint(kind) end
end

-- Objects a class's rows accept as their receiver though the class is not
-- among their bases here: class -> {class of the object = true}.
S.implementers = {
  ["cc.TransitionEaseScene"] = {["cc.TransitionSlideInL"] = true},
}

-- Accessors of a class's one shared object.
S.singletons = {"getInstance"}

-- Object arguments, each made fresh: a row that accepts one keeps it or
-- uses it, and then meets it gone (see lifetime below).
S.objects = {
  {"node", function() return cc.Node:create() end},
  {"sprite", function() return cc.Sprite:create("sweep.png") end},
  {"sprite by new", function() return cc.Sprite:new() end},
  {"action", function() return cc.MoveBy:create(1, {x = 1, y = 1}) end},
  {"sequence by new", function() return cc.Sequence:new() end},
  {"texture", function() return cc.Texture2D:new() end},
  {"sprite frame", function() return cc.SpriteFrame:create("sweep.png", {x = 0, y = 0, width = 8, height = 8}) end},
  {"touch listener", function() return cc.EventListenerTouchOneByOne:create() end},
  {"physics body", function() return cc.PhysicsBody:createCircle(4) end},
  {"scheduler", function() return cc.Scheduler:new() end},
  {"animation", function() return cc.Animation:create() end},
  {"camera", function() return cc.Camera:create() end},
  {"component", function() return cc.Component:create() end},
  {"widget", function() return ccui.Widget:create() end},
  {"layout", function() return ccui.Layout:create() end},
}

-- State a class's rows change that the rest of the run needs: a function
-- that keeps it and returns the function that puts it back.
S.keep = {
  ["cc.FileUtils"] = function()
    local fu = cc.FileUtils:getInstance()
    local paths, order = fu:getSearchPaths(), fu:getSearchResolutionsOrder()
    local root, writable = fu:getDefaultResourceRootPath(), fu:getWritablePath()
    return function()
      fu = cc.FileUtils:getInstance()
      fu:setDefaultResourceRootPath(root)
      fu:setSearchPaths(paths)
      fu:setSearchResolutionsOrder(order)
      fu:setWritablePath(writable)
      fu:setPopupNotify(false)
      fu:purgeCachedEntries()
    end
  end,
}

-- Rows whose names say they only read: called again after an argument went.
local function reads(row)
  return row:match("^get") or row:match("^is") or row:match("^has")
end

-- Rows that end a class's shared object.
S.destroyers = {"destroyInstance", "purge", "purgeSharedFileUtils"}

-- What the sweep counts: classes and rows met, calls made, and per kind of
-- receiver (plain: made by a factory; new; singleton; accessor: reached
-- through another object; subclass: an object of a subclass, for a class
-- that makes none; inherited: a base's row on the class's object; static:
-- a row of a class without objects, on the class table with valid
-- arguments; within: on an object inside the handler it came to) the rows
-- that reached the engine on a real receiver (the call returned, or raised
-- anything but "invalid 'self'").
local kinds = {"plain", "new", "singleton", "accessor", "subclass", "inherited", "lifetime", "destroyed", "static",
               "within"}
local stats
local function resetStats()
  stats = {classes = 0, rows = 0, calls = 0, errors = 0, made = 0, skipped = {}, registered = 0,
           unreached = {}, reached = {}, classesReached = 0, tableRows = 0, tableCalls = 0, used = 0}
  for _, k in ipairs(kinds) do stats.reached[k] = 0 end
end
resetStats()

local function rowsTable(cls)
  local mt = getmetatable(cls)
  return type(mt) == "table" and mt or {}
end

function S.classes(module)
  local names = {}
  for k, v in pairs(_G[module] or {}) do
    if type(k) == "string" and type(v) == "table" and getmetatable(v) then names[#names + 1] = k end
  end
  table.sort(names)
  return names
end

local function skipReason(full, row)
  local key = full .. ":" .. row
  local reason = S.skip[full] or S.skip[key] or S.skip["*:" .. row]
  if not reason and not sweep_offline then reason = S.online[full] or S.online[key] end
  return reason
end

local function ownRows(mt)
  local rows = {}
  for k, v in pairs(mt) do
    if type(k) == "string" and type(v) == "function" and k:sub(1, 2) ~= "__" and k:sub(1, 1) ~= "." then
      rows[#rows + 1] = k
    end
  end
  table.sort(rows)
  return rows
end

function S.rows(module, name)
  return ownRows(rowsTable(_G[module][name]))
end

-- The classes of every swept module: function table -> "module.Class",
-- and each class's subclasses (nearest first, then by name).
local index
local function classIndex()
  if index then return index end
  index = {byMt = {}, subclasses = {}, bases = {}}
  for _, module in ipairs(sweep_modules or {}) do
    for _, name in ipairs(S.classes(module)) do
      index.byMt[rowsTable(_G[module][name])] = module .. "." .. name
    end
  end
  for mt, full in pairs(index.byMt) do
    local list, b = {}, getmetatable(mt)
    while type(b) == "table" do
      if index.byMt[b] then list[#list + 1] = index.byMt[b] end
      b = getmetatable(b)
    end
    index.bases[full] = list
    for depth, base in ipairs(list) do
      index.subclasses[base] = index.subclasses[base] or {}
      table.insert(index.subclasses[base], {depth, full})
    end
  end
  for _, list in pairs(index.subclasses) do
    table.sort(list, function(a, b) return a[1] < b[1] or (a[1] == b[1] and a[2] < b[2]) end)
    for i, e in ipairs(list) do list[i] = e[2] end
  end
  return index
end

local function classOf(full)
  local module, name = tostring(full):match("^([^.]+)%.(.+)$")
  if not module or type(_G[module]) ~= "table" then return nil end
  return _G[module][name], module, name
end

-- The rows a class inherits and does not override: {row, base} by name.
function S.inheritedRows(module, name)
  local seen, rows = {}, {}
  for _, row in ipairs(S.rows(module, name)) do seen[row] = true end
  for _, base in ipairs(classIndex().bases[module .. "." .. name] or {}) do
    for _, row in ipairs(ownRows(rowsTable((classOf(base))))) do
      if not seen[row] then
        seen[row] = true
        rows[#rows + 1] = {row, base}
      end
    end
  end
  table.sort(rows, function(a, b) return a[1] < b[1] end)
  return rows
end

local function isA(o, full)
  if type(o) ~= "userdata" then return false end
  local t = tolua.type(o)
  if t == full or (S.implementers[full] and S.implementers[full][t]) then return true end
  for _, b in ipairs(classIndex().bases[t] or {}) do
    if b == full then return true end
  end
  return false
end

local function pack(...) return {n = select("#", ...), ...} end

-- The call, noted by the caller: true and its first result, or false and
-- the error.
local function invoke(f, args, owned)
  stats.calls = stats.calls + 1
  local ok, first = pcall(f, unpack(args, 1, args.n))
  if not ok then stats.errors = stats.errors + 1 end
  if owned and ok and type(first) == "userdata" then
    pcall(type(owned) == "function" and owned or first.release, first)
  end
  return ok, first
end

local function call(label, f, args, owned)
  sweep_note(label)
  return invoke(f, args, owned)
end

-- True when the call met the engine (it did not stop at the receiver).
local function reachedEngine(ok, first)
  return ok or not tostring(first):find("invalid 'self'", 1, true)
end

local function isNode(o)
  if type(o) ~= "userdata" then return false end
  local ok, f = pcall(function() return o.getParent and o.addChild and o.removeFromParent end)
  return ok and f ~= nil
end

-- Set when a call with a hostile value returned; the next show uses the
-- receiver (S.use).
local hostileAccepted = false

-- Adds a node to the running scene, draws, takes it out again. After a
-- row accepted a hostile value, the receiver is used in between.
local function show(o, label)
  local used = hostileAccepted
  hostileAccepted = false
  if used then stats.used = stats.used + 1 end
  if not isNode(o) then
    if used then S.use(o, label) end
    return
  end
  sweep_note(label .. " in the scene")
  if pcall(sweep_scene.addChild, sweep_scene, o) then
    if used then S.use(o, label) end
    sweep_frames(2)
    sweep_note(label .. " out of the scene")
    pcall(o.removeFromParent, o)
  end
  sweep_frames(1)
end

local function finite(n) return type(n) == "number" and n == n and n > -math.huge and n < math.huge end

-- A physics world stepped a few times, as a game's frames step it.
local function stepWorld(world, label)
  if type(world) ~= "userdata" then return end
  sweep_note(label .. ": its world stepped")
  pcall(world.setAutoStep, world, false)
  for _ = 1, 3 do pcall(world.step, world, 1 / 60) end
end

-- A body in a world of its own (a physics scene that is not running),
-- stepped; then out of it again.
local function stepBody(body, label)
  local s, node = cc.Scene:createWithPhysics(), cc.Node:create()
  if not pcall(node.setPhysicsBody, node, body) then return end
  s:addChild(node)
  pcall(body.onAdd, body)
  stepWorld(s:getPhysicsWorld(), label)
  pcall(node.removeFromParent, node)
end

-- The receiver used the way a game uses it: a widget touched and dragged
-- (a scroll view scrolls), an action run by a node and stepped, an
-- animation played, a skeleton or armature stepped, a physics world (of a
-- body, shape or joint) stepped, a scheduler updated. A node is in the
-- scene meanwhile.
function S.use(o, label)
  if type(o) ~= "userdata" then return end
  if isA(o, "ccui.Widget") then
    sweep_note(label .. " touched and dragged")
    pcall(o.setTouchEnabled, o, true)
    local x, y = 80, 60
    local ok, p = pcall(function()
      local size = o:getContentSize()
      return o:convertToWorldSpace({x = size.width / 2, y = size.height / 2})
    end)
    if ok and type(p) == "table" and finite(p.x) and finite(p.y) and p.x >= 0 and p.y >= 0 and p.x < 400
        and p.y < 400 then
      x, y = p.x, p.y
    end
    sweep_touch("began", x, y)
    for i = 1, 3 do sweep_touch("moved", x + 2 * i, y + 8 * i) end
    sweep_touch("ended", x + 6, y + 24)
    if o.scrollToBottom then pcall(o.scrollToBottom, o, 0.05, true) end
  elseif isA(o, "cc.Action") then
    sweep_note(label .. " run and stepped")
    -- the action may take its target out of the scene (and so end it)
    local node, actions = cc.Sprite:create("sweep.png"), cc.Director:getInstance():getActionManager()
    sweep_scene:addChild(node)
    if pcall(node.runAction, node, o) then
      for _ = 1, 3 do actions:update(1 / 60) end
      sweep_frames(1)
    end
    pcall(node.removeFromParent, node)
  elseif isA(o, "cc.Animation") then
    sweep_note(label .. " played")
    local ok, animate = pcall(cc.Animate.create, cc.Animate, o)
    if ok and animate then S.use(animate, label .. "'s animate") end
  elseif isA(o, "sp.SkeletonAnimation") or isA(o, "ccs.Armature") then
    sweep_note(label .. " stepped")
    -- looping, so that a time scale or speed it was given counts loops
    if isA(o, "sp.SkeletonAnimation") then pcall(o.setAnimation, o, 0, "a", true) end
    for _ = 1, 2 do pcall(o.update, o, 1 / 60) end
  elseif isA(o, "cc.PhysicsWorld") then
    stepWorld(o, label)
  elseif isA(o, "cc.PhysicsBody") then
    stepBody(o, label)
  elseif isA(o, "cc.PhysicsShape") then
    local body = cc.PhysicsBody:create()
    if pcall(body.addShape, body, o) then stepBody(body, label) end
  elseif isA(o, "cc.PhysicsJoint") then
    local ok, world = pcall(function() return o:getBodyA():getWorld() end)
    if ok then stepWorld(world, label) end
  elseif isA(o, "cc.Scheduler") or isA(o, "cc.ActionManager") then
    sweep_note(label .. " updated")
    for _ = 1, 2 do pcall(o.update, o, 1 / 60) end
  end
end

-- The object the i-th maker makes, or nil.
local function make(module, name, i)
  local cls = _G[module][name]
  local how, args = S.makers[i][1], S.makers[i][2]
  local f = rawget(rowsTable(cls), how)
  if type(f) ~= "function" or skipReason(module .. "." .. name, how) then return nil end
  local ok, o = call(module .. "." .. name .. "." .. how .. "#" .. i, f, {n = args.n + 1, cls, unpack(args, 1, args.n)})
  if ok and type(o) == "userdata" then
    stats.made = stats.made + 1
    return o
  end
  return nil
end

-- The class's shared object through the i-th accessor, or nil.
local function singleton(module, name, i)
  local full, cls = module .. "." .. name, _G[module][name]
  local row = S.singletons[i]
  local f = rawget(rowsTable(cls), row)
  if type(f) ~= "function" or skipReason(full, row) then return nil end
  local ok, o = call(full .. "." .. row, f, {n = 1, cls})
  return ok and isA(o, full) and o or nil
end

-- The ways to get a receiver of the class, each a function that makes a
-- fresh one: {kind, label, function}. Singletons, then the makers that
-- give an object of the class, then (for a class that makes none) the
-- first way of each subclass.
local ways = {}
function S.receivers(module, name, noSubclass)
  local full = module .. "." .. name
  if ways[full] and (ways[full].complete or noSubclass) then return ways[full] end
  local list = {}
  for i = 1, #S.singletons do
    if singleton(module, name, i) then
      list[#list + 1] = {"singleton", S.singletons[i], function() return singleton(module, name, i) end}
    end
  end
  if S.accessors[full] then
    local get = function()
      sweep_note(full .. " through its accessor")
      local ok, o = pcall(S.accessors[full])
      return ok and isA(o, full) and o or nil
    end
    if get() then list[#list + 1] = {"accessor", "accessor", get} end
  end
  for i = 1, #S.makers do
    local o = make(module, name, i)
    if isA(o, full) then
      local kind = S.makers[i][1] == "new" and "new" or "plain"
      list[#list + 1] = {kind, S.makers[i][1] .. "#" .. i, function() return make(module, name, i) end}
    end
  end
  if #list == 0 and not noSubclass then
    for _, sub in ipairs(classIndex().subclasses[full] or {}) do
      local _, m, n = classOf(sub)
      local theirs = S.receivers(m, n, true)
      if theirs[1] and not S.skip[sub] then
        list[#list + 1] = {"subclass", sub .. " " .. theirs[1][2], theirs[1][3]}
        if #list >= 3 then break end
      end
    end
  end
  list.complete = not noSubclass
  ways[full] = list
  return list
end

-- Each list form as a template, its value's places holding `mark`, and
-- its text with each value ("v,v" -> "nan,nan").
local mark = {}
local templates, formTexts = {}, {}
for list, form in ipairs(S.lists) do
  templates[list] = form[2](mark)
  formTexts[list] = {}
  for value, v in ipairs(S.values) do formTexts[list][value] = form[1]:gsub("v", v[1]) end
end

-- The arguments of a row's call on their way to it: one table, emptied
-- after each call.
local packed = {n = 0, false, false, false, false, false}

-- One call: the row on a receiver with the value in the list's form.
function S.callRow(module, name, row, self, value, list, f)
  local full = module .. "." .. name
  f = f or rowsTable(_G[module][name])[row]
  local v = S.values[value]
  -- the list's form with the value (no form takes more than four)
  local t, x = templates[list], v[2]()
  local a, b, c, d = t[1], t[2], t[3], t[4]
  if a == mark then a = x end
  if b == mark then b = x end
  if c == mark then c = x end
  if d == mark then d = x end
  packed.n, packed[1], packed[2], packed[3], packed[4], packed[5] = t.n + 1, self, a, b, c, d
  sweep_note(full, ":", row, "(", formTexts[list][value], ")")
  local ok, first = invoke(f, packed, S.owned[full .. ":" .. row])
  packed[1], packed[2], packed[3], packed[4], packed[5] = nil, nil, nil, nil, nil
  if ok and (v.field or v.hostile) then
    hostileAccepted = true
    if S.usedAfterEach[full .. ":" .. row] then S.use(self, full .. ":" .. row .. "(" .. v[1] .. ")") end
  end
  return ok, first
end

-- Value tables. The fields a row reads from its table arguments come
-- from the binder's readers themselves: each argument is a probe, a table
-- that records the names read from it (each reads as 1) and whose sixteen
-- elements are such probes too (point lists; a matrix reader takes them
-- as zeros). Where the row took the probes, each argument in turn gets
-- tables of the fields read, one field a field value, the rest sane (a
-- point list: its second point's field). The first argument taken but
-- read by no name (a matrix, a list of numbers, or a table the row does
-- not read) gets sixteen numbers, one of them a field value.
local refusals = {"invalid arguments in function", "wrong number of arguments", "#ferror in function",
                  "invalid 'self'"}
local function converted(ok, first)
  if ok then return true end
  local e = tostring(first)
  for _, text in ipairs(refusals) do
    if e:find(text, 1, true) then return false end
  end
  return true
end

local function recorder(names)
  return {__index = function(_, k)
    if type(k) == "string" and k:sub(1, 2) ~= "__" and k:match("^[%a_][%w_]*$") then
      if not names[k] then
        names[k] = true
        names[#names + 1] = k
      end
      return 1
    end
  end}
end

local function probe(shape)
  local points = recorder(shape.points)
  -- (its sixteen slots made at once)
  local t = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}
  for i = 1, 16 do t[i] = setmetatable({}, points) end
  return setmetatable(t, recorder(shape.fields))
end

local kSane = 8
local corners = {{0, 0}, {10, 0}, {0, 10}}
-- A table of the shape, sane; field (of the point given, else of the
-- table) set to number.
local function shaped(shape, field, number, point)
  local t = {}
  if #shape.fields + #shape.points == 0 then
    for i = 1, 16 do t[i] = i % 5 == 1 and 1 or 0 end
    if field then t[field] = number end
    return t
  end
  for _, k in ipairs(shape.fields) do t[k] = kSane end
  if #shape.points > 0 then
    for i = 1, 3 do
      local p = {}
      for _, k in ipairs(shape.points) do p[k] = kSane end
      p.x, p.y = corners[i][1], corners[i][2]
      t[i] = p
    end
  end
  if point then t[point][field] = number elseif field then t[field] = number end
  return t
end

-- The variants of a shape: {label, table}.
local kMatrixIndexes = {1, 13, 16}
local function variants(shape)
  local list = {}
  for _, v in ipairs(S.values) do
    if v.field then
      local n = v[2]()
      if #shape.fields + #shape.points == 0 then
        for _, i in ipairs(kMatrixIndexes) do list[#list + 1] = {"[" .. i .. "]=" .. v[1], shaped(shape, i, n)} end
      end
      for _, k in ipairs(shape.fields) do list[#list + 1] = {k .. "=" .. v[1], shaped(shape, k, n)} end
      for _, k in ipairs(shape.points) do list[#list + 1] = {"[2]." .. k .. "=" .. v[1], shaped(shape, k, n, 2)} end
    end
  end
  return list
end

-- Every list form (or those given) with probes for its values, then the
-- variants of each probe the call took; self first when given. A form of
-- several values is also tried with the number 1 in some of them (a
-- point, a radius, a colour). True when a call reached the engine.
function S.valueTables(label, f, self, owned, forms)
  local lead = self ~= nil and 1 or 0
  local hit, took, array = false, false, forms ~= nil
  for _, form in ipairs(forms or S.lists) do
    local mark = {}
    local template = form[2](mark)
    local places = {}
    for i = 1, template.n do
      if template[i] == mark then places[#places + 1] = i end
    end
    for mask = 2 ^ #places - 1, 1, -1 do
      local slots, shapes, args, texts = {}, {}, {n = template.n + lead, self}, {}
      for i = 1, template.n do args[i + lead] = template[i] end
      for k, i in ipairs(places) do
        if math.floor(mask / 2 ^ (k - 1)) % 2 == 1 then
          slots[#slots + 1] = i
          shapes[i] = {fields = {}, points = {}}
          args[i + lead] = probe(shapes[i])
          texts[k] = "{sane}"
        else
          args[i + lead] = 1
          texts[k] = "1"
        end
      end
      -- The form's text, the argument at `at` left out: what goes before
      -- it and after it.
      local function text(at)
        local k = 0
        local whole = form[1]:gsub("v", function()
          k = k + 1
          return places[k] == at and "\1" or texts[k]
        end)
        return whole:match("^([^\1]*)\1?(.*)$")
      end
      sweep_note(label, "(", (text(0)), ", probes)")
      local ok, first = invoke(f, args, owned)
      hit = reachedEngine(ok, first) or hit
      if converted(ok, first) then
        took = true
        for _, i in ipairs(slots) do args[i + lead] = shaped(shapes[i]) end
        for _, at in ipairs(slots) do
          local named = #shapes[at].fields + #shapes[at].points > 0
          local before, after = text(at)
          for _, variant in ipairs((named or not array) and variants(shapes[at]) or {}) do
            local sane = args[at + lead]
            args[at + lead] = variant[2]
            stats.tableCalls = stats.tableCalls + 1
            sweep_note(label, "(", before, "{", variant[1], "}", after, ")")
            if invoke(f, args, owned) then hostileAccepted = true end
            args[at + lead] = sane
          end
          array = array or not named
        end
      end
    end
  end
  if took then stats.tableRows = stats.tableRows + 1 end
  return hit
end

-- The row on the receiver without arguments and with each value alone;
-- true when one call reached the engine.
local function callEachValue(module, name, row, self, f, label)
  local full = module .. "." .. name
  local reached = reachedEngine(call(full .. ":" .. row .. "() " .. label, f, {n = 1, self}, S.owned[full .. ":" .. row]))
  for value = 1, #S.values do
    reached = reachedEngine(S.callRow(module, name, row, self, value, 1, f)) or reached
  end
  return reached
end

local inheritedForms = {S.lists[1]}

function S.sweepClass(module, name)
  local full = module .. "." .. name
  local cls = _G[module][name]
  stats.classes = stats.classes + 1
  local own, inherited = S.rows(module, name), S.inheritedRows(module, name)
  stats.registered = stats.registered + #own
  if S.skip[full] then
    stats.skipped[#stats.skipped + 1] = full .. ": " .. S.skip[full]
    stats.rows = stats.rows + #own
    return
  end
  local restore = S.keep[full] and S.keep[full]()
  for i = 1, #S.makers do
    local o = make(module, name, i)
    if o then show(o, full .. " made by " .. S.makers[i][1] .. "#" .. i) end
  end
  local receivers = S.receivers(module, name)
  if #receivers == 0 and #own > 0 and not S.unreachable[full] and not S.statics[full] and not S.within[full] then
    stats.unreached[#stats.unreached + 1] = full
  end
  local reached = {}
  for _, k in ipairs(kinds) do reached[k] = 0 end
  if #receivers > 0 or #own == 0 or S.reachOtherwise(module, name, own, reached) then
    stats.classesReached = stats.classesReached + 1
  end
  for _, row in ipairs(own) do
    stats.rows = stats.rows + 1
    local reason = skipReason(full, row)
    if reason then
      stats.skipped[#stats.skipped + 1] = full .. ":" .. row .. ": " .. reason
    else
      local f = rowsTable(cls)[row]
      -- the first way: every value in every form
      local first = receivers[1]
      local self = first and first[3]() or cls
      hostileAccepted = false
      local hit = reachedEngine(call(full .. ":" .. row .. "()", f, {n = 1, self}, S.owned[full .. ":" .. row]))
      for value = 1, #S.values do
        for list = 1, #S.lists do
          hit = reachedEngine(S.callRow(module, name, row, self, value, list)) or hit
        end
      end
      if tablesLeftOut(full, row) then
        stats.skipped[#stats.skipped + 1] = full .. ":" .. row .. "'s value tables: " .. tablesLeftOut(full, row)
      else
        hit = S.valueTables(full .. ":" .. row, f, self, S.owned[full .. ":" .. row]) or hit
      end
      if first and hit then reached[first[1]] = reached[first[1]] + 1 end
      call(full .. ":" .. row .. " on the class", f, {n = 1, cls}, S.owned[full .. ":" .. row])
      call(full .. ":" .. row .. " on nil", f, {n = 0}, S.owned[full .. ":" .. row])
      show(self, full .. ":" .. row .. "'s receiver")
      -- every other way, of another kind than the ones before: each value alone
      local done = {[first and first[1] or ""] = true}
      for i = 2, #receivers do
        local way = receivers[i]
        if not done[way[1]] then
          done[way[1]] = true
          local other = way[3]()
          if other and callEachValue(module, name, row, other, f, "on " .. way[2]) then
            reached[way[1]] = reached[way[1]] + 1
          end
          show(other, full .. ":" .. row .. "'s receiver " .. way[2])
        end
      end
    end
  end
  -- the inherited rows, on one object of the class
  if receivers[1] and not S.skip[full .. " inherited"] then
    local self = receivers[1][3]()
    for _, entry in ipairs(inherited) do
      local row, base = entry[1], entry[2]
      if not skipReason(full, row) and not skipReason(base, row) and not S.skip[base .. ":" .. row .. " inherited"]
          and self then
        local f = rowsTable((classOf(base)))[row]
        if callEachValue(module, name, row, self, f, "inherited from " .. base) then
          reached.inherited = reached.inherited + 1
        end
        -- a value table alone, of the fields the row reads
        if not tablesLeftOut(full, row) and not tablesLeftOut(base, row) then
          S.valueTables(full .. ":" .. row .. " inherited from " .. base, f, self, S.owned[full .. ":" .. row],
                      inheritedForms)
        end
      end
    end
    show(self, full .. "'s receiver after the inherited rows")
  end
  if receivers[1] then
    S.lifetime(module, name, own, receivers[1], reached)
    S.destroyed(module, name, own, reached)
  end
  if restore then restore() end
  for _, k in ipairs(kinds) do stats.reached[k] = stats.reached[k] + reached[k] end
  collectgarbage()
end

-- Keeps a receiver across frames: in the scene (a node), retained (a
-- reference-counted object), else by the Lua reference alone.
local function hold(o)
  if isNode(o) and pcall(sweep_scene.addChild, sweep_scene, o) then
    return function() pcall(o.removeFromParent, o) end
  end
  if type(o) == "userdata" and pcall(o.retain, o) then
    return function() pcall(o.release, o) end
  end
  return function() end
end

-- For every row that accepts an object argument: the call, then every
-- reference to the argument dropped (out of its parent, collected), two
-- frames, then the receiver's reading rows and the row itself again.
function S.lifetime(module, name, own, way, reached)
  local full, cls = module .. "." .. name, _G[module][name]
  for _, row in ipairs(own) do
    if not skipReason(full, row) and not S.skip[full .. ":" .. row .. " lifetime"] then
      local f = rowsTable(cls)[row]
      local accepted = false
      -- A receiver whose call stopped at converting the argument is as its
      -- way made it, and takes the next object. Only an accessor's, which
      -- no count records, and not a node, which hold puts in the scene.
      local spare
      for _, object in ipairs(S.objects) do
        local self = spare or way[3]()
        spare = nil
        local ok, arg = pcall(object[2])
        if self and ok and type(arg) == "userdata" then
          local release = hold(self)
          local label = full .. ":" .. row .. "(" .. object[1] .. ")"
          local ok, first = call(label, f, {n = 2, self, arg}, S.owned[full .. ":" .. row])
          if not converted(ok, first) and way[1] == "accessor" and not isNode(self) then spare = self end
          if ok then
            accepted = true
            sweep_note(label .. ": the argument goes")
            pcall(arg.removeFromParent, arg)
            arg, first = nil, nil
            collectgarbage()
            collectgarbage()
            sweep_frames(2)
            for _, again in ipairs(own) do
              if (again == row or reads(again)) and not skipReason(full, again) then
                call(label .. " then " .. again .. "()", rowsTable(cls)[again], {n = 1, self},
                     S.owned[full .. ":" .. again])
              end
            end
            sweep_frames(1)
          end
          release()
        end
      end
      if accepted then reached.lifetime = reached.lifetime + 1 end
    end
  end
  collectgarbage()
  sweep_frames(1)
end

-- A class with a shared object and a row that ends it: keep a handle,
-- end it, call the kept handle's rows.
function S.destroyed(module, name, own, reached)
  local full, cls = module .. "." .. name, _G[module][name]
  if S.skip[full .. " destroyed"] then return end
  for _, destroyer in ipairs(S.destroyers) do
    local d = rawget(rowsTable(cls), destroyer)
    if type(d) == "function" and not skipReason(full, destroyer) then
      for i = 1, #S.singletons do
        local kept = singleton(module, name, i)
        if kept then
          call(full .. "." .. destroyer .. " with a kept handle", d, {n = 1, cls})
          for _, row in ipairs(own) do
            if not skipReason(full, row) and row ~= destroyer then
              if reachedEngine(call(full .. ":" .. row .. "() on the handle kept past " .. destroyer,
                                    rowsTable(cls)[row], {n = 1, kept}, S.owned[full .. ":" .. row])) then
                reached.destroyed = reached.destroyed + 1
              end
            end
          end
          -- a fresh one for the rest of the run
          singleton(module, name, i)
          sweep_frames(1)
        end
      end
    end
  end
end

-- Every class of the module whose index i has i % count == part.
function S.sweep(module, part, count)
  part, count = part or 0, count or 1
  resetStats()
  for i, name in ipairs(S.classes(module)) do
    if (i - 1) % count == part then S.sweepClass(module, name) end
  end
  collectgarbage()
  return stats
end

-- For the fuzz target: one call chosen by indexes (wrapped into range).
function S.pick(module, c, r, m, value, list)
  local names = S.classes(module)
  local name = names[c % #names + 1]
  local rows = S.rows(module, name)
  if #rows == 0 then return end
  local row = rows[r % #rows + 1]
  if skipReason(module .. "." .. name, row) then return end
  local self = make(module, name, m % #S.makers + 1) or _G[module][name]
  S.callRow(module, name, row, self, value % #S.values + 1, list % #S.lists + 1)
  show(self, module .. "." .. name .. ":" .. row .. "'s receiver")
end

-- For the fuzz target: sequences over a few live objects. Each step is an
-- operation with its numbers: make an object (module, class, way), call a
-- row (own or inherited) of one with arguments of the kinds chosen (a
-- value of the table, another live object, the number or string given),
-- drop one (out of its parent, unreferenced, collected), add one to the
-- scene, draw frames. S.fuzzEnd drops them all.
local live = {}
local kMostLive = 8

local function fuzzArgument(kind, number, text)
  local k = kind % (#S.values + 4) + 1
  if k <= #S.values then return S.values[k][2]() end
  k = k - #S.values
  if k == 1 then return live[number % kMostLive + 1] end
  if k == 2 then return number end
  if k == 3 then return text end
  local ok, o = pcall(S.objects[number % #S.objects + 1][2])
  return ok and o or nil
end

function S.fuzzStep(op, a, b, c, d, number, text)
  op = op % 6
  if op == 0 then
    local module = sweep_modules[a % #sweep_modules + 1]
    local names = S.classes(module)
    if #names == 0 then return end
    local name = names[b % #names + 1]
    if S.skip[module .. "." .. name] then return end
    local ways = S.receivers(module, name)
    local way = ways[c % math.max(#ways, 1) + 1]
    live[d % kMostLive + 1] = way and way[3]() or nil
  elseif op == 1 then
    local self = live[a % kMostLive + 1]
    if type(self) ~= "userdata" then return end
    local full = tolua.type(self)
    local cls, module, name = classOf(full)
    if not module or type(cls) ~= "table" then return end
    local rows = S.rows(module, name)
    for _, e in ipairs(S.inheritedRows(module, name)) do rows[#rows + 1] = e[1] end
    if #rows == 0 then return end
    local row = rows[b % #rows + 1]
    if skipReason(full, row) then return end
    local ok, f = pcall(function() return self[row] end)
    if not ok or type(f) ~= "function" then return end
    local args = {n = 1 + c % 4, self}
    for i = 2, args.n do args[i] = fuzzArgument(d + i * 7, number + i, text) end
    call(full .. ":" .. row .. " (fuzz)", f, args, S.owned[full .. ":" .. row])
  elseif op == 2 then
    local i = a % kMostLive + 1
    local o = live[i]
    if type(o) == "userdata" then pcall(function() o:removeFromParent() end) end
    live[i] = nil
    collectgarbage()
  elseif op == 3 then
    local o = live[a % kMostLive + 1]
    if isNode(o) then pcall(sweep_scene.addChild, sweep_scene, o) end
  elseif op == 4 then
    sweep_frames(1 + a % 3)
  else
    collectgarbage()
  end
end

function S.fuzzEnd()
  for i = 1, kMostLive do
    local o = live[i]
    if type(o) == "userdata" then pcall(function() o:removeFromParent() end) end
    live[i] = nil
  end
  collectgarbage()
end

-- Small files of the sweep's own, written once to the writable path:
-- a skeleton and its atlas, a properties file, a short sound.
local fixtureTexts = {
  ["sweep.json"] = [[{
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 10}],
  "skins": ["default"],
  "animations": [
    {"name": "a", "duration": 1,
     "bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}},
     "events": [{"time": 0.5, "name": "step", "int": 3}]}
  ]
}]],
  ["sweep.atlas"] = "page sweep.png\nregion head\n",
  ["sweep.properties"] = "name = sweep\nflag = true\nn = 42\nf = 2.5\nv4 = 1,2,3,4\ncolor = #ff8000\n" ..
    "axis = 0,0,1,90\nmat = 1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1\nouter one\n{\n    ${v} = 5\n    x = ${v}\n" ..
    "    inner two\n    {\n        y = 1\n    }\n}\n",
}
do
  -- 8-bit mono PCM at 8000 Hz, a tenth of a second of silence
  local function le(n, bytes)
    local t = {}
    for i = 1, bytes do t[i] = string.char(n % 256) n = math.floor(n / 256) end
    return table.concat(t)
  end
  local n = 800
  fixtureTexts["sweep.wav"] = "RIFF" .. le(36 + n, 4) .. "WAVEfmt " .. le(16, 4) .. le(1, 2) .. le(1, 2) ..
    le(8000, 4) .. le(8000, 4) .. le(1, 2) .. le(8, 2) .. "data" .. le(n, 4) .. string.rep(string.char(128), n)
end
local fixturePaths = {}
function S.fixture(name)
  if not fixturePaths[name] then
    local path = cc.FileUtils:getInstance():getWritablePath() .. name
    local file = assert(io.open(path, "wb"))
    file:write(fixtureTexts[name])
    file:close()
    fixturePaths[name] = path
  end
  return fixturePaths[name]
end

function S.path() return {{x = 0, y = 0}, {x = 10, y = 10}, {x = 20, y = 0}, {x = 30, y = 10}} end
function S.triangle() return {{x = 0, y = 0}, {x = 10, y = 0}, {x = 0, y = 10}} end

function S.material()
  return cc.Material:createWithGLStateProgram(
    cc.GLProgramState:getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"))
end

function S.assetsManager()
  local fu = cc.FileUtils:getInstance()
  return cc.AssetsManagerEx:create("sweep.manifest", fu:getWritablePath() .. "sweep-assets")
end

-- One client socket at a time: the one made before is given back.
local socket
function S.clientSocket()
  if socket then pcall(cc.CClientSocket.relaseSocket, socket) end
  socket = cc.CClientSocket:createSocket(function() end)
  return socket
end

-- Two bodies in a physics scene, as the world keeps them (the scene is
-- not kept: it goes at the next frame, and what it held with it).
local function bodyPair()
  local s = cc.Scene:createWithPhysics()
  local bodies = {}
  for i = 1, 2 do
    local body = cc.PhysicsBody:createBox({width = 20, height = 20})
    body:setContactTestBitmask(-1)
    local node = cc.Node:create()
    node:setPhysicsBody(body)
    node:setPosition(50 + 5 * i, 50)
    s:addChild(node)
    bodies[i] = body
  end
  return s, bodies[1], bodies[2]
end

local jointArgs = {
  Distance = {{x = 0, y = 0}, {x = 1, y = 1}}, Fixed = {{x = 0, y = 0}}, Gear = {0, 1},
  Groove = {{x = 0, y = 0}, {x = 10, y = 0}, {x = 1, y = 1}}, Limit = {{x = 0, y = 0}, {x = 1, y = 1}},
  Motor = {1}, Pin = {{x = 0, y = 0}}, Ratchet = {0, 1}, RotaryLimit = {0, 1}, RotarySpring = {1, 1},
  Spring = {{x = 0, y = 0}, {x = 1, y = 1}, 1, 1},
}
-- A joint of the kind between two bodies of a world, added to it.
function S.joint(kind)
  local s, a, b = bodyPair()
  local joint = cc["PhysicsJoint" .. kind]:construct(a, b, unpack(jointArgs[kind]))
  if joint then s:getPhysicsWorld():addJoint(joint) end
  return joint
end

-- Steps a world whose two bodies overlap, with a contact listener on
-- them: visit(kind, contact, solve) runs inside each handler, while the
-- objects it is given are valid.
local contactKinds = {[53] = "begin", [54] = "preSolve", [55] = "postSolve", [56] = "separate"}
function S.contacts(visit)
  local s, a, b = bodyPair()
  local listener = cc.EventListenerPhysicsContact:create()
  for code, kind in pairs(contactKinds) do
    listener:registerScriptHandler(function(contact, solve)
      visit(kind, contact, solve)
      return true
    end, code)
  end
  local dispatcher = cc.Director:getInstance():getEventDispatcher()
  dispatcher:addEventListenerWithFixedPriority(listener, 1)
  -- the bodies join the world of a scene that is not running
  a:onAdd()
  b:onAdd()
  local world = s:getPhysicsWorld()
  world:setAutoStep(false)
  for _ = 1, 3 do world:step(1 / 60) end
  dispatcher:removeEventListener(listener)
end

-- The contact of the first handler of that kind, kept past it as a
-- script may keep it.
function S.contact(kind)
  local kept
  S.contacts(function(k, contact) if k == kind and not kept then kept = contact end end)
  return kept
end

-- Classes whose objects are valid only inside the handler that receives
-- them: class -> function(visit) that calls visit(object) there.
S.within = {
  ["cc.PhysicsContactPreSolve"] = function(visit)
    S.contacts(function(kind, _, solve) if kind == "preSolve" then visit(solve) end end)
  end,
  ["cc.PhysicsContactPostSolve"] = function(visit)
    S.contacts(function(kind, _, solve) if kind == "postSolve" then visit(solve) end end)
  end,
}

-- Classes whose rows are all called on the class table: valid arguments
-- per row (a row not listed gets none).
local function playing()
  return ccexp.AudioEngine:play2d(S.fixture("sweep.wav"), false, 0)
end
local function widgetTree()
  local root = ccui.Layout:create()
  local child = ccui.Button:create()
  child:setName("a")
  child:setTag(1)
  child:setActionTag(1)
  root:addChild(child)
  return root
end
S.statics = {
  ["cc.Device"] = {
    setAccelerometerEnabled = function() return false end, setAccelerometerInterval = function() return 0.5 end,
    setKeepScreenOn = function() return false end, vibrate = function() return 0.1 end,
  },
  ["ccexp.AudioEngine"] = {
    getCurrentTime = playing, getDuration = playing, getState = playing, getVolume = playing, isLoop = playing,
    pause = playing, resume = playing, stop = playing,
    getProfile = function() return "sweep" end,
    play2d = function() return S.fixture("sweep.wav"), false, 0 end,
    preload = function() return S.fixture("sweep.wav"), function() end end,
    uncache = function() return S.fixture("sweep.wav") end,
    setCurrentTime = function() return playing(), 0.05 end, setLoop = function() return playing(), true end,
    setVolume = function() return playing(), 0.5 end, setEnabled = function() return true end,
    setMaxAudioInstance = function() return 16 end,
    setFinishCallback = function() return playing(), function() end end,
  },
  ["ccui.Helper"] = {
    seekWidgetByTag = function() return widgetTree(), 1 end, seekWidgetByName = function() return widgetTree(), "a" end,
    seekActionWidgetByActionTag = function() return widgetTree(), 1 end,
    getSubStringOfUTF8String = function() return "h\195\169llo", 1, 3 end,
    changeLayoutSystemActiveState = function() return true end, doLayout = function() return widgetTree() end,
    restrictCapInsetRect = function() return {x = 1, y = 1, width = 4, height = 4}, {width = 8, height = 8} end,
    convertBoundingBoxToScreen = function() return widgetTree() end,
  },
}

-- For a class no receiver reaches: its rows with valid arguments on the
-- class table, or inside the handler its objects live in. True when a row
-- reached the engine; counted as "static" and "within".
function S.reachOtherwise(module, name, own, reached)
  local full, cls = module .. "." .. name, _G[module][name]
  local any = false
  local statics = S.statics[full]
  for _, row in ipairs(statics and own or {}) do
    if not skipReason(full, row) then
      local args = statics[row] and pack(statics[row]()) or {n = 0}
      local packed = {n = args.n + 1, cls}
      for i = 1, args.n do packed[i + 1] = args[i] end
      if reachedEngine(call(full .. ":" .. row .. " with valid arguments", rowsTable(cls)[row], packed,
                            S.owned[full .. ":" .. row])) then
        reached.static = reached.static + 1
        any = true
      end
    end
  end
  if S.within[full] then
    local done = false
    S.within[full](function(o)
      if done or not isA(o, full) then return end
      done = true
      for _, row in ipairs(own) do
        if not skipReason(full, row)
            and callEachValue(module, name, row, o, rowsTable(cls)[row], "inside the handler it came to") then
          reached.within = reached.within + 1
          any = true
        end
      end
    end)
  end
  return any
end

-- The functions the client's registration adds besides the classes of
-- the swept modules: global functions, the functions of global tables and
-- their metatables' rows (tolua, gl, CCArray, ScriptHandlerMgr, ...), and
-- the plain tables inside the swept modules (cc.utils, ...). Globals a
-- bare Lua state has (sweep_standard_globals) and the host's are not
-- the registration's. Sorted by label: {label, function, table, row}.
local function hostGlobal(name)
  return name:sub(1, 5) == "sweep" or name == "scene"
end
local function isRowName(k)
  return type(k) == "string" and k:sub(1, 2) ~= "__" and k:sub(1, 1) ~= "."
end
function S.helpers()
  local list = {}
  local function addTable(label, t)
    for k, v in pairs(t) do
      if isRowName(k) and type(v) == "function" then list[#list + 1] = {label .. "." .. k, v, t, false} end
    end
    local mt = getmetatable(t)
    for k, v in pairs(type(mt) == "table" and mt or {}) do
      if isRowName(k) and type(v) == "function" then list[#list + 1] = {label .. ":" .. k, v, t, true} end
    end
  end
  local modules = {}
  for _, m in ipairs(sweep_modules or {}) do modules[m] = true end
  for name, v in pairs(_G) do
    if type(name) == "string" and not sweep_standard_globals[name] and not hostGlobal(name) then
      if type(v) == "function" then
        list[#list + 1] = {name, v, nil, false}
      elseif type(v) == "table" and modules[name] then
        for k, t in pairs(v) do
          if type(k) == "string" and type(t) == "table" and not getmetatable(t) then addTable(name .. "." .. k, t) end
        end
      elseif type(v) == "table" then
        addTable(name, v)
      end
    end
  end
  table.sort(list, function(a, b) return a[1] < b[1] end)
  return list
end

-- Values for the helpers besides the table: GL objects made and deleted.
local function glGone(make, delete)
  return function()
    local id = gl[make]()
    gl[delete](id)
    return id
  end
end
S.helperValues = {
  {"GL texture gone", glGone("_createTexture", "_deleteTexture")},
  {"GL buffer gone", glGone("_createBuffer", "_deleteBuffer")},
  {"GL framebuffer gone", glGone("_createFramebuffer", "_deleteFramebuffer")},
  {"GL renderbuffer gone", glGone("_createRenderbuffer", "_deleteRenderbuffer")},
  {"GL program gone", glGone("_createProgram", "_deleteProgram")},
  {"GL shader gone", function() local id = gl._createShader(0x8B31) gl._deleteShader(id) return id end},
}

-- Rows of a helper table called on one of its objects too: the first of
-- these that makes one.
local helperMakers = {"getInstance", "create", "new"}
local function helperObject(t)
  local mt = getmetatable(t)
  for _, how in ipairs(helperMakers) do
    local f = type(mt) == "table" and rawget(mt, how)
    if type(f) == "function" then
      local ok, o = pcall(f, t)
      if ok and type(o) == "userdata" then return o end
    end
  end
  return nil
end

-- Every helper function with no arguments, then every value in every
-- form; a row of a table also on the table and on an object of it. A
-- frame after each. Counts as the class sweep does (reached: a call
-- returned, or raised anything but "invalid 'self'").
function S.sweepHelpers()
  resetStats()
  local values = {}
  for _, v in ipairs(S.values) do values[#values + 1] = v end
  for _, v in ipairs(S.helperValues) do values[#values + 1] = v end
  local list = S.helpers()
  for _, h in ipairs(list) do
    local label, f, t, row = h[1], h[2], h[3], h[4]
    stats.rows = stats.rows + 1
    local reason = S.skip[label]
    if reason then
      stats.skipped[#stats.skipped + 1] = label .. ": " .. reason
    else
      local selves = {{"", nil}}
      if row then
        selves[#selves + 1] = {"on the table ", t}
        local o = helperObject(t)
        if o then selves[#selves + 1] = {"on an object ", o} end
      end
      local hit = false
      for _, self in ipairs(selves) do
        hit = S.valueTables(label .. " " .. self[1], f, self[2]) or hit
        local lead = self[2] ~= nil and 1 or 0
        hit = reachedEngine(call(label .. " " .. self[1] .. "()", f, {n = lead, self[2]})) or hit
        for _, v in ipairs(values) do
          for _, form in ipairs(S.lists) do
            local ok, value = pcall(v[2])
            local args = form[2](ok and value or nil)
            local packed = {n = args.n + lead, self[2]}
            for i = 1, args.n do packed[i + lead] = args[i] end
            hit = reachedEngine(call(label .. " " .. self[1] .. "(" .. form[1]:gsub("v", v[1]) .. ")", f, packed))
                  or hit
          end
        end
      end
      if hit then stats.reached.plain = stats.reached.plain + 1 end
      sweep_frames(1)
    end
  end
  collectgarbage()
  sweep_frames(2)
  return stats
end

return S
