/*
 * Documents are described as plain structs and turned into bytes by CcbiDocument::encode, which
 * walks the sequences and then the node tree through a CcbiStream. Values whose layout depends on
 * a type are held as functions that write themselves when the walk reaches them; the helpers in
 * the ccbi namespace pair such functions with their type numbers. Strings go into the stream as
 * indexes into a shared table that grows during the walk, so the body has to be encoded before the
 * header that holds the table. Types and values are not checked against each other, which lets a
 * caller build mismatched records with prop or key.
 */
#pragma once

// Writes builder documents (".ccbi") for tests, fuzz seeds and benchmarks:
// every primitive of the stream, every property type, sequences with their
// callback and sound channels, and nested-document records.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The stream primitives; cached strings are entered in the table on first
// use.
class CcbiStream {
public:
    // Fills each byte from its lowest bit upwards. A new byte starts as zero, so bits left unused
    // after align read as zero.
    void bit(bool value)
    {
        if (_bit == 0)
            bytes.push_back('\0');
        // The cast through unsigned char keeps a byte with its top bit set from being
        // sign-extended before the OR.
        if (value)
            bytes.back() = static_cast<char>(static_cast<unsigned char>(bytes.back()) | (1u << _bit));
        _bit = (_bit + 1) % 8;
    }
    // Writes nothing itself; it only makes the next bit open a new byte.
    void align() { _bit = 0; }
    // The Elias-gamma code of a value >= 1, then the byte boundary.
    void gamma(std::uint64_t code)
    {
        // n becomes the position of the highest set bit. The limit of 63 keeps the shift below 64,
        // where it would be undefined.
        int n = 0;
        while (n < 63 && (code >> (n + 1)) != 0)
            ++n;
        // n zeros, a one, then the n lower bits from high to low. Code 5 gives 0 0 1 0 1, which
        // packed from the lowest bit is the byte 0x14.
        for (int i = 0; i < n; ++i)
            bit(false);
        bit(true);
        for (int i = n - 1; i >= 0; --i)
            bit(((code >> i) & 1u) != 0);
        align();
    }
    // Gamma codes start at 1, hence the added one: 0 is written as code 1. Widening first keeps
    // the largest 32-bit value from wrapping to 0.
    void u(std::uint32_t value) { gamma(static_cast<std::uint64_t>(value) + 1); }
    // Signed values alternate: 0, -1, 1, -2 become codes 1, 2, 3, 4. The 64-bit copy lets even the
    // smallest int32 be doubled and negated without overflow.
    void s(std::int32_t value)
    {
        const std::int64_t v = value;
        gamma(v >= 0 ? static_cast<std::uint64_t>(2 * v + 1) : static_cast<std::uint64_t>(-2 * v));
    }
    // Starts on a byte boundary, so it can follow single bits; the rest of their byte stays zero.
    void byte(std::uint8_t value)
    {
        align();
        bytes.push_back(static_cast<char>(value));
    }
    void boolean(bool value) { byte(value ? 1 : 0); }
    // The shortest code for the value.
    void flt(float value)
    {
        // Codes 0 to 3 stand for a whole value in one byte. Other whole numbers take code 4 and a
        // signed integer, so 7 becomes 04 78, and the rest, such as 0.25, take five bytes. The
        // range test comes before the cast because converting a float outside int32 is undefined;
        // NaN and infinities fail it and go to full.
        if (value == 0.0f && !std::signbit(value))
            byte(0);
        else if (value == 1.0f)
            byte(1);
        else if (value == -1.0f)
            byte(2);
        else if (value == 0.5f)
            byte(3);
        else if (value > -1e9f && value < 1e9f && value == static_cast<float>(static_cast<std::int32_t>(value))) {
            byte(4);
            s(static_cast<std::int32_t>(value));
        } else
            full(value);
    }
    // Code 5 with the four bytes, little-endian.
    void full(float value)
    {
        byte(5);
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xffu));
    }
    // Writes only the index: "a", "b", "a" give 0, 1, 0 and a table of two. The index is taken
    // from the table's size before the text is added, so both containers must grow together.
    void str(const std::string& text)
    {
        auto it = _index.find(text);
        if (it == _index.end()) {
            it = _index.emplace(text, static_cast<std::uint32_t>(table.size())).first;
            table.push_back(text);
        }
        u(it->second);
    }
    // A table string: a 16-bit length, high byte first, then the bytes.
    static std::string utf8(const std::string& text)
    {
        // The length has two bytes, so a text has to stay within 65535 bytes. A text of 300 bytes
        // starts with 01 2c.
        std::string out;
        out.push_back(static_cast<char>((text.size() >> 8) & 0xffu));
        out.push_back(static_cast<char>(text.size() & 0xffu));
        return out + text;
    }

    std::string bytes;
    std::vector<std::string> table;

private:
    int _bit = 0;
    std::map<std::string, std::uint32_t> _index;
};

using CcbiValue = std::function<void(CcbiStream&)>;

// An empty value writes nothing after the easing, and option reaches the stream only for easings 2
// to 7.
struct CcbiKeyframe {
    float time = 0;
    int easing = 1;
    float option = 0;
    CcbiValue value;
};

struct CcbiTrack {
    std::string name;
    int type = 0;
    std::vector<CcbiKeyframe> keyframes;
};

struct CcbiProperty {
    int type = 0;
    std::string name;
    int platform = 0;
    CcbiValue value;
};

// controllerName is written only in a script-controlled document, and memberName only when
// memberTarget is not 0; otherwise they are ignored. The struct holds a vector of its own type,
// which std::vector allows from C++17 on.
struct CcbiNode {
    std::string className = "CCNode";
    std::string controllerName;
    int memberTarget = 0;
    std::string memberName;
    // Sequence id to tracks, in this order.
    std::vector<std::pair<int, std::vector<CcbiTrack>>> animated;
    std::vector<CcbiProperty> properties;
    std::vector<CcbiProperty> extraProperties;
    std::vector<CcbiNode> children;

    CcbiNode& add(CcbiProperty p)
    {
        properties.push_back(std::move(p));
        return *this;
    }
    CcbiNode& extra(CcbiProperty p)
    {
        extraProperties.push_back(std::move(p));
        return *this;
    }
    CcbiNode& child(CcbiNode n)
    {
        children.push_back(std::move(n));
        return *this;
    }
    // Tracks of one sequence are gathered in one block, and blocks keep the order in which their
    // ids first came: ids 0, 1, 0 give block 0 with two tracks and block 1 with one.
    CcbiNode& track(int sequenceId, CcbiTrack t)
    {
        for (auto& entry : animated)
            if (entry.first == sequenceId) {
                entry.second.push_back(std::move(t));
                return *this;
            }
        animated.emplace_back(sequenceId, std::vector<CcbiTrack>{std::move(t)});
        return *this;
    }
};

struct CcbiCallbackKey {
    float time = 0;
    std::string name;
    int target = 1;
};

struct CcbiSoundKey {
    float time = 0;
    std::string file;
    float pitch = 1, pan = 0, gain = 1;
};

// chained is written as a signed number, so its default of -1 survives; id is written unsigned.
struct CcbiSequence {
    float duration = 1;
    std::string name;
    int id = 0;
    int chained = -1;
    std::vector<CcbiCallbackKey> callbacks{};
    std::vector<CcbiSoundKey> sounds{};
};

struct CcbiDocument {
    int version = 5;
    bool scriptControlled = false;
    std::vector<CcbiSequence> sequences;
    int autoPlay = -1;
    CcbiNode root;

    // A default document comes to 23 bytes: 15 for the head with its one table string "CCNode",
    // and 8 for the body.
    std::string encode() const
    {
        // The body comes first because writing it fills the string table, whose size and texts the
        // head must contain.
        CcbiStream body;
        body.u(static_cast<std::uint32_t>(sequences.size()));
        for (const CcbiSequence& seq : sequences) {
            body.flt(seq.duration);
            body.str(seq.name);
            body.u(static_cast<std::uint32_t>(seq.id));
            body.s(seq.chained);
            body.u(static_cast<std::uint32_t>(seq.callbacks.size()));
            for (const auto& k : seq.callbacks) {
                body.flt(k.time);
                body.str(k.name);
                body.u(static_cast<std::uint32_t>(k.target));
            }
            body.u(static_cast<std::uint32_t>(seq.sounds.size()));
            for (const auto& k : seq.sounds) {
                body.flt(k.time);
                body.str(k.file);
                body.flt(k.pitch);
                body.flt(k.pan);
                body.flt(k.gain);
            }
        }
        body.s(autoPlay);
        node(body, root);

        // The head uses a stream of its own for the number codes; its string table stays empty,
        // and only the body's is written.
        CcbiStream head;
        head.bytes = "ibcc";
        head.u(static_cast<std::uint32_t>(version));
        head.boolean(scriptControlled);
        head.u(static_cast<std::uint32_t>(body.table.size()));
        for (const std::string& text : body.table)
            head.bytes += CcbiStream::utf8(text);
        // Both streams end on a byte boundary, so the parts can be joined as they are.
        return head.bytes + body.bytes;
    }

private:
    // Appends one node and, by recursion, its children after all its own fields. Strings enter the
    // table in the order of this walk.
    void node(CcbiStream& out, const CcbiNode& n) const
    {
        out.str(n.className);
        if (scriptControlled)
            out.str(n.controllerName);
        out.u(static_cast<std::uint32_t>(n.memberTarget));
        if (n.memberTarget != 0)
            out.str(n.memberName);
        out.u(static_cast<std::uint32_t>(n.animated.size()));
        for (const auto& block : n.animated) {
            out.u(static_cast<std::uint32_t>(block.first));
            out.u(static_cast<std::uint32_t>(block.second.size()));
            for (const CcbiTrack& t : block.second) {
                out.str(t.name);
                out.u(static_cast<std::uint32_t>(t.type));
                out.u(static_cast<std::uint32_t>(t.keyframes.size()));
                for (const CcbiKeyframe& k : t.keyframes) {
                    out.flt(k.time);
                    out.u(static_cast<std::uint32_t>(k.easing));
                    // Only these easings carry a parameter; writing one for another easing would
                    // put an extra float before the key's value.
                    if (k.easing >= 2 && k.easing <= 7)
                        out.flt(k.option);
                    if (k.value)
                        k.value(out);
                }
            }
        }
        // Both counts come before either list. The two lists then run on without a separator, and
        // only the first count tells where the extra properties begin.
        out.u(static_cast<std::uint32_t>(n.properties.size()));
        out.u(static_cast<std::uint32_t>(n.extraProperties.size()));
        for (const auto* list : {&n.properties, &n.extraProperties})
            for (const CcbiProperty& p : *list) {
                out.u(static_cast<std::uint32_t>(p.type));
                out.str(p.name);
                out.byte(static_cast<std::uint8_t>(p.platform));
                if (p.value)
                    p.value(out);
            }
        out.u(static_cast<std::uint32_t>(n.children.size()));
        for (const CcbiNode& c : n.children)
            node(out, c);
    }
};

// Property records by type.
namespace ccbi {

// The base of the helpers below, also usable for a type they don't cover. The value function runs
// during encode, so the helpers' functions hold copies of their arguments rather than references.
inline CcbiProperty prop(int type, std::string name, CcbiValue value)
{
    CcbiProperty p;
    p.type = type;
    p.name = std::move(name);
    p.value = std::move(value);
    return p;
}
// The comma operators fix the order of the writes: x, y, then code.
inline CcbiProperty position(std::string name, float x, float y, int code = 0)
{
    return prop(0, std::move(name), [=](CcbiStream& o) { o.flt(x), o.flt(y), o.u(static_cast<std::uint32_t>(code)); });
}
inline CcbiProperty size(std::string name, float w, float h, int code = 0)
{
    return prop(1, std::move(name), [=](CcbiStream& o) { o.flt(w), o.flt(h), o.u(static_cast<std::uint32_t>(code)); });
}
// type can be changed for other properties that also consist of two floats.
inline CcbiProperty point(std::string name, float x, float y, int type = 2)
{
    return prop(type, std::move(name), [=](CcbiStream& o) { o.flt(x), o.flt(y); });
}
inline CcbiProperty scale(std::string name, float x, float y, int code = 0)
{
    return prop(4, std::move(name), [=](CcbiStream& o) { o.flt(x), o.flt(y), o.u(static_cast<std::uint32_t>(code)); });
}
inline CcbiProperty degrees(std::string name, float f) { return prop(5, std::move(name), [=](CcbiStream& o) { o.flt(f); }); }
inline CcbiProperty integer(std::string name, int i) { return prop(6, std::move(name), [=](CcbiStream& o) { o.s(i); }); }
inline CcbiProperty floating(std::string name, float f) { return prop(7, std::move(name), [=](CcbiStream& o) { o.flt(f); }); }
inline CcbiProperty floatRange(std::string name, float v, float var)
{
    return prop(8, std::move(name), [=](CcbiStream& o) { o.flt(v), o.flt(var); });
}
inline CcbiProperty boolean(std::string name, bool b) { return prop(9, std::move(name), [=](CcbiStream& o) { o.boolean(b); }); }
inline CcbiProperty spriteFrame(std::string name, std::string sheet, std::string image)
{
    return prop(10, std::move(name), [=](CcbiStream& o) { o.str(sheet), o.str(image); });
}
inline CcbiProperty texture(std::string name, std::string file)
{
    return prop(11, std::move(name), [=](CcbiStream& o) { o.str(file); });
}
inline CcbiProperty byte(std::string name, std::uint8_t b) { return prop(12, std::move(name), [=](CcbiStream& o) { o.byte(b); }); }
inline CcbiProperty color3(std::string name, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return prop(13, std::move(name), [=](CcbiStream& o) { o.byte(r), o.byte(g), o.byte(b); });
}
// Writes the floats with no count, so the vector has to hold exactly as many as the record needs.
inline CcbiProperty colorRange(std::string name, std::vector<float> eight)
{
    return prop(14, std::move(name), [=](CcbiStream& o) {
        for (float f : eight)
            o.flt(f);
    });
}
inline CcbiProperty flip(std::string name, bool x, bool y)
{
    return prop(15, std::move(name), [=](CcbiStream& o) { o.boolean(x), o.boolean(y); });
}
inline CcbiProperty blendFunc(std::string name, std::uint32_t src, std::uint32_t dst)
{
    return prop(16, std::move(name), [=](CcbiStream& o) { o.u(src), o.u(dst); });
}
// Types 17 fntFile, 18 text, 19 font name, 24 string, 23 nested file: one
// cached string.
inline CcbiProperty text(int type, std::string name, std::string value)
{
    return prop(type, std::move(name), [=](CcbiStream& o) { o.str(value); });
}
// Writes the same signed number as integer; only the type differs.
inline CcbiProperty enumerated(std::string name, int i) { return prop(20, std::move(name), [=](CcbiStream& o) { o.s(i); }); }
inline CcbiProperty menuCallback(std::string name, std::string handler, int target)
{
    return prop(21, std::move(name), [=](CcbiStream& o) { o.str(handler), o.u(static_cast<std::uint32_t>(target)); });
}
inline CcbiProperty animation(std::string name, std::string file, std::string anim)
{
    return prop(22, std::move(name), [=](CcbiStream& o) { o.str(file), o.str(anim); });
}
inline CcbiProperty nestedFile(std::string name, std::string document) { return text(23, std::move(name), std::move(document)); }
// Like menuCallback, with the mask as a third field.
inline CcbiProperty controlCallback(std::string name, std::string handler, int target, std::uint32_t mask)
{
    return prop(25, std::move(name), [=](CcbiStream& o) {
        o.str(handler), o.u(static_cast<std::uint32_t>(target)), o.u(mask);
    });
}
inline CcbiProperty scaledFloat(std::string name, float f, int code = 0)
{
    return prop(26, std::move(name), [=](CcbiStream& o) { o.flt(f), o.u(static_cast<std::uint32_t>(code)); });
}
inline CcbiProperty floatPair(std::string name, float x, float y)
{
    return prop(27, std::move(name), [=](CcbiStream& o) { o.flt(x), o.flt(y); });
}
// Takes and returns a copy, so it can wrap another helper's result before that is added to a node.
inline CcbiProperty onPlatform(CcbiProperty p, int platform)
{
    p.platform = platform;
    return p;
}

// Keyframes by the track's type.
inline CcbiKeyframe key(float time, CcbiValue value, int easing = 1, float option = 0)
{
    CcbiKeyframe k;
    k.time = time;
    k.easing = easing;
    k.option = option;
    k.value = std::move(value);
    return k;
}
// This and the value helpers below write bare values with no type, so they must match the type of
// the track that holds them.
inline CcbiValue number(float f)
{
    return [=](CcbiStream& o) { o.flt(f); };
}
inline CcbiValue pair(float x, float y)
{
    return [=](CcbiStream& o) { o.flt(x), o.flt(y); };
}
inline CcbiValue byteValue(std::uint8_t b)
{
    return [=](CcbiStream& o) { o.byte(b); };
}
inline CcbiValue boolValue(bool b)
{
    return [=](CcbiStream& o) { o.boolean(b); };
}
inline CcbiValue color(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return [=](CcbiStream& o) { o.byte(r), o.byte(g), o.byte(b); };
}
// Both names go through the string table, with the same bytes as the value of spriteFrame.
inline CcbiValue frame(std::string sheet, std::string image)
{
    return [=](CcbiStream& o) { o.str(sheet), o.str(image); };
}
// Builds a track on its own; CcbiNode::track then files it under a sequence id.
inline CcbiTrack track(std::string name, int type, std::vector<CcbiKeyframe> keyframes)
{
    CcbiTrack t;
    t.name = std::move(name);
    t.type = type;
    t.keyframes = std::move(keyframes);
    return t;
}

} // namespace ccbi
} // namespace testsupport
