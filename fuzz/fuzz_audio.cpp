// Sound files a game ships: the bytes go to a scratch file named ".ogg",
// ".mp3" or ".wav" (first byte), are opened by that format's decoder, read
// padded in blocks, sought back and read again. No OpenAL.

#include "FuzzSupport.h"

#include "engine/audio/AudioDecoder.h"
#include "engine/audio/AudioDecoderMp3.h"
#include "engine/audio/AudioDecoderOgg.h"
#include "engine/audio/AudioDecoderWav.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using namespace veved2d::experimental;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector))
        return 0;
    static const char* const names[] = {"input.ogg", "input.mp3", "input.wav"};
    const int kind = selector % 3;
    const std::string path = fuzzsupport::writeScratch(names[kind], data, size);

    std::unique_ptr<AudioDecoder> decoder;
    if (kind == 0)
        decoder.reset(new AudioDecoderOgg());
    else if (kind == 1)
        decoder.reset(new AudioDecoderMp3());
    else
        decoder.reset(new AudioDecoderWav());
    if (!decoder->openFile(path))
        return 0;

    FUZZ_CHECK(decoder->channelCount() > 0 && decoder->sampleRate() > 0);
    FUZZ_CHECK(decoder->frameSize() == 2 * decoder->channelCount());
    // Blocks of up to 1024 frames, at most 64 of them.
    const uint32_t frames = 1024;
    if (decoder->frameSize() > 4096)
        return 0;
    std::vector<char> block(static_cast<size_t>(frames) * decoder->frameSize());
    for (int i = 0; i < 64; ++i) {
        const uint32_t got = decoder->readFramesPadded(frames, block.data());
        FUZZ_CHECK(got <= frames);
        fuzzsupport::touch(block.data(), block.size());
        if (got < frames)
            break;
    }
    const uint32_t middle = decoder->frameCount() / 2;
    if (decoder->seek(middle))
        decoder->readFramesPadded(frames, block.data());
    decoder->seek(0);
    decoder->readFramesPadded(frames, block.data());
    fuzzsupport::touch(block.data(), block.size());
    decoder->closeFile();
    return 0;
}
