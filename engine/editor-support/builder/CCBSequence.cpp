/*
 * Releases a keyframe's object and a sequence's channels before other members go.
 */
#include "engine/editor-support/builder/CCBSequence.h"

namespace vevedbuilder {

CCBKeyframe::~CCBKeyframe()
{
    _object.reset();
}

CCBSequence::~CCBSequence()
{
    _callbackChannel.reset();
    _soundChannel.reset();
}

} // namespace vevedbuilder
