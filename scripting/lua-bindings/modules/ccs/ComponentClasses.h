#pragma once

// Lua names of the studio components, the two older readers and the
// first-generation UI action classes of the "ccs" module. Their class
// tables (kStudio_<Class>) are entered in the studio catalogue.

#include "scripting/lua-bindings/binder/Binder.h"

namespace vevedstudio {
class ComAttribute;
class ComAudio;
class ComController;
class ComExtensionData;
class ComRender;
class GUIReader;
class SceneReader;
class ActionManagerEx;
class ActionObject;
class ActionNode;
class ActionFrame;
class ActionMoveFrame;
class ActionScaleFrame;
class ActionRotationFrame;
class ActionFadeFrame;
class ActionTintFrame;
} // namespace vevedstudio

VEVED_LUA_CLASS(vevedstudio::ComAttribute, "ccs.ComAttribute")
VEVED_LUA_CLASS(vevedstudio::ComAudio, "ccs.ComAudio")
VEVED_LUA_CLASS(vevedstudio::ComController, "ccs.ComController")
VEVED_LUA_CLASS(vevedstudio::ComExtensionData, "ccs.ComExtensionData")
VEVED_LUA_CLASS(vevedstudio::ComRender, "ccs.ComRender")
VEVED_LUA_CLASS(vevedstudio::GUIReader, "ccs.GUIReader")
VEVED_LUA_CLASS(vevedstudio::SceneReader, "ccs.SceneReader")
VEVED_LUA_CLASS(vevedstudio::ActionManagerEx, "ccs.ActionManagerEx")
VEVED_LUA_CLASS(vevedstudio::ActionObject, "ccs.ActionObject")
// No registrar declares it: only nil passes.
VEVED_LUA_CLASS(vevedstudio::ActionNode, "ccs.ActionNode")
VEVED_LUA_CLASS(vevedstudio::ActionFrame, "ccs.ActionFrame")
VEVED_LUA_CLASS(vevedstudio::ActionMoveFrame, "ccs.ActionMoveFrame")
VEVED_LUA_CLASS(vevedstudio::ActionScaleFrame, "ccs.ActionScaleFrame")
VEVED_LUA_CLASS(vevedstudio::ActionRotationFrame, "ccs.ActionRotationFrame")
VEVED_LUA_CLASS(vevedstudio::ActionFadeFrame, "ccs.ActionFadeFrame")
VEVED_LUA_CLASS(vevedstudio::ActionTintFrame, "ccs.ActionTintFrame")
