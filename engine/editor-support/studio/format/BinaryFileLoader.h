#pragma once

// The older editors' binary encoding of a JSON tree (interfaces, scenes,
// armature data): an 88-byte header and a body, stored or zlib-compressed,
// holding object descriptions, attribute descriptions, 16-byte nodes and
// zero-terminated strings. loadBuffer checks the whole tree against the
// body, so the node operations below stay inside it.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vevedstudio {

class BinaryFileLoader;

// One node record, read in place inside the loaded body.
class BinaryNode {
public:
    // JSON type numbers, as getType answers them.
    enum Type { kNull = 0, kFalse = 1, kTrue = 2, kObject = 3, kArray = 4, kString = 5, kNumber = 6 };

    static constexpr size_t kSize = 16;

    int16_t objectIndex() const;
    int16_t attributeIndex() const;
    uint32_t valueOffset() const;
    uint32_t childListOffset() const;

    // The child-count byte; 0 for an array element, whose byte holds its
    // type number (it has no children of its own).
    int getChildCount() const;
    // The first child (the others follow, child + i), or null when the node
    // has none.
    BinaryNode* getChildArray(const BinaryFileLoader* tree) const;
    // The i-th child, or null past the end.
    BinaryNode* getChild(const BinaryFileLoader* tree, int i) const;
    const char* getName(const BinaryFileLoader* tree) const;
    // The value text. A string node whose text is "null" reads as "", and
    // its text in the body is rewritten so that later reads agree.
    const char* getValue(const BinaryFileLoader* tree) const;
    int getType(const BinaryFileLoader* tree) const;

private:
    friend class BinaryFileLoader;
    unsigned char _bytes[kSize];
};

static_assert(sizeof(BinaryNode) == BinaryNode::kSize, "node records are 16 bytes");

class BinaryFileLoader {
public:
    static constexpr size_t kHeaderSize = 88;
    static constexpr size_t kMaxBodySize = 256u << 20;
    // zlib inflates at most about this many bytes from one compressed byte:
    // a larger body is refused before its memory is taken.
    static constexpr uint64_t kMaxInflateRatio = 1032;
    static constexpr int kMaxDepth = 256;
    static constexpr size_t kObjectDescriptionSize = 12;
    static constexpr size_t kAttributeDescriptionSize = 8;

    BinaryFileLoader();
    ~BinaryFileLoader();
    BinaryFileLoader(const BinaryFileLoader&) = delete;
    BinaryFileLoader& operator=(const BinaryFileLoader&) = delete;

    // Reads a file's bytes into the tree. The header stays in the caller's
    // buffer (header() points there). A tree already loaded keeps its body
    // and answers true. False for a file that is not a sound tree: short
    // header, a body over 256 MiB, a failed or short inflate, an offset,
    // index or child list outside the body, an unterminated string, a
    // child list reached twice or a tree deeper than 256 levels; the tree
    // then stays empty.
    bool loadBuffer(const void* data, size_t size);
    bool isLoaded() const { return _body != nullptr; }

    const unsigned char* header() const { return _header; }
    BinaryNode* rootNode() const { return _root; }
    char* body() const { return _body.get(); }
    size_t bodySize() const { return _bodySize; }

    // The areas, as addresses inside the body (null before a load).
    const char* objectDescriptions() const { return _body.get(); }
    const char* attributeArea() const { return _body ? _body.get() + _attributeOffset : nullptr; }
    char* nodeArea() const { return _body ? _body.get() + _nodeOffset : nullptr; }
    char* stringArea() const { return _body ? _body.get() + _stringOffset : nullptr; }

    // The string at an offset into the string area; "" outside it.
    const char* stringAt(uint32_t offset) const;
    // An object description's name and the type letter and name of one of
    // its attributes; "" and 0 for indexes outside the body.
    const char* objectName(int objectIndex) const;
    char attributeType(int objectIndex, int attributeIndex) const;
    const char* attributeName(int objectIndex, int attributeIndex) const;

private:
    bool validTree() const;
    bool validString(uint32_t offset) const;
    // The attribute description's address, or null outside the body.
    const char* attributeDescription(int objectIndex, int attributeIndex) const;
    void clear();

    const unsigned char* _header = nullptr;
    BinaryNode* _root = nullptr;
    std::unique_ptr<char[]> _body;
    size_t _bodySize = 0;
    uint32_t _attributeOffset = 0;
    uint32_t _nodeOffset = 0;
    uint32_t _stringOffset = 0;
    // Offset (in the string area) past which no zero byte ends a string.
    size_t _stringEnd = 0;
};

} // namespace vevedstudio
