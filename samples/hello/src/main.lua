-- The default project: connects to the game server that `make run` starts
-- (tools/game-server, 127.0.0.1:8600 unless HELLO_SERVER_PORT says otherwise)
-- and logs what it receives.
local port = tonumber(os.getenv("HELLO_SERVER_PORT") or "") or 8600

local socket = cc.CClientSocket:createSocket(function(cmd)
    local main, sub = cmd:getmain(), cmd:getsub()
    if main == 0 and sub == 1 then
        release_print("connected to 127.0.0.1:" .. port)
    elseif main == 0 and sub == 2 then
        release_print("connection error " .. cmd:readword())
    elseif main == 0 and sub == 3 then
        release_print("connection closed")
    else
        release_print(string.format("received %d/%d: %s", main, sub, cmd:readstring(32)))
    end
end)

if socket then
    socket:connectSocket("127.0.0.1", port)
end
