/*
 * Defines class tables that give the binder a C++ type and the Lua name of its base, with no
 * function rows. The type argument identifies the class itself, while the base is a plain string,
 * so the tables are linked by name and the compiler cannot notice a misspelt or wrong base. Where
 * a base is also defined here, its table stands before those of its derived classes. Other bases,
 * such as cc.Node, cc.Ref and cc.ActionInterval, have to be supplied by tables defined elsewhere.
 * The tables are constants and share no changing state.
 */
#include "scripting/lua-bindings/generated/LuaCcCatalogue.h"
#include "scripting/lua-bindings/generated/LuaCcClasses.h"

#include "engine/base/AsyncTaskPool.h"
#include "engine/base/Console.h"
#include "engine/base/Director.h"
#include "engine/base/Properties.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/base/UserDefault.h"
#include "engine/base/events/Event.h"
#include "engine/base/events/EventAcceleration.h"
#include "engine/base/events/EventController.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventFocus.h"
#include "engine/base/events/EventKeyboard.h"
#include "engine/base/events/EventListener.h"
#include "engine/base/events/EventListenerAcceleration.h"
#include "engine/base/events/EventListenerController.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/base/events/EventListenerFocus.h"
#include "engine/base/events/EventListenerKeyboard.h"
#include "engine/base/events/EventListenerMouse.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/EventMouse.h"
#include "engine/base/events/EventTouch.h"
#include "engine/base/events/Touch.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/Image.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Pass.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Technique.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene2d/AtlasNode.h"
#include "engine/scene2d/AutoPolygon.h"
#include "engine/scene2d/Camera.h"
#include "engine/scene2d/ClippingNode.h"
#include "engine/scene2d/ClippingRectangleNode.h"
#include "engine/scene2d/Component.h"
#include "engine/scene2d/DrawNode.h"
#include "engine/scene2d/Label.h"
#include "engine/scene2d/LabelAtlas.h"
#include "engine/scene2d/Layer.h"
#include "engine/scene2d/Light.h"
#include "engine/scene2d/Menu.h"
#include "engine/scene2d/MenuItem.h"
#include "engine/scene2d/MotionStreak.h"
#include "engine/scene2d/Node.h"
#include "engine/scene2d/NodeGrid.h"
#include "engine/scene2d/ParallaxNode.h"
#include "engine/scene2d/PolygonInfo.h"
#include "engine/scene2d/ProgressTimer.h"
#include "engine/scene2d/ProtectedNode.h"
#include "engine/scene2d/RenderTexture.h"
#include "engine/scene2d/Scene.h"
#include "engine/scene2d/Sprite.h"
#include "engine/scene2d/SpriteBatchNode.h"
#include "engine/scene2d/SpriteFrame.h"
#include "engine/scene2d/SpriteFrameCache.h"
#include "engine/scene2d/effects/Action.h"
#include "engine/scene2d/effects/ActionEase.h"
#include "engine/scene2d/effects/ActionManager.h"
#include "engine/scene2d/effects/ActionTween.h"
#include "engine/scene2d/effects/Animate.h"
#include "engine/scene2d/effects/Animation.h"
#include "engine/scene2d/effects/AnimationCache.h"
#include "engine/scene2d/effects/CameraActions.h"
#include "engine/scene2d/effects/CompositeActions.h"
#include "engine/scene2d/effects/GridActions.h"
#include "engine/scene2d/effects/GridBase.h"
#include "engine/scene2d/effects/InstantActions.h"
#include "engine/scene2d/effects/IntervalActions.h"
#include "engine/scene2d/effects/ParticleBatchNode.h"
#include "engine/scene2d/effects/ParticleExamples.h"
#include "engine/scene2d/effects/ParticleSystem.h"
#include "engine/scene2d/effects/ParticleSystemQuad.h"
#include "engine/scene2d/effects/ProgressActions.h"
#include "engine/scene2d/effects/SplineActions.h"
#include "engine/scene2d/effects/TMXLayer.h"
#include "engine/scene2d/effects/TMXObjectGroup.h"
#include "engine/scene2d/effects/TMXTiledMap.h"
#include "engine/scene2d/effects/TMXXMLParser.h"
#include "engine/scene2d/effects/TileGridEffects.h"
#include "engine/scene2d/effects/TileMapAtlas.h"
#include "engine/scene2d/effects/TransitionScene.h"
#include "engine/scene2d/effects/TransitionPageTurn.h"
#include "engine/scene2d/effects/TransitionProgress.h"
#include "engine/scene2d/effects/Transitions.h"
#include "engine/scene2d/effects/VertexGridEffects.h"
#include "engine/scene3d/CameraBackgroundBrush.h"
#include "engine/scene3d/MotionStreak3D.h"
#include "scripting/lua-engine/ComponentLua.h"

namespace veved2d {

// Classes whose rows are still to come: class tables with their base only.
const binder::ClassTable kCc_AtlasNode = binder::classTable<AtlasNode>("cc.Node");
// Placed under cc.FiniteTimeAction, unlike the ease and grid actions, which lead up to
// cc.ActionInterval. An instant action is thus not accepted as an interval action.
const binder::ClassTable kCc_ActionInstant = binder::classTable<ActionInstant>("cc.FiniteTimeAction");
// An emitter is a node to Lua, so it can be given wherever a cc.Node is asked for. The quad
// emitter below builds on this entry.
const binder::ClassTable kCc_ParticleSystem = binder::classTable<ParticleSystem>("cc.Node");
// The middle link for the ready-made effects, from ParticleSpiral to ParticleRain, which name this
// class as their base. Changing its base would move all of them at once.
const binder::ClassTable kCc_ParticleSystemQuad = binder::classTable<ParticleSystemQuad>("cc.ParticleSystem");
// Shows the full chain of a ready-made effect: cc.ParticleSystemQuad, then cc.ParticleSystem, then
// cc.Node. A reader that accepts derived classes takes a spiral for any of the three.
const binder::ClassTable kCc_ParticleSpiral = binder::classTable<ParticleSpiral>("cc.ParticleSystemQuad");
// A grid is reference counted but is no node, hence cc.Ref as the base. Grid3D is attached to it
// further down.
const binder::ClassTable kCc_GridBase = binder::classTable<GridBase>("cc.Ref");
// The common base of the easing classes. Most name it directly; the elastic and rate families have
// a class of their own in between.
const binder::ClassTable kCc_ActionEase = binder::classTable<ActionEase>("cc.ActionInterval");
// An extra level that the three elastic variants (in, out and in-out) name as their base. They
// reach cc.ActionEase only through it.
const binder::ClassTable kCc_EaseElastic = binder::classTable<EaseElastic>("cc.ActionEase");
const binder::ClassTable kCc_EaseElasticOut = binder::classTable<EaseElasticOut>("cc.EaseElastic");
const binder::ClassTable kCc_EaseQuadraticActionInOut = binder::classTable<EaseQuadraticActionInOut>("cc.ActionEase");
const binder::ClassTable kCc_EaseBackOut = binder::classTable<EaseBackOut>("cc.ActionEase");
// Grid effects divide below this class into tiled ones, under cc.TiledGrid3DAction, and vertex
// ones, under cc.Grid3DAction. Neither branch is accepted where the other is asked for.
const binder::ClassTable kCc_GridAction = binder::classTable<GridAction>("cc.ActionInterval");
const binder::ClassTable kCc_TiledGrid3DAction = binder::classTable<TiledGrid3DAction>("cc.GridAction");
// Serves both as an effect and as the base of other fades: the up and bottom-left variants name
// it, and the down variant reaches it through the up variant.
const binder::ClassTable kCc_FadeOutTRTiles = binder::classTable<FadeOutTRTiles>("cc.TiledGrid3DAction");
const binder::ClassTable kCc_FadeOutUpTiles = binder::classTable<FadeOutUpTiles>("cc.FadeOutTRTiles");
// The deepest chain here: cc.FadeOutUpTiles, cc.FadeOutTRTiles, cc.TiledGrid3DAction,
// cc.GridAction and then cc.ActionInterval. A script that tells the fades apart by class must test
// for this one before the up variant, since it passes for that too.
const binder::ClassTable kCc_FadeOutDownTiles = binder::classTable<FadeOutDownTiles>("cc.FadeOutUpTiles");
const binder::ClassTable kCc_EaseQuadraticActionOut = binder::classTable<EaseQuadraticActionOut>("cc.ActionEase");
const binder::ClassTable kCc_Grid3DAction = binder::classTable<Grid3DAction>("cc.GridAction");
const binder::ClassTable kCc_FlipX3D = binder::classTable<FlipX3D>("cc.Grid3DAction");
// The Y flip derives from the X flip, so it also passes a check for cc.FlipX3D. To tell the two
// apart, test for cc.FlipY3D first.
const binder::ClassTable kCc_FlipY3D = binder::classTable<FlipY3D>("cc.FlipX3D");
const binder::ClassTable kCc_EaseSineInOut = binder::classTable<EaseSineInOut>("cc.ActionEase");
const binder::ClassTable kCc_EaseElasticInOut = binder::classTable<EaseElasticInOut>("cc.EaseElastic");
// The in, out and in-out bounces name cc.ActionEase, not this class, so in Lua they stand beside
// it. This differs from the elastic family, whose variants sit below cc.EaseElastic.
const binder::ClassTable kCc_EaseBounce = binder::classTable<EaseBounce>("cc.ActionEase");
const binder::ClassTable kCc_EaseBezierAction = binder::classTable<EaseBezierAction>("cc.ActionEase");
const binder::ClassTable kCc_ParticleFireworks = binder::classTable<ParticleFireworks>("cc.ParticleSystemQuad");
const binder::ClassTable kCc_MenuItem = binder::classTable<MenuItem>("cc.Node");
// Sprite items and label items are separate branches under cc.MenuItem. An image item belongs to
// the sprite branch, the atlas and system font items to the label branch.
const binder::ClassTable kCc_MenuItemSprite = binder::classTable<MenuItemSprite>("cc.MenuItem");
const binder::ClassTable kCc_MenuItemImage = binder::classTable<MenuItemImage>("cc.MenuItemSprite");
// An empty base name makes the class a root: it has no parent to inherit functions from, and it is
// not accepted where a cc.Ref is wanted.
const binder::ClassTable kCc_AutoPolygon = binder::classTable<AutoPolygon>("");
const binder::ClassTable kCc_ParticleSmoke = binder::classTable<ParticleSmoke>("cc.ParticleSystemQuad");
// The shared parent of EaseIn, EaseOut and EaseInOut, which are defined apart from each other
// further down. It has to stay registered for all three to have their base.
const binder::ClassTable kCc_EaseRateAction = binder::classTable<EaseRateAction>("cc.ActionEase");
const binder::ClassTable kCc_EaseIn = binder::classTable<EaseIn>("cc.EaseRateAction");
const binder::ClassTable kCc_EaseExponentialInOut = binder::classTable<EaseExponentialInOut>("cc.ActionEase");
const binder::ClassTable kCc_EaseExponentialOut = binder::classTable<EaseExponentialOut>("cc.ActionEase");
const binder::ClassTable kCc_EaseCircleActionOut = binder::classTable<EaseCircleActionOut>("cc.ActionEase");
const binder::ClassTable kCc_ParticleSnow = binder::classTable<ParticleSnow>("cc.ParticleSystemQuad");
const binder::ClassTable kCc_EaseElasticIn = binder::classTable<EaseElasticIn>("cc.EaseElastic");
const binder::ClassTable kCc_EaseCircleActionInOut = binder::classTable<EaseCircleActionInOut>("cc.ActionEase");
const binder::ClassTable kCc_EaseQuarticActionOut = binder::classTable<EaseQuarticActionOut>("cc.ActionEase");
// Derives from cc.Event, the side that carries what happened; listeners such as
// EventListenerController derive from cc.EventListener instead. The two sides share no base named
// here.
const binder::ClassTable kCc_EventAcceleration = binder::classTable<EventAcceleration>("cc.Event");
const binder::ClassTable kCc_EaseCubicActionIn = binder::classTable<EaseCubicActionIn>("cc.ActionEase");
const binder::ClassTable kCc_ParticleSun = binder::classTable<ParticleSun>("cc.ParticleSystemQuad");
const binder::ClassTable kCc_ParticleFire = binder::classTable<ParticleFire>("cc.ParticleSystemQuad");
const binder::ClassTable kCc_EaseBounceOut = binder::classTable<EaseBounceOut>("cc.ActionEase");
const binder::ClassTable kCc_ClippingNode = binder::classTable<ClippingNode>("cc.Node");
const binder::ClassTable kCc_ParticleFlower = binder::classTable<ParticleFlower>("cc.ParticleSystemQuad");
const binder::ClassTable kCc_EaseCircleActionIn = binder::classTable<EaseCircleActionIn>("cc.ActionEase");
const binder::ClassTable kCc_ParticleExplosion = binder::classTable<ParticleExplosion>("cc.ParticleSystemQuad");
const binder::ClassTable kCc_NodeGrid = binder::classTable<NodeGrid>("cc.Node");
const binder::ClassTable kCc_EaseSineIn = binder::classTable<EaseSineIn>("cc.ActionEase");
const binder::ClassTable kCc_EaseBounceIn = binder::classTable<EaseBounceIn>("cc.ActionEase");
const binder::ClassTable kCc_ParticleGalaxy = binder::classTable<ParticleGalaxy>("cc.ParticleSystemQuad");
const binder::ClassTable kCc_MenuItemLabel = binder::classTable<MenuItemLabel>("cc.MenuItem");
const binder::ClassTable kCc_EaseQuinticActionIn = binder::classTable<EaseQuinticActionIn>("cc.ActionEase");
const binder::ClassTable kCc_FadeOutBLTiles = binder::classTable<FadeOutBLTiles>("cc.FadeOutTRTiles");
const binder::ClassTable kCc_EaseBackInOut = binder::classTable<EaseBackInOut>("cc.ActionEase");
const binder::ClassTable kCc_DrawNode = binder::classTable<DrawNode>("cc.Node");
// Another root. It is also the argument type of the createWithProperties row of cc.Material, so a
// script passes an object of this class there.
const binder::ClassTable kCc_Properties = binder::classTable<Properties>("");
const binder::ClassTable kCc_ParticleMeteor = binder::classTable<ParticleMeteor>("cc.ParticleSystemQuad");
const binder::ClassTable kCc_Liquid = binder::classTable<Liquid>("cc.Grid3DAction");
const binder::ClassTable kCc_EaseQuinticActionInOut = binder::classTable<EaseQuinticActionInOut>("cc.ActionEase");
const binder::ClassTable kCc_Lens3D = binder::classTable<Lens3D>("cc.Grid3DAction");
const binder::ClassTable kCc_EaseQuarticActionInOut = binder::classTable<EaseQuarticActionInOut>("cc.ActionEase");
const binder::ClassTable kCc_Grid3D = binder::classTable<Grid3D>("cc.GridBase");
const binder::ClassTable kCc_EventListenerController = binder::classTable<EventListenerController>("cc.EventListener");
const binder::ClassTable kCc_EaseCubicActionInOut = binder::classTable<EaseCubicActionInOut>("cc.ActionEase");
// Plain particle data has no base, so unlike the emitters it is neither a node nor a cc.Ref to
// Lua.
const binder::ClassTable kCc_ParticleData = binder::classTable<ParticleData>("");
const binder::ClassTable kCc_EaseBackIn = binder::classTable<EaseBackIn>("cc.ActionEase");
const binder::ClassTable kCc_EaseQuarticActionIn = binder::classTable<EaseQuarticActionIn>("cc.ActionEase");
// A menu is a layer, while its items are nodes under cc.MenuItem, so a menu cannot stand in for an
// item.
const binder::ClassTable kCc_Menu = binder::classTable<Menu>("cc.Layer");
const binder::ClassTable kCc_EaseInOut = binder::classTable<EaseInOut>("cc.EaseRateAction");
const binder::ClassTable kCc_EaseExponentialIn = binder::classTable<EaseExponentialIn>("cc.ActionEase");
const binder::ClassTable kCc_EaseQuinticActionOut = binder::classTable<EaseQuinticActionOut>("cc.ActionEase");
// Reaches cc.Node in three steps, through cc.MenuItemLabel and cc.MenuItem. MenuItemFont below
// takes the same path and is a sibling, not a derived class.
const binder::ClassTable kCc_MenuItemAtlasFont = binder::classTable<MenuItemAtlasFont>("cc.MenuItemLabel");
const binder::ClassTable kCc_ClippingRectangleNode = binder::classTable<ClippingRectangleNode>("cc.Node");
// Names cc.Node and not cc.ParticleSystem, so the batch node is not accepted where an emitter is
// expected.
const binder::ClassTable kCc_ParticleBatchNode = binder::classTable<ParticleBatchNode>("cc.Node");
const binder::ClassTable kCc_EaseCubicActionOut = binder::classTable<EaseCubicActionOut>("cc.ActionEase");
const binder::ClassTable kCc_ParticleRain = binder::classTable<ParticleRain>("cc.ParticleSystemQuad");
const binder::ClassTable kCc_MotionStreak3D = binder::classTable<MotionStreak3D>("cc.Node");
const binder::ClassTable kCc_EaseOut = binder::classTable<EaseOut>("cc.EaseRateAction");
const binder::ClassTable kCc_MenuItemFont = binder::classTable<MenuItemFont>("cc.MenuItemLabel");
const binder::ClassTable kCc_EaseSineOut = binder::classTable<EaseSineOut>("cc.ActionEase");
const binder::ClassTable kCc_JumpTiles3D = binder::classTable<JumpTiles3D>("cc.TiledGrid3DAction");
const binder::ClassTable kCc_MenuItemToggle = binder::classTable<MenuItemToggle>("cc.MenuItem");
// Stands beside cc.MotionStreak3D, with cc.Node as the common parent; neither streak passes for
// the other.
const binder::ClassTable kCc_MotionStreak = binder::classTable<MotionStreak>("cc.Node");
const binder::ClassTable kCc_EaseBounceInOut = binder::classTable<EaseBounceInOut>("cc.ActionEase");
const binder::ClassTable kCc_EaseQuadraticActionIn = binder::classTable<EaseQuadraticActionIn>("cc.ActionEase");

} // namespace veved2d
