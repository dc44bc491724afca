#include "engine/editor-support/builder/CCBSequence.h"

namespace vevedbuilder {

CCBKeyframe::~CCBKeyframe()
{
    veved2d::releaseAndClear(_object);
}

CCBSequence::~CCBSequence()
{
    veved2d::releaseAndClear(_callbackChannel);
    veved2d::releaseAndClear(_soundChannel);
}

} // namespace vevedbuilder
