/*
 * Computes a sine tone and encodes it with libsndfile, libvorbis or LAME, so that decoded output
 * can be held against a known source. The writers all take their samples from toneSamples, which
 * gives the same values for the same Tone; a test calls it again to get what it should read back.
 * A writer returns false if the file cannot be opened or the encoder rejects the settings. The
 * functions are inline so that several test sources can include them.
 */
#pragma once

// Sound files made at test time: sine tones of an exact frame count as Ogg
// Vorbis, MP3 and WAV, plus the samples they were made from.

#include <lame/lame.h>
#include <sndfile.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace audiotest {

struct Tone {
    int rate = 44100;
    int channels = 2;
    // Counts one sample per channel, so the default of 4410 lasts 0.1 s in mono and stereo alike.
    uint32_t frames = 4410;
    double frequency = 440.0;
    // A fraction of full scale; above 1.0 the peaks would no longer fit 16 bits.
    double amplitude = 0.5;
};

// Interleaved 16-bit samples of the tone.
inline std::vector<int16_t> toneSamples(const Tone& tone)
{
    std::vector<int16_t> out(static_cast<size_t>(tone.frames) * tone.channels);
    for (uint32_t f = 0; f < tone.frames; ++f) {
        const double v = tone.amplitude * std::sin(2.0 * M_PI * tone.frequency * f / tone.rate);
        // Every channel gets the same value, side by side: in stereo, frame 3 fills indexes 6 and
        // 7.
        for (int c = 0; c < tone.channels; ++c)
            out[static_cast<size_t>(f) * tone.channels + c] = static_cast<int16_t>(std::lround(v * 32767.0));
    }
    return out;
}

inline bool writeWav(const std::string& path, const Tone& tone)
{
    SF_INFO info{};
    info.samplerate = tone.rate;
    info.channels = tone.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    const std::vector<int16_t> samples = toneSamples(tone);
    // This call counts frames, not single samples, so its result compares directly with
    // tone.frames.
    const sf_count_t written = sf_writef_short(file, samples.data(), tone.frames);
    sf_close(file);
    return written == static_cast<sf_count_t>(tone.frames);
}

inline bool writeOgg(const std::string& path, const Tone& tone)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, tone.channels, tone.rate, 0.3f) != 0) {
        vorbis_info_clear(&info);
        std::fclose(out);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing instead of waiting for a full page ends the headers on a page of their own, as
    // Vorbis requires audio to begin on a fresh one.
    while (ogg_stream_flush(&stream, &page) != 0) {
        std::fwrite(page.header, 1, page.header_len, out);
        std::fwrite(page.body, 1, page.body_len, out);
    }

    const std::vector<int16_t> samples = toneSamples(tone);
    const uint32_t step = 1024;
    // Moves every block that is ready through analysis and bitrate management into packets, and
    // writes the pages that have filled up. It has to run after each vorbis_analysis_wrote; a
    // partly filled page stays in the stream until the flush at the end.
    auto drain = [&]() {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    std::fwrite(page.header, 1, page.header_len, out);
                    std::fwrite(page.body, 1, page.body_len, out);
                }
            }
        }
    };
    for (uint32_t at = 0; at < tone.frames; at += step) {
        // The last step takes what is left: 4410 frames make four steps of 1024 and one of 314.
        const uint32_t n = std::min(step, tone.frames - at);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        for (uint32_t f = 0; f < n; ++f)
            for (int c = 0; c < tone.channels; ++c)
                buffer[c][f] = samples[static_cast<size_t>(at + f) * tone.channels + c] / 32768.0f;
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    // Zero samples mark the end of the stream. The last packet then carries the true end position,
    // which lets a decoder cut the final block to the exact frame count.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) {
        std::fwrite(page.header, 1, page.header_len, out);
        std::fwrite(page.body, 1, page.body_len, out);
    }

    // The block and the encoder state refer to the info, so it is cleared last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // Closing writes out what is still buffered, and a failure there makes the result false.
    return std::fclose(out) == 0;
}

inline bool writeMp3(const std::string& path, const Tone& tone)
{
    lame_global_flags* lame = lame_init();
    if (!lame)
        return false;
    lame_set_in_samplerate(lame, tone.rate);
    // An output rate equal to the input rate keeps LAME from resampling, which would change the
    // frame count.
    lame_set_out_samplerate(lame, tone.rate);
    lame_set_num_channels(lame, tone.channels);
    lame_set_mode(lame, tone.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, 128);
    lame_set_quality(lame, 7);
    lame_set_bWriteVbrTag(lame, 1);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return false;
    }
    // Opened for reading as well, because LAME goes back into the file to complete its tag.
    FILE* out = std::fopen(path.c_str(), "wb+");
    if (!out) {
        lame_close(lame);
        return false;
    }
    std::vector<int16_t> samples = toneSamples(tone);
    // LAME's worst case is 1.25 bytes per frame plus 7200, with 8192 to spare: 4410 frames give
    // 12712 + 8192 = 20904 bytes.
    std::vector<unsigned char> mp3(static_cast<size_t>(1.25 * tone.frames + 7200) + 8192);
    int bytes = 0;
    // The interleaved call reads two samples per frame and would run past a mono buffer, so mono
    // passes the same samples as left and right.
    if (tone.channels == 1)
        bytes = lame_encode_buffer(lame, samples.data(), samples.data(), static_cast<int>(tone.frames), mp3.data(),
                                   static_cast<int>(mp3.size()));
    else
        bytes = lame_encode_buffer_interleaved(lame, samples.data(), static_cast<int>(tone.frames), mp3.data(),
                                               static_cast<int>(mp3.size()));
    if (bytes > 0)
        std::fwrite(mp3.data(), 1, static_cast<size_t>(bytes), out);
    // LAME holds back the last samples until it is flushed; without this the end of the tone would
    // be missing.
    bytes = lame_encode_flush(lame, mp3.data(), static_cast<int>(mp3.size()));
    if (bytes > 0)
        std::fwrite(mp3.data(), 1, static_cast<size_t>(bytes), out);
    // The tag in the first frame gives the exact length.
    lame_mp3_tags_fid(lame, out);
    lame_close(lame);
    return std::fclose(out) == 0;
}

} // namespace audiotest
