/*
 * Plays one file as a sound effect for a node. A static record registers createInstance with the
 * object factory, and start keeps the effect id that stop needs.
 */
#include "engine/editor-support/studio/ComAudio.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/ObjectFactory.h"

namespace vevedstudio {

namespace {
const veved2d::ObjectFactory::TInfo comAudioFactoryRecord("ComAudio", &ComAudio::createInstance);
}

// Differs from the "ComAudio" under which the factory knows the class; the two are not
// interchangeable.
const char* const ComAudio::COMPONENT_NAME = "CCComAudio";

ComAudio* ComAudio::create()
{
    auto* com = new ComAudio();
    if (com->init()) {
        com->autorelease();
        return com;
    }
    delete com;
    return nullptr;
}

veved2d::Ref* ComAudio::createInstance()
{
    return create();
}

ComAudio::ComAudio()
{
    _name = COMPONENT_NAME;
}

bool ComAudio::init()
{
    return true;
}

void ComAudio::start()
{
    // A second start overwrites the id, so stop then reaches only the later effect.
    _startedSoundId = VevedAudio::SimpleAudioEngine::getInstance()->playEffect(_filePath.c_str(), _loop, 1.0f, 0.0f,
                                                                               1.0f);
}

void ComAudio::stop()
{
    VevedAudio::SimpleAudioEngine::getInstance()->stopEffect(_startedSoundId);
}

} // namespace vevedstudio
