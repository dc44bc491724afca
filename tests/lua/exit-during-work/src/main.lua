-- Starts one kind of work (EXIT_WORK) and ends the game (EXIT_QUIT) after
-- EXIT_FRAMES frames (0: in this script): "exit" is os.exit(3), "end" is
-- director:endToLua(), "close" prints "closing" for the test to send the
-- close signal, "launch" makes this script fail the launch. The servers are
-- the test's, on 127.0.0.1 at SERVER_PORT.
local work = os.getenv("EXIT_WORK")
local quit = os.getenv("EXIT_QUIT")
local frames = tonumber(os.getenv("EXIT_FRAMES") or "0")
local port = os.getenv("SERVER_PORT") or "1"
local director = cc.Director:getInstance()
local writable = cc.FileUtils:getInstance():getWritablePath()
local https = "https://127.0.0.1:" .. port .. "/"

local function writeFile(path, text)
    local file = assert(io.open(path, "wb"))
    file:write(text)
    file:close()
end

-- A second of silence, 16-bit mono at 22050 Hz.
local function silentWav(path)
    local function le(n, bytes)
        local out = {}
        for i = 1, bytes do
            out[i] = string.char(n % 256)
            n = math.floor(n / 256)
        end
        return table.concat(out)
    end
    local rate, size = 22050, 22050 * 2
    writeFile(path, "RIFF" .. le(36 + size, 4) .. "WAVEfmt " .. le(16, 4) .. le(1, 2) .. le(1, 2) .. le(rate, 4)
        .. le(rate * 2, 4) .. le(2, 2) .. le(16, 2) .. "data" .. le(size, 4) .. string.rep("\0", size))
end

-- Set once the game asked to end: no handler may run after it.
local ended = false
local function handler(text)
    return function()
        release_print(ended and "a handler ran after the end" or text)
    end
end

local starts = {
    xhr = function()
        local request = cc.XMLHttpRequest:new()
        request:open("POST", https .. "hello")
        request:registerScriptHandler(handler("xhr answered"))
        request:send("bye")
        return request
    end,
    download = function()
        local downloader = cc.Downloader.new()
        downloader:setOnTaskError(handler("download failed"))
        downloader:createDownloadFileTask(https .. "file.bin", writable .. "exit-download.bin", "file")
        return downloader
    end,
    hotupdate = function()
        local storage = writable .. "exit-storage/"
        writeFile(writable .. "exit-project.manifest", string.format(
            '{"packageUrl":"%s","remoteManifestUrl":"%sproject.manifest","remoteVersionUrl":"%sversion.manifest",'
            .. '"version":"1.0.0","engineVersion":"3.0","assets":{},"searchPaths":[]}', https, https, https))
        local manager = cc.AssetsManagerEx:create(writable .. "exit-project.manifest", storage)
        manager:retain()
        manager:update()
        return manager
    end,
    websocket = function()
        local socket = cc.WebSocket:create("wss://127.0.0.1:" .. port .. "/")
        socket:registerScriptHandler(handler("websocket closed"), 18) -- close
        socket:registerScriptHandler(handler("websocket error"), 19) -- error
        return socket
    end,
    kernel = function()
        local socket = cc.CClientSocket:createSocket(function(cmd)
            release_print("kernel message " .. cmd:getmain() .. "/" .. cmd:getsub())
        end)
        socket:connectSocket("127.0.0.1", tonumber(port))
        return socket
    end,
    audio = function()
        silentWav(writable .. "exit-silence.wav")
        ccexp.AudioEngine:play2d(os.getenv("EXIT_SOUND"), true)
        cc.SimpleAudioEngine:getInstance():playMusic(writable .. "exit-silence.wav", true)
    end,
    userdefault = function()
        cc.UserDefault:getInstance():setStringForKey("exitWords", "kept at exit")
    end,
}

local function finish()
    release_print("ending: " .. quit)
    ended = true
    if quit == "exit" then
        os.exit(3)
    elseif quit == "end" then
        director:endToLua()
    elseif quit == "close" then
        release_print("closing")
    end
end

-- Kept for the run: the work's objects are not collected.
exitWork = assert(starts[work], "no work " .. tostring(work))()
release_print("work started: " .. work)
if frames == 0 or quit == "launch" then
    finish()
    return quit == "launch"
end
local seen = 0
local entry
entry = director:getScheduler():scheduleScriptFunc(function()
    seen = seen + 1
    if seen == frames then
        director:getScheduler():unscheduleScriptEntry(entry)
        finish()
    end
end, 0, false)
