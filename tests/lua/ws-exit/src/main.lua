-- os.exit(3) WS_EXIT_FRAMES frames after a WebSocket was made (0: at once).
local frames = tonumber(os.getenv("WS_EXIT_FRAMES") or "0")
local ws = cc.WebSocket:create("ws://127.0.0.1:1/")
release_print("socket made")
if frames == 0 then
    os.exit(3)
end
local seen = 0
cc.Director:getInstance():getScheduler():scheduleScriptFunc(function()
    seen = seen + 1
    if seen >= frames then
        release_print("exiting after " .. seen .. " frames")
        os.exit(3)
    end
end, 0, false)
