-- Handler sequences: for every kind of handler a script can register, a
-- sender built the way a game builds it, one handler per hostile act (take
-- the sender out of the scene; let go of every reference and collect;
-- reload or replace the sender's data; step or end what dispatched the
-- event; empty the scene; all of them at once), then the real event driven
-- and frames drawn. A handler may raise or return; the process must not
-- end. The host provides, besides what the
-- sweep's host gives (sweep_note, sweep_frames, sweep_scene):
--   sweep_touch(phase, x, y)  one finger at a world point ("began", "moved",
--                             "ended", "cancelled")
--   sweep_wait(ms)            sleeps, for the transfer threads
--   sweep_clear_pool()        empties the autorelease pool
--   sweep_event(kind)         a key pressed and released ("key"), the mouse
--                             down, moved, up and scrolled ("mouse"), or an
--                             accelerometer sample ("acceleration")
--   sweep_files               paths of the files the senders load
local H = {}

-- The hostile acts, in order; each kind says what each one is for its
-- sender. "clear" empties the whole scene; "all" does the rest in one
-- handler: reload, stop, remove, drop.
H.acts = {"remove", "drop", "reload", "stop", "clear", "all"}

-- Kinds also run with the scene holding the only reference to the sender
-- (no script hold): the acts "remove" and "all" free it inside its own
-- event.
H.dropped = {skeleton = true, armature = true, timeline = true}

-- Calls per kind of the handlers the events reached.
H.called = {}

-- A triage run drives only the runs whose label holds this text.
H.only = os.getenv("VEVED_HANDLERS_ONLY")

local function director() return cc.Director:getInstance() end
local function dispatcher() return director():getEventDispatcher() end

-- Objects a run retains for the script; the "drop" act and the run's end
-- give them back.
local held = {}
local function hold(o)
  if type(o) == "userdata" and pcall(o.retain, o) then held[#held + 1] = o end
  return o
end
local function releaseHeld()
  for i = #held, 1, -1 do
    local o = held[i]
    held[i] = nil
    pcall(o.release, o)
  end
end

-- The acts every kind shares: out of the scene, and every reference gone.
local function remove(o)
  if type(o) == "userdata" then pcall(function() o:removeFromParent() end) end
end
local function clear()
  sweep_scene:removeAllChildren()
  collectgarbage()
end
local function drop(ctx)
  releaseHeld()
  remove(ctx.sender)
  for k in pairs(ctx) do ctx[k] = nil end
  collectgarbage()
  collectgarbage()
end

-- Frames until the run's handler was called and n frames more, at most max.
local function pump(ctx, max, after)
  for _ = 1, max do
    sweep_frames(1)
    if ctx.fired then break end
  end
  sweep_frames(after or 2)
end

-- Frames, a pause for the transfer threads after each, until done() holds
-- (at most max).
local function waitUntil(max, done)
  for _ = 1, max do
    sweep_frames(1)
    sweep_wait(2)
    local ok, finished = pcall(done)
    if not ok or finished then return end
  end
end

local function tap(x, y)
  sweep_touch("began", x, y)
  sweep_touch("moved", x + 2, y + 1)
  sweep_touch("moved", x + 4, y + 2)
  sweep_touch("ended", x + 4, y + 2)
end
-- A drag across the point, then a touch that is cancelled.
local function drag(x, y0, y1)
  sweep_touch("began", x, y0)
  for i = 1, 6 do sweep_touch("moved", x, y0 + (y1 - y0) * i / 6) end
  sweep_touch("ended", x, y1)
  sweep_touch("began", x, y1)
  sweep_touch("cancelled", x, y1)
end

local function inScene(node, x, y)
  node:setPosition(x or 80, y or 60)
  sweep_scene:addChild(node)
  return node
end

-- Each case: kind, name, make() -> ctx (ctx.sender is what the acts act
-- on), register(ctx, handler), drive(ctx), acts[act](ctx, handler's
-- arguments...) where the shared ones do not fit, finish(ctx) when the
-- run leaves something behind outside the sender, and result, what the
-- handler returns.
H.cases = {}
local function case(c) H.cases[#H.cases + 1] = c end

-- touch: listeners on a sprite (one by one) and on a layer (all at once)
local touchTypes = {40, 41, 42, 43}
case {kind = "touch", name = "one by one on a sprite",
  make = function()
    local s = inScene(cc.Sprite:create("sweep.png"))
    return {sender = s, listener = cc.EventListenerTouchOneByOne:create()}
  end,
  register = function(ctx, h)
    for _, t in ipairs(touchTypes) do ctx.listener:registerScriptHandler(h, t) end
    dispatcher():addEventListenerWithSceneGraphPriority(ctx.listener, ctx.sender)
  end,
  drive = function() tap(80, 60) tap(80, 60) end,
  acts = {
    reload = function(ctx)
      ctx.sender:setTexture(cc.Texture2D:new())
      ctx.sender:setTexture("sweep.png")
      -- the running function replaced from inside its call
      ctx.listener:registerScriptHandler(function() return true end, 40)
      ctx.listener:registerScriptHandler(function() end, 42)
    end,
    stop = function(ctx)
      dispatcher():removeEventListener(ctx.listener)
      dispatcher():removeEventListenersForTarget(ctx.sender)
      -- the touch being dispatched ends from inside its own handler
      sweep_touch("cancelled", 80, 60)
    end,
  },
  result = true}

case {kind = "touch", name = "two sprites one over the other",
  make = function()
    local under, over = inScene(cc.Sprite:create("sweep.png")), inScene(cc.Sprite:create("sweep.png"))
    return {sender = over, other = under, listeners = {cc.EventListenerTouchOneByOne:create(),
                                                       cc.EventListenerTouchOneByOne:create()}}
  end,
  register = function(ctx, h)
    for i, node in ipairs({ctx.sender, ctx.other}) do
      local l = ctx.listeners[i]
      for _, t in ipairs(touchTypes) do l:registerScriptHandler(h, t) end
      dispatcher():addEventListenerWithSceneGraphPriority(l, node)
    end
  end,
  drive = function() tap(80, 60) tap(80, 60) end,
  acts = {
    remove = function(ctx)
      -- the one under, whose listener comes next, goes first
      ctx.other:removeFromParent()
      ctx.sender:removeFromParent()
    end,
    reload = function(ctx)
      ctx.other:setLocalZOrder(5)
      ctx.listeners[2]:registerScriptHandler(function() return true end, 40)
    end,
    stop = function(ctx)
      dispatcher():removeEventListener(ctx.listeners[2])
      dispatcher():removeEventListener(ctx.listeners[1])
      sweep_touch("cancelled", 80, 60)
    end,
  },
  finish = function(ctx) remove(ctx.other) end}

case {kind = "touch", name = "all at once on a layer",
  make = function()
    return {sender = inScene(cc.Layer:create(), 0, 0), listener = cc.EventListenerTouchAllAtOnce:create()}
  end,
  register = function(ctx, h)
    for t = 44, 47 do ctx.listener:registerScriptHandler(h, t) end
    dispatcher():addEventListenerWithSceneGraphPriority(ctx.listener, ctx.sender)
  end,
  drive = function() tap(80, 60) drag(80, 20, 100) end,
  acts = {
    reload = function(ctx)
      ctx.sender:removeAllChildren()
      ctx.listener:registerScriptHandler(function() end, 45)
    end,
    stop = function(ctx)
      dispatcher():pauseEventListenersForTarget(ctx.sender, true)
      dispatcher():removeEventListener(ctx.listener)
    end,
  }}

case {kind = "touch", name = "a layer's script touch handler",
  make = function()
    local l = inScene(cc.Layer:create(), 0, 0)
    return {sender = l}
  end,
  register = function(ctx, h)
    ctx.sender:registerScriptTouchHandler(h)
    ctx.sender:setTouchEnabled(true)
  end,
  drive = function() tap(80, 60) end,
  acts = {
    reload = function(ctx) ctx.sender:registerScriptTouchHandler(function() return true end) end,
    stop = function(ctx)
      ctx.sender:setTouchEnabled(false)
      ctx.sender:unregisterScriptTouchHandler()
    end,
  },
  result = true}

-- widget: a button's touch and click listeners, a check box, a slider, a
-- list view's item and scroll events
local function widgetStop(ctx)
  ctx.sender:setTouchEnabled(false)
  ctx.sender:setEnabled(false)
  sweep_touch("cancelled", 80, 60)
end
case {kind = "widget", name = "button touch and click",
  make = function()
    local b = ccui.Button:create("sweep.png", "sweep.png")
    b:setScale9Enabled(true)
    b:setContentSize({width = 40, height = 30})
    return {sender = inScene(b)}
  end,
  register = function(ctx, h)
    ctx.sender:addTouchEventListener(h)
    ctx.sender:addClickEventListener(h)
  end,
  drive = function() tap(80, 60) tap(80, 60) end,
  acts = {
    reload = function(ctx)
      ctx.sender:loadTextures("sweep.png", "", "")
      ctx.sender:addTouchEventListener(function() end)
      ctx.sender:addClickEventListener(function() end)
    end,
    stop = widgetStop,
  }}

case {kind = "widget", name = "two buttons one over the other",
  make = function()
    local function button()
      local b = ccui.Button:create("sweep.png")
      b:setScale9Enabled(true)
      b:setContentSize({width = 40, height = 30})
      b:setSwallowTouches(false)
      return inScene(b)
    end
    local under = button()
    return {sender = button(), other = under}
  end,
  register = function(ctx, h)
    ctx.sender:addTouchEventListener(h)
    ctx.other:addTouchEventListener(h)
  end,
  drive = function() tap(80, 60) tap(80, 60) end,
  acts = {
    remove = function(ctx)
      ctx.other:removeFromParent()
      ctx.sender:removeFromParent()
    end,
    reload = function(ctx) ctx.other:addTouchEventListener(function() end) end,
    stop = function(ctx)
      ctx.other:setTouchEnabled(false)
      widgetStop(ctx)
    end,
  },
  finish = function(ctx) remove(ctx.other) end}

case {kind = "widget", name = "check box",
  make = function()
    local c = ccui.CheckBox:create("sweep.png", "sweep.png")
    c:ignoreContentAdaptWithSize(false)
    c:setContentSize({width = 40, height = 30})
    return {sender = inScene(c)}
  end,
  register = function(ctx, h) ctx.sender:addEventListener(h) end,
  drive = function() tap(80, 60) tap(80, 60) end,
  acts = {
    reload = function(ctx)
      ctx.sender:setSelected(not ctx.sender:isSelected())
      ctx.sender:loadTextures("sweep.png", "", "sweep.png", "", "")
      ctx.sender:addEventListener(function() end)
    end,
    stop = widgetStop,
  }}

case {kind = "widget", name = "slider",
  make = function()
    local s = ccui.Slider:create()
    s:loadBarTexture("sweep.png")
    s:loadSlidBallTextures("sweep.png", "sweep.png", "")
    s:loadProgressBarTexture("sweep.png")
    s:setScale9Enabled(true)
    s:setContentSize({width = 100, height = 16})
    return {sender = inScene(s)}
  end,
  register = function(ctx, h) ctx.sender:addEventListener(h) end,
  drive = function()
    sweep_touch("began", 32, 60)
    for x = 40, 120, 10 do sweep_touch("moved", x, 60) end
    sweep_touch("ended", 120, 60)
    tap(80, 60)
  end,
  acts = {
    reload = function(ctx)
      ctx.sender:setPercent(10)
      ctx.sender:setMaxPercent(1)
      ctx.sender:loadBarTexture("sweep.png")
    end,
    stop = widgetStop,
  }}

case {kind = "widget", name = "list view items and scrolling",
  make = function()
    local l = ccui.ListView:create()
    l:setContentSize({width = 60, height = 60})
    l:setDirection(1)
    local item = ccui.Button:create("sweep.png")
    item:setScale9Enabled(true)
    item:setContentSize({width = 60, height = 20})
    l:setItemModel(item)
    for _ = 1, 8 do l:pushBackDefaultItem() end
    return {sender = inScene(l, 50, 30)}
  end,
  register = function(ctx, h)
    ctx.sender:addEventListener(h)
    ctx.sender:addScrollViewEventListener(h)
  end,
  drive = function() tap(80, 50) drag(80, 40, 85) end,
  acts = {
    remove = function(ctx)
      local l = ctx.sender
      l:removeItem(math.max(l:getCurSelectedIndex(), 0))
      l:removeFromParent()
    end,
    reload = function(ctx)
      ctx.sender:removeAllItems()
      ctx.sender:pushBackDefaultItem()
      ctx.sender:doLayout()
    end,
    stop = function(ctx)
      ctx.sender:stopAutoScroll()
      widgetStop(ctx)
    end,
  }}

case {kind = "widget", name = "page view turned",
  make = function()
    local p = ccui.PageView:create()
    p:setContentSize({width = 80, height = 60})
    for _ = 1, 3 do
      local page = ccui.Layout:create()
      page:setContentSize({width = 80, height = 60})
      page:addChild(ccui.ImageView:create("sweep.png"))
      p:addPage(page)
    end
    return {sender = inScene(p, 40, 30)}
  end,
  register = function(ctx, h) ctx.sender:addEventListener(h) end,
  drive = function(ctx)
    -- a swipe: moves a frame apart, so that it has a speed
    sweep_touch("began", 110, 60)
    for x = 100, 50, -10 do
      sweep_frames(1)
      sweep_touch("moved", x, 60)
    end
    sweep_touch("ended", 50, 60)
    pump(ctx, 40, 2)
  end,
  acts = {
    reload = function(ctx)
      ctx.sender:removeAllPages()
      ctx.sender:addPage(ccui.Layout:create())
      ctx.sender:scrollToPage(0)
    end,
    stop = function(ctx)
      ctx.sender:stopAutoScroll()
      widgetStop(ctx)
    end,
  }}

case {kind = "widget", name = "radio button group",
  make = function()
    local group = ccui.RadioButtonGroup:create()
    sweep_scene:addChild(group)
    local buttons = {}
    for i = 1, 2 do
      local b = ccui.RadioButton:create("sweep.png", "sweep.png")
      b:ignoreContentAdaptWithSize(false)
      b:setContentSize({width = 30, height = 30})
      inScene(b, 40 + 40 * i, 60)
      group:addRadioButton(b)
      buttons[i] = b
    end
    return {sender = group, buttons = buttons}
  end,
  register = function(ctx, h)
    ctx.sender:addEventListener(h)
    for _, b in ipairs(ctx.buttons) do b:addEventListener(h) end
  end,
  drive = function() tap(80, 60) tap(120, 60) tap(80, 60) end,
  acts = {
    remove = function(ctx)
      for _, b in ipairs(ctx.buttons) do b:removeFromParent() end
      ctx.sender:removeFromParent()
    end,
    reload = function(ctx)
      ctx.sender:removeAllRadioButtons()
      ctx.sender:addRadioButton(ccui.RadioButton:create("sweep.png", "sweep.png"))
      ctx.sender:setSelectedButton(0)
    end,
    stop = function(ctx)
      for _, b in ipairs(ctx.buttons) do b:setEnabled(false) end
      ctx.sender:removeRadioButton(ctx.buttons[1])
    end,
  },
  finish = function(ctx)
    for _, b in ipairs(ctx.buttons or {}) do remove(b) end
  end}

case {kind = "widget", name = "tab control",
  make = function()
    local t = ccui.TabControl:create()
    t:setContentSize({width = 120, height = 80})
    t:setHeaderWidth(40)
    t:setHeaderHeight(20)
    for i = 0, 1 do
      local header = ccui.TabHeader:create("tab" .. i, "sweep.png", "sweep.png")
      local container = ccui.Layout:create()
      container:setContentSize({width = 120, height = 60})
      t:insertTab(i, header, container)
    end
    return {sender = inScene(t, 20, 10)}
  end,
  register = function(ctx, h) ctx.sender:setTabChangedEventListener(h) end,
  drive = function(ctx)
    for _, i in ipairs({1, 0, 1}) do
      local ok, header = pcall(ctx.sender.getTabHeader, ctx.sender, i)
      if ok and header then
        local b = header:getBoundingBox()
        local p = header:getParent():convertToWorldSpace({x = b.x + b.width / 2, y = b.y + b.height / 2})
        tap(p.x - 2, p.y - 1)
      end
    end
  end,
  acts = {
    reload = function(ctx)
      ctx.sender:removeTab(0)
      ctx.sender:insertTab(0, ccui.TabHeader:create(), ccui.Layout:create())
      ctx.sender:setSelectTab(1)
    end,
    stop = function(ctx)
      ctx.sender:removeTab(1)
      ctx.sender:removeTab(0)
      widgetStop(ctx)
    end,
  }}

-- control: a button (every control event), a slider and a stepper whose
-- value changes on the scheduler while held
local allControlEvents = 511
local function controlStop(ctx)
  ctx.sender:unregisterControlEventHandler(allControlEvents)
  ctx.sender:setEnabled(false)
  sweep_touch("cancelled", 80, 60)
end
case {kind = "control", name = "button",
  make = function()
    local b = cc.ControlButton:create(ccui.Scale9Sprite:create("sweep.png"))
    b:setPreferredSize({width = 40, height = 30})
    return {sender = inScene(b)}
  end,
  register = function(ctx, h) ctx.sender:registerControlEventHandler(h, allControlEvents) end,
  drive = function() tap(80, 60) drag(80, 60, 110) end,
  acts = {
    reload = function(ctx)
      ctx.sender:setTitleForState("x", 1)
      ctx.sender:setBackgroundSpriteForState(ccui.Scale9Sprite:create("sweep.png"), 1)
      ctx.sender:registerControlEventHandler(function() end, allControlEvents)
    end,
    stop = controlStop,
  }}

case {kind = "control", name = "slider",
  make = function()
    local s = cc.ControlSlider:create("sweep.png", "sweep.png", "sweep.png")
    s:setScaleX(4)
    return {sender = inScene(s)}
  end,
  register = function(ctx, h) ctx.sender:registerControlEventHandler(h, allControlEvents) end,
  drive = function()
    sweep_touch("began", 74, 60)
    for x = 74, 100, 4 do sweep_touch("moved", x, 60) end
    sweep_touch("ended", 100, 60)
  end,
  acts = {
    reload = function(ctx)
      -- a value set from inside its own value-changed handler
      ctx.sender:setValue(0.9)
      ctx.sender:setMaximumValue(0.5)
    end,
    stop = controlStop,
  }}

case {kind = "control", name = "stepper held down",
  make = function()
    local s = cc.ControlStepper:create(cc.Sprite:create("sweep.png"), cc.Sprite:create("sweep.png"))
    return {sender = inScene(s)}
  end,
  register = function(ctx, h) ctx.sender:registerControlEventHandler(h, allControlEvents) end,
  drive = function(ctx)
    local b = ctx.sender:getBoundingBox()
    local x, y = b.x + b.width * 0.9, b.y + b.height * 0.5
    sweep_touch("began", x, y)
    sweep_frames(8)
    sweep_touch("ended", x, y)
  end,
  acts = {
    reload = function(ctx)
      ctx.sender:setValue(3)
      ctx.sender:startAutorepeat()
    end,
    stop = function(ctx)
      ctx.sender:stopAutorepeat()
      controlStop(ctx)
    end,
  }}

-- table: a table view with its data source and delegate handlers
local function tableSource(view, rows, h)
  view:registerScriptHandler(function() return 60, 20 end, 6)
  view:registerScriptHandler(function(v, i)
    if h then h(v, i) end
    local cell = v:dequeueCell()
    if not cell then
      cell = cc.TableViewCell:new()
      local label = cc.Label:createWithSystemFont("", "", 10)
      label:setTag(1)
      cell:addChild(label)
    end
    local label = cell:getChildByTag(1)
    if label then label:setString("row " .. i) end
    return cell
  end, 7)
  view:registerScriptHandler(function() return rows end, 8)
end
case {kind = "table", name = "table view",
  make = function()
    local tv = cc.TableView:create({width = 60, height = 60})
    tv:setDelegate()
    return {sender = inScene(tv, 50, 30)}
  end,
  register = function(ctx, h)
    local tv = ctx.sender
    tableSource(tv, 30, h)
    for _, t in ipairs({0, 1, 2, 3, 4, 5}) do tv:registerScriptHandler(h, t) end
    tv:reloadData()
  end,
  drive = function(ctx)
    sweep_frames(1)
    tap(80, 50)
    drag(80, 35, 85)
    pcall(function() ctx.sender:setContentOffset({x = 0, y = 0}) end)
  end,
  acts = {
    remove = function(ctx, view, cell)
      if tolua.type(cell) == "cc.TableViewCell" then
        view:removeCellAtIndex(cell:getIdx())
        cell:removeFromParent()
      end
      ctx.sender:removeFromParent()
    end,
    reload = function(ctx)
      -- a new data source with fewer rows, then a reload, from inside
      tableSource(ctx.sender, 2)
      ctx.sender:reloadData()
      ctx.sender:removeCellAtIndex(0)
      ctx.sender:insertCellAtIndex(0)
      ctx.sender:updateCellAtIndex(1)
    end,
    stop = function(ctx)
      for t = 0, 8 do ctx.sender:unregisterScriptHandler(t) end
      ctx.sender:setTouchEnabled(false)
      ctx.sender:stopAllActions()
    end,
  }}

case {kind = "table", name = "scroll view scrolled and zoomed",
  make = function()
    local content = cc.Layer:create()
    content:setContentSize({width = 60, height = 200})
    content:addChild(cc.Sprite:create("sweep.png"))
    local sv = cc.ScrollView:create({width = 60, height = 60}, content)
    sv:setDirection(1)
    return {sender = inScene(sv, 50, 30), content = content}
  end,
  register = function(ctx, h)
    ctx.sender:setDelegate()
    ctx.sender:registerScriptHandler(h, 0)
    ctx.sender:registerScriptHandler(h, 1)
  end,
  drive = function(ctx)
    drag(80, 35, 85)
    pcall(function() ctx.sender:setZoomScale(1.5) ctx.sender:setContentOffset({x = 0, y = -20}, true) end)
    pump(ctx, 20, 2)
  end,
  acts = {
    reload = function(ctx)
      local content = cc.Layer:create()
      content:setContentSize({width = 60, height = 100})
      ctx.sender:setContainer(content)
      ctx.sender:setContentOffset({x = 0, y = 0})
    end,
    stop = function(ctx)
      ctx.sender:unregisterScriptHandler(0)
      ctx.sender:unregisterScriptHandler(1)
      ctx.sender:setTouchEnabled(false)
      ctx.sender:stopAllActions()
    end,
  }}

-- action: call functions in a sequence, a repeated sequence and a spawn
case {kind = "action", name = "call functions in sequences",
  make = function()
    return {sender = inScene(cc.Sprite:create("sweep.png"))}
  end,
  register = function(ctx, h)
    local n = ctx.sender
    ctx.sequence = cc.Sequence:create(cc.DelayTime:create(0.01), cc.CallFunc:create(h),
                                      cc.MoveBy:create(0.05, {x = 5, y = 0}), cc.CallFunc:create(h))
    n:runAction(ctx.sequence)
    n:runAction(cc.RepeatForever:create(cc.Sequence:create(cc.CallFunc:create(h), cc.DelayTime:create(0.02))))
    n:runAction(cc.Spawn:create(cc.CallFunc:create(h), cc.RotateBy:create(0.05, 30)))
  end,
  drive = function(ctx) pump(ctx, 10, 6) end,
  acts = {
    reload = function(ctx)
      ctx.sender:runAction(cc.Sequence:create(cc.CallFunc:create(function() end), cc.ScaleTo:create(0.02, 2)))
      ctx.sender:setSpriteFrame(cc.SpriteFrame:create("sweep.png", {x = 0, y = 0, width = 8, height = 8}))
    end,
    stop = function(ctx)
      ctx.sender:stopAction(ctx.sequence)
      ctx.sender:stopAllActions()
      director():getActionManager():removeAllActionsFromTarget(ctx.sender)
    end,
  }}

-- physics: boxes falling onto a floor and onto each other, a contact
-- listener with every contact handler
local function physicsScene()
  local ps = cc.Scene:createWithPhysics()
  local world = ps:getPhysicsWorld()
  world:setAutoStep(false)
  local floor = cc.Node:create()
  floor:setPhysicsBody(cc.PhysicsBody:createEdgeBox({width = 200, height = 200}))
  floor:getPhysicsBody():setContactTestBitmask(-1)
  ps:addChild(floor)
  return ps, world
end
local function box(ps, x, y)
  local n = cc.Node:create()
  n:setPhysicsBody(cc.PhysicsBody:createBox({width = 10, height = 10}))
  n:getPhysicsBody():setContactTestBitmask(-1)
  n:setPosition(x, y)
  ps:addChild(n)
  return n
end
case {kind = "physics contact", name = "falling boxes",
  make = function()
    local ps, world = physicsScene()
    hold(ps)
    local a = box(ps, 0, -90)
    box(ps, 0, -70)
    box(ps, 30, -90)
    return {sender = a, scene = ps, world = world, listener = cc.EventListenerPhysicsContact:create()}
  end,
  register = function(ctx, h)
    for t = 53, 56 do ctx.listener:registerScriptHandler(h, t) end
    dispatcher():addEventListenerWithFixedPriority(ctx.listener, 1)
  end,
  drive = function(ctx)
    local ps, world, listener = ctx.scene, ctx.world, ctx.listener
    director():replaceScene(ps)
    sweep_frames(2)
    for _ = 1, 40 do pcall(world.step, world, 1 / 60) end
    sweep_frames(1)
    pcall(function() dispatcher():removeEventListener(listener) end)
    director():replaceScene(sweep_scene)
    sweep_frames(2)
  end,
  acts = {
    remove = function(ctx, contact)
      for _, get in ipairs({"getShapeA", "getShapeB"}) do
        local shape = contact and contact[get](contact)
        local body = shape and shape:getBody()
        local node = body and body:getNode()
        if node then node:removeFromParent() end
      end
      ctx.sender:removeFromParent()
    end,
    reload = function(ctx, contact)
      ctx.sender:setPhysicsBody(cc.PhysicsBody:createCircle(4))
      local shape = contact and contact:getShapeB()
      local body = shape and shape:getBody()
      if body then body:removeAllShapes() body:addShape(cc.PhysicsShapeCircle:create(3)) end
    end,
    stop = function(ctx)
      ctx.world:step(1 / 60)
      ctx.world:removeAllBodies()
      dispatcher():removeEventListener(ctx.listener)
      ctx.scene:removeAllChildren()
    end,
  },
  result = true}

case {kind = "physics contact", name = "queries of the world",
  make = function()
    local ps, world = physicsScene()
    hold(ps)
    local a = box(ps, 0, 0)
    box(ps, 5, 5)
    box(ps, -5, 0)
    return {sender = a, scene = ps, world = world}
  end,
  register = function(ctx, h) ctx.handler = h end,
  drive = function(ctx)
    local ps, world, h = ctx.scene, ctx.world, ctx.handler
    director():replaceScene(ps)
    sweep_frames(2)
    local handler = function(...) h(...) return true end
    pcall(world.queryRect, world, handler, {x = -20, y = -20, width = 40, height = 40})
    pcall(world.queryPoint, world, handler, {x = 0, y = 0})
    pcall(world.rayCast, world, handler, {x = -50, y = 1}, {x = 50, y = 1})
    pcall(world.step, world, 1 / 60)
    director():replaceScene(sweep_scene)
    sweep_frames(2)
  end,
  acts = {
    remove = function(ctx, world, found)
      -- the shape reported goes with its node
      local shape = tolua.type(found) == "table" and found.shape or found
      local body = shape and shape.getBody and shape:getBody()
      local node = body and body:getNode()
      if node then node:removeFromParent() end
      ctx.sender:removeFromParent()
    end,
    reload = function(ctx)
      ctx.sender:setPhysicsBody(cc.PhysicsBody:createCircle(4))
      box(ctx.scene, 0, 0)
    end,
    stop = function(ctx)
      ctx.world:removeAllBodies()
      ctx.scene:removeAllChildren()
    end,
  }}

-- navigation: an agent on a node walking to a point of a mesh
case {kind = "navigation", name = "an agent's move",
  make = function()
    local mesh = cc.NavMesh:create(sweep_files.navMesh, sweep_files.navGeometry)
    sweep_scene:setNavMesh(mesh)
    local node = cc.Node:create()
    node:setPosition3D({x = 2, y = 0, z = 2})
    local agent = cc.NavMeshAgent:create({})
    node:addComponent(agent)
    sweep_scene:addChild(node)
    return {sender = node, agent = agent}
  end,
  register = function(ctx, h) ctx.agent:move({x = 8, y = 0, z = 2}, h) end,
  drive = function(ctx) pump(ctx, 10, 4) end,
  acts = {
    reload = function(ctx)
      sweep_scene:setNavMesh(cc.NavMesh:create(sweep_files.navMesh, sweep_files.navGeometry))
      -- the running function replaced from inside its call
      ctx.agent:move({x = 3, y = 0, z = 3}, function() end)
    end,
    stop = function(ctx)
      ctx.agent:stop()
      ctx.sender:removeComponent(ctx.agent)
      sweep_scene:setNavMesh(nil)
    end,
  },
  finish = function() sweep_scene:setNavMesh(nil) end}

-- armature: movement and frame events of a playing armature
case {kind = "armature", name = "movement and frame events",
  make = function()
    ccs.ArmatureDataManager:getInstance():addArmatureFileInfo(sweep_files.armature)
    local arm = inScene(ccs.Armature:create("hero"))
    return {sender = arm}
  end,
  register = function(ctx, h)
    local anim = ctx.sender:getAnimation()
    anim:setMovementEventCallFunc(h)
    anim:setFrameEventCallFunc(h)
    anim:setSpeedScale(4)
    anim:play("move0", -1, 1)
  end,
  drive = function(ctx) pump(ctx, 40, 6) end,
  acts = {
    remove = function(ctx, first)
      -- a frame event's bone goes from inside its event
      if tolua.type(first) == "ccs.Bone" then ctx.sender:removeBone(first, true) end
      ctx.sender:removeFromParent()
    end,
    reload = function(ctx, first)
      if tolua.type(first) == "ccs.Bone" then ctx.sender:changeBoneParent(first, "bone0") end
      local anim = ctx.sender:getAnimation()
      anim:play("move1", -1, 0)
      anim:setMovementEventCallFunc(function() end)
      anim:setFrameEventCallFunc(function() end)
      -- the armature made again from its data, animation included
      ctx.sender:init("hero")
      ctx.sender:getAnimation():playWithIndex(0, -1, 1)
    end,
    stop = function(ctx)
      local anim = ctx.sender:getAnimation()
      anim:gotoAndPause(0)
      anim:setSpeedScale(0)
      -- the animation that dispatched the event replaced by a new one
      ctx.sender:setAnimation(ccs.ArmatureAnimation:create(ctx.sender))
    end,
  }}

-- timeline: an action timeline with an event frame, the last frame's,
-- a frame end's and a named animation's end functions
case {kind = "timeline", name = "frame, last frame and animation end",
  make = function()
    local node = inScene(cc.Node:create())
    local tl = ccs.ActionTimeline:create()
    tl:setDuration(6)
    local line = ccs.Timeline:create()
    for i, index in ipairs({1, 3}) do
      local e = ccs.EventFrame:create()
      e:setEvent("event" .. i)
      e:setFrameIndex(index)
      line:addFrame(e)
    end
    tl:addTimeline(line)
    tl:addAnimationInfo({name = "all", startIndex = 0, endIndex = 5})
    return {sender = node, timeline = tl, line = line}
  end,
  register = function(ctx, h)
    local tl = ctx.timeline
    tl:setFrameEventCallFunc(h)
    tl:setLastFrameCallFunc(h)
    tl:addFrameEndCallFunc(4, "four", h)
    tl:setAnimationEndCallFunc("all", h)
    ctx.sender:runAction(tl)
    tl:gotoFrameAndPlay(0, true)
  end,
  drive = function(ctx) pump(ctx, 12, 8) end,
  acts = {
    reload = function(ctx)
      local tl = ctx.timeline
      tl:removeTimeline(ctx.line)
      tl:clearFrameEventCallFunc()
      tl:clearLastFrameCallFunc()
      tl:clearFrameEndCallFuncs()
      tl:removeAnimationInfo("all")
      tl:gotoFrameAndPlay(0, false)
    end,
    stop = function(ctx)
      ctx.timeline:pause()
      ctx.sender:stopAllActions()
    end,
  }}

-- assets manager: an update from the test's server, and a manifest that
-- fails at once
local storageRun = 0
local function assetsCase(name, manifest)
  case {kind = "assets manager", name = name,
    make = function()
      storageRun = storageRun + 1
      local mgr = hold(cc.AssetsManagerEx:create(sweep_files[manifest], sweep_files.storage .. storageRun .. "/"))
      return {sender = mgr}
    end,
    register = function(ctx, h)
      ctx.listener = cc.EventListenerAssetsManagerEx:create(ctx.sender, h)
      dispatcher():addEventListenerWithFixedPriority(ctx.listener, 1)
      ctx.sender:update()
    end,
    drive = function(ctx)
      waitUntil(200, function()
        local ok, state = pcall(function() return ctx.sender:getState() end)
        return ctx.fired and (not ok or state >= 8)
      end)
      sweep_frames(2)
    end,
    acts = {
      remove = function(ctx) dispatcher():removeEventListener(ctx.listener) end,
      reload = function(ctx)
        ctx.sender:checkUpdate()
        ctx.sender:update()
        ctx.sender:downloadFailedAssets()
      end,
      stop = function(ctx)
        -- the manager ends inside its own event
        dispatcher():removeEventListener(ctx.listener)
        releaseHeld()
        ctx.sender = nil
        collectgarbage()
      end,
    },
    finish = function(ctx)
      if ctx.listener then pcall(function() dispatcher():removeEventListener(ctx.listener) end) end
    end}
end
assetsCase("update from a server", "manifest")
assetsCase("a manifest that is not there", "missingManifest")

case {kind = "assets manager", name = "the older manager's delegate, no server",
  make = function()
    storageRun = storageRun + 1
    local am = cc.AssetsManager:new("http://127.0.0.1:1/pkg.zip", "http://127.0.0.1:1/version",
                                    sweep_files.storage .. storageRun .. "/")
    return {sender = am}
  end,
  register = function(ctx, h)
    for k = 0, 2 do ctx.sender:setDelegate(h, k) end
    ctx.sender:checkUpdate()
  end,
  drive = function(ctx)
    waitUntil(300, function() return ctx.fired end)
    sweep_frames(4)
  end,
  acts = {
    reload = function(ctx)
      ctx.sender:setPackageUrl("http://127.0.0.1:1/other.zip")
      ctx.sender:checkUpdate()
      ctx.sender:update()
    end,
    stop = function(ctx)
      ctx.sender:setDelegate(function() end, 2)
      releaseHeld()
      ctx.sender = nil
      collectgarbage()
    end,
  }}

-- network: an http request's state changes, a web socket's open, message,
-- close and error, against the test's loopback servers
local function waitForTransfer(ctx, done)
  local after = nil
  for i = 1, 400 do
    sweep_frames(1)
    sweep_wait(2)
    if ctx.fired and not after then after = i end
    local ok, finished = pcall(done)
    if after and (i - after > 10) and (not ok or finished) then break end
  end
  sweep_frames(2)
end
case {kind = "network", name = "an http request",
  make = function() return {sender = cc.XMLHttpRequest:new()} end,
  register = function(ctx, h)
    local x = ctx.sender
    x:registerScriptHandler(h)
    x:open("GET", sweep_files.http)
    x:send()
  end,
  drive = function(ctx)
    local x = ctx.sender
    waitForTransfer(ctx, function() return x.readyState == 4 end)
  end,
  acts = {
    reload = function(ctx)
      -- a new request from inside the answer to the last
      ctx.sender:open("GET", sweep_files.http)
      ctx.sender:setRequestHeader("X-Again", "1")
      ctx.sender:send()
    end,
    stop = function(ctx)
      ctx.sender:abort()
      ctx.sender:unregisterScriptHandler()
    end,
  }}

case {kind = "network", name = "a web socket",
  make = function() return {sender = cc.WebSocket:create(sweep_files.webSocket)} end,
  register = function(ctx, h)
    local ws = ctx.sender
    for t = 0, 3 do ws:registerScriptHandler(h, t) end
  end,
  drive = function(ctx)
    local ws = ctx.sender
    waitUntil(400, function() return ws:getReadyState() ~= 0 end)
    pcall(ws.sendString, ws, "echo")
    waitForTransfer(ctx, function() return true end)
    pcall(ws.close, ws)
    waitForTransfer(ctx, function() return ws:getReadyState() == 3 end)
  end,
  acts = {
    reload = function(ctx)
      ctx.sender:sendString("again")
      ctx.sender:registerScriptHandler(function() end, 1)
    end,
    stop = function(ctx)
      ctx.sender:close()
      for t = 0, 3 do ctx.sender:unregisterScriptHandler(t) end
    end,
  },
  finish = function(ctx) if ctx.sender then pcall(ctx.sender.close, ctx.sender) end end}

-- skeleton: every listener of a skeleton animation
case {kind = "skeleton", name = "start, interrupt, end, complete, dispose and event",
  make = function()
    local a = sp.SkeletonAnimation:create(sweep_files.skeleton, sweep_files.atlas)
    return {sender = inScene(a)}
  end,
  register = function(ctx, h)
    -- the start listener runs inside setAnimation, its act with it
    local a = ctx.sender
    for k = 0, 5 do a:registerSpineEventHandler(h, k) end
    a:setTimeScale(4)
    a:setAnimation(0, "wave", false)
    a:addAnimation(0, "idle", false, 0.1)
  end,
  drive = function(ctx) pump(ctx, 20, 12) end,
  acts = {
    reload = function(ctx)
      -- the track's entry replaced from inside its own listener
      ctx.sender:setAnimation(0, "idle", false)
      ctx.sender:setAnimation(1, "wave", true)
      ctx.sender:setSkin("red")
      ctx.sender:setToSetupPose()
    end,
    stop = function(ctx)
      ctx.sender:clearTracks()
      for k = 0, 5 do ctx.sender:unregisterSpineEventHandler(k) end
      ctx.sender:setTimeScale(0)
    end,
  }}

-- event listeners: keys, the mouse, custom events, the accelerometer and
-- a layer's keypad handler
local function listenerCase(name, make, types, drive)
  case {kind = "event listener", name = name,
    make = function()
      return {sender = inScene(cc.Node:create()), listener = make()}
    end,
    register = function(ctx, h)
      if types then
        for _, t in ipairs(types) do ctx.listener:registerScriptHandler(h, t) end
      else
        ctx.listener = ctx.listener(h)
      end
      dispatcher():addEventListenerWithSceneGraphPriority(ctx.listener, ctx.sender)
    end,
    drive = function() drive() drive() end,
    acts = {
      reload = function(ctx)
        for _, t in ipairs(types or {}) do ctx.listener:registerScriptHandler(function() end, t) end
        ctx.sender:addChild(cc.Node:create())
        -- the event dispatched again from inside its handler
        drive()
      end,
      stop = function(ctx)
        dispatcher():removeEventListener(ctx.listener)
        dispatcher():removeCustomEventListeners("sweep")
        dispatcher():setEnabled(false)
      end,
    },
    finish = function() dispatcher():setEnabled(true) end}
end
listenerCase("keyboard", function() return cc.EventListenerKeyboard:create() end, {38, 39},
             function() sweep_event("key") end)
listenerCase("mouse", function() return cc.EventListenerMouse:create() end, {48, 49, 50, 51},
             function() sweep_event("mouse") end)
listenerCase("custom", function() return function(h) return cc.EventListenerCustom:create("sweep", h) end end, nil,
             function() dispatcher():dispatchCustomEvent("sweep") end)
listenerCase("accelerometer", function() return function(h) return cc.EventListenerAcceleration:create(h) end end,
             nil, function() sweep_event("acceleration") end)

case {kind = "event listener", name = "a layer's keypad and accelerometer handlers",
  make = function() return {sender = inScene(cc.Layer:create(), 0, 0)} end,
  register = function(ctx, h)
    ctx.sender:registerScriptKeypadHandler(h)
    ctx.sender:setKeyboardEnabled(true)
    ctx.sender:registerScriptAccelerateHandler(h)
    ctx.sender:setAccelerometerEnabled(true)
  end,
  drive = function()
    sweep_event("key")
    sweep_event("acceleration")
    sweep_event("key")
  end,
  acts = {
    reload = function(ctx)
      ctx.sender:registerScriptKeypadHandler(function() end)
      ctx.sender:registerScriptAccelerateHandler(function() end)
    end,
    stop = function(ctx)
      ctx.sender:setKeyboardEnabled(false)
      ctx.sender:setAccelerometerEnabled(false)
      ctx.sender:unregisterScriptKeypadHandler()
      ctx.sender:unregisterScriptAccelerateHandler()
    end,
  }}

-- draw: the draw handlers of two nodes, called while the renderer runs
-- the frame's commands
case {kind = "draw", name = "two nodes' draw handlers",
  make = function()
    local a, b = inScene(cc.GLNode:create()), inScene(cc.GLNode:create())
    return {sender = a, other = b}
  end,
  register = function(ctx, h)
    ctx.sender:registerScriptDrawHandler(h)
    ctx.other:registerScriptDrawHandler(h)
  end,
  drive = function(ctx) pump(ctx, 3, 3) end,
  acts = {
    remove = function(ctx)
      ctx.sender:removeFromParent()
      ctx.other:removeFromParent()
    end,
    reload = function(ctx)
      ctx.sender:registerScriptDrawHandler(function() end)
      ctx.other:setLocalZOrder(-1)
      ctx.sender:addChild(cc.GLNode:create())
    end,
    stop = function(ctx)
      ctx.sender:unregisterScriptDrawHandler()
      ctx.other:unregisterScriptDrawHandler()
      ctx.sender:setVisible(false)
    end,
  },
  finish = function(ctx) remove(ctx.other) end}

-- async loads: a texture's and an armature's, their functions called on
-- a later frame
case {kind = "async load", name = "a texture",
  make = function() return {sender = inScene(cc.Sprite:create("sweep.png")), cache = director():getTextureCache()} end,
  register = function(ctx, h)
    -- one loaded before calls its function at once, the act with it
    local cache = ctx.cache
    cache:addImageAsync(sweep_files.image, h)
    cache:addImageAsync("sweep.png", h)
  end,
  drive = function(ctx)
    waitUntil(200, function() return ctx.fired end)
    sweep_frames(4)
  end,
  acts = {
    reload = function(ctx, texture)
      ctx.cache:removeTexture(texture)
      ctx.cache:reloadTexture("sweep.png")
      ctx.cache:addImageAsync("sweep.png", function() end)
    end,
    stop = function(ctx)
      ctx.cache:unbindAllImageAsync()
      ctx.cache:removeAllTextures()
    end,
  }}

case {kind = "async load", name = "an armature",
  make = function()
    ccs.ArmatureDataManager:destroyInstance()
    return {sender = inScene(cc.Node:create()), manager = ccs.ArmatureDataManager:getInstance()}
  end,
  register = function(ctx, h) ctx.manager:addArmatureFileInfoAsync(sweep_files.armature, h) end,
  drive = function(ctx)
    waitUntil(200, function() return ctx.fired end)
    sweep_frames(2)
  end,
  acts = {
    reload = function(ctx)
      ctx.manager:removeArmatureFileInfo(sweep_files.armature)
      ctx.manager:addArmatureFileInfo(sweep_files.armature)
      ctx.manager:addArmatureFileInfoAsync(sweep_files.armature, function() end)
    end,
    stop = function()
      ccs.ArmatureDataManager:destroyInstance()
    end,
  }}

-- menu: an item's tap handler
case {kind = "menu", name = "item tap",
  make = function()
    local item = cc.MenuItemSprite:create(cc.Sprite:create("sweep.png"), cc.Sprite:create("sweep.png"))
    local menu = cc.Menu:create(item)
    menu:setPosition(0, 0)
    item:setPosition(80, 60)
    sweep_scene:addChild(menu)
    return {sender = item, menu = menu}
  end,
  register = function(ctx, h) ctx.sender:registerScriptTapHandler(h) end,
  drive = function() tap(80, 60) tap(80, 60) end,
  acts = {
    reload = function(ctx)
      ctx.menu:removeFromParent()
      ctx.sender:setNormalImage(cc.Sprite:create("sweep.png"))
      ctx.sender:registerScriptTapHandler(function() end)
      ctx.menu:alignItemsVertically()
    end,
    stop = function(ctx)
      ctx.sender:setEnabled(false)
      ctx.menu:setEnabled(false)
      ctx.sender:unregisterScriptTapHandler()
    end,
  },
  finish = function(ctx) remove(ctx.menu) end}

-- node events and the scheduler: enter and exit, a scheduled function
case {kind = "node event", name = "enter and exit",
  make = function() return {sender = cc.Node:create()} end,
  register = function(ctx, h)
    ctx.sender:registerScriptHandler(h)
    inScene(ctx.sender)
  end,
  drive = function(ctx)
    sweep_frames(1)
    pcall(function()
      local n = ctx.sender
      n:removeFromParent()
      sweep_scene:addChild(n)
    end)
  end,
  acts = {
    reload = function(ctx)
      ctx.sender:registerScriptHandler(function() end)
      ctx.sender:removeAllChildren()
    end,
    stop = function(ctx)
      ctx.sender:unregisterScriptHandler()
      ctx.sender:cleanup()
    end,
  }}

-- entries a run scheduled, ended with the run whatever its handler did
local entries = {}
case {kind = "scheduler", name = "a scheduled function",
  make = function() return {sender = inScene(cc.Node:create()), scheduler = director():getScheduler()} end,
  register = function(ctx, h)
    ctx.entry = ctx.scheduler:scheduleScriptFunc(h, 0, false)
    entries[#entries + 1] = ctx.entry
    ctx.sender:scheduleUpdateWithPriorityLua(h, 0)
  end,
  drive = function(ctx) pump(ctx, 4, 3) end,
  acts = {
    reload = function(ctx)
      ctx.scheduler:unscheduleScriptEntry(ctx.entry)
      ctx.entry = ctx.scheduler:scheduleScriptFunc(function() end, 0, false)
      entries[#entries + 1] = ctx.entry
      ctx.sender:scheduleUpdateWithPriorityLua(function() end, 1)
    end,
    stop = function(ctx)
      ctx.scheduler:unscheduleScriptEntry(ctx.entry)
      ctx.sender:unscheduleUpdate()
      ctx.scheduler:setTimeScale(0)
    end,
  },
  finish = function()
    local scheduler = director():getScheduler()
    scheduler:setTimeScale(1)
    for i = #entries, 1, -1 do
      pcall(scheduler.unscheduleScriptEntry, scheduler, entries[i])
      entries[i] = nil
    end
  end}

-- The kinds, in the order of the cases.
function H.kinds()
  local seen, list = {}, {}
  for _, c in ipairs(H.cases) do
    if not seen[c.kind] then
      seen[c.kind] = true
      list[#list + 1] = c.kind
    end
  end
  return list
end

-- One run: the case's sender, a handler doing the act on its first call
-- (and counting every call), the event driven, frames drawn, all gone.
local function runOnce(c, act, sceneOnly)
  local label = c.kind .. " (" .. c.name .. "), a handler that does " .. act ..
                (sceneOnly and ", the scene holding the only reference" or "")
  if H.only and not label:find(H.only, 1, true) then return nil end
  sweep_note(label .. ": made")
  local ok, ctx = pcall(c.make)
  if not ok or type(ctx) ~= "table" then return label .. ": not made: " .. tostring(ctx) end
  -- the script holds the sender as a game that keeps it would: "drop"
  -- gives it back, the others leave it alive after it went
  if not sceneOnly then hold(ctx.sender) end
  -- what the run made, for its end; weak, so that "drop" lets go of all
  local keep = setmetatable({}, {__mode = "v"})
  for k, v in pairs(ctx) do keep[k] = v end
  -- The act runs on the first call of each kind of event (told apart by
  -- the types of its arguments, small whole numbers among them, and the
  -- type field of a table); only the first act must not raise, unless
  -- an act nested in it (an event it caused) went first: the later ones
  -- meet what those left.
  local calls, actErrors, acted, acting, nested = 0, {}, {}, false, false
  local handler = function(...)
    H.called[c.kind] = (H.called[c.kind] or 0) + 1
    calls = calls + 1
    local signature = {}
    for i = 1, math.min(select("#", ...), 3) do
      local v = select(i, ...)
      signature[i] = type(v) == "userdata" and tolua.type(v) or type(v)
      if type(v) == "number" and v == math.floor(v) and v >= 0 and v < 64 then signature[i] = tostring(v) end
      if type(v) == "table" and type(v.type) == "string" then signature[i] = v.type end
    end
    signature = table.concat(signature, ",")
    if acting then nested = true end
    if ctx and not acted[signature] then
      local first = next(acted) == nil
      local outer = not acting
      acting = true
      acted[signature] = true
      ctx.fired = true
      sweep_note(label .. ": the act on " .. signature)
      local function actOf(name)
        return (c.acts and c.acts[name]) or (name == "remove" and function() remove(ctx.sender) end) or
               (name == "drop" and drop) or (name == "clear" and clear)
      end
      for _, name in ipairs(act == "all" and {"reload", "stop", "remove", "drop"} or {act}) do
        local f = actOf(name)
        local done, err = true, nil
        if f then done, err = pcall(f, ctx, ...) end
        if first and not nested and not done then actErrors[#actErrors + 1] = name .. ": " .. tostring(err) end
      end
      if outer then acting = false end
      ctx.fired = true
      sweep_note(label .. ": after the act on " .. signature)
    end
    return c.result
  end
  sweep_note(label .. ": registered")
  local registered, err = pcall(c.register, ctx, handler)
  -- what the run made is no longer the autorelease pool's: only its
  -- parents and the script hold it, as on any later frame
  sweep_note(label .. ": the pool cleared")
  sweep_clear_pool()
  sweep_note(label .. ": the event")
  pcall(c.drive, ctx)
  sweep_frames(2)
  sweep_note(label .. ": the end")
  if c.finish then pcall(c.finish, keep) end
  remove(keep.sender)
  releaseHeld()
  keep, ctx, handler = nil, nil, nil
  collectgarbage()
  collectgarbage()
  sweep_frames(2)
  if not registered then return label .. ": not registered: " .. tostring(err) end
  if calls == 0 then return label .. ": its handler was never called" end
  -- an act that raises did not do what it stands for
  if #actErrors > 0 then return label .. ": the act raised: " .. table.concat(actErrors, ", ") end
  return nil
end

-- Every case of the kind, once per act. Returns the calls the kind's
-- handlers got and the runs that did not get as far as their handler.
function H.run(kind)
  local problems = {}
  H.called[kind] = 0
  for _, c in ipairs(H.cases) do
    if c.kind == kind then
      for _, act in ipairs(H.acts) do
        local p = runOnce(c, act)
        if p then problems[#problems + 1] = p end
      end
      for _, act in ipairs(H.dropped[kind] and {"remove", "all"} or {}) do
        local p = runOnce(c, act, true)
        if p then problems[#problems + 1] = p end
      end
    end
  end
  if director():getRunningScene() ~= sweep_scene then director():replaceScene(sweep_scene) end
  sweep_frames(1)
  return H.called[kind], table.concat(problems, "; ")
end

-- What the other forms (forms.lua) share with these runs.
H.shared = {hold = hold, releaseHeld = releaseHeld, remove = remove, clear = clear, drop = drop}

return H
