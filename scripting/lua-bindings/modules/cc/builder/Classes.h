#pragma once

// Lua type names of the builder reader's classes (all in "cc"). Only the
// animation manager and the reader are registered; the others are names
// that arguments are tested against (they accept only nil).

#include "scripting/lua-bindings/binder/Binder.h"

namespace vevedbuilder {
class CCBAnimationManager;
class CCBMemberVariableAssigner;
class CCBReader;
class CCBSelectorResolver;
class CCBSequence;
class CCBSequenceProperty;
class NodeLoaderLibrary;
class NodeLoaderListener;
} // namespace vevedbuilder

VEVED_LUA_CLASS(vevedbuilder::CCBAnimationManager, "cc.CCBAnimationManager")
VEVED_LUA_CLASS(vevedbuilder::CCBReader, "cc.CCBReader")
VEVED_LUA_CLASS(vevedbuilder::CCBSequence, "cc.CCBSequence")
VEVED_LUA_CLASS(vevedbuilder::CCBSequenceProperty, "cc.CCBSequenceProperty")
VEVED_LUA_CLASS(vevedbuilder::NodeLoaderLibrary, "cc.NodeLoaderLibrary")
VEVED_LUA_CLASS(vevedbuilder::CCBMemberVariableAssigner, "cc.CCBMemberVariableAssigner")
VEVED_LUA_CLASS(vevedbuilder::CCBSelectorResolver, "cc.CCBSelectorResolver")
VEVED_LUA_CLASS(vevedbuilder::NodeLoaderListener, "cc.NodeLoaderListener")
