/*
 * Chooses and creates decoders. An installed creator takes every path; otherwise the file
 * extension decides. The decoder comes back unopened and belongs to the caller, who opens it and
 * hands it to destroyDecoder.
 */
#include "engine/audio/AudioDecoderFactory.h"

#include "engine/audio/AudioDecoderMp3.h"
#include "engine/audio/AudioDecoderOgg.h"
#include "engine/platform/files/FileUtils.h"

#include <atomic>
#include <new>

namespace veved2d {
namespace experimental {

namespace {
// Atomic because decoding threads read it.
std::atomic<AudioDecoderFactory::Creator> s_decoderCreator{nullptr};
} // namespace

bool AudioDecoderFactory::init()
{
    // Nothing to prepare: the MP3 library is started by the first AudioDecoderMp3.
    return true;
}

AudioDecoder* AudioDecoderFactory::createDecoder(const std::string& path)
{
    if (Creator creator = s_decoderCreator.load())
        return creator(path);
    return createStandardDecoder(path);
}

namespace {

enum class DecoderKind { None, Ogg, Mp3 };

DecoderKind decoderKindFor(const std::string& path)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string extension = fileUtils ? fileUtils->getFileExtension(path) : std::string();
    // Compared in lower case with the dot, so accepting any letter case depends on
    // getFileExtension returning the extension lowered.
    if (extension == ".ogg")
        return DecoderKind::Ogg;
    if (extension == ".mp3")
        return DecoderKind::Mp3;
    return DecoderKind::None;
}

} // namespace

bool AudioDecoderFactory::hasDecoderFor(const std::string& path)
{
    return s_decoderCreator.load() || decoderKindFor(path) != DecoderKind::None;
}

AudioDecoder* AudioDecoderFactory::createStandardDecoder(const std::string& path)
{
    switch (decoderKindFor(path)) {
    // Without exceptions, a failed allocation gives null just like an unknown extension, and
    // callers need only one check.
    case DecoderKind::Ogg: return new (std::nothrow) AudioDecoderOgg();
    case DecoderKind::Mp3: return new (std::nothrow) AudioDecoderMp3();
    default: return nullptr;
    }
}

void AudioDecoderFactory::destroyDecoder(AudioDecoder* decoder)
{
    // An installed creator must therefore return objects made with new, or null.
    delete decoder;
}

void AudioDecoderFactory::setCreator(Creator creator)
{
    s_decoderCreator.store(creator);
}

} // namespace experimental
} // namespace veved2d
