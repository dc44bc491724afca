-- The default project: connects to the game server that `make run` starts
-- (tools/game-server, 127.0.0.1:8600 unless HELLO_SERVER_PORT says otherwise),
-- shows the connection state and the last messages received, and logs them.
local port = tonumber(os.getenv("HELLO_SERVER_PORT") or "") or 8600
local kShown = 5

local director = cc.Director:getInstance()
local size = director:getWinSize()
local scene = cc.Scene:create()
scene:addChild(cc.LayerColor:create({r = 24, g = 40, b = 64}, size.width, size.height))

-- The project's own TTF font (res/ is a search path): a system font name
-- would fall back to the system's default font.
local function label(name, text, fontSize, y)
    local l = cc.Label:createWithTTF(text, "DejaVuSans.ttf", fontSize)
    l:setName(name)
    l:setPosition({x = size.width / 2, y = y})
    scene:addChild(l)
    return l
end

label("title", "hello", 28, size.height - 40)
local state = label("state", "connecting to 127.0.0.1:" .. port, 20, size.height - 90)
local messages = label("messages", "", 16, size.height / 2)
local received = {}

local function show(text)
    table.insert(received, 1, text)
    if #received > kShown then
        table.remove(received)
    end
    messages:setString(table.concat(received, "\n"))
end

if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end

local socket = cc.CClientSocket:createSocket(function(cmd)
    local main, sub = cmd:getmain(), cmd:getsub()
    if main == 0 and sub == 1 then
        release_print("connected to 127.0.0.1:" .. port)
        state:setString("connected")
    elseif main == 0 and sub == 2 then
        local code = cmd:readword()
        release_print("connection error " .. code)
        state:setString("error " .. code)
    elseif main == 0 and sub == 3 then
        release_print("connection closed")
        state:setString("closed")
    else
        local text = cmd:readstring(32)
        release_print(string.format("received %d/%d: %s", main, sub, text))
        show(string.format("%d/%d: %s", main, sub, text))
    end
end)

if socket then
    socket:connectSocket("127.0.0.1", port)
end
