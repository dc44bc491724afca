/*
 * Packs bytes into literal runs and back references and unpacks them again, within the sizes the
 * caller gives. compress walks the input once, looks up the latest place where the next three
 * bytes may have occurred, and writes through a Sink that notes an overflow, which becomes -1 at
 * the end. decompress reads one instruction at a time and checks both buffers before it copies.
 * The two directions must agree on the bit layout that putLiterals and putMatch write.
 */
#include "engine/physics/navmesh/FastLZ.h"

#include <cstring>
#include <vector>

namespace veved2d {
namespace fastlz {

namespace {

constexpr int kMaxLiteralRun = 32;
constexpr int kMinMatch = 3;
constexpr int kLevel1MaxMatch = 264;   // 2 + 7 + one extension byte of 255
// The offset has 13 bits, five in the instruction and eight in the byte after it, which covers
// distances 1 to 8192.
constexpr int kLevel1MaxDistance = 8192;
constexpr int kLevel2NearDistance = 8191;  // beyond: the 16-bit far form
constexpr int kLevel2MaxDistance = 8192 + 65535;
constexpr int kLevel2MaxMatch = 1 << 16;   // a bound of the encoder only
constexpr int kHashBits = 13;

// Needs three readable bytes at p. The product wraps modulo 2^32 and its top 13 bits are kept, so
// the result indexes a table of 8192 entries. Different triples can share an index.
uint32_t hash3(const uint8_t* p)
{
    const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
}

// Appends to a bounded output; remembers an overflow instead of writing it.
struct Sink {
    uint8_t* out;
    int max;
    int pos = 0;
    bool full = false;

    void put(uint8_t byte)
    {
        // Once full, further puts change nothing, so a caller may write a whole instruction before
        // it looks at the flag.
        if (pos >= max) {
            full = true;
            return;
        }
        out[pos++] = byte;
    }
};

void putLiterals(Sink& sink, const uint8_t* from, int count)
{
    while (count > 0 && !sink.full) {
        // 70 literals become runs of 32, 32 and 6 with control bytes 31, 31 and 5.
        const int run = count < kMaxLiteralRun ? count : kMaxLiteralRun;
        sink.put(static_cast<uint8_t>(run - 1));
        for (int i = 0; i < run; ++i)
            sink.put(from[i]);
        from += run;
        count -= run;
    }
}

void putMatch(Sink& sink, int level, int length, int distance)
{
    int extra = length - 2;  // 1..6 fit in the instruction's top bits
    const int top = extra < 7 ? extra : 7;
    if (level == 1) {
        // Length 20 at distance 300 gives extra 18 and ofs 299, written as the bytes 225, 11 and
        // 43.
        const int ofs = distance - 1;
        sink.put(static_cast<uint8_t>(top << 5 | ofs >> 8));
        if (top == 7)
            sink.put(static_cast<uint8_t>(extra - 7));
        sink.put(static_cast<uint8_t>(ofs & 255));
        return;
    }
    const bool far = distance > kLevel2NearDistance;
    // Offset 8191 is the far marker, so the near form has to stop at distance 8191, which is
    // offset 8190.
    const int ofs = far ? 31 << 8 | 255 : distance - 1;
    sink.put(static_cast<uint8_t>(top << 5 | ofs >> 8));
    if (top == 7) {
        extra -= 7;
        // Length 600 leaves 591 here, written as 255, 255, 81. The last byte must be below 255,
        // even if it is 0, because the decoder reads on after a 255.
        while (extra >= 255) {
            sink.put(255);
            extra -= 255;
        }
        sink.put(static_cast<uint8_t>(extra));
    }
    sink.put(static_cast<uint8_t>(ofs & 255));
    if (far) {
        const int rest = distance - (kLevel2NearDistance + 1);
        sink.put(static_cast<uint8_t>(rest >> 8));
        sink.put(static_cast<uint8_t>(rest & 255));
    }
}

} // namespace

int compress(int level, const uint8_t* input, int length, uint8_t* output, int maxOut)
{
    if ((level != 1 && level != 2) || !input || !output || length <= 0 || maxOut <= 0)
        return -1;
    const int maxDistance = level == 1 ? kLevel1MaxDistance : kLevel2MaxDistance;
    const int maxMatch = level == 1 ? kLevel1MaxMatch : kLevel2MaxMatch;
    std::vector<int> table(size_t(1) << kHashBits, -1);
    Sink sink{output, maxOut};

    int anchor = 0;
    int ip = 0;
    while (ip + kMinMatch <= length && !sink.full) {
        const uint32_t h = hash3(input + ip);
        const int ref = table[h];
        table[h] = ip;
        const int distance = ip - ref;
        // The hash only suggests a candidate, so the three bytes are compared too. At position 0
        // the table is empty, which is why the stream starts with a literal run.
        if (ref < 0 || distance > maxDistance || std::memcmp(input + ref, input + ip, kMinMatch) != 0) {
            ++ip;
            continue;
        }
        int len = kMinMatch;
        // The match may run on into its own bytes: eight equal bytes give one literal and a match
        // of 7 at distance 1.
        while (ip + len < length && len < maxMatch && input[ref + len] == input[ip + len])
            ++len;
        // A far reference costs two more bytes: not worth it for short runs.
        if (level == 2 && distance > kLevel2NearDistance && len < 5) {
            ++ip;
            continue;
        }
        putLiterals(sink, input + anchor, ip - anchor);
        putMatch(sink, level, len, distance);
        // Positions inside the match are entered too, so later matches can start there; the second
        // condition keeps hash3 inside the input.
        for (int k = ip + 1; k < ip + len && k + kMinMatch <= length; ++k)
            table[hash3(input + k)] = k;
        ip += len;
        anchor = ip;
    }
    putLiterals(sink, input + anchor, length - anchor);
    if (sink.full)
        return -1;
    // The first instruction is always a literal run: its top bits carry the level.
    output[0] = static_cast<uint8_t>(output[0] | (level - 1) << 5);
    return sink.pos;
}

int compress(const uint8_t* input, int length, uint8_t* output, int maxOut)
{
    return compress(length < 65536 ? 1 : 2, input, length, output, maxOut);
}

int decompress(const uint8_t* input, int length, uint8_t* output, int maxOut)
{
    if (!input || !output || length <= 0 || maxOut <= 0)
        return -1;
    const int level = (input[0] >> 5) + 1;
    if (level != 1 && level != 2)
        return -1;
    int ip = 1;
    int op = 0;
    // Without the level bits the first value is below 32, so decoding starts with a literal run.
    uint32_t ctrl = input[0] & 31;
    for (;;) {
        if (ctrl < 32) {
            const int run = int(ctrl) + 1;
            if (run > length - ip || run > maxOut - op)
                return -1;
            std::memcpy(output + op, input + ip, size_t(run));
            ip += run;
            op += run;
        } else {
            int len = int(ctrl >> 5) + 2;
            // 9 is the full three-bit field, 7 + 2, and means that length bytes follow.
            if (len == 9) {
                if (level == 1) {
                    if (ip >= length)
                        return -1;
                    len += input[ip++];
                } else {
                    uint8_t code;
                    do {
                        if (ip >= length)
                            return -1;
                        code = input[ip++];
                        len += code;
                        if (len > maxOut)
                            return -1;  // longer than any output could hold
                    } while (code == 255);
                }
            }
            if (ip >= length)
                return -1;
            const int low = input[ip++];
            int distance = int(ctrl & 31) << 8 | low;
            if (level == 2 && distance == (31 << 8 | 255)) {
                if (length - ip < 2)
                    return -1;
                // The two bytes are high byte first and count from 8192: 0 and 8 give distance
                // 8200.
                distance = kLevel2NearDistance + 1 + (int(input[ip]) << 8 | input[ip + 1]);
                ip += 2;
            } else {
                distance += 1;
            }
            if (distance > op || len > maxOut - op)
                return -1;
            // Overlapping copies repeat the bytes just written.
            const uint8_t* ref = output + op - distance;
            // This must go forward byte by byte: at distance 1 each byte read is the one just
            // written, which a block copy would not guarantee.
            for (int i = 0; i < len; ++i)
                output[op + i] = ref[i];
            op += len;
        }
        if (ip >= length)
            break;
        ctrl = input[ip++];
    }
    return op;
}

} // namespace fastlz
} // namespace veved2d
