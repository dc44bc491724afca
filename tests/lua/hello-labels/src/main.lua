-- Runs the hello project, then prints its state and message labels as the
-- running scene shows them, twice a second.
-- The project's res/ (its font) is searched as the project's own would be.
local main = os.getenv("HELLO_MAIN")
cc.FileUtils:getInstance():addSearchPath((main:gsub("src/main%.lua$", "res")))
dofile(main)

local director = cc.Director:getInstance()
director:getScheduler():scheduleScriptFunc(function()
    local scene = director:getRunningScene()
    local state = scene and scene:getChildByName("state")
    local messages = scene and scene:getChildByName("messages")
    if state and messages then
        release_print("state label: " .. state:getString())
        release_print("messages label: " .. messages:getString():gsub("\n", " | "))
    end
end, 0.5, false)
