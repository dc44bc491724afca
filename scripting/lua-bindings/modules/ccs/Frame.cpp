// The "ccs" timeline frames.

#include "scripting/lua-bindings/binder/BinderHandler.h"
#include "scripting/lua-bindings/binder/BinderSingleton.h"
#include "scripting/lua-bindings/binder/BinderStudio.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/ccs/Catalogue.h"
#include "scripting/lua-bindings/modules/ccs/Classes.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"

#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "engine/editor-support/studio/timeline/ActionTimelineCache.h"
#include "engine/editor-support/studio/timeline/ActionTimelineData.h"
#include "engine/editor-support/studio/timeline/ActionTimelineNode.h"
#include "engine/editor-support/studio/timeline/Frame.h"
#include "engine/editor-support/studio/timeline/Timeline.h"
#include "scripting/lua-engine/LuaPlainObjects.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "scripting/lua-engine/LuaRecordConversions.h"

namespace veved2d {

namespace studio_timeline {

using namespace binder;
namespace tl = vevedstudio::timeline;
using TL = tl::Timeline;
using F = tl::Frame;

// ---- frames ----

const Row kFrameRows[] = {
    method<F, Member<&F::clone>>("clone"),
    method<F, Member<&F::setTweenType, Int>>("setTweenType"),
    method<F, Member<&F::setNode, Obj<Node>>>("setNode"),
    method<F, Member<&F::setTimeline, Obj<TL>>>("setTimeline"),
    method<F, Member<&F::isEnterWhenPassed>>("isEnterWhenPassed"),
    method<F, Member<&F::getTweenType>>("getTweenType"),
    method<F, Member<&F::getEasingParams>>("getEasingParams"),
    method<F, Member<&F::setEasingParams, FloatsT>>("setEasingParams"),
    method<F, Member<&F::getFrameIndex>>("getFrameIndex"),
    method<F, Member<&F::apply, Float>>("apply"),
    method<F, Member<&F::isTween>>("isTween"),
    method<F, Member<&F::setFrameIndex, UInt>>("setFrameIndex"),
    method<F, Member<&F::setTween, Bool>>("setTween"),
    method<F, Member<&F::getTimeline>>("getTimeline"),
    method<F, Member<&F::getNode>>("getNode"),
};

// A constructor row with an empty argument list, so K needs an accessible default constructor. It
// expands without a trailing comma, which the tables add as after any other row. The base table
// kFrameRows uses neither this macro nor the next, so scripts make frames through the concrete
// types.
#define VEVED_FRAME_MAKERS(K) constructor<K, New<>>()
// Takes the address of K::create without choosing a signature. A frame type that gained a second
// create overload would make this ambiguous and would need a row of its own with overload<...>.
#define VEVED_FRAME_CREATE(K) function<K, Static<&K::create>>("create")

using Alpha = tl::AlphaFrame;
// Rows shared by the frame types, such as setFrameIndex or setTween, are not repeated in this or
// the following tables; they are inherited in Lua from ccs.Frame. Alpha is an unsigned byte, so it
// runs from 0 to 255, not from 0 to 1.
const Row kAlphaFrameRows[] = {
    VEVED_FRAME_MAKERS(Alpha),
    method<Alpha, Member<&Alpha::getAlpha>>("getAlpha"),
    method<Alpha, Member<&Alpha::setAlpha, UByte>>("setAlpha"),
    VEVED_FRAME_CREATE(Alpha),
};

using Anchor = tl::AnchorPointFrame;
// The anchor point is read and written whole, as one Vec2, with no rows for a single axis.
const Row kAnchorPointFrameRows[] = {
    VEVED_FRAME_MAKERS(Anchor),
    method<Anchor, Member<&Anchor::setAnchorPoint, Vec2T>>("setAnchorPoint"),
    method<Anchor, Member<&Anchor::getAnchorPoint>>("getAnchorPoint"),
    VEVED_FRAME_CREATE(Anchor),
};

using Blend = tl::BlendFuncFrame;
// BlendFuncT is the same marker that the setBlendFunc rows of Bone and BoneNode use, so scripts
// pass the same form of value to all three.
const Row kBlendFuncFrameRows[] = {
    VEVED_FRAME_MAKERS(Blend),
    method<Blend, Member<&Blend::getBlendFunc>>("getBlendFunc"),
    method<Blend, Member<&Blend::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    VEVED_FRAME_CREATE(Blend),
};

using Color = tl::ColorFrame;
// Color3B has no alpha channel; opacity is keyed separately through the alpha frame.
const Row kColorFrameRows[] = {
    VEVED_FRAME_MAKERS(Color),
    method<Color, Member<&Color::getColor>>("getColor"),
    method<Color, Member<&Color::setColor, Color3BT>>("setColor"),
    VEVED_FRAME_CREATE(Color),
};

using Event = tl::EventFrame;
// Of the frame tables, this one alone exposes init, which takes no arguments.
const Row kEventFrameRows[] = {
    VEVED_FRAME_MAKERS(Event),
    method<Event, Member<&Event::setEvent, Str>>("setEvent"),
    method<Event, Member<&Event::init>>("init"),
    method<Event, Member<&Event::getEvent>>("getEvent"),
    VEVED_FRAME_CREATE(Event),
};

using Inner = tl::InnerActionFrame;
// The start, end and single frame indices are signed Ints, whereas the frame's own position, set
// through the inherited setFrameIndex, is a UInt. The inner action type crosses to Lua as a plain
// integer. setEnterWithName and setAnimationName have no matching getters, so a script cannot read
// those two settings back from the frame.
const Row kInnerActionFrameRows[] = {
    VEVED_FRAME_MAKERS(Inner),
    method<Inner, Member<&Inner::getEndFrameIndex>>("getEndFrameIndex"),
    method<Inner, Member<&Inner::getStartFrameIndex>>("getStartFrameIndex"),
    method<Inner, Member<&Inner::getInnerActionType>>("getInnerActionType"),
    method<Inner, Member<&Inner::setEndFrameIndex, Int>>("setEndFrameIndex"),
    method<Inner, Member<&Inner::setEnterWithName, Bool>>("setEnterWithName"),
    method<Inner, Member<&Inner::setSingleFrameIndex, Int>>("setSingleFrameIndex"),
    method<Inner, Member<&Inner::setStartFrameIndex, Int>>("setStartFrameIndex"),
    method<Inner, Member<&Inner::getSingleFrameIndex>>("getSingleFrameIndex"),
    method<Inner, Member<&Inner::setInnerActionType, Int>>("setInnerActionType"),
    method<Inner, Member<&Inner::setAnimationName, Str>>("setAnimationName"),
    VEVED_FRAME_CREATE(Inner),
};

using Playable = tl::PlayableFrame;
// The action is identified by a string in both directions, not by an object.
const Row kPlayableFrameRows[] = {
    VEVED_FRAME_MAKERS(Playable),
    method<Playable, Member<&Playable::setPlayableAct, Str>>("setPlayableAct"),
    method<Playable, Member<&Playable::getPlayableAct>>("getPlayableAct"),
    VEVED_FRAME_CREATE(Playable),
};

using Position = tl::PositionFrame;
// The position can be given whole as a Vec2 or by axis as a Float, so a script can change x
// without first reading y.
const Row kPositionFrameRows[] = {
    VEVED_FRAME_MAKERS(Position),
    method<Position, Member<&Position::getX>>("getX"),
    method<Position, Member<&Position::getY>>("getY"),
    method<Position, Member<&Position::setPosition, Vec2T>>("setPosition"),
    method<Position, Member<&Position::setX, Float>>("setX"),
    method<Position, Member<&Position::setY, Float>>("setY"),
    method<Position, Member<&Position::getPosition>>("getPosition"),
    VEVED_FRAME_CREATE(Position),
};

using Rotation = tl::RotationFrame;
// One Float covers the rotation; separate values for x and y belong to the skew frames.
const Row kRotationFrameRows[] = {
    VEVED_FRAME_MAKERS(Rotation),
    method<Rotation, Member<&Rotation::setRotation, Float>>("setRotation"),
    method<Rotation, Member<&Rotation::getRotation>>("getRotation"),
    VEVED_FRAME_CREATE(Rotation),
};

using RotationSkew = tl::RotationSkewFrame;
// No accessors are listed because the Lua base of this class is ccs.SkewFrame, which supplies
// getSkewX, setSkewX and their y counterparts.
const Row kRotationSkewFrameRows[] = {
    VEVED_FRAME_MAKERS(RotationSkew),
    VEVED_FRAME_CREATE(RotationSkew),
};

using Scale = tl::ScaleFrame;
// setScale takes one Float, but there is no getScale row: a script reads the result through
// getScaleX and getScaleY.
const Row kScaleFrameRows[] = {
    VEVED_FRAME_MAKERS(Scale),
    method<Scale, Member<&Scale::setScaleY, Float>>("setScaleY"),
    method<Scale, Member<&Scale::setScaleX, Float>>("setScaleX"),
    method<Scale, Member<&Scale::getScaleY>>("getScaleY"),
    method<Scale, Member<&Scale::getScaleX>>("getScaleX"),
    method<Scale, Member<&Scale::setScale, Float>>("setScale"),
    VEVED_FRAME_CREATE(Scale),
};

using Skew = tl::SkewFrame;
// These accessors also serve the rotation-skew frame through Lua inheritance, so removing or
// renaming one changes both classes.
const Row kSkewFrameRows[] = {
    VEVED_FRAME_MAKERS(Skew),
    method<Skew, Member<&Skew::getSkewY>>("getSkewY"),
    method<Skew, Member<&Skew::setSkewX, Float>>("setSkewX"),
    method<Skew, Member<&Skew::setSkewY, Float>>("setSkewY"),
    method<Skew, Member<&Skew::getSkewX>>("getSkewX"),
    VEVED_FRAME_CREATE(Skew),
};

using Texture = tl::TextureFrame;
// The frame holds a texture by name, so scripts pass a string and not a texture object.
const Row kTextureFrameRows[] = {
    VEVED_FRAME_MAKERS(Texture),
    method<Texture, Member<&Texture::getTextureName>>("getTextureName"),
    method<Texture, Member<&Texture::setTextureName, Str>>("setTextureName"),
    VEVED_FRAME_CREATE(Texture),
};

using Visible = tl::VisibleFrame;
const Row kVisibleFrameRows[] = {
    VEVED_FRAME_MAKERS(Visible),
    method<Visible, Member<&Visible::isVisible>>("isVisible"),
    method<Visible, Member<&Visible::setVisible, Bool>>("setVisible"),
    VEVED_FRAME_CREATE(Visible),
};

using ZOrder = tl::ZOrderFrame;
// Int is signed, so an order below zero can be passed, unlike the UInt of setFrameIndex.
const Row kZOrderFrameRows[] = {
    VEVED_FRAME_MAKERS(ZOrder),
    method<ZOrder, Member<&ZOrder::getZOrder>>("getZOrder"),
    method<ZOrder, Member<&ZOrder::setZOrder, Int>>("setZOrder"),
    VEVED_FRAME_CREATE(ZOrder),
};

#undef VEVED_FRAME_MAKERS
#undef VEVED_FRAME_CREATE

} // namespace studio_timeline

namespace st = studio_timeline;

// The row tables sit in a named namespace, hence the st:: qualification here. This table must be
// registered before the other frames, which name ccs.Frame as their base; Catalogue.h puts it
// first for that reason.
const binder::ClassTable kStudio_Frame = binder::classTable<st::F>("cc.Ref", st::kFrameRows);
const binder::ClassTable kStudio_AlphaFrame = binder::classTable<st::Alpha>("ccs.Frame", st::kAlphaFrameRows);
const binder::ClassTable kStudio_AnchorPointFrame = binder::classTable<st::Anchor>("ccs.Frame", st::kAnchorPointFrameRows);
const binder::ClassTable kStudio_BlendFuncFrame = binder::classTable<st::Blend>("ccs.Frame", st::kBlendFuncFrameRows);
const binder::ClassTable kStudio_ColorFrame = binder::classTable<st::Color>("ccs.Frame", st::kColorFrameRows);
const binder::ClassTable kStudio_EventFrame = binder::classTable<st::Event>("ccs.Frame", st::kEventFrameRows);
const binder::ClassTable kStudio_InnerActionFrame = binder::classTable<st::Inner>("ccs.Frame", st::kInnerActionFrameRows);
const binder::ClassTable kStudio_PlayableFrame = binder::classTable<st::Playable>("ccs.Frame", st::kPlayableFrameRows);
const binder::ClassTable kStudio_PositionFrame = binder::classTable<st::Position>("ccs.Frame", st::kPositionFrameRows);
const binder::ClassTable kStudio_RotationFrame = binder::classTable<st::Rotation>("ccs.Frame", st::kRotationFrameRows);
// The one frame here whose base is not ccs.Frame. Its chain runs through ccs.SkewFrame to
// ccs.Frame, so the catalogue must keep SkewFrame ahead of RotationSkewFrame.
const binder::ClassTable kStudio_RotationSkewFrame = binder::classTable<st::RotationSkew>("ccs.SkewFrame", st::kRotationSkewFrameRows);
const binder::ClassTable kStudio_ScaleFrame = binder::classTable<st::Scale>("ccs.Frame", st::kScaleFrameRows);
const binder::ClassTable kStudio_SkewFrame = binder::classTable<st::Skew>("ccs.Frame", st::kSkewFrameRows);
const binder::ClassTable kStudio_TextureFrame = binder::classTable<st::Texture>("ccs.Frame", st::kTextureFrameRows);
const binder::ClassTable kStudio_VisibleFrame = binder::classTable<st::Visible>("ccs.Frame", st::kVisibleFrameRows);
// A further frame type needs its rows and a table like this one, its Lua name in Classes.h, and an
// X entry in Catalogue.h placed after its base.
const binder::ClassTable kStudio_ZOrderFrame = binder::classTable<st::ZOrder>("ccs.Frame", st::kZOrderFrameRows);

} // namespace veved2d
