#pragma once

// Writes the older editors' binary form of a JSON tree (a RapidJSON value),
// body stored or zlib-compressed, for the tests, fuzz seeds and benchmarks
// of the loaders of interfaces, scenes, armature data and triggers. Every
// JSON object gets an object description of its own (named by its "classname"
// member when it has one), and every value its own string. The format
// counts children in a byte: a wider object or array gives an empty body.

#include <rapidjson/document.h>
#include <zlib.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace binarytree {

// The decompressed body and its area offsets, as the header states them.
struct Body {
    std::string bytes;
    uint32_t attributeOffset = 0;
    uint32_t nodeOffset = 0;
    uint32_t stringOffset = 0;
};

namespace detail {

inline void putU32(std::string& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((v >> (8 * i)) & 0xff);
}

inline void putI16(std::string& out, size_t at, int16_t v)
{
    const uint16_t u = uint16_t(v);
    out[at] = char(u & 0xff);
    out[at + 1] = char(u >> 8);
}

class Encoder {
public:
    Body encode(const rapidjson::Value& root)
    {
        _nodes.assign(1, Node{});
        fill(0, root, "", -1, -1);
        Body body;
        if (_tooWide)
            return body;
        const size_t objects = _objects.size() * 12;
        body.attributeOffset = uint32_t(objects);
        body.nodeOffset = uint32_t(objects + _attributes.size() * 8);
        body.stringOffset = uint32_t(body.nodeOffset + _nodes.size() * 16);
        body.bytes.assign(body.stringOffset, '\0');
        for (size_t i = 0; i < _objects.size(); ++i) {
            putU32(body.bytes, i * 12 + 4, _objects[i].name);
            putU32(body.bytes, i * 12 + 8, _objects[i].attributes * 8);
        }
        for (size_t i = 0; i < _attributes.size(); ++i) {
            body.bytes[body.attributeOffset + i * 8] = _attributes[i].letter;
            putU32(body.bytes, body.attributeOffset + i * 8 + 4, _attributes[i].name);
        }
        for (size_t i = 0; i < _nodes.size(); ++i) {
            const size_t at = body.nodeOffset + i * 16;
            putI16(body.bytes, at, _nodes[i].object);
            putI16(body.bytes, at + 2, _nodes[i].attribute);
            body.bytes[at + 4] = char(_nodes[i].count);
            putU32(body.bytes, at + 8, _nodes[i].value);
            putU32(body.bytes, at + 12, _nodes[i].children);
        }
        body.bytes += _strings;
        return body;
    }

private:
    struct Node {
        int16_t object = -1, attribute = -1;
        uint8_t count = 0;
        uint32_t value = 0, children = 0;
    };
    struct Object {
        uint32_t name;
        uint32_t attributes;
    };
    struct Attribute {
        char letter;
        uint32_t name;
    };

    uint32_t text(const std::string& s)
    {
        const uint32_t at = uint32_t(_strings.size());
        _strings += s;
        _strings += '\0';
        return at;
    }

    static std::string valueText(const rapidjson::Value& v)
    {
        if (v.IsString())
            return std::string(v.GetString(), v.GetStringLength());
        if (v.IsBool())
            return v.GetBool() ? "1" : "0";
        if (v.IsInt64())
            return std::to_string(v.GetInt64());
        if (v.IsUint64())
            return std::to_string(v.GetUint64());
        if (v.IsNumber()) {
            char buf[32];
            auto end = std::to_chars(buf, buf + sizeof buf, v.GetDouble()).ptr;
            return std::string(buf, end);
        }
        return "";
    }

    static char letterOf(const rapidjson::Value& v)
    {
        return char('N' + int(v.GetType()));
    }

    // Reserves a block of n consecutive nodes; answers the first index.
    size_t reserve(size_t n)
    {
        _tooWide = _tooWide || n > 255;
        const size_t first = _nodes.size();
        _nodes.resize(first + n);
        return first;
    }

    // Fills node `index` with value v. object/attribute: the description
    // and member index of the object holding it (-1 when not a member);
    // key: its key, or the array's key for an array element.
    void fill(size_t index, const rapidjson::Value& v, const std::string& key, int object, int attribute)
    {
        Node node;
        node.object = int16_t(object);
        node.attribute = int16_t(attribute);
        const bool member = object >= 0;
        if (v.IsObject()) {
            const int own = int(_objects.size());
            const auto cls = v.FindMember("classname");
            const std::string name = cls != v.MemberEnd() && cls->value.IsString() ? cls->value.GetString() : "";
            _objects.push_back(Object{text(name), uint32_t(_attributes.size())});
            for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m)
                _attributes.push_back(Attribute{letterOf(m->value), text(m->name.GetString())});
            if (!member)
                node.object = int16_t(own);
            node.value = text(member ? "" : key);
            node.count = uint8_t(v.MemberCount());
            const size_t first = reserve(v.MemberCount());
            node.children = uint32_t(first * 16);
            _nodes[index] = node;
            int i = 0;
            for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m, ++i)
                fill(first + i, m->value, m->name.GetString(), own, i);
            return;
        }
        if (v.IsArray()) {
            node.value = text(member ? "" : key);
            node.count = uint8_t(v.Size());
            const size_t first = reserve(v.Size());
            node.children = uint32_t(first * 16);
            _nodes[index] = node;
            for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
                const rapidjson::Value& e = v[i];
                if (e.IsObject() || e.IsArray())
                    fill(first + i, e, "", -1, -1);
                else
                    fillElement(first + i, e, key);
            }
            return;
        }
        node.value = text(valueText(v));
        _nodes[index] = node;
    }

    void fillElement(size_t index, const rapidjson::Value& v, const std::string& arrayKey)
    {
        Node node;
        node.attribute = 0;
        node.count = uint8_t(v.GetType());
        node.value = text(valueText(v));
        node.children = text(arrayKey);
        _nodes[index] = node;
    }

    std::vector<Node> _nodes;
    std::vector<Object> _objects;
    std::vector<Attribute> _attributes;
    std::string _strings;
    bool _tooWide = false;
};

} // namespace detail

inline Body encode(const rapidjson::Value& root)
{
    return detail::Encoder().encode(root);
}

// The file of a body: the 88-byte header, then the body as it is or
// compressed.
inline std::string fileOf(const Body& body, bool compressed)
{
    if (body.bytes.empty())
        return std::string();
    std::string out(88, '\0');
    detail::putU32(out, 64, uint32_t(body.bytes.size()));
    detail::putU32(out, 76, body.attributeOffset);
    detail::putU32(out, 80, body.nodeOffset);
    detail::putU32(out, 84, body.stringOffset);
    if (!compressed)
        return out + body.bytes;
    uLongf size = compressBound(uLong(body.bytes.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(body.bytes.data()),
              uLong(body.bytes.size()), Z_BEST_COMPRESSION);
    packed.resize(size);
    detail::putU32(out, 68, uint32_t(size));
    return out + packed;
}

inline std::string write(const rapidjson::Value& root, bool compressed = false)
{
    return fileOf(encode(root), compressed);
}

// Parses JSON text first; an unparsable text gives "".
inline std::string writeJson(const std::string& json, bool compressed = false)
{
    rapidjson::Document doc;
    doc.Parse(json.c_str());
    return doc.HasParseError() ? std::string() : write(doc, compressed);
}

// Patches a 32-bit little-endian field of a file or body.
inline void patchU32(std::string& bytes, size_t at, uint32_t v)
{
    detail::putU32(bytes, at, v);
}

} // namespace binarytree
