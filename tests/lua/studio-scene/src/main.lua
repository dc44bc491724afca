-- A studio scene (converted at build time) loaded and played through the
-- scene loader and its timeline: each node made is reported, the clip plays
-- to its end and the last-frame function reports where the nodes are.
local scene = cc.Scene:create()
local root = cc.CSLoader:createNode("res/scene.csb", function(node)
  release_print(string.format("made %s %s", tolua.type(node), node:getName()))
end)
scene:addChild(root)
local mover, fader = root:getChildByName("mover"), root:getChildByName("fader")

local timeline = cc.CSLoader:createTimeline("res/scene.csb")
root:runAction(timeline)
local ends = 0
timeline:setLastFrameCallFunc(function()
  ends = ends + 1
  release_print(string.format("last frame %d: mover at %.0f,%.0f, fader at %d", ends, mover:getPositionX(),
    mover:getPositionY(), fader:getOpacity()))
end)
local clip = timeline:getAnimationInfo("slide")
release_print(string.format("clip %s from %d to %d", clip.name, clip.startIndex, clip.endIndex))
timeline:play("slide", false)

cc.Director:getInstance():runWithScene(scene)
