// Writes the generated seed corpora: pictures in every container the image
// reader knows (made with the same encoders as the image tests), compressed
// and archived buffers, packed protocol descriptions and packets. Usage:
// fuzz_seeds <corpus root> <test fixtures>; each target's seeds go to
// <root>/<target>/, the fixture files among them.

#include "engine/base/codecs/Base64.h"
#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/format/CsbFile_generated.h"
#include "engine/platform/image/ETC1.h"
#include "client-kernel/Protocal.h"
#include "scripting/lua-bindings/modules/cc/network/DesCipher.h"

#include "engine/platform/ImageTestSupport.h"
#include "engine/renderer/gl/MaterialFiles.h"
#include "engine/scene2d/actions/gl/AnimationPlists.h"
#include "engine/scene2d/particles/ParticleDefaultTexture.h"
#include "engine/scene2d/particles/ParticleTestSupport.h"
#include "engine/scene2d/sprites/AutoPolygonTestSupport.h"
#include "engine/scene2d/text/FntTestSupport.h"
#include "engine/scene2d/text/TinyTrueType.h"
#include "engine/scene3d/particles/PUScriptTestSupport.h"
#include "support/BinaryTreeWriter.h"
#include "support/C3bWriter.h"
#include "support/CcbiWriter.h"
#include "support/ArmatureBinaryWriter.h"
#include "support/ArmatureXmlWriter.h"
#include "support/ExportJsonWriter.h"
#include "support/InnerBounceCsd.h"
#include "support/LanguageSet.h"
#include "support/NavMeshFiles.h"
#include "support/SpineFiles.h"
#include "support/TmxFixtures.h"
#include "support/UploadChunks.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using imagetest::appendLE32;
using imagetest::Bytes;
using imagetest::concat;
using imagetest::dds;
using imagetest::pvr2;
using imagetest::pvr3;

namespace {

// main sets this once from its first argument, before any seed function runs. The writers below
// append "/" and a target or file name to it, so an empty value would send their paths to the root
// of the file system.
std::string g_root;

// One call makes one corpus file: the selector byte, then the body as it stands. The directory is
// made on demand and the result of mkdir is ignored, since it fails with each later seed of the
// same target, when the directory is already there. Two calls with the same target and name leave
// just the second file, because the stream truncates.
void seed(const std::string& target, const std::string& name, uint8_t selector, const Bytes& body)
{
    // mkdir creates one level only, so the corpus root has to exist before the first call; main
    // takes care of that.
    const std::string dir = g_root + "/" + target;
    ::mkdir(dir.c_str(), 0755);
    std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
    // The selector takes offset 0 and the body starts at offset 1. An empty body still gives a
    // file of one byte.
    out.put(static_cast<char>(selector));
    out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
}

// Copies by iterator, so zero bytes inside the string survive. A string literal passed here is
// first turned into a std::string, which ends at its first zero and carries no terminator along.
// That is why protocalSeeds adds its {0} separators by hand.
Bytes bytesOf(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Returns width * height * channels bytes in rows, with the channels of a pixel side by side.
// Neighbouring pixels and channels differ, so a swapped row or channel shows up in the decoded
// picture.
Bytes gradient(int width, int height, int channels)
{
    Bytes out;
    // The channel loop has to stay innermost to keep the samples interleaved. The cast wraps
    // values modulo 256: in a 4x4 picture with 4 channels the last byte is 3 * 40 + 3 * 20 + 3 *
    // 60 = 360, which is stored as 104.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                out.push_back(static_cast<unsigned char>(x * 40 + y * 20 + c * 60));
    return out;
}

// Fields a caller does not set stay zero, which tga relies on for the colour map, the origin and
// the high bytes of the sizes.
Bytes header(size_t size)
{
    return Bytes(size, 0);
}

// Builds the 18-byte TGA header and puts the pixels right behind it. Only the low bytes of width
// and height are written (12 and 14, while 13 and 15 stay zero), so a side above 255 would be cut.
// In this format, type 2 is true colour, 3 is greyscale and 10 is run-length encoded true colour.
Bytes tga(int type, int width, int height, int depth, const Bytes& pixels)
{
    Bytes h = header(18);
    h[2] = static_cast<unsigned char>(type);
    h[12] = static_cast<unsigned char>(width);
    h[14] = static_cast<unsigned char>(height);
    h[16] = static_cast<unsigned char>(depth);
    return concat(h, pixels);
}

// The same with a three-byte image ID and a colour map of two 24-bit
// entries between the header and the pixels.
Bytes tgaWithIDAndColourMap(int type, int width, int height, int depth, const Bytes& pixels)
{
    // The image ID goes in as if it were the pixels, because TGA places it directly behind the
    // header. With the 6 bytes of colour map appended below, the real pixels begin at 18 + 3 + 6 =
    // 27.
    Bytes h = tga(type, width, height, depth, {'i', 'd', '!'});
    // These four header bytes must agree with the bytes inserted: an ID of 3 bytes, a colour map
    // present, 2 entries, 24 bits each. The map therefore takes 2 * 3 = 6 bytes, and a reader that
    // skips any other amount starts its pixels in the wrong place.
    h[0] = 3;
    h[1] = 1;
    h[5] = 2;
    h[7] = 24;
    return concat(concat(h, Bytes(6, 0x7F)), pixels);
}

// Blocks with varied bits, so every decoder path has something to chew.
Bytes blocks(size_t count, size_t blockBytes)
{
    // The factor 37 is odd, so the low byte runs through all 256 values before it repeats: 11, 48,
    // 85 and so on. The result has count * blockBytes bytes, and callers must work out the block
    // count that fits their picture size and format.
    Bytes out;
    for (size_t i = 0; i < count * blockBytes; ++i)
        out.push_back(static_cast<unsigned char>(i * 37 + 11));
    return out;
}

// Each picture is tiny, and its payload is sized by hand to match the dimensions passed beside it.
// Changing a width or height means recomputing the block or byte count on the same line, or the
// seed turns into a truncated picture.
void imageSeeds()
{
    const std::string t = "fuzz_image";
    const Bytes rgba = gradient(4, 4, 4);
    const Bytes rgb = gradient(4, 4, 3);
    const Bytes png = imagetest::encodeRGBAPNG(4, 4, rgba);
    seed(t, "png", 0, png);
    seed(t, "png-gpu", 1, png);
    seed(t, "jpeg", 0, imagetest::encodeJPEG(4, 4, 3, rgb));
    seed(t, "jpeg-grey", 0, imagetest::encodeJPEG(4, 4, 1, gradient(4, 4, 1)));
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal. If no directory can be made, the TIFF seed alone is left out and
    // the rest are still written.
    char scratch[] = "/tmp/veved-seeds-XXXXXX";
    if (::mkdtemp(scratch)) {
        // The TIFF encoder works through a path, unlike the other encoders here, hence the scratch
        // directory. The file is unlinked before the directory is removed, since rmdir accepts
        // only an empty directory.
        seed(t, "tiff", 0, imagetest::encodeTIFF(std::string(scratch) + "/a.tiff", 4, 4, 4, rgba));
        ::unlink((std::string(scratch) + "/a.tiff").c_str());
        ::rmdir(scratch);
    }
    seed(t, "webp", 0, imagetest::encodeWebP(4, 4, true, rgba));
    seed(t, "gzip-png", 0, imagetest::gzipBytes(png));
    seed(t, "ccz-png", 0, imagetest::cczBytes(png));
    seed(t, "tga-24", 0, tga(2, 2, 2, 24, gradient(2, 2, 3)));
    seed(t, "tga-32", 8, tga(2, 2, 2, 32, gradient(2, 2, 4)));
    seed(t, "tga-grey", 8, tga(3, 2, 2, 8, gradient(2, 2, 1)));
    // In a run-length packet the high bit marks a run and the low seven bits hold the count less
    // one. 0x83 is thus a run of 3 + 1 = 4 pixels, the whole 2x2 picture, followed by a single
    // 3-byte pixel value.
    seed(t, "tga-rle", 8, tga(10, 2, 2, 24, {0x83, 1, 2, 3}));
    seed(t, "tga-id-colourmap", 8, tgaWithIDAndColourMap(2, 2, 2, 24, gradient(2, 2, 3)));
    // Holds both packet kinds behind the ID and the colour map: 0x81 repeats one 4-byte pixel
    // twice, and 0x01 is followed by two literal pixels, 8 bytes. Together they give the 4 pixels
    // of the 2x2 picture.
    seed(t, "tga-rle-id-colourmap", 0,
         tgaWithIDAndColourMap(10, 2, 2, 32, {0x81, 1, 2, 3, 4, 0x01, 5, 6, 7, 8, 9, 10, 11, 12}));
    seed(t, "pvr2-rgba8888", 0, pvr2(4, 4, 0x12, rgba));
    // At 4 bits per pixel an 8x8 picture needs 64 * 4 / 8 = 32 bytes, which is the 4 blocks of 8
    // bytes passed here.
    seed(t, "pvr2-pvrtc4", 0, pvr2(8, 8, 0x19, blocks(4, 8)));
    seed(t, "pvr2-pvrtc4-gpu", 1, pvr2(8, 8, 0x19, blocks(4, 8)));
    seed(t, "pvr3-rgba8888", 0, pvr3(4, 4, 0x0808080861626772ull, 1, rgba));
    seed(t, "pvr3-etc1", 0, pvr3(4, 4, 6, 1, blocks(1, 8)));
    // With 2 bits per pixel a block of 8 bytes covers twice the area, so 16x8 pixels need 128 * 2
    // / 8 = 32 bytes, again 4 blocks.
    seed(t, "pvr3-pvrtc2", 0, pvr3(16, 8, 1, 1, blocks(4, 8)));
    // The PKM header is 16 bytes and is filled in place, so the buffer must have that size before
    // the call. One 8-byte ETC1 block then covers the 4x4 picture.
    Bytes pkm(16);
    veved2d::formatPKMHeader(pkm.data(), 4, 4);
    seed(t, "pkm", 0, concat(pkm, blocks(1, 8)));
    seed(t, "dds-dxt1", 0, dds(4, 4, 1, "DXT1", blocks(1, 8)));
    seed(t, "dds-dxt3", 0, dds(4, 4, 1, "DXT3", blocks(1, 16)));
    // Four levels of 8x8, 4x4, 2x2 and 1x1 pixels. The first takes 2 * 2 = 4 blocks, and each
    // smaller level still takes one whole block, so the payload is 7 blocks of 16 bytes, 112 in
    // all.
    seed(t, "dds-dxt5-mips", 0, dds(8, 8, 4, "DXT5", blocks(4 + 1 + 1 + 1, 16)));
    seed(t, "dds-dxt5-gpu", 1, dds(8, 8, 1, "DXT5", blocks(4, 16)));
    seed(t, "ktx-atc-rgb", 0, imagetest::ktx(4, 4, 0x8C92, {blocks(1, 8)}));
    seed(t, "ktx-atc-explicit", 0, imagetest::ktx(4, 4, 0x8C93, {blocks(1, 16)}));
    seed(t, "ktx-atc-interpolated", 0, imagetest::ktx(4, 4, 0x87EE, {blocks(1, 16)}));
    seed(t, "ktx-atc-gpu", 1, imagetest::ktx(4, 4, 0x87EE, {blocks(1, 16)}));
}

// A stored (uncompressed) zip archive of the given members.
Bytes zipArchive(const std::vector<std::pair<std::string, std::string>>& members)
{
    // Two buffers grow side by side: out takes each member's local header, name and data, while
    // central collects the directory records. The directory has to follow all the members, so it
    // is appended only after the loop.
    Bytes out;
    Bytes central;
    // Writes the low 16 bits, low byte first, as zip requires. Larger values are cut without
    // notice, so names, and the number of members, must stay at or below 65535.
    auto le16 = [](Bytes& b, uint32_t v) {
        b.push_back(static_cast<unsigned char>(v));
        b.push_back(static_cast<unsigned char>(v >> 8));
    };
    for (const auto& m : members) {
        // The checksum covers the plain bytes, which are also the stored bytes here. An empty
        // member, such as a directory entry, gets 0.
        const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(m.second.data()),
                                   static_cast<uInt>(m.second.size()));
        // Must be taken before the local header is appended, because the directory record points
        // at the start of that header. With "a.txt" holding "hello" as first member, its offset is
        // 0 and the next member starts at 30 + 5 + 5 = 40.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        // Local header, 30 bytes before the name. The four zeros after the version are flags,
        // method, time and date; method 0 means stored, so the compressed and the plain size below
        // are the same number. The last zero says that no extra field follows the name.
        appendLE32(out, 0x04034b50);
        le16(out, 10);
        le16(out, 0);
        le16(out, 0);
        le16(out, 0);
        le16(out, 0);
        appendLE32(out, crc);
        appendLE32(out, static_cast<uint32_t>(m.second.size()));
        appendLE32(out, static_cast<uint32_t>(m.second.size()));
        le16(out, static_cast<uint32_t>(m.first.size()));
        le16(out, 0);
        out.insert(out.end(), m.first.begin(), m.first.end());
        out.insert(out.end(), m.second.begin(), m.second.end());

        // Directory record, 46 bytes before the name. It repeats the checksum, sizes and name
        // length of the local header, and a reader may compare the two, so a change to one has to
        // be made to both.
        appendLE32(central, 0x02014b50);
        le16(central, 20);
        le16(central, 10);
        // Flags, method, time and date again, all zero like those in the local header.
        for (int i = 0; i < 4; ++i)
            le16(central, 0);
        appendLE32(central, crc);
        appendLE32(central, static_cast<uint32_t>(m.second.size()));
        appendLE32(central, static_cast<uint32_t>(m.second.size()));
        le16(central, static_cast<uint32_t>(m.first.size()));
        // Extra field length, comment length, disk number and internal attributes. The 32-bit zero
        // after the loop holds the external attributes, so a directory is recognisable only by the
        // slash at the end of its name.
        for (int i = 0; i < 4; ++i)
            le16(central, 0);
        appendLE32(central, 0);
        appendLE32(central, offset);
        central.insert(central.end(), m.first.begin(), m.first.end());
    }
    // Taken before the directory is appended, while the size of out is still the place where the
    // directory will begin.
    const uint32_t centralOffset = static_cast<uint32_t>(out.size());
    out = concat(out, central);
    // The end record, 22 bytes: two disk numbers, the entry count for this disk and in total, the
    // size and offset of the directory, and a comment length of zero. Both counts are equal
    // because the archive has a single part.
    appendLE32(out, 0x06054b50);
    le16(out, 0);
    le16(out, 0);
    le16(out, static_cast<uint32_t>(members.size()));
    le16(out, static_cast<uint32_t>(members.size()));
    appendLE32(out, static_cast<uint32_t>(central.size()));
    appendLE32(out, centralOffset);
    le16(out, 0);
    return out;
}

// compressBound gives the largest size the result can have, so the buffer is allocated for that.
// compress then overwrites size with the length really used, and the resize cuts off the unused
// tail, which would otherwise trail the stream as zeros.
Bytes zlibBytes(const Bytes& in)
{
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    Bytes out(size);
    compress(out.data(), &size, in.data(), static_cast<uLong>(in.size()));
    out.resize(size);
    return out;
}

// The selector names the container kind: 0 for base64, 1 for CCZ, 2 for zlib, 3 for gzip and 4 for
// zip. A body filed under another number would reach the wrong decoder.
void bufferSeeds()
{
    const std::string t = "fuzz_buffers";
    const Bytes text = bytesOf("The quick brown fox jumps over the lazy dog.");
    // Starting from null keeps both later uses defined if the encoder sets nothing: the seed is
    // then empty, and free accepts null. The text is copied by bytesOf before the buffer is freed.
    char* encoded = nullptr;
    veved2d::base64EncodeAlloc(text.data(), static_cast<unsigned>(text.size()), &encoded);
    seed(t, "base64", 0, bytesOf(encoded ? encoded : ""));
    std::free(encoded);
    // The breaks are a line feed, a carriage return with line feed and a space, placed between
    // groups of four characters. The decoder thus meets white space in the middle of the data.
    seed(t, "base64-lines", 0, bytesOf("aGVs\nbG8g\r\nd29y bGQ="));
    seed(t, "ccz", 1, imagetest::cczBytes(text));
    // Starts from a whole CCZ buffer and changes just two header bytes, the last one of the
    // signature and byte 7. Everything behind them stays as cczBytes wrote it.
    Bytes cczp = imagetest::cczBytes(text);
    cczp[3] = 'p';
    cczp[7] = 0;
    seed(t, "cczp", 1, cczp);
    seed(t, "zlib", 2, zlibBytes(text));
    seed(t, "gzip", 3, imagetest::gzipBytes(text));
    // Holds a file at the top, a file in a folder and a bare folder, whose name ends in a slash
    // and whose content is empty.
    seed(t, "zip", 4, zipArchive({{"a.txt", "hello"}, {"dir/b.lua", "return 1"}, {"dir/sub/", ""}}));
}

// The bodies share one layout: the description, a zero, the name of the entry to use, a zero, then
// the packet bytes. Both zeros are needed to tell the parts apart.
void protocalSeeds()
{
    const std::string t = "fuzz_protocal";
    const std::string description = R"({"rec": {"a": "int", "b": ["char4"], "c": "ushort"},
"num": {"flag": "bool", "sc": "char", "s": "short", "u": "uint", "ll": "llong", "f": "float", "d": "double"},
"nest": {"id": "int", "inner": {"x": "short"}, "list": [{"k": "byte"}, {"k": "byte"}]}})";
    // The 14 bytes are written low byte first: the leading four give 1 and the last two give 7.
    // This one packet is reused whole, twice in a row, and with extra bytes behind it.
    const Bytes packet = {1, 0, 0, 0, 0x41, 0, 0x42, 0, 0, 0, 0, 0, 7, 0};
    // The common front of the first four seeds. concat returns a new buffer, so plain itself never
    // changes and can be extended differently each time.
    Bytes plain = concat(concat(bytesOf(description), {0}), concat(bytesOf("rec"), {0}));
    seed(t, "rec", 0, concat(plain, packet));
    seed(t, "rec-list", 0, concat(concat(plain, packet), packet));
    // Behind the packet come a 32-bit 2, low byte first, and then two bytes of content.
    seed(t, "rec-addition", 2, concat(concat(plain, packet), {2, 0, 0, 0, 0x41, 0x42}));
    seed(t, "rec-packed", 1, concat(plain, packet));
    // Here the description itself is packed before it goes into the input, in the place where the
    // other seeds have plain JSON.
    const std::string packed = veved2d::protocalPackText(description);
    seed(t, "packed-in-input", 0,
         concat(concat(concat(bytesOf(packed), {0}), concat(bytesOf("nest"), {0})), Bytes(12, 3)));
    seed(t, "num", 0,
         concat(concat(bytesOf(description), {0}), concat(concat(bytesOf("num"), {0}), Bytes(1 + 1 + 1 + 2 + 4 + 8 + 4 + 8, 0x41))));
}

// A file that cannot be opened reads as empty, just like a file without content. fixtureSeeds
// skips such a result, while ttfSeeds passes it on, so there a missing font gives a seed of the
// selector byte alone.
Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The tests' fixture files, each with the selector of its reader.
void fixtureSeeds(const std::string& fixtures)
{
    struct Fixture {
        const char* file;
        const char* target;
        uint8_t selector;
    };
    // A file may be listed several times, for other targets or other selectors. Each row gives one
    // seed, and the selector has to be one for which the target picks the reader of that file's
    // format.
    const Fixture list[] = {
        {"configuration/config.plist", "fuzz_files", 1},
        {"configuration/data_not_dict.plist", "fuzz_files", 0},
        {"configuration/format2.plist", "fuzz_files", 1},
        {"sprite-sheets/sheet.plist", "fuzz_files", 1},
        {"sprite-sheets/polygons.plist", "fuzz_files", 1},
        {"sprite-sheets/polygons-zero-size.plist", "fuzz_files", 0},
        {"sprite-sheets/rgba4444.plist", "fuzz_files", 4},
        {"properties/material.properties", "fuzz_files", 5},
        {"properties/scoped.properties", "fuzz_files", 5},
        {"properties/syntax.properties", "fuzz_files", 5},
        {"properties/cycle.properties", "fuzz_files", 5},
        {"properties/broken.properties", "fuzz_files", 5},
        {"sprite-sheets/sheet.png", "fuzz_image", 0},
        {"sprite-sheets/sheet.plist", "fuzz_sprite_frames", 0},
        {"sprite-sheets/sheet.plist", "fuzz_sprite_frames", 1},
        {"sprite-sheets/polygons.plist", "fuzz_sprite_frames", 1},
        {"sprite-sheets/polygons-zero-size.plist", "fuzz_sprite_frames", 0},
        {"studio/sample.csd", "fuzz_csd", 0},
        {"studio/sample.csd", "fuzz_csd", 1},
        {"studio/sample.csd", "fuzz_csd", 5},
        {"studio/widgets.csd", "fuzz_csd", 1},
        {"studio/scene3d.csd", "fuzz_csd", 0},
        {"studio/scene3d.csd", "fuzz_csd", 1},
        {"studio/scene3d.csd", "fuzz_csd", 5},
    };
    for (const Fixture& f : list) {
        const Bytes bytes = readFile(fixtures + "/" + f.file);
        // A fixture that is missing or empty is passed over without a message, so the rest of the
        // list is still written.
        if (bytes.empty())
            continue;
        std::string name = f.file;
        // The name must be one path component: seed creates the target's directory but nothing
        // beneath it, so a slash left in the name would keep the file from being opened.
        for (char& c : name)
            if (c == '/')
                c = '-';
        // The selector is part of the name because rows can share file and target.
        // "studio/sample.csd" is listed for fuzz_csd with 0, 1 and 5, and becomes
        // "fixture-0-studio-sample.csd", "fixture-1-..." and "fixture-5-...", where a plain name
        // would leave only the last.
        seed(f.target, "fixture-" + std::to_string(f.selector) + "-" + name, f.selector, bytes);
    }
}

// The animation definitions of the cache tests.
void animationSeeds()
{
    // The definition's own name becomes the file name, so two definitions with the same name would
    // leave one seed.
    for (const animtest::Definition& d : animtest::definitions())
        seed("fuzz_animations", d.name, 0, Bytes(d.text.begin(), d.text.end()));
}

// The material files of the material tests over the target's shader and
// image names; the odd selector clones and binds.
void materialSeeds()
{
    const materialtest::Files files{"material.vsh", "material.fsh", "checker.png"};
    int n = 0;
    // The selector alternates with the position: material-0 gets 0, material-1 gets 1, material-2
    // gets 0 again. Inserting a text therefore shifts both the names and the selectors of those
    // after it.
    for (const std::string& text : files.all()) {
        seed("fuzz_materials", "material-" + std::to_string(n), static_cast<uint8_t>(n % 2), bytesOf(text));
        ++n;
    }
}

// Particle plists as the particle tests write them: gravity and radius
// emitters, embedded textures (zlib and gzip) and a bad emitter type; the
// embedded text alone under selector 1.
void particleSeeds()
{
    using namespace particle_test;
    // The length is passed because a PNG contains zero bytes; built from the pointer alone, the
    // string would end at the first of them.
    const std::string png(reinterpret_cast<const char*>(veved2d::particle_texture::firePngData),
                          veved2d::particle_texture::firePngSize);
    const PlistEntries gravity = {{"maxParticles", integer(50)}, {"angle", real(90)}, {"angleVariance", real(10)},
        {"duration", real(-1)}, {"blendFuncSource", integer(770)}, {"blendFuncDestination", integer(1)},
        {"startColorRed", real(0.8)}, {"startColorAlpha", real(1)}, {"finishColorAlpha", real(0)},
        {"startParticleSize", real(20)}, {"finishParticleSize", real(-1)}, {"sourcePositionx", real(100)},
        {"sourcePositionVariancex", real(20)}, {"rotationEnd", real(180)}, {"emitterType", integer(0)},
        {"gravityy", real(-30)}, {"speed", real(60)}, {"radialAcceleration", real(-10)},
        {"tangentialAcceleration", real(5)}, {"rotationIsDir", "<true/>"}, {"particleLifespan", real(2)},
        {"particleLifespanVariance", real(0.5)}, {"yCoordFlipped", integer(-1)}};
    const PlistEntries radius = {{"maxParticles", integer(30)}, {"configName", text("spin")},
        {"emitterType", integer(1)}, {"maxRadius", real(150.7)}, {"maxRadiusVariance", real(5)},
        {"minRadius", real(-1)}, {"rotatePerSecond", real(90)}, {"particleLifespan", real(3)}};
    // Emitter types 0 and 1 are the gravity and radius kinds used above; 2 is neither.
    const PlistEntries badType = {{"maxParticles", integer(5)}, {"angle", real(45)}, {"emitterType", integer(2)}};
    seed("fuzz_particles", "gravity.plist", 0, bytesOf(plistText(gravity)));
    seed("fuzz_particles", "radius.plist", 2, bytesOf(plistText(radius)));
    seed("fuzz_particles", "bad-type.plist", 0, bytesOf(plistText(badType)));
    // The first pass packs the picture with zlib, the second with gzip. Each pass copies the
    // gravity entries afresh, so every plist holds exactly one textureImageData entry.
    for (bool gzip : {false, true}) {
        PlistEntries embedded = gravity;
        embedded.push_back({"textureImageData", text(base64(compress(png, gzip)))});
        seed("fuzz_particles", gzip ? "embedded-gzip.plist" : "embedded-zlib.plist", 0, bytesOf(plistText(embedded)));
        // The same base64 text as in the plist, without the plist around it.
        seed("fuzz_particles", gzip ? "data-gzip.txt" : "data-zlib.txt", 1, bytesOf(base64(compress(png, gzip))));
    }
}

// The bitmap-font tests' descriptions, both forms; selector 1 takes the
// blocks without the signature.
void fntSeeds()
{
    const std::string text = fnttest::sampleText();
    const std::string binary = fnttest::sampleBinary();
    seed("fuzz_fnt", "sample.fnt", 0, bytesOf(text));
    seed("fuzz_fnt", "sample-binary.fnt", 0, bytesOf(binary));
    // Skips the 4 bytes of signature, so the body starts directly with the first block.
    seed("fuzz_fnt", "sample-blocks.bin", 1, bytesOf(binary.substr(4)));
    seed("fuzz_fnt", "cut-block.fnt", 0,
         bytesOf(fnttest::BinaryFnt().common(12).block(4, std::string(20, '\0'), 4000).bytes()));
    // The first line ends in a carriage return and a line feed, and a character line follows. A
    // reader that splits only at the line feed finds the carriage return attached to the value 4.
    seed("fuzz_fnt", "crlf.fnt", 0, bytesOf("common lineHeight=4\r\n" + fnttest::charLine({65, 1, 2, 3, 4, 5, 6, 7})));
}

// The FreeType tests' small faces at several sizes, with an outline and
// with a distance field, and the DejaVu faces.
void ttfSeeds()
{
    // Two variants that each change one option and keep the defaults otherwise: a symbol character
    // map, and a face without kerning.
    ttftest::TinyFaceOptions symbol;
    symbol.symbolMap = true;
    ttftest::TinyFaceOptions flat;
    flat.kerning = false;
    const std::string tiny = ttftest::tinyFace();
    // The selector is built from flags. Going by the seeds that use them, 8 adds the outline, 16
    // the distance field and 32 the scaling, while the low three bits vary the size. The scaled
    // seed is thus 6 + 8 + 32 = 46.
    seed("fuzz_ttf", "tiny.ttf", 3, bytesOf(tiny));
    seed("fuzz_ttf", "tiny-outline.ttf", 3 | 8, bytesOf(tiny));
    seed("fuzz_ttf", "tiny-field.ttf", 1 | 16, bytesOf(tiny));
    seed("fuzz_ttf", "tiny-scaled.ttf", 6 | 8 | 32, bytesOf(tiny));
    seed("fuzz_ttf", "tiny-symbol.ttf", 2, bytesOf(ttftest::tinyFace(symbol)));
    seed("fuzz_ttf", "tiny-nokern.ttf", 2 | 8, bytesOf(ttftest::tinyFace(flat)));
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    // The two faces come from the system's font directory and not from the fixtures, so what these
    // seeds contain depends on the machine that runs the program.
    seed("fuzz_ttf", "dejavu-sans.ttf", 3 | 8, readFile(dejavu + "DejaVuSans.ttf"));
    seed("fuzz_ttf", "dejavu-mono.ttf", 2 | 16, readFile(dejavu + "DejaVuSansMono.ttf"));
}

// The polygon tests' shapes as fuzz_autopolygon reads them: flags, width,
// height, rect, epsilon, threshold, then B, G, R, A pixels.
void autopolygonSeeds()
{
    namespace apt = autopolygontest;
    // One number serves as width and height, so every shape here is square, and its mask must be
    // drawn within that side.
    struct Shape {
        const char* name;
        int side;
        apt::Mask mask;
        Bytes parameters; // rect x, y, w, h, epsilon, threshold
    };
    const Shape shapes[] = {
        {"square", 8, apt::box(2, 2, 5, 5), {0, 0, 0, 0, 16, 1}},
        {"disc", 24, apt::disc(12, 12, 8), {0, 0, 0, 0, 8, 1}},
        {"l-shape", 24, apt::either(apt::box(3, 3, 8, 20), apt::box(3, 15, 20, 20)), {4, 0, 40, 48, 4, 100}},
        {"ring", 32, apt::ring(16, 16, 5, 11), {0, 0, 0, 0, 0, 1}},
    };
    for (const Shape& shape : shapes) {
        // The sides are stored less one, so that 1 to 256 fit in a byte: the disc's 24 is written
        // as 23, and 256 would be written as 255.
        Bytes body{static_cast<unsigned char>(shape.side - 1), static_cast<unsigned char>(shape.side - 1)};
        // The six parameter bytes must come before the pixels, because the layout is read by
        // position. At four bytes a pixel, the square has 2 + 6 + 8 * 8 * 4 = 264 bytes of body
        // behind its selector.
        body.insert(body.end(), shape.parameters.begin(), shape.parameters.end());
        const Bytes pixels = apt::maskPixels(shape.side, shape.side, shape.mask);
        body.insert(body.end(), pixels.begin(), pixels.end());
        seed("fuzz_autopolygon", std::string(shape.name) + ".bin", 0, body);
    }
    // Run-length encoded: one run of 8 transparent pixels, one of 8 opaque.
    seed("fuzz_autopolygon", "rle.bin", 1 | 2,
         {3, 3, 0, 0, 0, 0, 16, 1, 0x87, 0, 0, 0, 0, 0x87, 0, 0, 255, 255});
}

} // namespace

// TMX maps as the map tests write them: every tile encoding, objects with
// points and properties, external tilesets (selector 1 carries one after
// "\n--tsx--\n"), a hexagonal map.
void tmxSeeds()
{
    using namespace testsupport;
    // Six cells for the 3x2 map. In TMX the top bits of a tile number are flip flags: 0x80000000
    // horizontal, 0x40000000 vertical, 0x20000000 diagonal. The cells therefore hold tile 1,
    // nothing, then 2, 3 and 4 flipped in one way each, and tile 5.
    const std::vector<uint32_t> gids = {1, 0, 0x80000002u, 0x40000003u, 0x20000004u, 5};
    const std::string tileset = tmxTileset(1, "ts", 8, 8, "t.png", 64, 64, "spacing=\"1\" margin=\"2\"",
                                           " <tile id=\"0\"><properties><property name=\"p\" value=\"1\"/>"
                                           "</properties></tile>\n");
    const struct {
        const char* name;
        TmxEncoding encoding;
    } encodings[] = {{"xml.tmx", TmxEncoding::Xml}, {"csv.tmx", TmxEncoding::Csv}, {"base64.tmx", TmxEncoding::Base64},
                     {"zlib.tmx", TmxEncoding::Zlib}, {"gzip.tmx", TmxEncoding::Gzip}};
    // Only the encoding of the tile data differs between these maps, so all five describe the same
    // layer.
    for (const auto& e : encodings)
        seed("fuzz_tmx", e.name, 0,
             bytesOf(tmxMap("orthogonal", 3, 2, 8, 8, tileset + tmxLayer("L", 3, 2, tmxData(gids, e.encoding, 3),
                                                                          "opacity=\"0.5\" x=\"1\""))));
    // The polygon's last point is a lone "3" without a second coordinate, next to two complete
    // points. The object carries a tile number, a rotation and a polygon at once, and the second
    // object has a polyline only.
    seed("fuzz_tmx", "objects.tmx", 0,
         bytesOf(tmxMap("isometric", 4, 10, 32, 32,
                        "<properties><property name=\"m\" value=\"1\"/></properties>\n"
                        "<objectgroup name=\"g\" x=\"0.5\" y=\"1\"><properties><property name=\"a\" value=\"b\"/>"
                        "</properties>\n <object name=\"a\" type=\"t\" gid=\"3\" x=\"10\" y=\"32\" width=\"20\" "
                        "height=\"16\" rotation=\"45\"><properties><property name=\"x\" value=\"9\"/></properties>"
                        "<polygon points=\"0,0 10,-5 3\"/></object>\n <object x=\"1\" y=\"2\"><polyline points=\"1,2 3,4\"/>"
                        "</object></objectgroup>\n")));
    // Three external tilesets start at tile numbers 1, 9 and 20, and the layer uses exactly those
    // numbers plus an empty cell, so each tileset is looked up. The tileset file's text follows
    // the marker line, which has to match the separator the target splits at.
    seed("fuzz_tmx", "external.tmx", 1,
         bytesOf(tmxMap("orthogonal", 2, 2, 8, 8,
                        "<tileset firstgid=\"1\" source=\"set.tsx\"/>\n<tileset firstgid=\"9\" source=\"fuzz.tsx\"/>\n"
                        "<tileset firstgid=\"20\" source=\"self.tsx\"/>\n" +
                            tmxLayer("L", 2, 2, tmxData({1, 9, 20, 0}, TmxEncoding::Csv, 2))) +
                 "\n--tsx--\n" + tmxTilesetFile("f", 8, 8, "f.png", 32, 32)));
    // The side length 6.9 is a fraction, where the map and tile sizes are whole numbers.
    seed("fuzz_tmx", "hex.tmx", 0,
         bytesOf(tmxMap("hexagonal", 2, 2, 14, 12, tileset + tmxLayer("H", 2, 2, tmxData({1, 2, 3, 4}, TmxEncoding::Zlib)),
                        "staggeraxis=\"x\" staggerindex=\"even\" hexsidelength=\"6.9\"")));
}

// Upload chunk streams as the upload tests send them: a single file, a
// three-chunk file raw and zlib, junk between headers, a corrupt body and
// names that leave the root (selector 1 plants links in the root).
void uploadSeeds()
{
    using testsupport::encodeChunk;
    using testsupport::UploadChunk;
    // The pattern for most of the other streams: junk, corrupt and names all use this chunk or a
    // changed copy of it.
    UploadChunk single;
    single.fileName = "src/main.lua";
    single.content = "print('hi')";
    single.modifiedTime = 1234;
    seed("fuzz_upload", "single.bin", 0, bytesOf(encodeChunk(single)));
    std::string multi;
    // Chunks count from 1 up to sum. The middle one is sent raw and the others packed, so a single
    // file mixes both forms, and the contents are 300 times '1', '2' and '3', which makes a wrong
    // order visible.
    for (int seq = 1; seq <= 3; ++seq) {
        UploadChunk chunk;
        chunk.fileName = "a/b/c.lua";
        chunk.seq = seq;
        chunk.sum = 3;
        chunk.content = std::string(300, static_cast<char>('0' + seq));
        chunk.zlib = seq != 2;
        multi += encodeChunk(chunk);
    }
    seed("fuzz_upload", "multi.bin", 0, bytesOf(multi));
    seed("fuzz_upload", "junk.bin", 0, bytesOf(std::string(24, 'J') + encodeChunk(single)));
    // Announces a packed body that unpacks to 64 bytes, but sends the 11 characters of the content
    // unpacked.
    UploadChunk corrupt = single;
    corrupt.zlib = true;
    corrupt.rawBody = true;
    corrupt.uncompressSize = 64;
    UploadChunk second = single;
    second.seq = 2;
    // The order matters: the broken chunk comes first, then one numbered 2, and a good single
    // chunk last, so the reader meets valid data again after the failure.
    seed("fuzz_upload", "corrupt.bin", 0, bytesOf(encodeChunk(corrupt) + encodeChunk(second) + encodeChunk(single)));
    std::string names;
    // All the names travel in one stream, seven chunks in a row. They cover a parent step, an
    // absolute path, a backslash, a drive letter, a path through a link, a link as the last part,
    // and parent steps in the middle of a path.
    for (const char* name : {"../up.lua", "/abs.lua", "a\\b", "c:x", "link/out.lua", "leaf", "x/../../y"}) {
        UploadChunk chunk = single;
        chunk.fileName = name;
        names += encodeChunk(chunk);
    }
    seed("fuzz_upload", "names.bin", 1, bytesOf(names));
}

// Responses for cc.XMLHttpRequest (flags byte, then the code and the bytes):
// a 200 with CRLF headers, a redirect chain, a 204, a failure without a
// status, and DES bodies of 16 and 13 bytes.
void xhrSeeds()
{
    // Puts the status in two bytes, high byte first, in front of the response: 200 becomes 0x00
    // 0xC8. The bytes are gathered in a std::string, which keeps both that zero and the zeros an
    // encrypted body may contain.
    auto response = [](int code, const std::string& bytes) {
        std::string text;
        text.push_back(static_cast<char>((code >> 8) & 0xFF));
        text.push_back(static_cast<char>(code & 0xFF));
        return bytesOf(text + bytes);
    };
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\n";
    // The flags here come to 2 + 4 = 6, and for the redirect below to 2 + 8 = 10. Bit 0 is set for
    // the two DES seeds alone.
    seed("fuzz_xhr_response", "ok.bin", 2 | (1 << 2), response(200, ok + "AB"));
    // Two header blocks in one response: the 302 with its blank line, then the 200 and the body.
    // The body starts after the second blank line, not the first.
    seed("fuzz_xhr_response", "redirect.bin", 2 | (2 << 2),
         response(200, "HTTP/1.1 302 Found\r\nLocation: http://h/b\r\n\r\n" + ok + "{}"));
    seed("fuzz_xhr_response", "nocontent.bin", 2, response(204, "HTTP/1.1 204 No Content\r\nX-A: 1\r\n\r\n"));
    // 0xFFFF is written as two 0xFF bytes and stands for a request that got no status; nothing
    // follows it.
    seed("fuzz_xhr_response", "refused.bin", 0, response(0xFFFF, ""));
    seed("fuzz_xhr_response", "missing.bin", 0, response(404, "HTTP/1.1 404 Not Found\r\n\r\nnope"));
    const std::string key = veved2d::responseDecryptionKey();
    // The text has 13 characters and DES works in blocks of 8 bytes, so the encrypted body fills
    // two blocks, 16 bytes. The next seed sends the 13 bytes unencrypted under the same flag, a
    // length that is not a whole number of blocks.
    seed("fuzz_xhr_response", "des16.bin", 3, response(200, ok + veved2d::DesCipher().encrypt("thirteen byte", key)));
    seed("fuzz_xhr_response", "des13.bin", 3, response(200, ok + "thirteen byte"));
}

// Scripts in each stored form of the script loader target (the selector's
// low bits), one with a UTF-8 mark, and language tables in both readers'
// forms.
void scriptAndLanguageSeeds()
{
    // Seeds hold the plain script, because fuzz_script_loader does the encrypting and scrambling
    // itself, as its selector tells it.
    const std::string script = "local t = {}\nfor i = 1, 3 do t[i] = i end\nreturn t\n";
    // 20 has its low two bits clear, so mode | 20 keeps the mode and gives 20 to 23. The target
    // draws its scramble arguments from the same byte: for 22 these are 22 >> 2 = 5 and 22 * 37 =
    // 814, cut to 46.
    for (uint8_t mode = 0; mode < 4; ++mode)
        seed("fuzz_script_loader", "script-" + std::to_string(mode), static_cast<uint8_t>(mode | 20), bytesOf(script));
    // Selector 1 encrypts the script together with its mark. The target then expects the text back
    // without those three bytes.
    seed("fuzz_script_loader", "script-bom", 1, bytesOf("\xEF\xBB\xBF" + script));

    seed("fuzz_language_tables", "set.csb", 0,
         bytesOf(testsupport::languageSet({{"hello", "text of hello"}, {"title", "text of title"}})));
    seed("fuzz_language_tables", "table.json", 1, bytesOf(R"({"hello": "Hallo", "title": 3, "a": "\u4e2d"})"));
}

// The scripts of the particle script tests; odd selectors for materials.
void puScriptSeeds()
{
    // Numbers the files, since the pairs supply only an extension and a text. A pair whose first
    // part is ".material" gets selector 1, and all others get 0.
    int n = 0;
    for (const auto& script : pu_script_test::seedScripts()) {
        const uint8_t selector = script.first == ".material" ? 1 : 0;
        seed("fuzz_pu_scripts", "script-" + std::to_string(n++), selector, bytesOf(script.second));
    }
    // Systems built and run: one technique per render type.
    for (const char* type : {"Billboard", "Box", "Sphere", "Beam", "RibbonTrail", "Entity"})
        seed("fuzz_pu_scripts", std::string("system-") + type, 2,
             bytesOf(std::string("system s\n{\n technique t\n {\n  visual_particle_quota 20\n  renderer ") + type
                     + "\n  {\n   mesh_name m.mesh\n   billboard_type perpendicular_self\n   max_elements 5\n  }\n"
                       "  emitter Point { emission_rate 100\n velocity 30 }\n }\n}\n"));
    // The count may start again at zero because these files have a prefix of their own and cannot
    // overwrite the "script-" ones.
    n = 0;
    for (const std::string& script : pu_script_test::componentScripts())
        seed("fuzz_pu_scripts", "components-" + std::to_string(n++), 2, bytesOf(script));
}

// 3D models: a binary file per version layout from the tests' writer, a
// text model and a Wavefront object (selector 0, 1, 2).
void modelSeeds()
{
    // Pairs of major and minor version. They go into the file name joined by an underscore, so {0,
    // 10} becomes "v0_10.c3b"; std::to_string takes the bytes as numbers, not as characters.
    const uint8_t versions[][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {1, 2}, {0, 10}};
    for (const auto& v : versions)
        seed("fuzz_models", "v" + std::to_string(v[0]) + "_" + std::to_string(v[1]) + ".c3b", 0,
             bytesOf(c3bwriter::sampleModel(v[0], v[1])));
    // One triangle with all its cross references: the node's part names mesh part "p", material
    // "m" and bone "b", and the animation names the same bone. Renaming one of them breaks the
    // link to the others. Some transforms are empty arrays where 16 numbers could stand.
    seed("fuzz_models", "model.c3t", 1, bytesOf(R"({"version": "0.6",
 "meshes": [{"attributes": [{"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"}],
   "vertices": [0,0,0, 1,0,0, 0,1,0], "parts": [{"id": "p", "indices": [0,1,2], "aabb": [0,0,0,1,1,0]}]}],
 "materials": [{"id": "m", "textures": [{"filename": "t.png", "type": "DIFFUSE", "wrapModeU": "REPEAT", "wrapModeV": "CLAMP"}]}],
 "nodes": [{"id": "n", "skeleton": false, "transform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1],
   "parts": [{"meshpartid": "p", "materialid": "m", "bones": [{"node": "b", "transform": []}]}],
   "children": [{"id": "c", "transform": []}]}],
 "skin": [{"bones": [{"node": "b", "bindshape": []}]}, {"id": "b", "tansform": [], "children": [{"id": "d", "tansform": []}]}],
 "animations": [{"id": "walk", "length": 1, "bones": [{"boneId": "b", "keyframes": [
   {"keytime": 0, "rotation": [0,0,0,1], "translation": [1,2,3], "scale": [1,1,1]}]}]}]})"));
    // Mixes the forms of a face line: positions only, before any material is chosen, and then a
    // quad with texture and normal indices. Object b goes back to material a and uses vertices
    // defined ahead of both objects.
    seed("fuzz_models", "model.obj", 2,
         bytesOf("mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nvt 0 0\nvt 1 1\n"
                 "o a\nf 1 2 3\nusemtl b\nf 1/1/1 2/2/1 3/2/1 4/1/1\no b\nusemtl a\nf 1 3 4\n"));
    // The same models built into 3D sprites (selectors 3 to 5).
    seed("fuzz_models", "sprite_v0_7.c3b", 3, bytesOf(c3bwriter::sampleModel(0, 7)));
    seed("fuzz_models", "sprite_v0_3.c3b", 3, bytesOf(c3bwriter::sampleModel(0, 3)));
    seed("fuzz_models", "sprite.obj", 5,
         bytesOf("mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\n"
                 "o a\nf 1 2 3\nusemtl a\nf 1/1 2/2 3/2 4/1\n"));
    // Animations sampled from a binary and a text file (selectors 6 and 7).
    seed("fuzz_models", "animation_v0_7.c3b", 6, bytesOf(c3bwriter::sampleModel(0, 7)));
    // The key times run 0, 0.5, 0.4, 1, so one is out of order, and only some keys carry a
    // rotation or a scale. A channel must therefore be sampled from fewer keys than the bone has.
    seed("fuzz_models", "animation.c3t", 7, bytesOf(R"({"version": "0.6", "animations": [{"id": "a", "length": 2,
 "bones": [{"boneId": "b", "keyframes": [{"keytime": 0, "translation": [0,0,0], "rotation": [0,0,0,1]},
   {"keytime": 0.5, "rotation": [0,0,0.7071,0.7071], "scale": [2,2,2]}, {"keytime": 0.4, "translation": [1,2,3]},
   {"keytime": 1, "translation": [4,5,6], "scale": [1,1,1]}]}]}]})"));
}

// Armature files from the tests' writer: new and old data versions, with a
// byte-order mark, listed sheets and a scaled copy; each loaded at once and
// through the loader thread.
// The skeleton and atlas of the tests: the skeleton alone, both, and a
// skeleton whose atlas is broken; 100,000 nested arrays (200 KB).
void skeletonSeeds()
{
    const std::string json = spinetest::skeletonJson();
    seed("fuzz_skeleton", "hero.json", 0, bytesOf(json));
    // Atlas and skeleton are parted by one zero byte. The atlas text is made a std::string first,
    // so that adding '\0' appends a character.
    seed("fuzz_skeleton", "hero-atlas", 1, bytesOf(std::string(spinetest::atlasText()) + '\0' + json));
    // Without the std::string around the literal, adding '\0' would be pointer arithmetic with
    // zero, and the separator would be missing from the file.
    seed("fuzz_skeleton", "bad-atlas", 1, bytesOf(std::string("region a\n") + '\0' + json));
    // The brackets balance, so the text is well formed and only its depth is unusual: a reader
    // that calls itself for each array goes 100,000 calls deep.
    seed("fuzz_skeleton", "nested", 0, bytesOf(std::string(100000, '[') + std::string(100000, ']')));
    // The animation lasts 1e-30 seconds and has an event at its start. If it loops, a frame of
    // 0.016 seconds spans about 1.6e28 rounds, so stepping round by round would not end in any
    // useful time.
    seed("fuzz_skeleton", "tiny-loop", 0,
         bytesOf(R"({"bones":[{"name":"root"}],"animations":[{"name":"a","duration":1e-30,)"
                 R"("events":[{"time":0,"name":"e"}]}]})"));
}

// One shape is changed step by step and written again after each change, so the order of the
// statements decides what a seed contains. Selector 0 loads at once, 1 goes through the loader
// thread and 2 also plays the result.
void armatureJsonSeeds()
{
    exportjson::Shape shape;
    const std::string text = exportjson::write(shape);
    seed("fuzz_armature_json", "new.ExportJson", 0, bytesOf(text));
    seed("fuzz_armature_json", "new-async.ExportJson", 1, bytesOf(text));
    seed("fuzz_armature_json", "bom.ExportJson", 0, bytesOf("\xEF\xBB\xBF" + text));
    seed("fuzz_armature_json", "new-played.ExportJson", 2, bytesOf(text));
    // An empty version stands for the oldest files. The second sheet name has no extension, for
    // code that looks for the dot.
    shape.version = "";
    shape.sheets = {"hero0.png", "nodot"};
    seed("fuzz_armature_json", "old.ExportJson", 0, bytesOf(exportjson::write(shape)));
    // Continues from the old shape: the two sheets set above are still listed here, and version,
    // scale and bone count change on top of them.
    shape.version = "0.5";
    shape.contentScale = "0.5";
    shape.bones = 1;
    seed("fuzz_armature_json", "mid-async.ExportJson", 1, bytesOf(exportjson::write(shape)));
    seed("fuzz_armature_json", "mid-played.ExportJson", 2, bytesOf(exportjson::write(shape)));
    const std::string displays =
        R"({"armature_data":[{"name":"a","version":1.0,"bone_data":[{"name":"b","display_data":[)"
        R"({"displayType":1,"name":"c"},{"displayType":2,"plist":"p.plist"},{"displayType":9},null]}]}],)"
        R"("animation_data":[{"name":"a","mov_data":[{"name":"m","lp":1,"sc":2,"mov_bone_data":[)"
        R"({"name":"b","frame_data":[{"fi":0,"twEP":[0.1,0.2,null]},[{"r":1}]]}]}]}]})";
    seed("fuzz_armature_json", "displays.ExportJson", 0, bytesOf(displays));
    // Built: an armature display naming its own armature.
    std::string own = displays;
    // Replaces the 10 characters of "name":"c" with a text of equal length. Display type 1 refers
    // to an armature by name, and the file's armature is called "a", so the armature now contains
    // itself. The searched text must stay in displays, as replace throws when find has found
    // nothing.
    own.replace(own.find(R"("name":"c")"), 10, R"("name":"a")");
    seed("fuzz_armature_json", "displays-played.ExportJson", 2, bytesOf(own));
    // Built: 2^12 nested armatures asked for by 2 KB, past the budget of
    // the build (every armature of the file is built, each under its own).
    const std::string fan = exportjson::fanOut("L", 12, 2);
    seed("fuzz_armature_json", "fan-out-played.ExportJson", 2, bytesOf(fan));
}

// XML armature files from the tests' writer: both attribute namings and a
// root without version, at once and through the loader thread; frames of
// every attribute, child frames against parents of several durations.
void armatureXmlSeeds()
{
    // As in the JSON seeds, the shape carries over from one write to the next: the unversioned
    // file still has the 5 bones set for version 1.5.
    armaturexml::Shape shape;
    const std::string text = armaturexml::write(shape);
    seed("fuzz_armature_xml", "new.xml", 0, bytesOf(text));
    seed("fuzz_armature_xml", "new-async.xml", 1, bytesOf(text));
    shape.version = "1.5";
    shape.bones = 5;
    seed("fuzz_armature_xml", "old.xml", 0, bytesOf(armaturexml::write(shape)));
    shape.version = "";
    shape.movements = 1;
    seed("fuzz_armature_xml", "unversioned-async.xml", 1, bytesOf(armaturexml::write(shape)));
    // Bone c has key frames of 3 + 3 and its parent p of 2 + 4 frames, both filling the movement's
    // 6. The child's second key therefore starts at frame 3, between the parent's keys at 0 and 2
    // and the end, so the parent's value has to be interpolated. A second, empty entry for p
    // follows.
    const std::string frames =
        R"(<?xml version="1.0"?><s version="2.0"><armatures><armature name="a"><b name="p"/>)"
        R"(<b name="c" parent="p" z="1"><d name="c.png"/><d isArmature="1" name="w"/></b></armature></armatures>)"
        R"(<animations><animation name="a"><mov name="m" dr="6" lp="0" twE="2"><b name="c" sc="2" dl="0.5">)"
        R"(<f veved2d_x="1" veved2d_y="2" kX="5" kY="-5" dr="3" bd="8" twE="NaN" twR="1" mov="m" evt="e" sd="s")"
        R"( sdE="t" tweenFrame="false"><colorTransform a="50" aM="10" rM="-20"/></f><f dr="3" kX="170"/></b>)"
        R"(<b name="p"><f veved2d_x="10" kX="30" kY="20" dr="2"/><f dr="4" kY="90"/></b><b name="p"/></mov>)"
        R"(</animation></animations><TextureAtlas><SubTexture name="t" veved2d_pX="16" veved2d_pY="8" width="32")"
        R"( height="0"><con><con_vt x="3" y="4"/></con></SubTexture></TextureAtlas></s>)";
    seed("fuzz_armature_xml", "frames.xml", 0, bytesOf(frames));
    seed("fuzz_armature_xml", "frames-async.xml", 1, bytesOf(frames));
}

// Binary armature files: twins of the JSON writer's shapes, stored and
// compressed, at once and through the loader thread; and their bodies alone
// after their area offsets, for the target to wrap.
void armatureBinarySeeds()
{
    const std::string t = "fuzz_armature_binary";
    exportjson::Shape shape;
    // The JSON text is the common source: fromJson turns it into a binary file, packed when its
    // second argument is true, and bodyOf later yields the same content without the outer file.
    const std::string text = exportjson::write(shape);
    seed(t, "new.csb", 0, bytesOf(armaturebinary::fromJson(text)));
    seed(t, "new-packed-async.csb", 1, bytesOf(armaturebinary::fromJson(text, true)));
    shape.version = "";
    shape.sheets = {"hero0.png", "nodot"};
    const std::string old = exportjson::write(shape);
    seed(t, "old.csb", 0, bytesOf(armaturebinary::fromJson(old)));
    // Leaves gaps on purpose in the lists: a display without a type, a contour point with x alone,
    // and a bare number among the points.
    const std::string keys =
        R"({"content_scale":0.5,"animation_data":[{"name":"a","mov_data":[{"name":"m","lp":1,"sc":2,)"
        R"("mov_bone_data":[{"name":"b","dl":1,"frame_data":[{"dr":2,"tweenFrame":1,"twEP":[0.1,0.2],)"
        R"("color":{"a":1,"r":2,"g":3}}]}]}]}],"armature_data":[{"classname":"A","version":1.6,"name":"a",)"
        R"("bone_data":[{"name":"b","color":{"a":1,"r":2,"g":3,"b":4},"display_data":[{"name":"s",)"
        R"("displayType":0,"skin_data":[{"x":1,"kX":2}]},{"name":"w","displayType":1},{"plist":"p.plist",)"
        R"("displayType":2},{"name":"x"}]}]}],"texture_data":[{"name":"t","pY":0.5,"contour_data":[)"
        R"({"vertex":[{"x":1,"y":2},{"x":3},5]}]}],"config_file_path":["s.png"]})";
    seed(t, "keys.csb", 0, bytesOf(armaturebinary::fromJson(keys)));
    // Puts the three area offsets, 32 bits each and low byte first, ahead of the body, which then
    // starts at byte 12. The order is attribute, node, string, and it has to match the order in
    // which the target takes them off.
    auto wrapped = [](const binarytree::Body& body) {
        Bytes bytes;
        appendLE32(bytes, body.attributeOffset);
        appendLE32(bytes, body.nodeOffset);
        appendLE32(bytes, body.stringOffset);
        bytes.insert(bytes.end(), body.bytes.begin(), body.bytes.end());
        return bytes;
    };
    // Bit 1 of the selector marks a bare body. Bit 0 adds the loader thread, as in the whole
    // files, and bit 2 packing, so the three seeds use 2, 2 + 4 = 6 and 2 + 1 = 3.
    seed(t, "new.body", 2, wrapped(armaturebinary::bodyOf(text)));
    seed(t, "old-packed.body", 6, wrapped(armaturebinary::bodyOf(old)));
    seed(t, "keys-async.body", 3, wrapped(armaturebinary::bodyOf(keys)));
}

// Serves three targets: the manifest reader, with one selector per manifest form, the zip
// extractor and the asset package. The last two take archives from zipArchive, always under
// selector 0.
void hotUpdateSeeds()
{
    const std::string m = "fuzz_manifest";
    // Puts odd values among valid ones: an asset that is a bare number, a size of 10.5, a download
    // state as number and as text, and search paths that step up, are absolute or are not strings.
    seed(m, "manifest", 0,
         bytesOf(R"({"version":"1.1","packageUrl":"http://127.0.0.1:1/files","remoteManifestUrl":"https://h/m",)"
                 R"("remoteVersionUrl":"https://h/v","engineVersion":"3","groupVersions":{"g":"2","h":1},)"
                 R"("assets":{"a.txt":{"md5":"0cc175b9c0f1b6a831c399e269772661","size":1},)"
                 R"("b":{"md5":"x","path":"sub/b.png","compressed":true,"size":10.5,"downloadState":1},)"
                 R"("c":{"downloadState":"2"},"d":5},"searchPaths":["x","y/","../up","/abs",3]})"));
    seed(m, "version", 1, bytesOf(R"({"version":"1.0.0.0.5","remoteManifestUrl":"https://h/m"})"));
    seed(m, "states", 2, bytesOf(R"({"version":"beta","assets":{"a":{"md5":"1","downloadState":0}}})"));
    const std::string z = "fuzz_zip_extract";
    seed(z, "plain", 0, zipArchive({{"dir/", ""}, {"dir/one.txt", "one"}, {"two.txt", "two"}}));
    seed(z, "parent", 0, zipArchive({{"../evil.txt", "out"}}));
    seed(z, "absolute", 0, zipArchive({{"/evil.txt", "out"}, {"a\\..\\..\\b", "x"}}));
    Bytes crc = zipArchive({{"crc.txt", "content"}});
    // The local header takes 30 bytes and the name "crc.txt" 7, so index 37 is the first byte of
    // the content. Flipping one bit turns 'c' into 'C', while the stored checksum still belongs to
    // "content". As the data is not compressed, only the checksum can reveal the change.
    crc[30 + 7] ^= 0x20;
    seed(z, "crc", 0, crc);
    const std::string a = "fuzz_assets_package";
    seed(a, "nested", 0, zipArchive({{"a/b/c.txt", "deep"}, {"top.txt", "top"}, {"old.txt", "new"}}));
    // Uses "old.txt" as a folder, where the other archives for this target have a file of that
    // name.
    seed(a, "replace", 0, zipArchive({{"old.txt/", ""}, {"old.txt/x", "x"}}));
    // The name that leaves the folder comes second, after an ordinary entry, so the reader has
    // already met something valid when it has to refuse.
    seed(a, "parent", 0, zipArchive({{"old.txt", "new"}, {"../outside.txt", "x"}}));
    seed(a, "absolute", 0, zipArchive({{"old.txt", "new"}, {"/abs.txt", "x"}}));
    seed(a, "crc", 0, crc);
    seed(a, "staging-name", 0, zipArchive({{"old.txt", "new"}, {"staging/x", "x"}}));
}

// The writer's navigation files, cut ones among them, and codec streams.
void navMeshSeeds()
{
    const auto file = testsupport::navmesh::buildTileCacheFile();
    seed("fuzz_navmesh", "tiles.bin", 0, bytesOf(file.bytes));
    // Ends 30 bytes into the second record, so the first tile is complete and the next one breaks
    // off.
    seed("fuzz_navmesh", "tiles-cut.bin", 0, bytesOf(file.bytes.substr(0, file.recordOffsets[1] + 30)));
    seed("fuzz_navmesh", "offmesh.gset", 1, bytesOf(testsupport::navmesh::offMeshText()));
    // Lines that differ from the writer's form: leading blanks, a missing last field, far too few
    // numbers, and "nan" in place of a number.
    seed("fuzz_navmesh", "offmesh-more.gset", 1,
         bytesOf("  c 23 0 12 27 1 12 0.5 1 0 1\r\nc 2 0 2 2 0 8 0.3 0\nc 1 2 3\nc 1 2 3 4 5 6 nan\n"));
    // A tile record's compressed layer, and a level 2 stream.
    const size_t at = file.recordOffsets[0] + 8 + 56;
    // Skips 8 + 56 = 64 bytes of headers in the first record and runs to the start of the second.
    // Both positions count from the start of the file, so their difference is the length; it is
    // unsigned, and the first record must be longer than 64 bytes for it to make sense.
    seed("fuzz_navmesh", "layer.lz", 2, bytesOf(file.bytes.substr(at, file.recordOffsets[1] - at)));
    Bytes level2 = {0x20, 'z', 0xE0, 255, 36, 0x00};
    seed("fuzz_navmesh", "level2.lz", 2, level2);
}

// Builder documents (no selector byte): every property type, tracks of each
// animated kind, both channels, a nested record naming the document itself,
// and a script-controlled variant.
void ccbiSeeds()
{
    namespace ccbi = testsupport::ccbi;
    // These documents are written without seed, which would put a selector byte in front of them,
    // so the directory has to be made here.
    const std::string dir = g_root + "/fuzz_ccbi";
    ::mkdir(dir.c_str(), 0755);
    // The stream is a temporary, so the file is flushed and closed at the end of the statement.
    // Writing a std::string copies its whole length, zero bytes included.
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
    };
    testsupport::CcbiDocument doc;
    testsupport::CcbiSequence seq;
    seq.name = "main";
    seq.duration = 1.5f;
    // Refers to the second sequence by its id, which is set to 1 below. The two numbers have to
    // stay equal for the chain to lead anywhere.
    seq.chained = 1;
    seq.callbacks.push_back({0.25f, "onHit", 1});
    seq.callbacks.push_back({0.5f, "onOwner", 2});
    seq.sounds.push_back({0.75f, "missing.wav", 1, 0, 1});
    testsupport::CcbiSequence next;
    next.name = "next";
    next.id = 1;
    next.duration = 0.5f;
    doc.sequences = {seq, next};
    doc.autoPlay = 0;
    testsupport::CcbiNode sprite;
    sprite.className = "CCSprite";
    sprite.memberTarget = 2;
    sprite.memberName = "hero";
    // The first argument is the sequence the track belongs to. All tracks of this node are in
    // sequence 0 except the displayFrame one, which is in sequence 1 and has its second key at
    // 0.5, the end of that sequence.
    sprite.track(0, ccbi::track("position", 0, {ccbi::key(0, ccbi::pair(1, 2)), ccbi::key(1, ccbi::pair(30, 4), 3, 2)}));
    sprite.track(0, ccbi::track("scale", 4, {ccbi::key(0, ccbi::pair(1, 1), 0), ccbi::key(1, ccbi::pair(2, 3), 5, 0.3f)}));
    sprite.track(0, ccbi::track("rotation", 5, {ccbi::key(0, ccbi::number(0), 11), ccbi::key(1, ccbi::number(90))}));
    sprite.track(0, ccbi::track("opacity", 12, {ccbi::key(0.5f, ccbi::byteValue(10))}));
    sprite.track(0, ccbi::track("color", 13, {ccbi::key(0, ccbi::color(1, 2, 3)), ccbi::key(1, ccbi::color(4, 5, 6), 8)}));
    sprite.track(0, ccbi::track("visible", 9, {ccbi::key(0, ccbi::boolValue(true)), ccbi::key(1, ccbi::boolValue(false))}));
    sprite.track(0, ccbi::track("skew", 27, {ccbi::key(0, ccbi::pair(0, 0)), ccbi::key(1, ccbi::pair(5, 5), 13)}));
    sprite.track(1, ccbi::track("displayFrame", 10, {ccbi::key(0, ccbi::frame("", "image.png")), ccbi::key(0.5f, ccbi::frame("", "nothing.png"))}));
    sprite.add(ccbi::position("position", 10, 20, 4))
        .add(ccbi::scale("scale", 1, 1, 1))
        .add(ccbi::degrees("rotation", 5))
        .add(ccbi::byte("opacity", 200))
        .add(ccbi::color3("color", 9, 9, 9))
        .add(ccbi::spriteFrame("displayFrame", "", "image.png"))
        .add(ccbi::flip("flip", true, false))
        .add(ccbi::blendFunc("blendFunc", 1, 771))
        .add(ccbi::floatPair("skew", 1, 2))
        .add(ccbi::onPlatform(ccbi::size("contentSize", 50, 50, 1), 2));
    testsupport::CcbiNode label;
    label.className = "CCLabelTTF";
    label.add(ccbi::text(19, "fontName", "Arial"))
        .add(ccbi::scaledFloat("fontSize", 12, 1))
        .add(ccbi::enumerated("horizontalAlignment", 1))
        .add(ccbi::size("dimensions", 40, 20, 3))
        .add(ccbi::text(18, "string", "hi"));
    testsupport::CcbiNode particles;
    particles.className = "CCParticleSystemQuad";
    particles.add(ccbi::enumerated("emitterMode", 1))
        .add(ccbi::integer("totalParticles", 20))
        .add(ccbi::floatRange("life", 1, 0.5f))
        .add(ccbi::colorRange("startColor", {1, 0, 0, 1, 0, 0, 0, 0}))
        .add(ccbi::texture("texture", "image.png"));
    testsupport::CcbiNode nine;
    nine.className = "CCScale9Sprite";
    nine.add(ccbi::spriteFrame("spriteFrame", "", "image.png")).add(ccbi::size("preferedSize", 30, 30, 5));
    testsupport::CcbiNode menu;
    menu.className = "CCMenu";
    testsupport::CcbiNode item;
    item.className = "CCMenuItemImage";
    item.add(ccbi::menuCallback("block", "onPress", 1)).add(ccbi::spriteFrame("normalSpriteFrame", "", "image.png"));
    menu.child(item);
    testsupport::CcbiNode button;
    button.className = "CCControlButton";
    button.add(ccbi::text(24, "title|1", "go"))
        .add(ccbi::controlCallback("ccControl", "onTap", 2, 32))
        .add(ccbi::size("preferedSize", 40, 20));
    testsupport::CcbiNode scroll;
    scroll.className = "CCScrollView";
    scroll.add(ccbi::size("contentSize", 40, 40)).add(ccbi::enumerated("direction", 1)).add(ccbi::boolean("bounces", true));
    testsupport::CcbiNode nested;
    nested.className = "CCBFile";
    nested.add(ccbi::nestedFile("ccbFile", "doc")).extra(ccbi::degrees("rotation", 3));
    testsupport::CcbiNode gradient;
    gradient.className = "CCLayerGradient";
    gradient.add(ccbi::color3("startColor", 1, 2, 3)).add(ccbi::point("vector", 0, 1)).add(ccbi::animation("animation", "a.plist", "walk"));
    doc.root.className = "CCLayer";
    doc.root.add(ccbi::size("contentSize", 100, 100))
        .add(ccbi::integer("counter", 5))
        .add(ccbi::boolean("isTouchEnabled", true))
        .add(ccbi::point("anchorPoint", 0.5f, 0.5f, 3))
        .extra(ccbi::degrees("rotation", 0));
    // Every node is complete before it is handed to its parent, and item was given to menu earlier
    // in the same way. The result therefore does not depend on whether child copies the node.
    doc.root.child(sprite).child(label).child(particles).child(nine).child(menu).child(button).child(scroll).child(nested).child(gradient);
    write("features", doc.encode());
    // Only this flag changes between the two encodings, so both files describe the same nodes.
    doc.scriptControlled = true;
    write("script-controlled", doc.encode());
    testsupport::CcbiDocument small;
    small.root.child(testsupport::CcbiNode());
    write("small", small.encode());
    // A document naming itself, and one naming each copy of itself twice.
    testsupport::CcbiDocument self;
    testsupport::CcbiNode file;
    file.className = "CCBFile";
    file.add(ccbi::nestedFile("ccbFile", "doc"));
    // Two references in each document mean that nesting doubles at every level: unlimited, level
    // 10 would hold 2^10 = 1024 copies.
    self.root.child(file).child(file);
    write("self-nesting", self.encode());
    testsupport::CcbiDocument fan;
    // Eight names, each attached twice, give the root 16 nested files. If each of those is again
    // this document, the second level already has 16 * 16 = 256.
    for (int i = 0; i < 8; ++i) {
        testsupport::CcbiNode copy;
        copy.className = "CCBFile";
        copy.add(ccbi::nestedFile("ccbFile", "doc" + std::to_string(i)));
        fan.root.child(copy).child(copy);
    }
    write("fan-out", fan.encode());
}

// Studio scenes: the sample .csd converted in memory (fuzz_csb takes the
// buffer as it is), and a language XML.
// A .csd converted in memory, as a fuzz_csb seed.
void csbSeed(const std::string& csd, const std::string& name)
{
    // The parameter csd is the path of a .csd file, not its text. When the conversion gives no
    // builder, nothing is written and no error is reported.
    auto* converter = vevedstudio::CsbConverter::getInstance();
    if (flatbuffers::FlatBufferBuilder* b = converter->buildFromCsdForSimulator(csd)) {
        const std::string dir = g_root + "/fuzz_csb";
        ::mkdir(dir.c_str(), 0755);
        // Written without a selector byte. The bytes lie in the builder's own buffer, so they must
        // be written before releaseBuilder is called.
        std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b->GetBufferPointer()), static_cast<std::streamsize>(b->GetSize()));
        converter->releaseBuilder();
    }
}

// A scene of two shared levels of `fanOut` nodes (fanOut^2 nodes from a
// few kilobytes), or, with `projects`, a root naming the target's copies of
// its input ("doc0.csb" to "doc7.csb") twice each.
std::string sharedScene(int fanOut, bool projects)
{
    using namespace vevedstudio::csb;
    // FlatBuffers grows from the leaves to the root: whatever a table refers to must be finished
    // first, and a string or vector cannot be started while a table is open. That fixes the order
    // of the steps in the lambdas and below.
    flatbuffers::FlatBufferBuilder b(1024);
    // Creates name, children and options first and the node table last, and returns its offset,
    // not a pointer. An offset may be used by several parents, which the shared scene below
    // depends on.
    auto node = [&b](const char* cls, flatbuffers::Offset<void> data,
                     const std::vector<flatbuffers::Offset<CsbNodeTree>>& kids) {
        auto name = b.CreateString(cls);
        auto children = b.CreateVector(kids);
        auto options = CreateCsbOptions(b, flatbuffers::Offset<CsbOptionsData>(data.o));
        return CreateCsbNodeTree(b, name, children, options);
    };
    // Union drops the table's type, because the options hold one of several kinds of data. The
    // node lambda puts the base type back on.
    auto props = [&b] {
        auto name = b.CreateString("n");
        return CreateCsbNodeProps(b, name).Union();
    };
    flatbuffers::Offset<CsbNodeTree> root;
    if (projects) {
        std::vector<flatbuffers::Offset<CsbNodeTree>> kids;
        // i / 2 names every document twice in a row: doc0, doc0, doc1, doc1 and so on up to doc7.
        // fanOut plays no part in this branch.
        for (int i = 0; i < 16; ++i) {
            auto file = b.CreateString("doc" + std::to_string(i / 2) + ".csb");
            kids.push_back(node("ProjectNode", CreateCsbProjectNodeProps(b, 0, file, 1).Union(), {}));
        }
        root = node("Node", props(), kids);
    } else {
        // leaf and mid are stored once, and the vectors just repeat their offsets. With fanOut 300
        // the two vectors take about 2 * 300 * 4 = 2400 bytes, yet a reader that walks the tree
        // visits 300 * 300 = 90,000 leaves.
        auto leaf = node("Node", props(), {});
        auto mid = node("Node", props(), std::vector<flatbuffers::Offset<CsbNodeTree>>(size_t(fanOut), leaf));
        root = node("Node", props(), std::vector<flatbuffers::Offset<CsbNodeTree>>(size_t(fanOut), mid));
    }
    b.Finish(CreateCsbFile(b, 0, 0, 0, root));
    // Copies the finished buffer, since the builder and its memory are gone once the function
    // returns.
    return std::string(reinterpret_cast<const char*>(b.GetBufferPointer()), b.GetSize());
}

// The conversions come first for two reasons: csbSeed creates the fuzz_csb directory, which the
// direct writes further down need, and sample.csb is read back to make a variant of it.
void csbSeeds(const std::string& fixtures)
{
    csbSeed(fixtures + "/studio/widgets.csd", "widget-fixture.csb");
    csbSeed(fixtures + "/studio/sample.csd", "sample.csb");
    {
        // The sample with its first "Sprite" class named "Widget".
        std::ifstream in(g_root + "/fuzz_csb/sample.csb", std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = bytes.find("Sprite");
        if (at != std::string::npos) {
            // Old and new name both have 6 letters, so no offset inside the buffer moves and the
            // file stays readable; only the class name disagrees with the data stored beside it.
            bytes.replace(at, 6, "Widget");
            std::ofstream(g_root + "/fuzz_csb/widget-rename.csb", std::ios::binary | std::ios::trunc) << bytes;
        }
    }
    std::ofstream(g_root + "/fuzz_csb/shared-subtree.csb", std::ios::binary | std::ios::trunc) << sharedScene(300, false);
    std::ofstream(g_root + "/fuzz_csb/nested-copies.csb", std::ios::binary | std::ios::trunc) << sharedScene(0, true);
    csbSeed(fixtures + "/studio/scene3d.csd", "scene3d.csb");
    {
        // Two inner-action frames jumping their action to each other, as
        // the converter writes the file.
        const std::string csd = g_root + "/inner-bounce.csd";
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the converter opens it. The file lies in the corpus root, outside the targets'
        // directories, and is deleted after the conversion.
        std::ofstream(csd, std::ios::binary | std::ios::trunc) << testsupport::innerBounceCsd();
        vevedstudio::CsbConverter::getInstance()->convertCsdToCsbFile(csd, g_root + "/fuzz_csb/inner-bounce.csb");
        std::remove(csd.c_str());
    }
    // Three entries: a complete one, one with an empty text, and one without a key whose text
    // contains an escaped ampersand.
    seed("fuzz_csd", "language.xml", 2,
         bytesOf("<root><language><key>hi</key><zh>ni hao</zh></language><language><key>k</key><zh/></language>"
                 "<language><zh>x &amp; y</zh></language></root>"));
    seed("fuzz_csd", "animation.csd", 1,
         bytesOf("<GameFile><Content><Content><Animation Duration=\"9\"><Timeline ActionTag=\"1\" "
                 "Property=\"Position\"><PointFrame FrameIndex=\"2\" X=\"1\"><EasingData Type=\"-1\"><Points>"
                 "<PointF X=\"0.5\"/></Points></EasingData></PointFrame></Timeline><Timeline Property=\"FileData\">"
                 "<TextureFrame><TextureFile Type=\"MarkedSubImage\" Path=\"a.png\" Plist=\"s.plist\"/>"
                 "</TextureFrame></Timeline></Animation><AnimationList><AnimationInfo Name=\"a\" EndIndex=\"9\"/>"
                 "</AnimationList><ObjectData ctype=\"GameLayerObjectData\"><Children><N ctype=\"ProjectNodeObjectData\">"
                 "<FileData Path=\"sub.csd\"/></N><N ctype=\"SimpleAudioObjectData\" Volume=\"0.8\"/>"
                 "<N ctype=\"ArmatureNodeObjectData\"/><N ctype=\"GameMapObjectData\"/><N ctype=\"ParticleObjectData\"/>"
                 "</Children></ObjectData></Content></Content></GameFile>"));
}

// Older editors' binary files: a GUI file with its animation, and a scene
// whose members sit where the scene reader reads them by position (root
// children 11, 13 and 15; an object's 1, 12 and 13; a component's 1, 2, 4).
void binarySceneSeeds()
{
    const std::string gui = R"({"version":"1.2.0.0","designWidth":"40","designHeight":"30","textures":["s.plist"],)"
                            R"("widgetTree":{"classname":"Panel","options":{"name":"root","width":"40"},"children":[)"
                            R"({"classname":"Button","options":{"name":"b","customProperty":"{}"},"children":[]},)"
                            R"({"classname":"PageView","options":{},"children":[{"classname":"Panel","options":{}}]}]},)"
                            R"("animation":{"actionlist":[{"name":"a","loop":"1","unittime":"0.1","actionnodelist":[]}]}})";
    seed("fuzz_binary_scenes", "gui.bin", 0, bytesOf(binarytree::writeJson(gui)));
    seed("fuzz_binary_scenes", "gui-compressed.bin", 2, bytesOf(binarytree::writeJson(gui, true)));
    const std::string component = R"({"p0":"","classname":"CCComAttribute","name":"a","fileData":)"
                                  R"({"path":"a.json","plistFile":"","resourceType":"0"}})";
    // The filler "p3" pushes fileData to position 4, counting from 0.
    const std::string sprite = R"({"p0":"","classname":"CCSprite","name":"s","p3":"","fileData":)"
                               R"({"path":"a.png","plistFile":"s.plist","resourceType":"1"},"loop":"0"})";
    // Position counts here, not the name. p0, classname, x, y, visible and objecttag take 0 to 5,
    // the loop fills 6 to 11, and gameobjects and components land on 12 and 13. Adding a member
    // means taking out a filler.
    std::string object = R"({"p0":"","classname":"CCNode","x":"3","y":"4","visible":"1","objecttag":"1",)";
    for (int i = 6; i < 12; ++i)
        object += "\"p" + std::to_string(i) + "\":\"\",";
    object += R"("gameobjects":[],"components":[)" + sprite + "," + component + "]}";
    // The same for the root: name is 0, the loop fills 1 to 10, gameobjects is 11, p12 fills a
    // gap, Triggers is 13, p14 fills another, and components is 15.
    std::string scene = R"({"name":"root",)";
    for (int i = 1; i < 11; ++i)
        scene += "\"p" + std::to_string(i) + "\":\"\",";
    scene += R"("gameobjects":[)" + object + R"(],"p12":"","Triggers":[{"id":"1","events":[{"id":"2"}]}],)"
             R"("p14":"","components":[)" + component + "]}";
    seed("fuzz_binary_scenes", "scene.bin", 1, bytesOf(binarytree::writeJson(scene)));
}

// Older interface files: a widget tree as a binary file (stored and
// compressed) and as a JSON dictionary; and widget .csd objects for the
// scene converter and loader.
void uiFileSeeds()
{
    const std::string json = R"({"classname":"Button","name":"b","width":"40","height":"20","visible":"1",)"
                             R"("scale9Enable":"1","text":"hi","normalData":{"path":"n.png","plistFile":"",)"
                             R"("resourceType":"0"},"layoutParameter":{"type":"2","align":"3"},"colorR":"9",)"
                             R"("children":[{"classname":"ListView","direction":"1","innerWidth":"90",)"
                             R"("backGroundImageData":{"path":"bg.png","plistFile":"","resourceType":"1"}}]})";
    // The same tree in both storage forms, with bit 1 of the selector set for the compressed one.
    seed("fuzz_ui_files", "stored.bin", 0, bytesOf(binarytree::writeJson(json)));
    seed("fuzz_ui_files", "compressed.bin", 2, bytesOf(binarytree::writeJson(json, true)));
    seed("fuzz_ui_files", "widget.json", 1,
         bytesOf(R"({"name":"w","width":30,"height":10,"scale9Enable":true,"fileNameData":{"path":"a.png",)"
                 R"("resourceType":0},"text":"t","percent":40,"layoutParameter":{"type":1,"gravity":2},)"
                 R"("adaptScreen":false,"colorG":4,"anchorPointY":0.2,"innerWidth":80,"direction":2})"));
    // Used twice: as .csd text for the scene converter's target, and converted to a binary scene
    // for fuzz_csb.
    const std::string widgets =
        R"(<GameFile><Content><Content><ObjectData ctype="GameNodeObjectData"><Children>)"
        R"(<N ctype="ButtonObjectData" ButtonText="b" Scale9Enable="True"><Size X="40" Y="20"/>)"
        R"(<NormalFileData Type="Normal" Path="n.png"/></N><N ctype="CheckBoxObjectData" CheckedState="True"/>)"
        R"(<N ctype="SliderObjectData" PercentInfo="30"/><N ctype="ImageViewObjectData"/>)"
        R"(<N ctype="LoadingBarObjectData" ProgressType="Right_To_Left"/><N ctype="TextObjectData" )"
        R"(IsCustomSize="True" LabelText="t"/><N ctype="TextAtlasObjectData"/><N ctype="TextBMFontObjectData"/>)"
        R"(<N ctype="TextFieldObjectData" MaxLengthEnable="True"/><N ctype="PanelObjectData" ComboBoxIndex="2"/>)"
        R"(<N ctype="ScrollViewObjectData" ScrollDirectionType="Vertical"/><N ctype="PageViewObjectData"/>)"
        R"(<N ctype="ListViewObjectData" DirectionType="Vertical"/></Children></ObjectData></Content></Content>)"
        R"(</GameFile>)";
    seed("fuzz_csd", "widgets.csd", 1, bytesOf(widgets));
    // csbSeed takes a path, so the text needs a file for a moment. The inner block closes the
    // stream before the conversion reads it, and the file is removed afterwards.
    const std::string csd = g_root + "/widgets.csd.tmp";
    {
        std::ofstream out(csd, std::ios::binary | std::ios::trunc);
        out << widgets;
    }
    csbSeed(csd, "widgets.csb");
    std::remove(csd.c_str());
}

// Studio triggers and UI action nodes, as JSON text and as older binary
// trees (the selector's bit 0), triggers also for the Lua engine (bit 1).
void studioPeripherySeeds()
{
    const std::string triggers =
        R"({"Triggers":[{"id":1,"events":[{"id":0},{"id":1}],"conditions":[{"classname":"FuzzCondition",)"
        R"("dataitems":[{"key":"speed","value":2},{"key":"name","value":"x"}]}],"actions":[{"classname":)"
        R"("FuzzAction","dataitems":[{"key":"remove","value":1}]}]},{"id":2,"events":[{"id":2}],"actions":)"
        R"([{"classname":"FuzzAction","remove":2}]}]})";
    seed("fuzz_triggers", "json", 0, bytesOf(triggers));
    seed("fuzz_triggers", "json-lua", 2, bytesOf(triggers));
    // Thirteen fillers, f0 to f12, put Triggers at position 13, the same place it has in the root
    // of the binary scene above.
    std::string scene = "{";
    for (int i = 0; i < 13; ++i)
        scene += "\"f" + std::to_string(i) + "\":0,";
    scene += R"("Triggers":[{"id":3,"events":[{"id":3}],"conditions":[{"classname":"FuzzCondition",)"
             R"("dataitems":[{"key":"rate","value":2.5}]}],"actions":[{"classname":"FuzzAction",)"
             R"("dataitems":[{"key":"remove","value":3}]}]}]})";
    seed("fuzz_triggers", "binary", 1, bytesOf(binarytree::writeJson(scene)));
    // Combines the Lua bit with the binary bit, 2 + 1 = 3, and is also the compressed form, while
    // the seed before it is stored.
    seed("fuzz_triggers", "binary-lua", 3, bytesOf(binarytree::writeJson(scene, true)));

    // The second node lists frame 5 before frame 2, and its frames have a rotation only, so a
    // reader meets unsorted frames as well as missing values.
    const std::string entries =
        R"([{"ActionTag":1,"actionframelist":[{"frameid":0,"positionx":1,"positiony":2,"opacity":10,)"
        R"("colorr":1,"colorg":2,"colorb":3},{"frameid":10,"tweenType":1,"tweenParameter":[0.1,0.2],)"
        R"("scalex":2,"scaley":3,"rotation":90}]},{"ActionTag":3,"actionframelist":[{"frameid":5,)"
        R"("rotation":30},{"frameid":2,"rotation":10}]}])";
    seed("fuzz_ui_action_nodes", "json", 12, bytesOf(entries));
    seed("fuzz_ui_action_nodes", "binary", 13, bytesOf(binarytree::writeJson(entries)));
}

// JSON scenes (selector 0), JSON timelines (1), GUI files (2) and scene-editor
// files (3).
void jsonFileSeeds()
{
    // A scene naming the target's copies of its input, "doc0.json" to "doc7.json".
    std::string subGraphs;
    // The comma goes in front of every element but the first, since JSON allows none at the end.
    // As in sharedScene, i / 2 names each of the eight copies twice.
    for (int i = 0; i < 16; ++i)
        subGraphs += std::string(i ? "," : "") + R"({"classname":"SubGraph","options":{"fileName":"doc)" +
                     std::to_string(i / 2) + R"(.json"}})";
    seed("fuzz_json_files", "nested-copies.json", 0,
         bytesOf(R"({"nodeTree":{"classname":"Node","options":{},"children":[)" + subGraphs + "]}}"));
    // The opacity of 300 lies beyond what a byte can hold. The children mix plain nodes, widgets
    // with widgets inside them, a nested file and a map given as text.
    seed("fuzz_json_files", "scene.json", 0,
         bytesOf(R"({"veved2dVersion":"1.0","textures":["a.plist"],"nodeTree":{"classname":"Node","options":)"
                 R"({"visible":true,"x":3,"opacity":300,"colorR":7,"actionTag":4,"components":[{"componentType":)"
                 R"("ComAudio","componentName":"m","comAudioFilePath":"a.ogg"}]},"children":[{"classname":)"
                 R"("Sprite","options":{"fileName":"s.png","flipX":true}},{"classname":"Button","options":)"
                 R"({"classname":"Button","width":10,"height":10},"children":[{"classname":"ImageView","options":)"
                 R"({"classname":"ImageView","x":1}}]},{"classname":"PageView","options":{"classname":"PageView"},)"
                 R"("children":[{"classname":"Panel","options":{"classname":"Panel"}}]},{"classname":"ListView",)"
                 R"("options":{"classname":"ListView"},"children":[{"classname":"Text","options":)"
                 R"({"classname":"Text","text":"t"}}]},{"classname":"SubGraph","options":{"fileName":"x.json"}},)"
                 R"({"classname":"TMXTiledMap","options":{"tmxString":"<map/>","resourcePath":"."}}]}})"));
    seed("fuzz_json_files", "timeline.json", 1,
         bytesOf(R"({"action":{"duration":30,"speed":0.5,"timelines":[{"frameType":"PositionFrame",)"
                 R"("actionTag":1,"frames":[{"frameIndex":0,"tween":true,"x":1},{"frameIndex":30}]}]}})"));
    // The action's tag 3 equals the button's tag, which ties the animation to that widget; change
    // one and the action has nothing to move.
    seed("fuzz_json_files", "gui.json", 2,
         bytesOf(R"({"version":"1.2.0.0","designWidth":40,"designHeight":30,"widgetTree":{"classname":"Panel",)"
                 R"("options":{"name":"root","width":40,"height":30},"children":[{"classname":"Button",)"
                 R"("options":{"name":"b","x":5,"tag":3},"children":[]},{"classname":"PageView","options":{},)"
                 R"("children":[{"classname":"Panel","options":{}}]}]},"animation":{"actionlist":[{"name":"a",)"
                 R"("loop":true,"unittime":0.1,"actionnodelist":[{"ActionTag":3,"actionframelist":[{"frameid":0,)"
                 R"("positionx":1},{"frameid":10,"positionx":9}]}]}]}})"));
    seed("fuzz_json_files", "scene-editor.json", 3,
         bytesOf(R"({"name":"root","objecttag":1,"gameobjects":[{"classname":"CCNode","name":"n","objecttag":2,)"
                 R"("x":3,"components":[{"classname":"CCSprite","name":"s","fileData":{"path":"a.png",)"
                 R"("resourceType":0}},{"classname":"CCComAttribute","name":"a","comAttribute":{"k":1}}],)"
                 R"("gameobjects":[]}],"Triggers":[{"id":1,"events":[{"id":2}]}]})"));
}

// Apart from the root, the seed functions do not depend on one another: each makes the directories
// it writes to, so their order is free. A wrong number of arguments ends with status 2 before
// anything is created.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus root> <test fixtures>\n");
        return 2;
    }
    // Has to be set, and its directory made, before the first seed function, since those create
    // only the level below. The parent of the corpus root must exist already.
    g_root = argv[1];
    ::mkdir(g_root.c_str(), 0755);
    imageSeeds();
    bufferSeeds();
    protocalSeeds();
    fixtureSeeds(argv[2]);
    animationSeeds();
    materialSeeds();
    particleSeeds();
    fntSeeds();
    ttfSeeds();
    autopolygonSeeds();
    tmxSeeds();
    uploadSeeds();
    xhrSeeds();
    scriptAndLanguageSeeds();
    puScriptSeeds();
    modelSeeds();
    armatureJsonSeeds();
    armatureXmlSeeds();
    armatureBinarySeeds();
    skeletonSeeds();
    hotUpdateSeeds();
    navMeshSeeds();
    ccbiSeeds();
    csbSeeds(argv[2]);
    uiFileSeeds();
    binarySceneSeeds();
    studioPeripherySeeds();
    jsonFileSeeds();
    return 0;
}
