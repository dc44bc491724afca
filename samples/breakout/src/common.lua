-- What both scenes share: the font, labels, plain coloured sprites and the
-- numbers a script passes to the engine.
local M = {}

-- A TTF font of the project (res/ is a search path); labels of a system font
-- name would fall back to the system's default font.
M.font = "DejaVuSans.ttf"

-- Handler kinds of registerScriptHandler.
M.KEY_PRESSED = 38
M.KEY_RELEASED = 39
M.CONTACT_BEGIN = 53
-- Key codes of keyboard handlers.
M.KEY_ESCAPE = 6
M.KEY_LEFT = 26
M.KEY_RIGHT = 27
M.KEY_SPACE = 59

function M.label(text, size, x, y)
    local label = cc.Label:createWithTTF(text, M.font, size)
    label:setPosition(x, y)
    return label
end

-- A sprite without an image file: the engine's white texture, cut to the
-- size and tinted.
function M.box(width, height, color)
    local sprite = cc.Sprite:create()
    sprite:setTextureRect({x = 0, y = 0, width = width, height = height})
    sprite:setColor(color)
    return sprite
end

function M.keyboard(node, pressed, released)
    local listener = cc.EventListenerKeyboard:create()
    listener:registerScriptHandler(pressed, M.KEY_PRESSED)
    if released then
        listener:registerScriptHandler(released, M.KEY_RELEASED)
    end
    node:getEventDispatcher():addEventListenerWithSceneGraphPriority(listener, node)
end

return M
