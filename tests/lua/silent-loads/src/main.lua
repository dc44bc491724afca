-- Loads a new user gets wrong: a particle plist and a sprite-frame plist
-- that are not there, a sprite from a frame nobody added. Each says so in
-- one line and gives what it gave before; a name test stays quiet.
local director = cc.Director:getInstance()
local scene = cc.Scene:create()

local particles = cc.ParticleSystemQuad:create("res/missing-fire.plist")
release_print("particles: " .. tostring(particles ~= nil) .. ", total " .. particles:getTotalParticles())

cc.SpriteFrameCache:getInstance():addSpriteFrames("res/missing-sheet.plist")
release_print("frames added")

local sprite = cc.Sprite:createWithSpriteFrameName("unknown")
release_print("sprite: " .. tostring(sprite))

local frame = cc.SpriteFrameCache:getInstance():getSpriteFrame("never-added-frame")
release_print("frame test: " .. tostring(frame))

director:runWithScene(scene)
director:endToLua()
