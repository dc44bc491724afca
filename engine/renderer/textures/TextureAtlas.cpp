/*
 * Keeps an array of quads in main memory beside a matching pair of GL buffers, and draws runs of
 * them with one texture. Initialisation allocates both arrays, fills the index pattern and creates
 * the buffers, with a vertex array object where the configuration supports one. The editing
 * methods check their range, then change only the memory array and the total. drawQuads is where
 * edited quads reach GL, when the dirty flag is set. Resizing reallocates the arrays and refills
 * the same GL buffers, so the buffer names last as long as the atlas.
 */
#include "engine/renderer/textures/TextureAtlas.h"

#include "engine/base/settings/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace veved2d {

namespace textureatlas_detail {

constexpr size_t kQuadBytes = sizeof(PosColorTexQuad);
// Six 16-bit indices draw one quad as two triangles, so each quad takes 12 bytes of the index
// buffer.
constexpr size_t kIndexBytes = 6 * sizeof(uint16_t);
// Far more quads than a batch of sprites or a tile layer holds: more would
// ask one call for gigabytes.
constexpr ssize_t kMostQuads = ssize_t(1) << 20;

// Both callers turn a negative capacity into 0 first, so only the upper bound is tested here. It
// must pass before any size in bytes is computed from the capacity.
bool capacityAllowed(ssize_t capacity, const char* caller)
{
    if (capacity <= kMostQuads)
        return true;
    log("TextureAtlas::%s: a capacity of %zd quads is more than the %zd allowed", caller, capacity, kMostQuads);
    return false;
}

bool useVAO()
{
    return Configuration::getInstance()->supportsVertexArrayObject();
}

} // namespace textureatlas_detail

// The new object starts with one reference, which autorelease hands to the pool; a caller that
// keeps the atlas must retain it. After a failed init nobody else holds the object, so it is
// deleted directly.
TextureAtlas* TextureAtlas::create(const std::string& file, ssize_t capacity)
{
    auto* atlas = new TextureAtlas();
    if (atlas->initWithFile(file, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

TextureAtlas* TextureAtlas::createWithTexture(Texture2D* texture, ssize_t capacity)
{
    auto* atlas = new TextureAtlas();
    if (atlas->initWithTexture(texture, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

TextureAtlas::TextureAtlas() = default;

TextureAtlas::~TextureAtlas()
{
    std::free(_quads);
    std::free(_indices);
    // One test covers both names because glDeleteBuffers ignores a zero name.
    if (_buffersVBO[0] || _buffersVBO[1])
        glDeleteBuffers(2, _buffersVBO);
    if (_VAOname && textureatlas_detail::useVAO()) {
        glDeleteVertexArrays(1, &_VAOname);
        GLStateCache::bindVAO(0);
    }
    _texture.reset();
}

// The texture is borrowed from the cache. The atlas takes its own reference in initWithTexture, so
// it keeps working after the cache drops the texture.
bool TextureAtlas::initWithFile(const std::string& file, ssize_t capacity)
{
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(file);
    if (!texture) {
        log("TextureAtlas::initWithFile: could not load the texture \"%s\"", file.c_str());
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool TextureAtlas::initWithTexture(Texture2D* texture, ssize_t capacity)
{
    if (capacity < 0)
        capacity = 0;
    if (!textureatlas_detail::capacityAllowed(capacity, "initWithTexture"))
        return false;
    _capacity = capacity;
    _totalQuads = 0;
    _texture = texture;

    const size_t count = static_cast<size_t>(capacity);
    _quads = static_cast<PosColorTexQuad*>(std::malloc(count * textureatlas_detail::kQuadBytes));
    _indices = static_cast<uint16_t*>(std::malloc(count * textureatlas_detail::kIndexBytes));
    // malloc may return null for zero bytes, so a null array counts as a failure only when quads
    // were asked for. An atlas of capacity 0 is valid and can grow later through resizeCapacity.
    if ((!_quads || !_indices) && capacity > 0) {
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        _capacity = 0;
        _texture = nullptr;
        return false;
    }
    if (count > 0) {
        std::memset(static_cast<void*>(_quads), 0, count * textureatlas_detail::kQuadBytes);
        std::memset(_indices, 0, count * textureatlas_detail::kIndexBytes);
    }
    // The index pattern has to be complete before the buffers are set up, because the setup
    // uploads it and drawing never uploads indices again.
    setupIndices();
    if (textureatlas_detail::useVAO())
        setupVBOandVAO();
    else
        setupVBO();
    _dirty = true;
    return true;
}

void TextureAtlas::setupIndices()
{
    fillQuadIndices(_indices, _capacity);
}

// Records the vertex layout once in the vertex array object, so that a mapped draw only has to
// bind it. The quad buffer must be bound before the attribute pointers are set, since each pointer
// remembers the buffer bound at that moment.
void TextureAtlas::setupVBOandVAO()
{
    glGenVertexArrays(1, &_VAOname);
    GLStateCache::bindVAO(_VAOname);
    glGenBuffers(2, _buffersVBO);

    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(textureatlas_detail::kQuadBytes * _capacity), _quads,
                 GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    setPosColorTexVertexAttribPointers();

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(textureatlas_detail::kIndexBytes * _capacity),
                 _indices, GL_STATIC_DRAW);

    // The vertex array object is unbound first because the element buffer binding is part of its
    // state. Unbinding the element buffer before it would erase that binding from the object.
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TextureAtlas::setupVBO()
{
    glGenBuffers(2, _buffersVBO);
    uploadBuffers();
}

// Gives both GL buffers new storage of the current capacity and fills them from the arrays. The
// names stay the same, so the pointers recorded in a vertex array object still refer to the right
// buffer after a resize.
void TextureAtlas::uploadBuffers()
{
    // With no vertex array object of an atlas bound, the element buffer calls below cannot change
    // the binding recorded in one.
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(textureatlas_detail::kQuadBytes * _capacity), _quads,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(textureatlas_detail::kIndexBytes * _capacity),
                 _indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

bool TextureAtlas::checkRange(const char* operation, ssize_t index, ssize_t amount, ssize_t limit,
                              const char* limitName) const
{
    // The amount is compared with limit - index rather than adding index and amount, which could
    // overflow. With a limit of 10, index 8 accepts 2 quads and refuses 3. An index equal to the
    // limit passes only with an amount of 0, which is how callers test a plain position.
    if (index >= 0 && amount >= 0 && index <= limit && amount <= limit - index)
        return true;
    log("TextureAtlas::%s: index %ld with %ld quads does not fit the %s %ld; ignored", operation,
        static_cast<long>(index), static_cast<long>(amount), limitName, static_cast<long>(limit));
    return false;
}

void TextureAtlas::updateQuad(const PosColorTexQuad* quad, ssize_t index)
{
    if (!quad || !checkRange("updateQuad", index, 1, _capacity, "capacity"))
        return;
    // Writing past the end extends the total. With 3 quads, an update at index 6 makes the total
    // 7, and quads 3 to 5 become part of it with whatever the array holds there: zeroes, or
    // remains of earlier quads.
    if (index + 1 > _totalQuads)
        _totalQuads = index + 1;
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::insertQuad(const PosColorTexQuad* quad, ssize_t index)
{
    insertQuads(quad, index, 1);
}

void TextureAtlas::insertQuads(const PosColorTexQuad* quads, ssize_t index, ssize_t amount)
{
    // The first check allows index == total, which appends. The second treats the total as the
    // start of the new quads, so it asks whether total + amount fits the capacity: with 8 quads in
    // a capacity of 10, 2 more fit and 3 do not.
    if (!quads || !checkRange("insertQuads", index, 0, _totalQuads, "total")
        || !checkRange("insertQuads", _totalQuads, amount, _capacity, "capacity"))
        return;
    // The quads from the index on make room first. With 5 quads, inserting 3 at index 2 moves
    // quads 2 to 4 up to 5 to 7, and the new ones then fill 2 to 4. The areas may overlap, hence
    // memmove.
    const ssize_t tail = _totalQuads - index;
    if (tail > 0)
        std::memmove(static_cast<void*>(&_quads[index + amount]), &_quads[index],
                     static_cast<size_t>(tail) * textureatlas_detail::kQuadBytes);
    for (ssize_t i = 0; i < amount; ++i)
        _quads[index + i] = quads[i];
    _totalQuads += amount;
    _dirty = true;
}

void TextureAtlas::insertQuadFromIndex(ssize_t fromIndex, ssize_t newIndex)
{
    // An amount of 1 makes the check mean index < total, for the source and the destination alike.
    if (!checkRange("insertQuadFromIndex", fromIndex, 1, _totalQuads, "total")
        || !checkRange("insertQuadFromIndex", newIndex, 1, _totalQuads, "total"))
        return;
    if (fromIndex == newIndex)
        return;
    moveQuadsFromIndex(fromIndex, 1, newIndex);
}

void TextureAtlas::moveQuadsFromIndex(ssize_t oldIndex, ssize_t amount, ssize_t newIndex)
{
    if (!checkRange("moveQuadsFromIndex", oldIndex, amount, _totalQuads, "total")
        || !checkRange("moveQuadsFromIndex", newIndex, amount, _totalQuads, "total"))
        return;
    if (oldIndex == newIndex || amount == 0)
        return;
    // The run is copied aside because the quads between the two places are about to slide over it.
    // Moving 2 quads from 5 to 1 shifts quads 1 to 4 up to 3 to 6, then writes the run at 1 and 2.
    std::vector<PosColorTexQuad> run(&_quads[oldIndex], &_quads[oldIndex + amount]);
    if (newIndex < oldIndex) {
        // The quads between move up by the run's length.
        std::memmove(static_cast<void*>(&_quads[newIndex + amount]), &_quads[newIndex],
                     static_cast<size_t>(oldIndex - newIndex) * textureatlas_detail::kQuadBytes);
    } else {
        // Here the quads between move down into the gap. Moving 2 quads from 1 to 5 shifts quads 3
        // to 6 down to 1 to 4, and the run lands at 5 and 6.
        std::memmove(static_cast<void*>(&_quads[oldIndex]), &_quads[oldIndex + amount],
                     static_cast<size_t>(newIndex - oldIndex) * textureatlas_detail::kQuadBytes);
    }
    std::memcpy(static_cast<void*>(&_quads[newIndex]), run.data(),
                static_cast<size_t>(amount) * textureatlas_detail::kQuadBytes);
    _dirty = true;
}

void TextureAtlas::moveQuadsFromIndex(ssize_t index, ssize_t newIndex)
{
    if (!checkRange("moveQuadsFromIndex", index, 0, _totalQuads, "total"))
        return;
    // The total is left alone. With 5 quads, moving from index 2 to 4 copies quads 2 to 4 onto 4
    // to 6, and quads 5 and 6 stay outside the total until it is raised, for example by
    // increaseTotalQuads.
    const ssize_t amount = _totalQuads - index;
    if (!checkRange("moveQuadsFromIndex", newIndex, amount, _capacity, "capacity"))
        return;
    std::memmove(static_cast<void*>(&_quads[newIndex]), &_quads[index],
                 static_cast<size_t>(amount) * textureatlas_detail::kQuadBytes);
}

void TextureAtlas::removeQuadAtIndex(ssize_t index)
{
    removeQuadsAtIndex(index, 1);
}

void TextureAtlas::removeQuadsAtIndex(ssize_t index, ssize_t amount)
{
    if (!checkRange("removeQuadsAtIndex", index, amount, _totalQuads, "total"))
        return;
    // Removing 2 of 6 quads at index 1 leaves 3 behind the gap; they move from 3 to 5 down to 1 to
    // 3, and the total becomes 4. The old copies beyond the total are not cleared.
    const ssize_t after = _totalQuads - index - amount;
    if (after > 0)
        std::memmove(static_cast<void*>(&_quads[index]), &_quads[index + amount],
                     static_cast<size_t>(after) * textureatlas_detail::kQuadBytes);
    _totalQuads -= amount;
    _dirty = true;
}

void TextureAtlas::increaseTotalQuads(ssize_t amount)
{
    // The new total itself is checked as an amount starting at 0, so it must lie between 0 and the
    // capacity. A negative amount is therefore accepted as long as the total does not fall below
    // zero.
    if (!checkRange("increaseTotalQuads", 0, _totalQuads + amount, _capacity, "capacity"))
        return;
    _totalQuads += amount;
}

void TextureAtlas::fillWithEmptyQuads(ssize_t index, ssize_t amount)
{
    // The limit is the capacity, so quads beyond the total can be cleared too; the total does not
    // change. A zeroed quad has all its corners in one point and covers no pixels.
    if (!checkRange("fillWithEmptyQuads", index, amount, _capacity, "capacity"))
        return;
    if (amount > 0)
        std::memset(static_cast<void*>(&_quads[index]), 0,
                    static_cast<size_t>(amount) * textureatlas_detail::kQuadBytes);
}

bool TextureAtlas::resizeCapacity(ssize_t capacity)
{
    if (capacity < 0)
        capacity = 0;
    if (capacity == _capacity)
        return true;
    if (!textureatlas_detail::capacityAllowed(capacity, "resizeCapacity"))
        return false;
    const ssize_t oldCapacity = _capacity;
    // Quads beyond a smaller capacity are dropped, which keeps the total within the capacity for
    // the later range checks.
    _totalQuads = std::min(_totalQuads, capacity);
    _capacity = capacity;

    const size_t count = static_cast<size_t>(capacity);
    auto* quads = static_cast<PosColorTexQuad*>(std::realloc(_quads, count * textureatlas_detail::kQuadBytes));
    auto* indices = static_cast<uint16_t*>(std::realloc(_indices, count * textureatlas_detail::kIndexBytes));
    if (count > 0 && (!quads || !indices)) {
        // realloc leaves the old block in place when it fails.
        std::free(quads ? quads : _quads);
        std::free(indices ? indices : _indices);
        _quads = nullptr;
        _indices = nullptr;
        _capacity = 0;
        _totalQuads = 0;
        return false;
    }
    _quads = quads;
    _indices = indices;
    // realloc leaves the added part undefined. It is zeroed so that quads taken in by a growing
    // total start out empty.
    if (capacity > oldCapacity) {
        std::memset(static_cast<void*>(&_quads[oldCapacity]), 0,
                    static_cast<size_t>(capacity - oldCapacity) * textureatlas_detail::kQuadBytes);
        std::memset(&_indices[oldCapacity * 6], 0,
                    static_cast<size_t>(capacity - oldCapacity) * textureatlas_detail::kIndexBytes);
    }
    setupIndices();
    uploadBuffers();
    _dirty = true;
    return true;
}

void TextureAtlas::drawQuads(ssize_t numberOfQuads)
{
    drawQuads(numberOfQuads, 0);
}

void TextureAtlas::drawQuads(ssize_t numberOfQuads, ssize_t start)
{
    if (numberOfQuads == 0 || !checkRange("drawQuads", start, numberOfQuads, _totalQuads, "total"))
        return;

    GLStateCache::bindTextureWithAlpha(_texture.get());
    // The upload covers the quads up to the total rather than just the requested run, because one
    // dirty flag stands for them all and the next draw may ask for a different run.
    const auto quadBytes = static_cast<size_t>(_totalQuads) * textureatlas_detail::kQuadBytes;

    const bool mapped = textureatlas_detail::useVAO() && Configuration::getInstance()->supportsMapBuffer();
    if (mapped) {
        if (_dirty) {
            glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
            // Orphans the old contents before writing.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(textureatlas_detail::kQuadBytes * _capacity),
                         nullptr, GL_DYNAMIC_DRAW);
            void* buffer = glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY);
            if (buffer) {
                std::memcpy(buffer, _quads, quadBytes);
                glUnmapBuffer(GL_ARRAY_BUFFER);
            }
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            _dirty = false;
        }
        GLStateCache::bindVAO(_VAOname);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        if (_dirty) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(quadBytes), _quads);
            _dirty = false;
        }
        GLStateCache::enableVertexAttribs(7);
        setPosColorTexVertexAttribPointers();
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);

    // One call per index range touched; the indices of every range count
    // from its first quad, where the vertex pointers are moved.
    Renderer* renderer = Director::getInstance()->getRenderer();
    ssize_t rangeOfPointers = 0;
    for (ssize_t first = start, left = numberOfQuads; left > 0;) {
        const ssize_t range = first / QUADS_PER_INDEX_RANGE;
        // The run is cut at the next range border. If a range held 100 quads, drawing 30 from quad
        // 90 would give a call for 10 quads in range 0 and one for 20 in range 1.
        const ssize_t count = std::min(left, (range + 1) * QUADS_PER_INDEX_RANGE - first);
        if (range != rangeOfPointers) {
            // Setting attribute pointers captures the bound array buffer. The mapped path has
            // unbound it by now, while the other path still has it bound.
            if (mapped)
                glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
            setPosColorTexVertexAttribPointers(static_cast<size_t>(range * QUADS_PER_INDEX_RANGE)
                                               * textureatlas_detail::kQuadBytes);
            rangeOfPointers = range;
        }
        const auto indexCount = static_cast<GLsizei>(count * 6);
        // The last argument is a byte offset into the bound index buffer, counted from quad 0 of
        // the atlas. Only the vertices are addressed relative to the range.
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * textureatlas_detail::kIndexBytes));
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(indexCount);
        first += count;
        left -= count;
    }
    if (mapped) {
        // The VAO keeps its pointers: put them back at the first quad.
        if (rangeOfPointers != 0) {
            setPosColorTexVertexAttribPointers();
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
        GLStateCache::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    // In the mapped path this comes after the vertex array object is unbound, so the object keeps
    // its element buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Only the reference changes; the quads keep their texture coordinates, which must suit the new
// texture.
void TextureAtlas::setTexture(Texture2D* texture)
{
    _texture = texture;
}

std::string TextureAtlas::getDescription() const
{
    char text[64];
    std::snprintf(text, sizeof(text), "<TextureAtlas | totalQuads = %d>", static_cast<int>(_totalQuads));
    return text;
}

} // namespace veved2d
