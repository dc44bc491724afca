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
const binder::ClassTable kCc_RenderState = binder::classTable<RenderState>("cc.Ref");
const binder::ClassTable kCc_TransitionScene = binder::classTable<TransitionScene>("cc.Scene");
const binder::ClassTable kCc_TransitionEaseScene = binder::classTable<TransitionEaseScene>("");
const binder::ClassTable kCc_TransitionMoveInL = binder::classTable<TransitionMoveInL>("cc.TransitionScene");
const binder::ClassTable kCc_TransitionMoveInB = binder::classTable<TransitionMoveInB>("cc.TransitionMoveInL");
const binder::ClassTable kCc_TileMapAtlas = binder::classTable<TileMapAtlas>("cc.AtlasNode");
const binder::ClassTable kCc_TransitionMoveInT = binder::classTable<TransitionMoveInT>("cc.TransitionMoveInL");
const binder::ClassTable kCc_TMXTilesetInfo = binder::classTable<TMXTilesetInfo>("cc.Ref");
const binder::ClassTable kCc_TransitionMoveInR = binder::classTable<TransitionMoveInR>("cc.TransitionMoveInL");
const binder::ClassTable kCc_ActionInstant = binder::classTable<ActionInstant>("cc.FiniteTimeAction");
const binder::ClassTable kCc_TransitionRotoZoom = binder::classTable<TransitionRotoZoom>("cc.TransitionScene");
const binder::ClassTable kCc_TransitionSceneOriented = binder::classTable<TransitionSceneOriented>("cc.TransitionScene");
const binder::ClassTable kCc_TransitionFlipX = binder::classTable<TransitionFlipX>("cc.TransitionSceneOriented");
const binder::ClassTable kCc_CameraBackgroundBrush = binder::classTable<CameraBackgroundBrush>("cc.Ref");
const binder::ClassTable kCc_CameraBackgroundDepthBrush = binder::classTable<CameraBackgroundDepthBrush>("cc.CameraBackgroundBrush");
const binder::ClassTable kCc_CameraBackgroundColorBrush = binder::classTable<CameraBackgroundColorBrush>("cc.CameraBackgroundDepthBrush");
const binder::ClassTable kCc_TiledGrid3DAction = binder::classTable<TiledGrid3DAction>("cc.GridAction");
const binder::ClassTable kCc_Technique = binder::classTable<Technique>("cc.RenderState");
const binder::ClassTable kCc_TransitionProgress = binder::classTable<TransitionProgress>("cc.TransitionScene");
const binder::ClassTable kCc_TransitionProgressVertical = binder::classTable<TransitionProgressVertical>("cc.TransitionProgress");
const binder::ClassTable kCc_TMXTiledMap = binder::classTable<TMXTiledMap>("cc.Node");
const binder::ClassTable kCc_BaseLight = binder::classTable<BaseLight>("cc.Node");
const binder::ClassTable kCc_DirectionLight = binder::classTable<DirectionLight>("cc.BaseLight");
const binder::ClassTable kCc_TransitionFlipAngular = binder::classTable<TransitionFlipAngular>("cc.TransitionSceneOriented");
const binder::ClassTable kCc_EaseBounce = binder::classTable<EaseBounce>("cc.ActionEase");
const binder::ClassTable kCc_TransitionZoomFlipAngular = binder::classTable<TransitionZoomFlipAngular>("cc.TransitionSceneOriented");
const binder::ClassTable kCc_TMXLayer = binder::classTable<TMXLayer>("cc.SpriteBatchNode");
const binder::ClassTable kCc_TransitionFadeTR = binder::classTable<TransitionFadeTR>("cc.TransitionScene");
const binder::ClassTable kCc_EventAcceleration = binder::classTable<EventAcceleration>("cc.Event");
const binder::ClassTable kCc_TransitionFadeDown = binder::classTable<TransitionFadeDown>("cc.TransitionFadeTR");
const binder::ClassTable kCc_TransitionProgressHorizontal = binder::classTable<TransitionProgressHorizontal>("cc.TransitionProgress");
const binder::ClassTable kCc_TMXObjectGroup = binder::classTable<TMXObjectGroup>("cc.Ref");
const binder::ClassTable kCc_TransitionSplitCols = binder::classTable<TransitionSplitCols>("cc.TransitionScene");
const binder::ClassTable kCc_TransitionShrinkGrow = binder::classTable<TransitionShrinkGrow>("cc.TransitionScene");
const binder::ClassTable kCc_TransitionJumpZoom = binder::classTable<TransitionJumpZoom>("cc.TransitionScene");
const binder::ClassTable kCc_Pass = binder::classTable<Pass>("cc.RenderState");
const binder::ClassTable kCc_TMXLayerInfo = binder::classTable<TMXLayerInfo>("cc.Ref");
const binder::ClassTable kCc_Camera = binder::classTable<Camera>("cc.Node");
const binder::ClassTable kCc_TransitionFlipY = binder::classTable<TransitionFlipY>("cc.TransitionSceneOriented");
const binder::ClassTable kCc_TransitionFadeBL = binder::classTable<TransitionFadeBL>("cc.TransitionFadeTR");
const binder::ClassTable kCc_TransitionTurnOffTiles = binder::classTable<TransitionTurnOffTiles>("cc.TransitionScene");
const binder::ClassTable kCc_TransitionSplitRows = binder::classTable<TransitionSplitRows>("cc.TransitionSplitCols");
const binder::ClassTable kCc_TransitionProgressRadialCCW = binder::classTable<TransitionProgressRadialCCW>("cc.TransitionProgress");
const binder::ClassTable kCc_TransitionPageTurn = binder::classTable<TransitionPageTurn>("cc.TransitionScene");
const binder::ClassTable kCc_Properties = binder::classTable<Properties>("");
const binder::ClassTable kCc_TransitionZoomFlipX = binder::classTable<TransitionZoomFlipX>("cc.TransitionSceneOriented");
const binder::ClassTable kCc_TransitionFade = binder::classTable<TransitionFade>("cc.TransitionScene");
const binder::ClassTable kCc_TransitionCrossFade = binder::classTable<TransitionCrossFade>("cc.TransitionScene");
const binder::ClassTable kCc_TransitionSlideInL = binder::classTable<TransitionSlideInL>("cc.TransitionScene");
const binder::ClassTable kCc_TransitionSlideInT = binder::classTable<TransitionSlideInT>("cc.TransitionSlideInL");
const binder::ClassTable kCc_EventListenerController = binder::classTable<EventListenerController>("cc.EventListener");
const binder::ClassTable kCc_TransitionProgressInOut = binder::classTable<TransitionProgressInOut>("cc.TransitionProgress");
const binder::ClassTable kCc_CameraBackgroundSkyBoxBrush = binder::classTable<CameraBackgroundSkyBoxBrush>("cc.CameraBackgroundBrush");
const binder::ClassTable kCc_TransitionZoomFlipY = binder::classTable<TransitionZoomFlipY>("cc.TransitionSceneOriented");
const binder::ClassTable kCc_TMXMapInfo = binder::classTable<TMXMapInfo>("");
const binder::ClassTable kCc_Component = binder::classTable<Component>("cc.Ref");
const binder::ClassTable kCc_ComponentLua = binder::classTable<ComponentLua>("cc.Component");
const binder::ClassTable kCc_TransitionFadeUp = binder::classTable<TransitionFadeUp>("cc.TransitionFadeTR");
const binder::ClassTable kCc_TransitionProgressOutIn = binder::classTable<TransitionProgressOutIn>("cc.TransitionProgress");
const binder::ClassTable kCc_TransitionProgressRadialCW = binder::classTable<TransitionProgressRadialCW>("cc.TransitionProgress");
const binder::ClassTable kCc_TransitionSlideInR = binder::classTable<TransitionSlideInR>("cc.TransitionSlideInL");
const binder::ClassTable kCc_AmbientLight = binder::classTable<AmbientLight>("cc.BaseLight");
const binder::ClassTable kCc_TransitionSlideInB = binder::classTable<TransitionSlideInB>("cc.TransitionSlideInL");

} // namespace veved2d
