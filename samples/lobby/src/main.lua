-- The lobby sample: connect to the game server, log in, list the rooms, join
-- one and play against the server's bot (each side adds 1 to 3 to a total;
-- who brings it to 10 wins). tools/game-server is the server (127.0.0.1:8600
-- unless LOBBY_SERVER_PORT says otherwise; its head comment lists the
-- commands). Keep-alive is on, so a server that goes silent is noticed. When
-- the connection ends, the sample says why and goes back to the connect
-- screen. LOBBY_AUTOPLAY=1 plays one round by itself through the buttons'
-- functions.
local screens = require("screens")

local host = "127.0.0.1"
local port = tonumber(os.getenv("LOBBY_SERVER_PORT") or "") or 8600
local autoplay = os.getenv("LOBBY_AUTOPLAY") == "1"
local on = {} -- what the screens do with the server's events, below

local KEEP_ALIVE = 3 -- seconds; 0, the default, never notices a frozen server
local socket = nil

-- Sends the command (main, sub) with what fill pushes; false when not connected.
local function send(main, sub, fill)
    local cmd = cc.CCmd_Data:create(0)
    cmd:setcmdinfo(main, sub)
    if fill then
        fill(cmd)
    end
    return socket ~= nil and socket:sendData(cmd)
end

local function login(field)
    return send(2, 1, function(cmd)
        cmd:pushstring(field:getString(), 32) -- a text field of 32 UTF-16 units
    end)
end

local function ended(code)
    local why = ({[3] = "no connection to the server", [4] = "the connection was lost",
                  [9] = "the server stopped answering"})[code] or "the connection was closed"
    release_print(string.format("lobby: connection ended (code %s): %s", tostring(code), why))
    socket:relaseSocket() -- stops and releases it: no more events come
    socket = nil
    on.ended(why)
end

local function connect()
    local mine
    mine = cc.CClientSocket:createSocket(function(cmd)
        if mine ~= socket then
            return -- a socket given up
        end
        local main, sub = cmd:getmain(), cmd:getsub()
        if main == 0 and sub == 1 then
            on.connected()
        elseif main == 0 and sub == 2 then
            ended(cmd:readword()) -- 3 no connection, 4 lost, 9 keep-alive failed
        elseif main == 0 and sub == 3 then
            ended(nil)
        else
            on.packet(main, sub, cmd)
        end
    end)
    socket = mine
    mine:setheartbeatkeep(KEEP_ALIVE)
    mine:connectSocket(host, port)
end

-- The screens.
local rounds = autoplay and 1 or 0
local function auto(f)
    if rounds > 0 then
        screens.later(f)
    end
end

local show = {}

function show.connect(message)
    screens.new("Lobby")
    screens.label(message or ("server " .. host .. ":" .. port), 20, screens.height - 110)
    local function press()
        release_print("lobby: connecting to " .. host .. ":" .. port)
        connect()
    end
    screens.button("Connect", screens.width / 2, screens.height / 2, press)
    auto(press)
end

function show.login()
    screens.new("Log in")
    local field = screens.field("your name", screens.height / 2 + 40)
    local function press()
        if field:getString() == "" then
            field:setString("player")
        end
        login(field)
    end
    screens.button("Log in", screens.width / 2, screens.height / 2 - 40, press)
    if rounds > 0 then
        field:setString("autoplayer")
    end
    auto(press)
end

function show.rooms(rooms)
    screens.new("Rooms")
    for i, room in ipairs(rooms) do
        local function press()
            send(3, 3, function(cmd)
                cmd:pushword(room.id)
            end)
        end
        screens.button(string.format("%s (%d)", room.name, room.players), screens.width / 2,
                       screens.height - 120 - 60 * i, press)
    end
    if rooms[1] then
        auto(function()
            send(3, 3, function(cmd)
                cmd:pushword(rooms[1].id)
            end)
        end)
    end
end

local game = {}

function show.game(room)
    screens.new("Room " .. room)
    game.total = screens.label("total 0: your move", 24, screens.height - 110)
    game.last = screens.label("", 18, screens.height - 150)
    for n = 1, 3 do
        screens.button("+" .. n, screens.width / 2 + (n - 2) * 200, screens.height / 2, function()
            release_print("lobby: you add " .. n)
            send(4, 1, function(cmd)
                cmd:pushbyte(n)
            end)
        end)
    end
    auto(function()
        release_print("lobby: you add 1")
        send(4, 1, function(cmd)
            cmd:pushbyte(1)
        end)
    end)
end

function show.over(winner, total)
    screens.new(winner == 1 and "You won" or "The bot won")
    screens.label("total " .. total, 24, screens.height - 110)
    screens.button("Rooms", screens.width / 2, screens.height / 2, function()
        send(3, 1)
    end)
    rounds = rounds - 1
end

-- The server's events.
function on.connected()
    release_print("lobby: connected")
    show.login()
end

function on.ended(why)
    show.connect(why)
end

function on.packet(main, sub, cmd)
    if main == 2 and sub == 2 then
        local user = cmd:readdword()
        release_print(string.format("lobby: logged in as %s (user %d)", cmd:readstring(32), user))
        send(3, 1)
    elseif main == 3 and sub == 2 then
        local rooms = {}
        for i = 1, cmd:readword() do
            rooms[i] = {id = cmd:readword(), name = cmd:readstring(16), players = cmd:readbyte()}
        end
        release_print("lobby: " .. #rooms .. " rooms")
        show.rooms(rooms)
    elseif main == 3 and sub == 4 then
        local room = cmd:readword()
        release_print(room == 0 and "lobby: no such room" or ("lobby: joined room " .. room))
        if room ~= 0 then
            show.game(room)
        end
    elseif main == 4 and sub == 2 then
        local move, total = cmd:readbyte(), cmd:readword()
        release_print(string.format("lobby: the bot adds %d, total %d", move, total))
        game.total:setString("total " .. total .. ": your move")
        game.last:setString("the bot added " .. move)
        auto(function()
            release_print("lobby: you add 1")
            send(4, 1, function(c)
                c:pushbyte(1)
            end)
        end)
    elseif main == 4 and sub == 3 then
        local winner, total = cmd:readbyte(), cmd:readword()
        release_print(string.format("lobby: game over, %s won at %d", winner == 1 and "you" or "the bot", total))
        show.over(winner, total)
    elseif main == 4 and sub == 4 then
        release_print("lobby: move refused")
    end
end

screens.run()
show.connect()
