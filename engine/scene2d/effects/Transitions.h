/*
 * Lays out the inheritance tree of the scene transitions. A transition that can be eased has two
 * bases, TransitionScene and the small mix-in TransitionEaseScene, which is itself no
 * TransitionScene, so the scene base is not inherited twice. Variants, such as the other
 * directions of a move, derive from one class of their family and get the easing base through it.
 */
#pragma once

// The scene transitions. So far each class is declared with its bases only.

#include "engine/scene2d/effects/TransitionScene.h"

namespace veved2d {

// Transitions whose incoming scene moves with an action that can be eased.
class TransitionEaseScene {
public:
    // Being virtual, it makes the mix-in polymorphic, so a dynamic_cast can start from it and a
    // delete through this base runs the derived destructor.
    virtual ~TransitionEaseScene() = default;
};

// The two bases are named here once for the whole family. Were a subclass to list
// TransitionEaseScene again, it would hold that base twice and a conversion to it would be
// ambiguous.
class TransitionMoveInL : public TransitionScene, public TransitionEaseScene {};
class TransitionMoveInB : public TransitionMoveInL {};
class TransitionMoveInT : public TransitionMoveInL {};
class TransitionMoveInR : public TransitionMoveInL {};
class TransitionRotoZoom : public TransitionScene {};
class TransitionSceneOriented : public TransitionScene {};
class TransitionFlipX : public TransitionSceneOriented {};
class TransitionProgress : public TransitionScene {};
class TransitionProgressVertical : public TransitionProgress {};
class TransitionFlipAngular : public TransitionSceneOriented {};
class TransitionZoomFlipAngular : public TransitionSceneOriented {};
class TransitionFadeTR : public TransitionScene, public TransitionEaseScene {};
class TransitionFadeDown : public TransitionFadeTR {};
class TransitionProgressHorizontal : public TransitionProgress {};
class TransitionSplitCols : public TransitionScene, public TransitionEaseScene {};
class TransitionShrinkGrow : public TransitionScene, public TransitionEaseScene {};
class TransitionJumpZoom : public TransitionScene {};
class TransitionFlipY : public TransitionSceneOriented {};
class TransitionFadeBL : public TransitionFadeTR {};
class TransitionTurnOffTiles : public TransitionScene, public TransitionEaseScene {};
class TransitionSplitRows : public TransitionSplitCols {};
class TransitionProgressRadialCCW : public TransitionProgress {};
class TransitionPageTurn : public TransitionScene {};
class TransitionZoomFlipX : public TransitionSceneOriented {};
class TransitionFade : public TransitionScene {};
class TransitionCrossFade : public TransitionScene {};
class TransitionSlideInL : public TransitionScene, public TransitionEaseScene {};
class TransitionSlideInT : public TransitionSlideInL {};
class TransitionProgressInOut : public TransitionProgress {};
class TransitionZoomFlipY : public TransitionSceneOriented {};
class TransitionFadeUp : public TransitionFadeTR {};
class TransitionProgressOutIn : public TransitionProgress {};
class TransitionProgressRadialCW : public TransitionProgress {};
class TransitionSlideInR : public TransitionSlideInL {};
class TransitionSlideInB : public TransitionSlideInL {};

} // namespace veved2d
