-- A panel that cascades colour and opacity fades to 100 and holds a row
-- that cascades too. The row moves to a node that does not cascade, then
-- gets an icon: row and icon show what the new parent gives them.
local director = cc.Director:getInstance()
local scene = cc.Scene:create()

local function cascading(widget)
  widget:setCascadeOpacityEnabled(true)
  widget:setCascadeColorEnabled(true)
  return widget
end

local panel = cascading(ccui.Layout:create())
local row = cascading(ccui.Layout:create())
local holder = cc.Node:create()
panel:setColor({r = 128, g = 128, b = 128})
panel:addChild(row)
scene:addChild(panel)
scene:addChild(holder)
panel:runAction(cc.FadeTo:create(0.1, 100))

local function shown(node)
  local c = node:getDisplayedColor()
  return string.format("%d %d,%d,%d", node:getDisplayedOpacity(), c.r, c.g, c.b)
end

local scheduler = director:getScheduler()
local entry
entry = scheduler:scheduleScriptFunc(function()
  if panel:getOpacity() ~= 100 then return end
  scheduler:unscheduleScriptEntry(entry)
  release_print("row in the panel: " .. shown(row))
  row:retain()
  row:removeFromParent()
  holder:addChild(row)
  row:release()
  local icon = ccui.ImageView:create()
  row:addChild(icon)
  release_print("moved row: " .. shown(row) .. ", icon: " .. shown(icon))
  director:endToLua()
end, 0, false)

director:runWithScene(scene)
