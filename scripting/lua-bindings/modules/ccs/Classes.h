/*
 * Ties C++ classes of the studio timeline, and the scene loader, to the names they carry in Lua.
 * The classes are just forward declared, so a file that needs the names does not pull in the
 * engine headers. The binding files include this header before building their rows and class
 * tables, because the binder finds a class's Lua name through its C++ type.
 */
#pragma once

// Lua type names of the studio timeline classes, the bone and skeleton
// nodes and the scene loader.

#include "scripting/lua-bindings/binder/Binder.h"

namespace veved2d {
// The loader sits in veved2d rather than vevedstudio and is published under cc, not ccs.
class CSLoader;
} // namespace veved2d

namespace vevedstudio {
namespace timeline {
class ActionTimeline;
class ActionTimelineCache;
class ActionTimelineData;
class ActionTimelineNode;
class Timeline;
class Frame;
class AlphaFrame;
class AnchorPointFrame;
class BlendFuncFrame;
class ColorFrame;
class EventFrame;
class InnerActionFrame;
class PlayableFrame;
class PositionFrame;
class RotationFrame;
class RotationSkewFrame;
class ScaleFrame;
class SkewFrame;
class TextureFrame;
class VisibleFrame;
class ZOrderFrame;
class BoneNode;
class SkeletonNode;
} // namespace timeline
} // namespace vevedstudio

// These lines stand at global scope with fully qualified types. Class tables repeat some of the
// names as plain strings for their Lua base, such as "ccs.Frame", so a rename here must be made
// there too.
VEVED_LUA_CLASS(veved2d::CSLoader, "cc.CSLoader")
VEVED_LUA_CLASS(vevedstudio::timeline::ActionTimeline, "ccs.ActionTimeline")
VEVED_LUA_CLASS(vevedstudio::timeline::ActionTimelineCache, "ccs.ActionTimelineCache")
VEVED_LUA_CLASS(vevedstudio::timeline::ActionTimelineData, "ccs.ActionTimelineData")
VEVED_LUA_CLASS(vevedstudio::timeline::ActionTimelineNode, "ccs.ActionTimelineNode")
VEVED_LUA_CLASS(vevedstudio::timeline::Timeline, "ccs.Timeline")
VEVED_LUA_CLASS(vevedstudio::timeline::Frame, "ccs.Frame")
VEVED_LUA_CLASS(vevedstudio::timeline::AlphaFrame, "ccs.AlphaFrame")
VEVED_LUA_CLASS(vevedstudio::timeline::AnchorPointFrame, "ccs.AnchorPointFrame")
VEVED_LUA_CLASS(vevedstudio::timeline::BlendFuncFrame, "ccs.BlendFuncFrame")
VEVED_LUA_CLASS(vevedstudio::timeline::ColorFrame, "ccs.ColorFrame")
VEVED_LUA_CLASS(vevedstudio::timeline::EventFrame, "ccs.EventFrame")
VEVED_LUA_CLASS(vevedstudio::timeline::InnerActionFrame, "ccs.InnerActionFrame")
VEVED_LUA_CLASS(vevedstudio::timeline::PlayableFrame, "ccs.PlayableFrame")
VEVED_LUA_CLASS(vevedstudio::timeline::PositionFrame, "ccs.PositionFrame")
VEVED_LUA_CLASS(vevedstudio::timeline::RotationFrame, "ccs.RotationFrame")
VEVED_LUA_CLASS(vevedstudio::timeline::RotationSkewFrame, "ccs.RotationSkewFrame")
VEVED_LUA_CLASS(vevedstudio::timeline::ScaleFrame, "ccs.ScaleFrame")
VEVED_LUA_CLASS(vevedstudio::timeline::SkewFrame, "ccs.SkewFrame")
VEVED_LUA_CLASS(vevedstudio::timeline::TextureFrame, "ccs.TextureFrame")
VEVED_LUA_CLASS(vevedstudio::timeline::VisibleFrame, "ccs.VisibleFrame")
VEVED_LUA_CLASS(vevedstudio::timeline::ZOrderFrame, "ccs.ZOrderFrame")
VEVED_LUA_CLASS(vevedstudio::timeline::BoneNode, "ccs.BoneNode")
VEVED_LUA_CLASS(vevedstudio::timeline::SkeletonNode, "ccs.SkeletonNode")
