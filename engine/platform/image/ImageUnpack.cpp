// Unpacking of compressed images under the bound their own header declares.

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Log.h"
#include "engine/base/codecs/ZipUtils.h"
#include "engine/platform/image/ETC1.h"
#include "engine/platform/image/Image.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace veved2d {

namespace image_unpack_detail {

// The part of the stream kept and read first.
constexpr size_t kHeadBytes = 1u << 20;
// The window the rest goes through while only the size is looked for.
constexpr size_t kWindowBytes = 64u * 1024;
// Room past the pixels for metadata.
constexpr uint64_t kMetadataBytes = 1u << 20;
// Twice the pixels at 8 bytes each (16-bit RGBA, the widest pixel).
constexpr uint64_t kBytesPerStatedPixel = 16;
// A TIFF directory holds at most this many entries here.
constexpr uint32_t kMaxTiffEntries = 4096;

// Reads byte by byte, so p needs no alignment. The bytes are widened before the shift; 34 12 gives
// 0x1234 here and 0x3412 in be16.
uint32_t le16(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

uint32_t be16(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) << 8 | p[1];
}

uint32_t le32(const unsigned char* p)
{
    return le16(p) | le16(p + 2) << 16;
}

uint32_t be32(const unsigned char* p)
{
    return be16(p) << 16 | be16(p + 2);
}

// A zlib or gzip stream inflated piece by piece.
class Inflater {
public:
    // The input is not copied and must outlive the object. A length that does not fit zlib's
    // 32-bit counter leaves the stream unopened and failed.
    Inflater(const unsigned char* in, size_t length)
    {
        _z.next_in = const_cast<Bytef*>(in);
        _z.avail_in = static_cast<uInt>(length);
        // 15 is the largest window, and adding 32 makes zlib recognise a zlib or gzip header by
        // itself.
        _open = length <= UINT_MAX && inflateInit2(&_z, 15 + 32) == Z_OK;
        _failed = !_open;
    }
    ~Inflater()
    {
        if (_open)
            inflateEnd(&_z);
    }
    // A copy would share zlib's internal state, and both objects would end it.
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Inflates at most room bytes into out; the count given.
    size_t fill(unsigned char* out, size_t room)
    {
        size_t produced = 0;
        // Gives less than room only when the stream has ended or failed, so callers must ask
        // ended() and failed() to tell a short result apart. Later calls continue where this one
        // stopped.
        while (!_ended && !_failed && produced < room) {
            const size_t left = room - produced;
            _z.next_out = out + produced;
            // zlib counts output in a uInt, so a larger room is filled in several rounds.
            _z.avail_out = static_cast<uInt>(left < UINT_MAX ? left : UINT_MAX);
            const uInt before = _z.avail_out;
            const int err = inflate(&_z, Z_NO_FLUSH);
            // Counted before the result is looked at, so bytes written by the call that ends or
            // breaks the stream are included.
            produced += before - _z.avail_out;
            // Z_BUF_ERROR means that no progress was possible. With output space still free the
            // cause is missing input, so a cut-off stream counts as failed.
            if (err == Z_STREAM_END)
                _ended = true;
            else if (err != Z_OK && !(err == Z_BUF_ERROR && _z.avail_out == 0))
                _failed = true; // broken, or the input ended before the stream
        }
        return produced;
    }
    bool ended() const { return _ended; }
    bool failed() const { return _failed; }
    // Whether the stream ends with what was given so far.
    bool endsHere()
    {
        // After exactly the expected bytes, the end marker and checksum may still be unread.
        // Asking for one more byte makes zlib go through them; if a byte comes out, the stream is
        // longer than expected.
        unsigned char probe = 0;
        return fill(&probe, 1) == 0 && _ended;
    }

private:
    // Zeroed because inflateInit2 reads the allocator fields, where null selects zlib's own.
    z_stream _z{};
    // Kept apart from _failed: a stream that breaks later was still opened and still needs
    // inflateEnd.
    bool _open = false;
    bool _ended = false;
    bool _failed = false;
};

// Finds the width and height an image's header states, from its first bytes
// and, for the formats that state them later (TIFF, JPEG), from what follows.
class SizeFinder {
public:
    // MORE asks for further bytes; the other three are final. NO_IMAGE means that the head was not
    // recognised, NO_SIZE that it was but gave no usable size.
    enum class State { MORE, FOUND, NO_IMAGE, NO_SIZE };

    // The head: the first bytes of the stream, at least 64 KiB.
    void start(const unsigned char* head, size_t length)
    {
        switch (Image::detectFormat(head, static_cast<ssize_t>(length))) {
        case Image::Format::PNG:
            if (length >= 24 && std::memcmp(head + 12, "IHDR", 4) == 0)
                found(be32(head + 16), be32(head + 20));
            break;
        case Image::Format::JPG:
            // Skips the two bytes of the start marker. A state other than JPEG_OFF is also what
            // makes more() choose the JPEG scanner over the TIFF one.
            _jpegState = JPEG_MARKER_START;
            _state = State::MORE;
            more(head + 2, length - 2);
            return;
        case Image::Format::TIFF:
            startTiff(head, length);
            return;
        case Image::Format::WEBP:
            webp(head, length);
            break;
        case Image::Format::PVR:
            // The same offsets as the two PVR readers use: height directly before width, at 4 and
            // 8 or at 24 and 28.
            if (std::memcmp(head + 44, "PVR!", 4) == 0)
                found(le32(head + 8), le32(head + 4));
            else
                found(le32(head + 28), le32(head + 24));
            break;
        case Image::Format::ETC:
            found(getPKMWidth(head), getPKMHeight(head));
            break;
        case Image::Format::S3TC:
            if (length >= 20)
                found(le32(head + 16), le32(head + 12));
            break;
        case Image::Format::ATITC:
            if (length >= 44)
                found(le32(head + 36), le32(head + 40));
            break;
        default:
            // TGA has no signature at its start, so a head that no other format claims is judged
            // by whether its fields make sense.
            if (plausibleTga(head, length))
                found(le16(head + 12), le16(head + 14));
            else
                _state = State::NO_IMAGE;
            return;
        }
        // Formats whose size must lie in the head end here; waiting for more bytes would not help
        // them. JPEG and TIFF have returned already and may stay in MORE.
        if (_state == State::MORE)
            _state = State::NO_SIZE;
    }

    // The bytes that follow what was given so far.
    void more(const unsigned char* p, size_t n)
    {
        if (_state != State::MORE)
            return;
        if (_jpegState != JPEG_OFF)
            jpeg(p, n);
        else
            tiff(p, n);
        // Moved on only after the scan, because tiff() takes _position as the stream offset of
        // p[0].
        _position += n;
    }

    State state() const { return _state; }
    uint32_t width() const { return _width; }
    uint32_t height() const { return _height; }

private:
    enum JpegState { JPEG_OFF, JPEG_MARKER_START, JPEG_MARKER, JPEG_LENGTH, JPEG_SKIP, JPEG_FRAME };

    void found(uint32_t width, uint32_t height)
    {
        _width = width;
        _height = height;
        // A zero side would give a bound with no room for pixels, so it counts as no size at all.
        _state = width > 0 && height > 0 ? State::FOUND : State::NO_SIZE;
    }

    static bool plausibleTga(const unsigned char* h, size_t length)
    {
        if (length < 18 || h[1] > 1)
            return false;
        const unsigned type = h[2];
        const unsigned depth = h[16];
        // Types 9 to 11 are the run-length coded forms of types 1 to 3.
        const bool knownType = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
        const bool knownDepth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
        return knownType && knownDepth && le16(h + 12) > 0 && le16(h + 14) > 0;
    }

    void webp(const unsigned char* h, size_t length)
    {
        if (length < 30)
            return;
        if (std::memcmp(h + 12, "VP8X", 4) == 0) {
            // The extended header stores each side less one in 24 bits, lowest byte first: FF 03
            // 00 is 1023 and means 1024.
            const uint32_t w = (h[24] | h[25] << 8 | h[26] << 16) + 1u;
            const uint32_t ht = (h[27] | h[28] << 8 | h[29] << 16) + 1u;
            found(w, ht);
        } else if (std::memcmp(h + 12, "VP8L", 4) == 0 && h[20] == 0x2F) {
            // Two 14-bit fields packed one after the other, each holding the side less one, so the
            // largest side is 16384.
            const uint32_t bits = le32(h + 21);
            found((bits & 0x3FFF) + 1u, ((bits >> 14) & 0x3FFF) + 1u);
        } else if (std::memcmp(h + 12, "VP8 ", 4) == 0 && h[23] == 0x9D && h[24] == 0x01 && h[25] == 0x2A) {
            // The sides are stored as they are in the low 14 bits; the top two bits hold a scaling
            // hint and are masked off.
            found(le16(h + 26) & 0x3FFF, le16(h + 28) & 0x3FFF);
        }
    }

    // --- TIFF: the first directory's width and height entries ---

    uint32_t tiff16(const unsigned char* p) const { return _bigEndian ? be16(p) : le16(p); }
    uint32_t tiff32(const unsigned char* p) const { return _bigEndian ? be32(p) : le32(p); }

    // Bytes 4 to 7 give the place of the first directory. Its two-byte entry count is captured
    // first, as the length of the rest depends on it.
    void startTiff(const unsigned char* head, size_t length)
    {
        _bigEndian = head[0] == 'M';
        _state = State::MORE;
        capture(tiff32(head + 4), 2);
        tiff(head, length);
        _position = length;
    }

    void capture(uint64_t from, size_t length)
    {
        _captureFrom = from;
        _captured.clear();
        _captureLength = length;
    }

    // Copies what the bytes at the current position hold of the capture.
    void tiff(const unsigned char* p, size_t n)
    {
        // One piece may complete both captures, so the loop runs until the size is settled or the
        // piece holds nothing further of use. A capture cut by the end of a piece resumes with the
        // next.
        while (_state == State::MORE) {
            const uint64_t want = _captureFrom + _captured.size();
            const uint64_t end = _position + n;
            if (want < _position) {
                _state = State::NO_SIZE; // the directory overlaps the header
                return;
            }
            // The wanted bytes come later in the stream; more() will bring them.
            if (want >= end)
                return;
            // For a 65536-byte piece at position 1048576 and a wanted byte at 1050000, at is 1424
            // and up to 64112 bytes can be taken.
            const size_t at = static_cast<size_t>(want - _position);
            const size_t take = std::min(n - at, _captureLength - _captured.size());
            _captured.insert(_captured.end(), p + at, p + at + take);
            if (_captured.size() < _captureLength)
                return;
            // A length of 2 can only be the entry count, since the entries take at least 12 bytes.
            if (_captureLength == 2) {
                const uint32_t entries = tiff16(_captured.data());
                if (entries == 0 || entries > kMaxTiffEntries) {
                    _state = State::NO_SIZE;
                    return;
                }
                capture(_captureFrom + 2, entries * 12u);
                continue;
            }
            tiffEntries();
        }
    }

    void tiffEntries()
    {
        uint32_t width = 0;
        uint32_t height = 0;
        for (size_t i = 0; i + 12 <= _captured.size(); i += 12) {
            const unsigned char* e = &_captured[i];
            const uint32_t tag = tiff16(e);
            const uint32_t type = tiff16(e + 2);
            // A 16-bit value sits in the first two bytes of the four-byte value field. In a
            // big-endian file 640 is stored as 02 80 00 00, which read as 32 bits would be
            // 41943040. Other types count as 0, which found() rejects.
            const uint32_t value = type == 3 ? tiff16(e + 8) : type == 4 ? tiff32(e + 8) : 0;
            if (tag == 256)
                width = value;
            else if (tag == 257)
                height = value;
        }
        found(width, height);
    }

    // --- JPEG: the frame header's height and width ---

    void jpeg(const unsigned char* p, size_t n)
    {
        size_t i = 0;
        // The state lives in members, so a marker, length or frame header may be split between two
        // pieces.
        while (i < n && _state == State::MORE) {
            const unsigned char b = p[i];
            switch (_jpegState) {
            case JPEG_MARKER_START:
                if (b != 0xFF) {
                    _state = State::NO_SIZE;
                    return;
                }
                _jpegState = JPEG_MARKER;
                ++i;
                break;
            case JPEG_MARKER:
                ++i;
                // Further FF bytes are padding before the marker code; 01 and D0 to D8 stand
                // alone, with no length after them.
                if (b == 0xFF || b == 0x01 || (b >= 0xD0 && b <= 0xD8)) {
                    _jpegState = b == 0xFF ? JPEG_MARKER : JPEG_MARKER_START;
                } else if (b == 0xD9 || b == 0xDA) {
                    _state = State::NO_SIZE; // the scan starts before any frame
                } else {
                    // C0 to CF are frame headers except for C4, C8 and CC, which have other uses
                    // in that range.
                    _frame = b >= 0xC0 && b <= 0xCF && b != 0xC4 && b != 0xC8 && b != 0xCC;
                    _jpegState = JPEG_LENGTH;
                    _bytes.clear();
                }
                break;
            case JPEG_LENGTH:
                _bytes.push_back(b);
                ++i;
                if (_bytes.size() == 2) {
                    const uint32_t length = be16(_bytes.data());
                    if (length < 2) {
                        _state = State::NO_SIZE;
                        return;
                    }
                    // The stated length includes its own two bytes. An empty segment gives 0, and
                    // the skip state then goes straight on to the next marker.
                    _skip = length - 2u;
                    _bytes.clear();
                    _jpegState = _frame ? JPEG_FRAME : JPEG_SKIP;
                }
                break;
            case JPEG_FRAME:
                _bytes.push_back(b);
                ++i;
                // The five bytes are the sample precision, height and width: 08 01 E0 02 80 is 480
                // high and 640 wide.
                if (_bytes.size() == 5)
                    found(be16(&_bytes[3]), be16(&_bytes[1]));
                break;
            case JPEG_SKIP: {
                // Skips as much as this piece holds at once; the remainder carries over in _skip.
                const size_t take = static_cast<size_t>(std::min<uint64_t>(_skip, n - i));
                i += take;
                _skip -= take;
                if (_skip == 0)
                    _jpegState = JPEG_MARKER_START;
                break;
            }
            case JPEG_OFF:
                return;
            }
        }
    }

    State _state = State::MORE;
    uint32_t _width = 0;
    uint32_t _height = 0;
    // Stream offset of the piece being scanned. The TIFF scanner relies on it; the JPEG scanner
    // does not.
    uint64_t _position = 0;

    bool _bigEndian = false;
    uint64_t _captureFrom = 0;
    size_t _captureLength = 0;
    std::vector<unsigned char> _captured;

    JpegState _jpegState = JPEG_OFF;
    bool _frame = false;
    uint64_t _skip = 0;
    std::vector<unsigned char> _bytes;
};

// The bound the stated size gives, never above the limit.
size_t boundOf(uint32_t width, uint32_t height, size_t limit)
{
    // A 1024 x 1024 image gets 16777216 bytes for pixels plus 1048576 for metadata, 17825792 in
    // all, if the limit is not lower. A product or sum that overflows falls back to the limit.
    const auto pixels = checked::mul<uint64_t>(width, height);
    const auto bytes = pixels ? checked::mul<uint64_t>(*pixels, kBytesPerStatedPixel) : std::nullopt;
    const auto bound = bytes ? checked::add<uint64_t>(*bytes, kMetadataBytes) : std::nullopt;
    return bound && *bound < limit ? static_cast<size_t>(*bound) : limit;
}

} // namespace image_unpack_detail

// Returns -1 when there is no data or a FILE is not packed, 0 when the data is refused or cannot
// be unpacked, and otherwise the length of the buffer handed over in out. The beginning is
// unpacked first to learn the image's size, and longer data is then unpacked again from the start
// under the bound that size gives. This keeps a small input from claiming memory its image does
// not need.
ssize_t Image::unpackImageData(const unsigned char* data, ssize_t dataLen, Packing packing, const std::string& what,
                               unsigned char** out)
{
    using namespace image_unpack_detail;
    *out = nullptr;
    if (!data || dataLen <= 0)
        return -1;
    const bool ccz = packing == Packing::FILE && ZipUtils::isCCZBuffer(data, dataLen);
    // With a packing other than FILE, data without a gzip header is taken as zlib.
    const bool gzip = ZipUtils::isGZipBuffer(data, dataLen);
    if (!ccz && !gzip && packing == Packing::FILE)
        return -1;
    const char* kind = ccz ? "CCZ" : gzip ? "gzip" : "zlib";
    const char* name = what.c_str();
    const size_t limit = largestUnpackedSize();
    auto broken = [&] {
        log("%s: the %s data of %zd bytes could not be unpacked", name, kind, dataLen);
        return ssize_t{0};
    };

    // A CCZ container is decrypted in place: its stream is read from a copy.
    std::vector<unsigned char> copy;
    const unsigned char* stream = data;
    size_t streamLength = static_cast<size_t>(dataLen);
    uint32_t stated = 0;
    if (ccz) {
        copy.assign(data, data + dataLen);
        const ssize_t offset = ZipUtils::openCCZBuffer(copy.data(), dataLen, &stated);
        if (offset < 0)
            return broken();
        if (stated > limit) {
            log("%s refused: its CCZ header states more than %zu bytes, more than the largest texture", name, limit);
            return 0;
        }
        if (!ZipUtils::cczLengthFits(stated, dataLen - offset))
            return broken();
        stream = copy.data() + offset;
        streamLength = static_cast<size_t>(dataLen - offset);
    }

    // The head: a stream that ends within it is the whole image.
    size_t headRoom = std::min(kHeadBytes, limit);
    // A CCZ header states its length, so no more than that is asked for; the minimum of 1 avoids
    // an allocation of zero bytes.
    if (ccz)
        headRoom = std::min<size_t>(headRoom, std::max<uint32_t>(stated, 1));
    auto* head = static_cast<unsigned char*>(std::malloc(headRoom));
    if (!head)
        return 0;
    Inflater first(stream, streamLength);
    const size_t headLength = first.fill(head, headRoom);
    // When a CCZ stream ends within the head, its length must be exactly the one its header
    // states.
    if (first.failed() || headLength == 0 || (first.ended() && ccz && headLength != stated)) {
        std::free(head);
        return broken();
    }
    if (first.ended()) {
        *out = head;
        return static_cast<ssize_t>(headLength);
    }

    SizeFinder finder;
    finder.start(head, headLength);
    // The finder has copied what it still needs, so the head can go before the search continues.
    std::free(head);
    // A size stated later: the rest goes through a window, kept nowhere.
    uint64_t produced = headLength;
    if (finder.state() == SizeFinder::State::MORE) {
        std::vector<unsigned char> window(kWindowBytes);
        // The same Inflater goes on from where the head stopped, and each round overwrites the
        // window. The search gives up once more than limit bytes have been produced.
        while (finder.state() == SizeFinder::State::MORE && !first.ended() && !first.failed() && produced <= limit) {
            const size_t n = first.fill(window.data(), window.size());
            finder.more(window.data(), n);
            produced += n;
        }
        // A stream that simply ended without stating a size passes through here and is refused
        // below.
        if (finder.state() == SizeFinder::State::MORE) {
            if (produced > limit) {
                log("%s refused: its %s data unpacks past %zu bytes, more than the largest texture", name, kind, limit);
                return 0;
            }
            if (first.failed())
                return broken();
        }
    }
    if (finder.state() == SizeFinder::State::NO_IMAGE) {
        log("%s refused: its %s data holds no image", name, kind);
        return 0;
    }
    if (finder.state() != SizeFinder::State::FOUND) {
        log("%s refused: its %s data holds an image whose header states no size", name, kind);
        return 0;
    }

    const size_t bound = boundOf(finder.width(), finder.height(), limit);
    // The message names the largest texture when the general limit set the bound, and the stated
    // image size when that did.
    auto refusedPast = [&](const char* states, size_t bytes) {
        if (bound == limit)
            log("%s refused: its %s %s %zu bytes, more than the largest texture", name, kind, states, bytes);
        else
            log("%s refused: its %s %s %zu bytes, more than a %u x %u image takes", name, kind, states, bytes,
                finder.width(), finder.height());
        return ssize_t{0};
    };
    if (ccz) {
        if (stated > bound)
            return refusedPast("header states more than", bound);
        auto* whole = static_cast<unsigned char*>(std::malloc(stated));
        if (!whole)
            return 0;
        // Starts again from the first byte, since the earlier output was not kept.
        Inflater all(stream, streamLength);
        // Both too few and too many bytes are errors: the stream must give the stated count and
        // then end.
        if (all.fill(whole, stated) != stated || !all.endsHere()) {
            std::free(whole);
            return broken();
        }
        *out = whole;
        return static_cast<ssize_t>(stated);
    }
    bool pastBound = false;
    // The stream is known to be longer than headRoom, so the hint is twice that: 2 MiB when the
    // head is the full 1 MiB.
    const ssize_t length = ZipUtils::inflateMemoryWithHint(stream, static_cast<ssize_t>(streamLength), out,
                                                           static_cast<ssize_t>(2 * headRoom), bound, &pastBound);
    // Tested before the length so that data past the bound is reported as too large, not as
    // broken.
    if (pastBound)
        return refusedPast("data unpacks past", bound);
    if (length <= 0)
        return broken();
    return length;
}

} // namespace veved2d
