-- The lobby's screens: one scene whose content is replaced per screen, with
-- labels, buttons and a text field in the project's TTF font.
local M = {}

M.font = "DejaVuSans.ttf"

local director = cc.Director:getInstance()
local size = director:getVisibleSize()
local scene = cc.Scene:create()
scene:addChild(cc.LayerColor:create({r = 24, g = 32, b = 48, a = 255}, size.width, size.height))
local content = nil

function M.run()
    if director:getRunningScene() then
        director:replaceScene(scene)
    else
        director:runWithScene(scene)
    end
end

-- A new, empty screen with a title; the one shown before goes.
function M.new(title)
    if content then
        content:removeFromParent()
    end
    content = cc.Node:create()
    scene:addChild(content)
    M.label(title, 32, size.height - 50)
    return content
end

function M.label(text, fontSize, y)
    local label = cc.Label:createWithTTF(text, M.font, fontSize)
    label:setPosition(size.width / 2, y)
    content:addChild(label)
    return label
end

-- A button without images: a coloured box behind its title, both of the
-- button's size.
function M.button(text, x, y, onClick)
    local box = cc.Sprite:create()
    box:setTextureRect({x = 0, y = 0, width = 180, height = 44})
    box:setColor({r = 60, g = 120, b = 200})
    box:setPosition(x, y)
    content:addChild(box)
    local button = ccui.Button:create()
    button:setTitleFontName(M.font)
    button:setTitleFontSize(22)
    button:setTitleText(text)
    button:ignoreContentAdaptWithSize(false)
    button:setContentSize({width = 180, height = 44})
    button:setPosition(x, y)
    button:addClickEventListener(function()
        onClick()
    end)
    content:addChild(button)
    return button
end

function M.field(placeholder, y)
    local field = ccui.TextField:create(placeholder, M.font, 22)
    field:setMaxLengthEnabled(true)
    field:setMaxLength(31)
    field:setPosition(size.width / 2, y)
    content:addChild(field)
    return field
end

-- Calls f after a short delay, unless the screen is replaced first.
function M.later(f)
    local node = content
    node:runAction(cc.Sequence:create(cc.DelayTime:create(0.2), cc.CallFunc:create(function()
        f()
    end)))
end

M.width = size.width
M.height = size.height

return M
