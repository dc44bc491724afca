-- The game: bricks, a paddle and a ball in a physics world without gravity.
-- The world bounces the ball; a contact handler counts the bricks it hits,
-- and the frame update moves the paddle, removes the bricks hit, keeps the
-- ball's speed and ends the game.
local common = require("common")
local menu = require("menu")

local M = {}

local kBall, kBrick, kPaddle, kWall = 1, 2, 3, 4
local kSpeed = 300
local kPaddleSpeed = 420
local kRows, kColumns = 5, 10
local kBounce = {density = 1, restitution = 1, friction = 0}
local kRowColours = {
    {r = 230, g = 80, b = 80}, {r = 230, g = 160, b = 60}, {r = 220, g = 220, b = 70},
    {r = 90, g = 200, b = 100}, {r = 80, g = 150, b = 230},
}

local function solid(node, body, tag)
    body:setTag(tag)
    body:setDynamic(false)
    body:setContactTestBitmask(-1)
    node:setPhysicsBody(body)
end

function M.create()
    local size = cc.Director:getInstance():getVisibleSize()
    local scene = cc.Scene:createWithPhysics()
    scene:getPhysicsWorld():setGravity({x = 0, y = 0})
    scene:addChild(cc.LayerColor:create({r = 10, g = 12, b = 24, a = 255}, size.width, size.height))

    -- Walls on the left, top and right; the bottom edge lies far below the
    -- window, so a ball the paddle misses leaves the window first.
    local walls = cc.Node:create()
    walls:setPosition(size.width / 2, size.height / 2 - 100)
    solid(walls, cc.PhysicsBody:createEdgeBox({width = size.width, height = size.height + 200}, kBounce, 2), kWall)
    scene:addChild(walls)

    local score, lives, bricksLeft = 0, 3, 0
    local scoreLabel = common.label("", 18, 0, size.height - 16)
    scoreLabel:setAnchorPoint(0, 0.5)
    scoreLabel:setPositionX(12)
    scene:addChild(scoreLabel)
    local message = common.label("", 32, size.width / 2, size.height / 2 - 60)
    scene:addChild(message)
    local function showScore()
        scoreLabel:setString(string.format("score %d   balls %d", score, lives))
    end
    showScore()

    local brickWidth = (size.width - 40) / kColumns
    for row = 1, kRows do
        for column = 1, kColumns do
            local brick = common.box(brickWidth - 6, 18, kRowColours[row])
            brick:setPosition(20 + (column - 0.5) * brickWidth, size.height - 60 - row * 24)
            solid(brick, cc.PhysicsBody:createBox({width = brickWidth - 6, height = 18}, kBounce), kBrick)
            scene:addChild(brick)
            bricksLeft = bricksLeft + 1
        end
    end

    local paddle = common.box(90, 14, {r = 240, g = 240, b = 240})
    paddle:setPosition(size.width / 2, 40)
    solid(paddle, cc.PhysicsBody:createBox({width = 90, height = 14}, kBounce), kPaddle)
    scene:addChild(paddle)

    local ball = common.box(12, 12, {r = 255, g = 255, b = 255})
    local ballBody = cc.PhysicsBody:createCircle(6, kBounce)
    ballBody:setTag(kBall)
    ballBody:setRotationEnable(false)
    ballBody:setContactTestBitmask(-1)
    ball:setPhysicsBody(ballBody)
    scene:addChild(ball)
    local function serve()
        ball:setPosition(paddle:getPositionX(), 70)
        ballBody:setVelocity({x = kSpeed * 0.6, y = kSpeed * 0.8})
    end
    serve()

    -- Bricks hit during the physics step are removed in the next update,
    -- outside the world's step.
    local hit = {}
    local listener = cc.EventListenerPhysicsContact:create()
    listener:registerScriptHandler(function(contact)
        local a, b = contact:getShapeA():getBody(), contact:getShapeB():getBody()
        if b:getTag() == kBall then
            a, b = b, a
        end
        if a:getTag() == kBall and b:getTag() == kBrick then
            hit[b:getNode()] = true
        end
        return true
    end, common.CONTACT_BEGIN)
    scene:getEventDispatcher():addEventListenerWithSceneGraphPriority(listener, scene)

    local direction = 0
    local over = false
    local function finish(text)
        over = true
        message:setString(text)
        ballBody:setVelocity({x = 0, y = 0})
        menu.best = math.max(menu.best, score)
        release_print(string.format("game over: %s, score %d", text, score))
        scene:runAction(cc.Sequence:create(cc.DelayTime:create(2), cc.CallFunc:create(function()
            cc.Director:getInstance():replaceScene(menu.create())
        end)))
    end

    common.keyboard(scene, function(key)
        if key == common.KEY_LEFT then
            direction = -1
        elseif key == common.KEY_RIGHT then
            direction = 1
        elseif key == common.KEY_ESCAPE and not over then
            finish("stopped")
        end
    end, function(key)
        if (key == common.KEY_LEFT and direction < 0) or (key == common.KEY_RIGHT and direction > 0) then
            direction = 0
        end
    end)

    scene:scheduleUpdateWithPriorityLua(function(dt)
        for brick in pairs(hit) do
            brick:removeFromParent()
            bricksLeft = bricksLeft - 1
            score = score + 10
            showScore()
        end
        hit = {}
        if over then
            return
        end
        local x = paddle:getPositionX() + direction * kPaddleSpeed * dt
        paddle:setPositionX(math.max(45, math.min(size.width - 45, x)))

        if bricksLeft == 0 then
            finish("cleared")
        elseif ball:getPositionY() < 0 then
            lives = lives - 1
            showScore()
            if lives == 0 then
                finish("no balls left")
            else
                serve()
            end
        else
            -- Keep the speed, and never let the ball run flat.
            local v = ballBody:getVelocity()
            if math.abs(v.y) < kSpeed * 0.2 then
                v.y = (v.y < 0 and -1 or 1) * kSpeed * 0.2
            end
            local length = math.sqrt(v.x * v.x + v.y * v.y)
            if length > 0 then
                ballBody:setVelocity({x = v.x * kSpeed / length, y = v.y * kSpeed / length})
            end
        end
    end, 0)

    scene:registerScriptHandler(function(event)
        if event == "enter" then
            release_print(string.format("game scene entered: %d bricks", bricksLeft))
        end
    end)
    return scene
end

return M
