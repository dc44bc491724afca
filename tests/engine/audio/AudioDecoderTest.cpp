/*
 * Checks the Ogg, MP3 and WAV decoders on their own, without the engine above them. Tones with
 * known samples are written to a temporary directory, opened and read back, so that length,
 * padding and seeking can be compared with the source samples. The factory picks the Ogg and MP3
 * decoders by file name, while WAV decoders are built by hand because the factory gives none for
 * that extension. Further tests cover files that must not open, the lifetime of the shared MP3
 * library and log lines longer than one buffer.
 */
#include "engine/audio/AudioDecoder.h"
#include "engine/audio/AudioDecoderFactory.h"
#include "engine/audio/AudioDecoderMp3.h"
#include "engine/audio/AudioDecoderOgg.h"
#include "engine/audio/AudioDecoderWav.h"
#include "engine/audio/AudioLog.h"

#include "AudioFixtures.h"
#include "AudioLogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

using namespace veved2d::experimental;
using audiotest::Tone;

namespace {

// Gives null both when the factory has no decoder for the name and when opening fails, so callers
// need one check; a decoder that comes back is already open.
std::unique_ptr<AudioDecoder> openDecoder(const std::string& path)
{
    std::unique_ptr<AudioDecoder> decoder(AudioDecoderFactory::createDecoder(path));
    if (decoder && !decoder->openFile(path))
        decoder.reset();
    return decoder;
}

// Mean absolute difference of two sample runs, in 16-bit units.
double meanDifference(const int16_t* a, const int16_t* b, size_t count)
{
    double sum = 0;
    // Samples are promoted to int before the subtraction, so 32767 against -32768 gives 65535
    // instead of wrapping.
    for (size_t i = 0; i < count; ++i)
        sum += std::abs(a[i] - b[i]);
    // An empty run counts as equal rather than dividing by zero.
    return count ? sum / count : 0;
}

} // namespace

TEST(AudioDecoderFactory, ChoosesByLowerCaseExtension)
{
    struct Case {
        const char* path;
        bool ogg;
        bool mp3;
    };
    // No file is written for these names, so the choice rests on the name alone, and only its last
    // extension counts: e.ogg.txt gets no decoder.
    const Case cases[] = {{"a/b.ogg", true, false}, {"B.OGG", true, false}, {"c.Mp3", false, true},
                          {"d.wav", false, false}, {"noext", false, false}, {"e.ogg.txt", false, false}};
    for (const Case& c : cases) {
        std::unique_ptr<AudioDecoder> decoder(AudioDecoderFactory::createDecoder(c.path));
        EXPECT_EQ(dynamic_cast<AudioDecoderOgg*>(decoder.get()) != nullptr, c.ogg) << c.path;
        EXPECT_EQ(dynamic_cast<AudioDecoderMp3*>(decoder.get()) != nullptr, c.mp3) << c.path;
        EXPECT_EQ(decoder != nullptr, c.ogg || c.mp3) << c.path;
    }
}

TEST(AudioDecoder, EachFormatDecodesItsToneExactly)
{
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        bool (*write)(const std::string&, const Tone&);
        int channels;
        double tolerance; // mean difference allowed (lossy formats)
    };
    const Case cases[] = {{"stereo.ogg", &audiotest::writeOgg, 2, 600}, {"mono.ogg", &audiotest::writeOgg, 1, 600},
                          {"stereo.mp3", &audiotest::writeMp3, 2, 600}, {"mono.mp3", &audiotest::writeMp3, 1, 600},
                          {"stereo.wav", &audiotest::writeWav, 2, 0}};
    for (const Case& c : cases) {
        Tone tone;
        tone.channels = c.channels;
        // Half a second at 44100 Hz; the seek to frame 11025 further down relies on this length.
        tone.frames = 22050;
        const std::string path = dir / c.name;
        ASSERT_TRUE(c.write(path, tone)) << c.name;
        std::unique_ptr<AudioDecoder> decoder;
        if (std::string(c.name).find(".wav") != std::string::npos) {
            decoder.reset(new AudioDecoderWav());
            ASSERT_TRUE(decoder->openFile(path));
        } else {
            decoder = openDecoder(path);
        }
        ASSERT_TRUE(decoder) << c.name;
        EXPECT_EQ(decoder->frameCount(), tone.frames) << c.name;
        EXPECT_EQ(decoder->sampleRate(), 44100u) << c.name;
        EXPECT_EQ(decoder->channelCount(), static_cast<uint32_t>(c.channels)) << c.name;
        EXPECT_EQ(decoder->frameSize(), static_cast<uint32_t>(2 * c.channels)) << c.name;

        const std::vector<int16_t> expected = audiotest::toneSamples(tone);
        // Room for 1000 frames more than the file holds, filled with 7 so that padding the decoder
        // fails to write shows up.
        std::vector<int16_t> got(expected.size() + 1000 * c.channels, 7);
        // Only decoded frames are counted: of 23050 asked for, 22050 are reported and the rest
        // must be zeros.
        EXPECT_EQ(decoder->readFramesPadded(tone.frames + 1000, reinterpret_cast<char*>(got.data())), tone.frames)
            << c.name;
        // The mean also catches a shifted start. The tone peaks near 16384 and changes by up to
        // 1027 from one frame to the next, about 654 on average, so an offset of a single frame
        // exceeds 600.5 by itself.
        EXPECT_LE(meanDifference(got.data(), expected.data(), expected.size()), c.tolerance + 0.5) << c.name;
        for (size_t i = expected.size(); i < got.size(); ++i)
            ASSERT_EQ(got[i], 0) << c.name << " tail not zero-filled at " << i;

        // At the very end: nothing read, all zero.
        std::vector<int16_t> tail(64 * c.channels, 9);
        EXPECT_EQ(decoder->readFramesPadded(64, reinterpret_cast<char*>(tail.data())), 0u);
        for (int16_t s : tail)
            ASSERT_EQ(s, 0);

        // Seek back into the middle.
        ASSERT_TRUE(decoder->seek(11025)) << c.name;
        // The decoder has just been read to its end, so this also shows that a seek revives it.
        EXPECT_EQ(decoder->tellFrame(), 11025u) << c.name;
        std::vector<int16_t> mid(100 * c.channels);
        EXPECT_EQ(decoder->readFramesPadded(100, reinterpret_cast<char*>(mid.data())), 100u);
        // The expected samples are interleaved: frame 11025 starts at index 22050 in stereo and at
        // 11025 in mono.
        EXPECT_LE(meanDifference(mid.data(), expected.data() + 11025 * c.channels, mid.size()), c.tolerance + 0.5)
            << c.name;
        decoder->closeFile();
        EXPECT_FALSE(decoder->isOpen());
    }
}

TEST(AudioDecoder, BadFilesFailToOpen)
{
    testsupport::TempDir dir;
    audiotest::AudioLogCapture log;
    const std::string garbage(3000, '\x5a');
    for (const char* name : {"random.ogg", "random.mp3", "missing.ogg", "missing.mp3", "empty.ogg", "empty.mp3"}) {
        const std::string path = dir / name;
        // The start of the name selects the content; the missing files are simply never written.
        if (std::string(name).rfind("random", 0) == 0)
            dir.write(name, garbage);
        else if (std::string(name).rfind("empty", 0) == 0)
            dir.write(name, "");
        // openDecoder would discard the decoder after a failed open. It is kept here to check that
        // reading and seeking without an open file give 0 and false.
        std::unique_ptr<AudioDecoder> decoder(AudioDecoderFactory::createDecoder(path));
        ASSERT_TRUE(decoder);
        EXPECT_FALSE(decoder->openFile(path)) << name;
        EXPECT_FALSE(decoder->isOpen()) << name;
        char buffer[16] = {1};
        EXPECT_EQ(decoder->readFrames(4, buffer), 0u);
        EXPECT_FALSE(decoder->seek(0));
    }
    // One capture spans the whole loop, so this shows that some MP3 case logged the line, not
    // which one.
    EXPECT_TRUE(log.contains("E/AudioDecoderMp3 (98): Trouble with mpg123: ")) << log.text();

    AudioDecoderWav wav;
    dir.write("random.wav", garbage);
    EXPECT_FALSE(wav.openFile(dir / "random.wav"));
    // A real Ogg named .wav is not a WAV file.
    ASSERT_TRUE(audiotest::writeOgg(dir / "ogg.wav", Tone()));
    EXPECT_FALSE(wav.openFile(dir / "ogg.wav"));
}

TEST(AudioDecoder, MoreThanTwoChannelsAreRefused)
{
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        bool (*write)(const std::string&, const Tone&);
        int channels;
    };
    const Case cases[] = {{"three.ogg", &audiotest::writeOgg, 3},
                          {"four.ogg", &audiotest::writeOgg, 4},
                          {"three.wav", &audiotest::writeWav, 3},
                          {"six.wav", &audiotest::writeWav, 6}};
    for (const Case& c : cases) {
        Tone tone;
        tone.channels = c.channels;
        const std::string path = dir / c.name;
        ASSERT_TRUE(c.write(path, tone)) << c.name;
        std::unique_ptr<AudioDecoder> decoder;
        if (std::string(c.name).find(".wav") != std::string::npos)
            decoder.reset(new AudioDecoderWav());
        else
            decoder.reset(AudioDecoderFactory::createDecoder(path));
        // A decoder must exist even for these files, since the channel count is known only once
        // openFile has read the header.
        ASSERT_TRUE(decoder) << c.name;
        // Started afresh for each case, so a line found here comes from this file.
        audiotest::AudioLogCapture log;
        EXPECT_FALSE(decoder->openFile(path)) << c.name;
        EXPECT_FALSE(decoder->isOpen()) << c.name;
        EXPECT_TRUE(log.contains(path + ": " + std::to_string(c.channels) + " channels, only mono and stereo play"))
            << log.text();
    }
}

TEST(AudioDecoder, TruncatedMp3DeliversWhatItHas)
{
    testsupport::TempDir dir;
    Tone tone;
    tone.frames = 44100;
    ASSERT_TRUE(audiotest::writeMp3(dir / "full.mp3", tone));
    const std::string bytes = testsupport::readAll(dir / "full.mp3");
    // The tag at the front still states the full 44100 frames, but the data stops halfway.
    dir.write("cut.mp3", bytes.substr(0, bytes.size() / 2));
    std::unique_ptr<AudioDecoder> decoder = openDecoder(dir / "cut.mp3");
    ASSERT_TRUE(decoder);
    // Sized for the whole tone, because readFramesPadded fills up to the requested count with
    // zeros even when the data runs out early.
    std::vector<char> buffer(static_cast<size_t>(tone.frames) * decoder->frameSize());
    const uint32_t got = decoder->readFramesPadded(tone.frames, buffer.data());
    EXPECT_GT(got, 0u);
    EXPECT_LT(got, tone.frames);
}

TEST(AudioDecoderMp3, LibraryIsSharedAndReleasedOnlyWhenNoneIsOpen)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(audiotest::writeMp3(dir / "t.mp3", Tone()));
    // An earlier test may have left the library ready, so it is released first to start from a
    // known state.
    AudioDecoderMp3::releaseLibrary();
    EXPECT_FALSE(AudioDecoderMp3::isLibraryReady());
    {
        AudioDecoderMp3 first;
        // Constructing a decoder makes the library ready; no file needs to be open yet.
        EXPECT_TRUE(AudioDecoderMp3::isLibraryReady());
        ASSERT_TRUE(first.openFile(dir / "t.mp3"));
        AudioDecoderMp3 second;
        ASSERT_TRUE(second.openFile(dir / "t.mp3"));
        AudioDecoderMp3::releaseLibrary();
        EXPECT_TRUE(AudioDecoderMp3::isLibraryReady()); // decoders still open
        std::vector<char> buffer(400 * first.frameSize());
        // The first decoder must still deliver after the release that was ignored.
        EXPECT_EQ(first.readFramesPadded(400, buffer.data()), 400u);
    }
    // Both decoders are destroyed by now, so this release takes effect, and constructing a third
    // brings the library back.
    AudioDecoderMp3::releaseLibrary();
    EXPECT_FALSE(AudioDecoderMp3::isLibraryReady());
    AudioDecoderMp3 third;
    EXPECT_TRUE(AudioDecoderMp3::isLibraryReady());
    EXPECT_TRUE(third.openFile(dir / "t.mp3"));
}

TEST(AudioLog, WritesWholeLinesOfAnyLength)
{
    audiotest::AudioLogCapture log;
    audioLog("E/AudioCache (206): %s: attaching audio to buffer fail: %x", "name", 0xA003u);
    EXPECT_EQ(log.text(), "E/AudioCache (206): name: attaching audio to buffer fail: a003\n");

    // Longer than the first buffer: formatted in full, written in pieces
    // that do not cut a character.
    log.clear();
    // A two-byte character across the first piece's end.
    const std::string longText = std::string(16383, 'x') + "\xC3\xA9" + std::string(50, 'y');
    // The character fills bytes 16384 and 16385, counted from 1, so a cut after 16384 bytes would
    // split it. The pieces together must equal the text, with a single line end after the last
    // one.
    audioLog("%s", longText.c_str());
    EXPECT_EQ(log.text(), longText + "\n");
}
