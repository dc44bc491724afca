-- The Lua API sweep: every row of every class of a module, called on
-- objects made every way the class offers, with a fixed table of hostile
-- arguments. A call may raise or return; what it must not do is end the
-- process. The host provides:
--   sweep_note(text)   records the call about to run (printed if the process dies)
--   sweep_frames(n)    draws n frames with the sweep scene running
--   sweep_scene        that scene
--   sweep_offline      true when the process has no network but loopback
local S = {}

-- Rows left out, with the reason: "module.Class:row", "*:row" for every
-- class, or "module.Class" for the whole class.
S.skip = {
  ["*:release"] = "drops a reference the script does not hold",
  ["*:autorelease"] = "drops a reference the script does not hold",
  ["*:retain"] = "keeps the object for good",
  ["cc.Director:endToLua"] = "ends the run",
  ["cc.Director:end"] = "ends the run",
  ["cc.Director:restart"] = "ends the run",
  ["cc.Director:mainLoop"] = "a frame inside a frame is the host's to draw",
  ["cc.Director:setOpenGLView"] = "the run's own window",
  ["cc.Application:openURL"] = "opens the desktop's browser",
  ["cc.FileUtils:removeDirectory"] = "deletes the user's files",
  ["cc.FileUtils:removeFile"] = "deletes the user's files",
  ["cc.FileUtils:renameFile"] = "moves the user's files",
}
-- A triage run leaves out the rows a file names, one key per line.
if os.getenv("VEVED_SWEEP_SKIP") then
  local file = io.open(os.getenv("VEVED_SWEEP_SKIP"))
  for line in file and file:lines() or function() end do S.skip[line] = "left out by the triage run" end
  if file then file:close() end
end

-- Without an isolated network, rows that connect are left out too.
S.online = {
  ["cc.WebSocket"] = "connects to the network",
  ["cc.XMLHttpRequest:send"] = "connects to the network",
  ["cc.CClientSocket:connect"] = "connects to the network",
  ["cc.Console:listenOnTCP"] = "listens on a port",
}

-- Rows whose result comes with a reference that the script holds and only
-- release gives back: the sweep gives it back after the call (or hands it
-- to the function given).
S.owned = {
  ["cc.RenderTexture:newImage"] = true,
  ["cc.Bundle3D:createBundle"] = function(b) cc.Bundle3D:destroyBundle(b) end,
}

-- The argument values, in order: name and maker.
S.values = {
  {"nil", function() return nil end},
  {"true", function() return true end},
  {"function", function() return print end},
  {"userdata", function() return io.stdout end},
  {"director", function() return cc.Director:getInstance() end},
  {"0", function() return 0 end},
  {"-1", function() return -1 end},
  {"1e300", function() return 1e300 end},
  {"nan", function() return 0 / 0 end},
  {"inf", function() return math.huge end},
  {"-inf", function() return -math.huge end},
  {"''", function() return "" end},
  {"long", function() return string.rep("x", 4096) end},
  {"{}", function() return {} end},
  {"self-removing callback", function()
    return function(sender)
      if type(sender) == "userdata" and sender.removeFromParent then pcall(sender.removeFromParent, sender) end
    end
  end},
}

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

local stats = {classes = 0, rows = 0, calls = 0, errors = 0, made = 0, skipped = {}}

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

function S.rows(module, name)
  local rows = {}
  for k, v in pairs(rowsTable(_G[module][name])) do
    if type(k) == "string" and type(v) == "function" and k:sub(1, 2) ~= "__" and k:sub(1, 1) ~= "." then
      rows[#rows + 1] = k
    end
  end
  table.sort(rows)
  return rows
end

local function pack(...) return {n = select("#", ...), ...} end

local function call(label, f, args, owned)
  sweep_note(label)
  stats.calls = stats.calls + 1
  local result = pack(pcall(f, unpack(args, 1, args.n)))
  if not result[1] then stats.errors = stats.errors + 1 end
  if owned and result[1] and type(result[2]) == "userdata" then
    pcall(type(owned) == "function" and owned or result[2].release, result[2])
  end
  return result
end

local function isNode(o)
  if type(o) ~= "userdata" then return false end
  local ok, f = pcall(function() return o.getParent and o.addChild and o.removeFromParent end)
  return ok and f ~= nil
end

-- Adds a node to the running scene, draws, takes it out again.
local function show(o, label)
  if not isNode(o) then return end
  sweep_note(label .. " in the scene")
  if pcall(sweep_scene.addChild, sweep_scene, o) then
    sweep_frames(2)
    sweep_note(label .. " out of the scene")
    pcall(o.removeFromParent, o)
  end
  sweep_frames(1)
end

-- The object the i-th maker makes, or nil.
local function make(module, name, i)
  local cls = _G[module][name]
  local how, args = S.makers[i][1], S.makers[i][2]
  local f = rawget(rowsTable(cls), how)
  if type(f) ~= "function" or skipReason(module .. "." .. name, how) then return nil end
  local r = call(module .. "." .. name .. "." .. how .. "#" .. i, f, {n = args.n + 1, cls, unpack(args, 1, args.n)})
  if r[1] and type(r[2]) == "userdata" then
    stats.made = stats.made + 1
    return r[2]
  end
  return nil
end

-- A receiver for the rows: the first object a maker makes, else the class.
local function receiver(module, name)
  for i = 1, #S.makers do
    local o = make(module, name, i)
    if o then return o end
  end
  return _G[module][name]
end

-- One call: the row on a receiver with the value in the list's form.
function S.callRow(module, name, row, self, value, list)
  local full = module .. "." .. name
  local f = rowsTable(_G[module][name])[row]
  local v = S.values[value]
  local args = S.lists[list][2](v[2]())
  local packed = {n = args.n + 1, self}
  for i = 1, args.n do packed[i + 1] = args[i] end
  call(full .. ":" .. row .. "(" .. S.lists[list][1]:gsub("v", v[1]) .. ")", f, packed, S.owned[full .. ":" .. row])
end

function S.sweepClass(module, name)
  local full = module .. "." .. name
  local cls = _G[module][name]
  stats.classes = stats.classes + 1
  if S.skip[full] then
    stats.skipped[#stats.skipped + 1] = full .. ": " .. S.skip[full]
    return
  end
  for i = 1, #S.makers do
    local o = make(module, name, i)
    if o then show(o, full .. " made by " .. S.makers[i][1] .. "#" .. i) end
  end
  for _, row in ipairs(S.rows(module, name)) do
    local reason = skipReason(full, row)
    if reason then
      stats.skipped[#stats.skipped + 1] = full .. ":" .. row .. ": " .. reason
    else
      stats.rows = stats.rows + 1
      local f = rowsTable(cls)[row]
      local self = receiver(module, name)
      call(full .. ":" .. row .. "()", f, {n = 1, self}, S.owned[full .. ":" .. row])
      for value = 1, #S.values do
        for list = 1, #S.lists do
          S.callRow(module, name, row, self, value, list)
        end
      end
      call(full .. ":" .. row .. " on the class", f, {n = 1, cls}, S.owned[full .. ":" .. row])
      call(full .. ":" .. row .. " on nil", f, {n = 0}, S.owned[full .. ":" .. row])
      show(self, full .. ":" .. row .. "'s receiver")
    end
  end
  collectgarbage()
end

-- Every class of the module whose index i has i % count == part.
function S.sweep(module, part, count)
  part, count = part or 0, count or 1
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

return S
