#pragma once

// A node's sound: one file played as an effect through the simple audio
// engine when the component is started.

#include "engine/scene2d/Component.h"
#include "engine/scene2d/Protocols.h"

#include <string>

namespace vevedstudio {

class ComAudio : public veved2d::Component, public veved2d::PlayableProtocol {
public:
    static const char* const COMPONENT_NAME;

    static ComAudio* create();
    static veved2d::Ref* createInstance();

    ComAudio();
    bool init() override;

    void setFile(const std::string& path) { _filePath = path; }
    const std::string& getFile() const { return _filePath; }
    void setLoop(bool loop) { _loop = loop; }
    bool isLoop() const { return _loop; }

    // Plays the file as an effect; stop ends the effect that start began.
    void start() override;
    void stop() override;

protected:
    std::string _filePath;
    bool _loop = false;
    unsigned int _startedSoundId = 0;
};

} // namespace vevedstudio
