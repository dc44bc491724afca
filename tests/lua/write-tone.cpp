// Writes the Ogg Vorbis tone of the exit tests: two seconds, long enough to
// play as a stream.
#include "tests/engine/audio/AudioFixtures.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    audiotest::Tone tone;
    tone.frames = 2 * 44100;
    return audiotest::writeOgg(argv[1], tone) ? 0 : 1;
}
