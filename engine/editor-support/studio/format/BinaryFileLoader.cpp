/*
 * Decodes a binary JSON tree in place: loadBuffer checks the header, copies or inflates the body
 * into memory the loader owns, and keeps it only if validTree can walk the nodes from the root
 * down. The node methods then read 16-byte records straight from that body, and the loader passed
 * to them turns indexes and offsets into names, types and text. Node pointers and strings handed
 * out point into the body, so they must not outlive the loader; the shared empty string stands in
 * when there is nothing to read.
 */
#include "engine/editor-support/studio/format/BinaryFileLoader.h"

#include <zlib.h>

#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace vevedstudio {

namespace {

// Copies byte by byte because records may start at any address, and puts the lowest byte first
// whatever the host's byte order: 10 01 00 00 gives 272.
uint32_t readU32(const void* at)
{
    unsigned char b[4];
    std::memcpy(b, at, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// The sign matters: bytes FF FF give -1, and a negative index is how a node says it has no object
// or no attribute.
int16_t readI16(const void* at)
{
    unsigned char b[2];
    std::memcpy(b, at, 2);
    return int16_t(uint16_t(b[0] | b[1] << 8));
}

// One shared address for "no string", which lets getValue tell a fallback from text that really
// lies in the body.
const char kEmpty[] = "";

} // namespace

// --- BinaryNode ---------------------------------------------------------------

int16_t BinaryNode::objectIndex() const
{
    return readI16(_bytes);
}

int16_t BinaryNode::attributeIndex() const
{
    return readI16(_bytes + 2);
}

uint32_t BinaryNode::valueOffset() const
{
    return readU32(_bytes + 8);
}

uint32_t BinaryNode::childListOffset() const
{
    return readU32(_bytes + 12);
}

int BinaryNode::getChildCount() const
{
    // An array element's count byte holds its type.
    return objectIndex() < 0 && attributeIndex() >= 0 ? 0 : _bytes[4];
}

// The children lie side by side at an offset counted from the node area, not from the body. A
// count of zero must be asked first, since an array element keeps its name's offset in that same
// field.
BinaryNode* BinaryNode::getChildArray(const BinaryFileLoader* tree) const
{
    if (!tree || !tree->isLoaded() || getChildCount() == 0)
        return nullptr;
    return reinterpret_cast<BinaryNode*>(tree->nodeArea() + childListOffset());
}

BinaryNode* BinaryNode::getChild(const BinaryFileLoader* tree, int i) const
{
    BinaryNode* first = getChildArray(tree);
    return first && i >= 0 && i < getChildCount() ? first + i : nullptr;
}

// Which indexes are set decides where the name is. With both, it comes from the attribute
// description; with only an object, the node's own text wins over the description's name unless
// empty; with only an attribute, it is stored where a child list would be; with neither, the value
// text is the name.
const char* BinaryNode::getName(const BinaryFileLoader* tree) const
{
    if (!tree || !tree->isLoaded())
        return kEmpty;
    const int object = objectIndex();
    const int attribute = attributeIndex();
    if (object >= 0 && attribute >= 0)
        return tree->attributeName(object, attribute);
    if (object >= 0) {
        const char* value = tree->stringAt(valueOffset());
        return *value ? value : tree->objectName(object);
    }
    if (attribute >= 0)
        return tree->stringAt(childListOffset());
    return tree->stringAt(valueOffset());
}

const char* BinaryNode::getValue(const BinaryFileLoader* tree) const
{
    if (!tree || !tree->isLoaded())
        return kEmpty;
    const char* text = tree->stringAt(valueOffset());
    // The type is asked as well as the text, so a null node keeps its "null". The write goes
    // through the string area into the loaded body, so nodes sharing that offset see the empty
    // text too.
    if (text != kEmpty && std::strcmp(text, "null") == 0 && getType(tree) == kString) {
        char* own = tree->stringArea() + valueOffset();
        own[0] = '\0';
    }
    return text;
}

int BinaryNode::getType(const BinaryFileLoader* tree) const
{
    if (!tree || !tree->isLoaded())
        return kNull;
    const int object = objectIndex();
    const int attribute = attributeIndex();
    int type;
    // The description's type letter counts up from 'N': 'N' gives 0 (kNull), 'S' gives 5
    // (kString), 'T' gives 6 (kNumber). An array element stores the number itself.
    if (object >= 0 && attribute >= 0)
        type = tree->attributeType(object, attribute) - 'N';
    else if (object >= 0)
        return kObject;
    else if (attribute >= 0)
        type = _bytes[4];
    else
        return kArray;
    // For booleans the stored type only says "boolean"; the text decides, and anything not
    // starting with '0' is true.
    if (type == kFalse || type == kTrue)
        return tree->stringAt(valueOffset())[0] == '0' ? kFalse : kTrue;
    return type >= kNull && type <= kNumber ? type : kNull;
}

// --- BinaryFileLoader ---------------------------------------------------------

BinaryFileLoader::BinaryFileLoader() = default;
BinaryFileLoader::~BinaryFileLoader() = default;

void BinaryFileLoader::clear()
{
    _header = nullptr;
    _root = nullptr;
    _body.reset();
    _bodySize = 0;
    _attributeOffset = _nodeOffset = _stringOffset = 0;
    _stringEnd = 0;
}

bool BinaryFileLoader::loadBuffer(const void* data, size_t size)
{
    if (_body)
        return true;
    if (!data || size < kHeaderSize)
        return false;
    const unsigned char* file = static_cast<const unsigned char*>(data);
    const uint32_t bodySize = readU32(file + 64);
    const uint32_t compressedSize = readU32(file + 68);
    const uint32_t attributeOffset = readU32(file + 76);
    const uint32_t nodeOffset = readU32(file + 80);
    const uint32_t stringOffset = readU32(file + 84);
    const size_t available = size - kHeaderSize;
    // The sum is taken in 64 bits so a huge node offset cannot wrap past the check. It also
    // guarantees room for at least the root record, which validTree reads without asking again.
    if (bodySize > kMaxBodySize || attributeOffset > bodySize || stringOffset > bodySize
        || uint64_t(nodeOffset) + BinaryNode::kSize > bodySize)
        return false;
    // A compressed size of zero marks a stored body, so the bytes needed after the header are then
    // the body size itself.
    if (compressedSize == 0 ? bodySize > available : compressedSize > available)
        return false;
    if (compressedSize != 0 && bodySize > uint64_t(compressedSize) * kMaxInflateRatio)
        return false;

    std::unique_ptr<char[]> body(new (std::nothrow) char[bodySize]);
    if (!body)
        return false;
    if (compressedSize == 0) {
        std::memcpy(body.get(), file + kHeaderSize, bodySize);
    } else {
        // On entry this is the room in the buffer, on return the bytes written. A shorter result
        // is refused because the rest of the buffer would be uninitialised.
        uLongf produced = bodySize;
        if (uncompress(reinterpret_cast<Bytef*>(body.get()), &produced, file + kHeaderSize, compressedSize) != Z_OK
            || produced != bodySize)
            return false;
    }

    // The members are set before the check because validTree and the node methods read through
    // them; clear undoes this if the tree is refused.
    _header = file;
    _body = std::move(body);
    _bodySize = bodySize;
    _attributeOffset = attributeOffset;
    _nodeOffset = nodeOffset;
    _stringOffset = stringOffset;
    _stringEnd = 0;
    // Searches backwards for the last zero byte. With the string area at 100 and that zero at body
    // byte 149, the end becomes 50, so offsets 0 to 49 each reach a terminator. Without one it
    // stays 0 and the root's value check fails.
    for (size_t i = bodySize; i > stringOffset; --i) {
        if (_body[i - 1] == '\0') {
            _stringEnd = i - stringOffset;
            break;
        }
    }
    _root = reinterpret_cast<BinaryNode*>(_body.get() + nodeOffset);
    if (!validTree()) {
        clear();
        return false;
    }
    return true;
}

bool BinaryFileLoader::validString(uint32_t offset) const
{
    return _body && offset < _stringEnd;
}

const char* BinaryFileLoader::stringAt(uint32_t offset) const
{
    return validString(offset) ? _body.get() + _stringOffset + offset : kEmpty;
}

const char* BinaryFileLoader::objectName(int objectIndex) const
{
    if (!_body || objectIndex < 0 || uint64_t(objectIndex + 1) * kObjectDescriptionSize > _bodySize)
        return kEmpty;
    return stringAt(readU32(_body.get() + size_t(objectIndex) * kObjectDescriptionSize + 4));
}

const char* BinaryFileLoader::attributeDescription(int objectIndex, int attributeIndex) const
{
    if (!_body || objectIndex < 0 || attributeIndex < 0
        || uint64_t(objectIndex + 1) * kObjectDescriptionSize > _bodySize)
        return nullptr;
    const uint32_t list = readU32(_body.get() + size_t(objectIndex) * kObjectDescriptionSize + 8);
    // The object's list offset is relative to the attribute area. For an area at 240, a list at 16
    // and attribute 2 this gives 240 + 16 + 2 * 8 = 272; 64-bit sums keep large offsets from
    // wrapping.
    const uint64_t at = uint64_t(_attributeOffset) + list + uint64_t(attributeIndex) * kAttributeDescriptionSize;
    if (at + kAttributeDescriptionSize > _bodySize)
        return nullptr;
    return _body.get() + at;
}

char BinaryFileLoader::attributeType(int objectIndex, int attributeIndex) const
{
    const char* description = attributeDescription(objectIndex, attributeIndex);
    return description ? description[0] : 0;
}

const char* BinaryFileLoader::attributeName(int objectIndex, int attributeIndex) const
{
    const char* description = attributeDescription(objectIndex, attributeIndex);
    return description ? stringAt(readU32(description + 4)) : kEmpty;
}

bool BinaryFileLoader::validTree() const
{
    // Every node is reached at most once (which also rules out cycles), so
    // the walk is bounded by the node area's size.
    const size_t nodeBytes = _bodySize - _nodeOffset;
    std::vector<bool> reached(nodeBytes, false);
    // Pairs of a node's byte offset in the node area and its level, the root being level 1. An
    // explicit stack keeps deep input off the call stack.
    std::vector<std::pair<uint32_t, int>> pending{{0u, 1}};
    reached[0] = true;
    while (!pending.empty()) {
        const auto [at, depth] = pending.back();
        pending.pop_back();
        const BinaryNode* node = reinterpret_cast<const BinaryNode*>(_body.get() + _nodeOffset + at);
        const int object = node->objectIndex();
        const int attribute = node->attributeIndex();
        if (!validString(node->valueOffset()))
            return false;
        if (object >= 0) {
            if (uint64_t(object + 1) * kObjectDescriptionSize > _bodySize
                || !validString(readU32(_body.get() + size_t(object) * kObjectDescriptionSize + 4)))
                return false;
            if (attribute >= 0) {
                const char* description = attributeDescription(object, attribute);
                // This letter range is what lets getType subtract 'N' and land on a number from 0
                // to 6.
                if (!description || description[0] < 'N' || description[0] > 'T'
                    || !validString(readU32(description + 4)))
                    return false;
            }
        } else if (attribute >= 0) {
            // An array element: its type in the count byte, its name where a
            // child list would be, no children.
            if (node->_bytes[4] > BinaryNode::kNumber || !validString(node->childListOffset()))
                return false;
            continue;
        }
        const int count = node->getChildCount();
        if (count == 0)
            continue;
        const uint64_t first = node->childListOffset();
        // The whole child list must fit before any child is marked: 3 children at offset 32 need
        // 80 bytes of node area. A node on level 256 may exist but may not have children.
        if (first + uint64_t(count) * BinaryNode::kSize > nodeBytes || depth >= kMaxDepth)
            return false;
        for (int i = 0; i < count; ++i) {
            const uint32_t child = uint32_t(first + uint64_t(i) * BinaryNode::kSize);
            if (reached[child])
                return false;
            reached[child] = true;
            pending.emplace_back(child, depth + 1);
        }
    }
    return true;
}

} // namespace vevedstudio
