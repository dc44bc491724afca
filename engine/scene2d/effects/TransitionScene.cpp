/*
 * Defines the transition base's constructor and destructor, which add no behaviour.
 */
#include "engine/scene2d/effects/TransitionScene.h"

namespace veved2d {

TransitionScene::TransitionScene() = default;

TransitionScene::~TransitionScene() = default;

} // namespace veved2d
