#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/renderer/RenderTypes.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace veved2d {

class Texture2D;

// Textured quads that share one texture, with their index pattern and GL
// buffers; any contiguous run of quads draws with one call. Edits mark the
// quads dirty and the next draw uploads them. Every editing call checks
// its indices: one out of range is ignored with a log line. Main thread
// only.
class TextureAtlas : public Ref {
public:
    // Autoreleased; null when initialisation fails.
    static TextureAtlas* create(const std::string& file, ssize_t capacity);
    static TextureAtlas* createWithTexture(Texture2D* texture, ssize_t capacity);

    TextureAtlas();
    ~TextureAtlas() override;

    // The texture comes from the director's texture cache.
    bool initWithFile(const std::string& file, ssize_t capacity);
    bool initWithTexture(Texture2D* texture, ssize_t capacity);

    // index < capacity; the total grows to cover the index.
    void updateQuad(const PosColorTexQuad* quad, ssize_t index);
    // index <= total and room for the new quads; the quads from the index
    // on move up.
    void insertQuad(const PosColorTexQuad* quad, ssize_t index);
    void insertQuads(const PosColorTexQuad* quads, ssize_t index, ssize_t amount);
    // Both indices < total; the quads between shift toward the old place.
    void insertQuadFromIndex(ssize_t fromIndex, ssize_t newIndex);
    // Moves the run so that it starts at the new index; both runs inside
    // the total.
    void moveQuadsFromIndex(ssize_t oldIndex, ssize_t amount, ssize_t newIndex);
    // Copies the quads from the index to the end so that they start at the
    // new index (the copy must fit the capacity); dirty is not changed.
    void moveQuadsFromIndex(ssize_t index, ssize_t newIndex);
    // Ranges inside the total.
    void removeQuadAtIndex(ssize_t index);
    void removeQuadsAtIndex(ssize_t index, ssize_t amount);
    void removeAllQuads() { _totalQuads = 0; }
    // The new total must fit the capacity.
    void increaseTotalQuads(ssize_t amount);
    // Zeroes the quads of a range inside the capacity; dirty is not
    // changed.
    void fillWithEmptyQuads(ssize_t index, ssize_t amount);
    // Keeps min(total, capacity) quads; false (and an empty atlas) when
    // memory runs out.
    bool resizeCapacity(ssize_t capacity);

    // A range inside the total, with the caller's program, uniforms and
    // blending; nothing for no quads.
    void drawQuads(ssize_t numberOfQuads);
    void drawQuads(ssize_t numberOfQuads, ssize_t start);
    void drawAllQuads() { drawQuads(_totalQuads, 0); }

    // The caller may write into the array: it is marked dirty.
    PosColorTexQuad* getQuads()
    {
        _dirty = true;
        return _quads;
    }
    // Replaces the array pointer; the old array is not freed.
    void setQuads(PosColorTexQuad* quads) { _quads = quads; }
    const uint16_t* getIndices() const { return _indices; }

    Texture2D* getTexture() const { return _texture.get(); }
    void setTexture(Texture2D* texture);
    ssize_t getTotalQuads() const { return _totalQuads; }
    ssize_t getCapacity() const { return _capacity; }
    bool isDirty() const { return _dirty; }
    void setDirty(bool dirty) { _dirty = dirty; }

    // "<TextureAtlas | totalQuads = %d>"
    virtual std::string getDescription() const;

protected:
    void setupIndices();
    void setupVBOandVAO();
    void setupVBO();
    void uploadBuffers();
    // False, with one log line, when [index, index + amount) is not inside
    // [0, limit).
    bool checkRange(const char* operation, ssize_t index, ssize_t amount, ssize_t limit, const char* limitName) const;

    uint16_t* _indices = nullptr;
    uint32_t _VAOname = 0;
    uint32_t _buffersVBO[2] = {0, 0};
    bool _dirty = false;
    ssize_t _totalQuads = 0;
    ssize_t _capacity = 0;
    Retained<Texture2D> _texture;
    PosColorTexQuad* _quads = nullptr;
};

} // namespace veved2d
