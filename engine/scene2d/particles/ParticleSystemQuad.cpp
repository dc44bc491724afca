/*
 * Turns the particle arrays kept by the base class into one quad per live particle and gets those
 * quads drawn. The quads live in one of two places: in arrays this object owns, which are copied
 * to GL buffers and drawn through quad commands, or in a slice of the batch node's atlas that
 * starts at _atlasIndex, in which case draw adds no command. updateParticleQuads writes corners
 * and colours, postStep uploads the own quads and draw queues them. Texture coordinates are
 * written apart from that, when the texture, its rectangle or the storage changes. Own arrays hold
 * _allocatedParticles quads, while a slice holds _totalParticles.
 */
#include "engine/scene2d/particles/ParticleSystemQuad.h"

#include "engine/base/settings/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/particles/ParticleBatchNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace veved2d {

namespace particle_quad_detail {

constexpr size_t kQuadBytes = sizeof(PosColorTexQuad);
// Two triangles of three indices each for one quad.
constexpr size_t kIndexBytes = 6 * sizeof(unsigned short);

// Zeroed quads and indices for count particles; false (nothing kept) when
// either allocation fails.
bool allocQuadArrays(int count, PosColorTexQuad** quads, unsigned short** indices)
{
    *quads = nullptr;
    *indices = nullptr;
    // A count of 0 succeeds with both pointers null, so callers must cope with null arrays after a
    // true result; a negative count fails.
    if (count <= 0)
        return count == 0;
    *quads = static_cast<PosColorTexQuad*>(std::calloc(static_cast<size_t>(count), kQuadBytes));
    *indices = static_cast<unsigned short*>(std::calloc(static_cast<size_t>(count), kIndexBytes));
    // One of the two may have been allocated. free accepts null, so both go through it.
    if (!*quads || !*indices) {
        std::free(*quads);
        std::free(*indices);
        *quads = nullptr;
        *indices = nullptr;
        return false;
    }
    return true;
}

// A colour channel times 255, truncated, kept inside a byte (NaN gives 0).
inline uint8_t channelByte(float value)
{
    const float scaled = value * 255.0f;
    // Negated on purpose: comparisons with NaN are false, so NaN returns 0 here and never reaches
    // the cast.
    if (!(scaled > 0.0f))
        return 0;
    // The upper bound is tested before the cast, since converting a float outside the byte's range
    // is undefined. 0.5 scales to 127.5 and is stored as 127; 1.2 scales to 306 and is stored as
    // 255.
    return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

bool useVAO()
{
    return Configuration::getInstance()->supportsVertexArrayObject();
}

} // namespace particle_quad_detail

ParticleSystemQuad* ParticleSystemQuad::create()
{
    auto* system = new ParticleSystemQuad();
    return particleAutoreleased(system, system->init());
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile)
{
    auto* system = new ParticleSystemQuad();
    return particleAutoreleased(system, system->initWithFile(plistFile));
}

ParticleSystemQuad* ParticleSystemQuad::create(ValueMap& dictionary)
{
    auto* system = new ParticleSystemQuad();
    return particleAutoreleased(system, system->initWithDictionary(dictionary));
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles)
{
    auto* system = new ParticleSystemQuad();
    return particleAutoreleased(system, system->initWithTotalParticles(numberOfParticles));
}

// Frees only the own arrays and buffers; quads in a batch node's slice belong to the atlas.
// Deleting buffers makes GL calls, so a context must be current.
ParticleSystemQuad::~ParticleSystemQuad()
{
    freeOwnArrays();
    deleteBuffers();
}

std::string ParticleSystemQuad::getDescription() const
{
    char text[96];
    std::snprintf(text, sizeof(text), "<ParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag,
                  _totalParticles);
    return text;
}

// Obtains the new arrays before anything changes, so a refused count or a failed allocation leaves
// the system as it was. They become members only after the base init has succeeded; until then
// each failing path has to free them.
bool ParticleSystemQuad::initWithTotalParticles(int numberOfParticles)
{
    if (numberOfParticles < 0 || numberOfParticles > ParticleData::kMostParticles) {
        log("ParticleSystemQuad: a particle count of %d is refused", numberOfParticles);
        return false;
    }
    PosColorTexQuad* quads = nullptr;
    unsigned short* indices = nullptr;
    // Batched, the quads live in the batch node's atlas.
    if (!_batchNode && !particle_quad_detail::allocQuadArrays(numberOfParticles, &quads, &indices)) {
        log("ParticleSystemQuad: no memory for %d quads; the system stays as it was", numberOfParticles);
        return false;
    }
    // Read before the base init runs, because resizeChildSlice needs the size of the slice as it
    // was.
    const int oldTotal = _totalParticles;
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles)) {
        std::free(quads);
        std::free(indices);
        return false;
    }
    if (_batchNode) {
        if (!_batchNode->resizeChildSlice(this, oldTotal))
            return false;
    } else {
        freeOwnArrays();
        _quads = quads;
        _indices = indices;
        // Indices are filled before setupBuffers uploads them: no later step rewrites the index
        // buffer. The fill covers _allocatedParticles quads, so that count must not exceed the one
        // the arrays were made for.
        initIndices();
        setupBuffers();
    }
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
    return true;
}

// ---- arrays and buffers ----

void ParticleSystemQuad::freeOwnArrays()
{
    std::free(_quads);
    std::free(_indices);
    _quads = nullptr;
    _indices = nullptr;
}

// Sized by _allocatedParticles rather than _totalParticles, so that the total can later rise
// within the store without new arrays.
bool ParticleSystemQuad::allocMemory()
{
    PosColorTexQuad* quads = nullptr;
    unsigned short* indices = nullptr;
    if (!particle_quad_detail::allocQuadArrays(_allocatedParticles, &quads, &indices)) {
        log("ParticleSystemQuad: no memory for %d quads", _allocatedParticles);
        return false;
    }
    freeOwnArrays();
    _quads = quads;
    _indices = indices;
    return true;
}

void ParticleSystemQuad::initIndices()
{
    // The array is null after an allocation for 0 particles.
    if (_indices)
        fillQuadIndices(_indices, _allocatedParticles);
}

// Leaves all names at 0, which makes a second call harmless and tells postStep that there is no
// buffer to write.
void ParticleSystemQuad::deleteBuffers()
{
    if (_buffersVBO[0] || _buffersVBO[1])
        glDeleteBuffers(2, _buffersVBO);
    _buffersVBO[0] = _buffersVBO[1] = 0;
    if (_VAOname && particle_quad_detail::useVAO()) {
        glDeleteVertexArrays(1, &_VAOname);
        // Deleting a bound vertex array already makes GL fall back to array 0; going through
        // GLStateCache tells the cache as well.
        GLStateCache::bindVAO(0);
    }
    _VAOname = 0;
}

// Rebuilds the buffers from the own arrays. _totalParticles must not exceed the count the arrays
// were allocated for, or glBufferData reads past their end; with null arrays it only reserves the
// storage.
void ParticleSystemQuad::setupBuffers()
{
    using particle_quad_detail::kIndexBytes;
    using particle_quad_detail::kQuadBytes;
    deleteBuffers();
    const auto total = static_cast<size_t>(std::max(_totalParticles, 0));
    const bool vao = particle_quad_detail::useVAO();
    if (vao) {
        glGenVertexArrays(1, &_VAOname);
        GLStateCache::bindVAO(_VAOname);
    }
    glGenBuffers(2, _buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * total), _quads, GL_DYNAMIC_DRAW);
    if (vao) {
        const auto stride = static_cast<GLsizei>(sizeof(PosColorTexVertex));
        // Each pointer call records the buffer bound to GL_ARRAY_BUFFER at that moment, so the
        // vertex buffer has to be bound first. The colour bytes are normalised: 255 reaches the
        // shader as 1.0.
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(PosColorTexVertex, vertices)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(PosColorTexVertex, colors)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(PosColorTexVertex, texCoords)));
    }
    // The element buffer binding is part of the vertex array's state, so this bind must come while
    // the array is still bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(kIndexBytes * total), _indices, GL_STATIC_DRAW);
    // Unbound before the element binding is cleared; the other way round, the vertex array would
    // lose its index buffer.
    if (vao)
        GLStateCache::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The old names died with their context and are zeroed without being deleted. Otherwise the
// deleteBuffers call inside setupBuffers would delete whatever objects carry the same numbers in
// the new context.
void ParticleSystemQuad::listenRendererRecreated(EventCustom*)
{
    _VAOname = 0;
    _buffersVBO[0] = _buffersVBO[1] = 0;
    setupBuffers();
}

// ---- texture ----

void ParticleSystemQuad::initTexCoordsWithRect(const Rect& pointRect)
{
    // Points become pixels here, to be divided by the texture's size in pixels. With scale 2, a 32
    // x 32 rectangle at (16, 0) in a 128 x 128 texture gives x = 32 and width = 64, so left =
    // 0.25, right = 0.75, topV = 0 and bottomV = 0.5.
    const float scale = _director->getContentScaleFactor();
    const float x = pointRect.origin.x * scale;
    const float y = pointRect.origin.y * scale;
    const float width = pointRect.size.width * scale;
    const float height = pointRect.size.height * scale;

    float wide = pointRect.size.width;
    float high = pointRect.size.height;
    if (_texture) {
        wide = static_cast<float>(_texture->getPixelsWide());
        high = static_cast<float>(_texture->getPixelsHigh());
    }
    const float left = x / wide;
    const float right = left + width / wide;
    const float topV = y / high;
    const float bottomV = (y + height) / high;

    // Own arrays are filled to their full capacity, not just for live particles, so a particle
    // born later already has its coordinates. In an atlas only this system's slice may be touched.
    PosColorTexQuad* quads = _quads;
    int count = _allocatedParticles;
    if (_batchNode) {
        count = _totalParticles;
        TextureAtlas* atlas = _batchNode->getTextureAtlas();
        // The whole slice must fit: index 90 with 20 particles needs a capacity of at least 110.
        if (!atlas || _atlasIndex < 0 || _atlasIndex + static_cast<ssize_t>(count) > atlas->getCapacity()) {
            log("ParticleSystemQuad: the batch node's atlas has no slice for this system");
            return;
        }
        quads = atlas->getQuads() + _atlasIndex;
    }
    if (!quads)
        return;
    for (int i = 0; i < count; ++i) {
        // The rectangle's origin is its top edge in the texture, so the bottom corners take the
        // larger V.
        quads[i].bl.texCoords = Tex2F{left, bottomV};
        quads[i].br.texCoords = Tex2F{right, bottomV};
        quads[i].tl.texCoords = Tex2F{left, topV};
        quads[i].tr.texCoords = Tex2F{right, topV};
    }
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect)
{
    // Textures are compared by GL name, so another object with the same name does not replace the
    // current one.
    if (!_texture || !texture || _texture->getName() != texture->getName())
        ParticleSystem::setTexture(texture);
    // Comes after the texture change, because the coordinates are divided by the size of _texture,
    // and runs even for an unchanged texture, as the rectangle may differ.
    initTexCoordsWithRect(rect);
}

void ParticleSystemQuad::setTexture(Texture2D* texture)
{
    // Clearing the texture leaves the coordinates alone; there is no size to compute them from.
    if (!texture) {
        ParticleSystem::setTexture(nullptr);
        return;
    }
    const Size size = texture->getContentSize();
    setTextureWithRect(texture, Rect(0.0f, 0.0f, size.width, size.height));
}

void ParticleSystemQuad::setDisplayFrame(SpriteFrame* spriteFrame)
{
    if (spriteFrame)
        setTextureWithRect(spriteFrame->getTexture(), spriteFrame->getRect());
}

// ---- per frame ----

void ParticleSystemQuad::updateParticleQuads()
{
    using particle_quad_detail::channelByte;
    if (_particleCount <= 0)
        return;

    // FREE cancels the emitter's movement in world space and RELATIVE its movement in the parent's
    // space, so that living particles stay behind when it moves. In the remaining mode they move
    // along with it and this value is not used.
    Vec2 currentPosition;
    if (_positionType == PositionType::FREE)
        currentPosition = convertToWorldSpace(Vec2(0.0f, 0.0f));
    else if (_positionType == PositionType::RELATIVE)
        currentPosition = _position;

    PosColorTexQuad* quads = _quads;
    // Stays zero for a system that draws itself, since the transform given to draw places the
    // node. Quads in an atlas need the node's position added to their vertices.
    Vec2 offset;
    int count = _particleCount;
    if (_batchNode) {
        // Particles past the slice have no quad there.
        count = std::min(count, _totalParticles);
        TextureAtlas* atlas = _batchNode->getTextureAtlas();
        if (!atlas || _atlasIndex < 0 || _atlasIndex + static_cast<ssize_t>(count) > atlas->getCapacity())
            return;
        quads = atlas->getQuads() + _atlasIndex;
        offset = _position;
    }
    if (!quads)
        return;

    const ParticleData& p = _particleData;
    if (_positionType == PositionType::FREE) {
        const Mat4 worldToNode = getWorldToNodeTransform();
        // The node's origin went to world space and now comes back, so current is about (0, 0).
        // Subtracting dx and dy therefore adds the birth position as seen from where the node is
        // now.
        Vec3 current(currentPosition.x, currentPosition.y, 0.0f);
        worldToNode.transformPoint(&current);
        for (int i = 0; i < count; ++i) {
            Vec3 start(p.startPosX[i], p.startPosY[i], 0.0f);
            worldToNode.transformPoint(&start);
            const float dx = current.x - start.x;
            const float dy = current.y - start.y;
            quads[i].bl.vertices.x = p.posx[i] - (dx - offset.x);
            quads[i].bl.vertices.y = p.posy[i] - (dy - offset.y);
        }
    } else if (_positionType == PositionType::RELATIVE) {
        // A particle 5 to the right of an emitter born at x = 100 has posx 5. Once the emitter is
        // at 130, the result is 5 - (130 - 100) = -25, which is still 105 in the parent's space.
        for (int i = 0; i < count; ++i) {
            quads[i].bl.vertices.x = p.posx[i] - (currentPosition.x - p.startPosX[i]) + offset.x;
            quads[i].bl.vertices.y = p.posy[i] - (currentPosition.y - p.startPosY[i]) + offset.y;
        }
    } else {
        for (int i = 0; i < count; ++i) {
            quads[i].bl.vertices.x = p.posx[i] + offset.x;
            quads[i].bl.vertices.y = p.posy[i] + offset.y;
        }
    }

    // The drawing position sits in the bottom-left corner until the
    // corners are written from it.
    for (int i = 0; i < count; ++i) {
        PosColorTexQuad& quad = quads[i];
        // Copied out first, because the bottom-left corner is overwritten below while the other
        // corners still need the position.
        const float px = quad.bl.vertices.x;
        const float py = quad.bl.vertices.y;
        const float h = p.size[i] * 0.5f;
        // Negated so that a positive rotation turns the square clockwise. For size 10 and rotation
        // 90, c is about 0 and s about -1, which takes the bottom-left corner from (-5, -5) to
        // (-5, 5) around the position.
        const float a = -p.rotation[i] * 0.017453292f;
        const float c = std::cos(a);
        const float s = std::sin(a);
        const float x1 = -h;
        const float y1 = -h;
        const float x2 = h;
        const float y2 = h;
        quad.bl.vertices.x = x1 * c - y1 * s + px;
        quad.bl.vertices.y = x1 * s + y1 * c + py;
        quad.br.vertices.x = x2 * c - y1 * s + px;
        quad.br.vertices.y = x2 * s + y1 * c + py;
        quad.tr.vertices.x = x2 * c - y2 * s + px;
        quad.tr.vertices.y = x2 * s + y2 * c + py;
        quad.tl.vertices.x = x1 * c - y2 * s + px;
        quad.tl.vertices.y = x1 * s + y2 * c + py;
    }

    for (int i = 0; i < count; ++i) {
        // The product with alpha is formed in floats and truncated once: red 0.5 at alpha 0.5
        // gives 63.75, stored as 63. Without _opacityModifyRGB the same red is stored as 127.
        const float alpha = p.colorA[i];
        Color4B color;
        if (_opacityModifyRGB)
            color = Color4B(channelByte(p.colorR[i] * alpha), channelByte(p.colorG[i] * alpha),
                            channelByte(p.colorB[i] * alpha), channelByte(alpha));
        else
            color = Color4B(channelByte(p.colorR[i]), channelByte(p.colorG[i]), channelByte(p.colorB[i]),
                            channelByte(alpha));
        quads[i].bl.colors = color;
        quads[i].br.colors = color;
        quads[i].tl.colors = color;
        quads[i].tr.colors = color;
    }
}

void ParticleSystemQuad::postStep()
{
    // setBatchNode clears both the array and the buffer name when the system joins a batch node,
    // so a batched system uploads nothing.
    if (!_quads || !_buffersVBO[0] || _totalParticles <= 0)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferSubData(GL_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(particle_quad_detail::kQuadBytes * static_cast<size_t>(_totalParticles)),
                    _quads);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    if (_particleCount <= 0 || !_quads || _batchNode)
        return;
    // The renderer takes at most MAX_QUADS quads per command.
    const int commands = (_particleCount + QuadCommand::MAX_QUADS - 1) / QuadCommand::MAX_QUADS;
    // Commands are kept for later frames and the list never shrinks. They are held by pointer, so
    // the addresses given to the renderer stay the same when the vector grows.
    while (static_cast<int>(_quadCommands.size()) < commands)
        _quadCommands.push_back(std::make_unique<QuadCommand>());
    for (int c = 0; c < commands; ++c) {
        // With 2 * MAX_QUADS + 1 live particles there are three commands: two full ones and a last
        // one with a single quad.
        const int first = c * QuadCommand::MAX_QUADS;
        const int quadCount = std::min(QuadCommand::MAX_QUADS, _particleCount - first);
        QuadCommand* command = _quadCommands[static_cast<size_t>(c)].get();
        command->init(_globalZOrder, _texture.get(), getGLProgramState(), _blendFunc, _quads + first, quadCount, transform,
                      flags);
        renderer->addCommand(command);
    }
}

// ---- batch node and budget ----

void ParticleSystemQuad::setBatchNode(ParticleBatchNode* batchNode)
{
    if (_batchNode == batchNode)
        return;
    // Kept from before the base call, since leaving a batch takes the texture from it. It cannot
    // be null in that branch, as it differs from the null batchNode.
    ParticleBatchNode* oldBatch = _batchNode;
    ParticleSystem::setBatchNode(batchNode);

    if (!batchNode) {
        // Drawing itself again.
        if (!allocMemory())
            return;
        // The new arrays are zeroed, so indices and texture coordinates have to be written before
        // setupBuffers uploads both.
        initIndices();
        setTexture(oldBatch->getTexture());
        setupBuffers();
    } else if (!oldBatch) {
        // The copy carries over the texture coordinates too, which updateParticleQuads does not
        // write. It is skipped when the slice does not fit in the atlas.
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        if (_quads && atlas && _atlasIndex >= 0
            && _atlasIndex + static_cast<ssize_t>(_totalParticles) <= atlas->getCapacity())
            std::memcpy(static_cast<void*>(atlas->getQuads() + _atlasIndex), _quads,
                        particle_quad_detail::kQuadBytes * static_cast<size_t>(std::max(_totalParticles, 0)));
        freeOwnArrays();
        deleteBuffers();
    }
}

// Storage only grows. With room for 100, a total of 40 keeps that room, a later 80 still fits
// without allocating, and 150 brings new arrays and a new particle store.
void ParticleSystemQuad::setTotalParticles(int totalParticles)
{
    if (totalParticles < 0 || totalParticles > ParticleData::kMostParticles) {
        log("ParticleSystemQuad::setTotalParticles: a particle count of %d is refused", totalParticles);
        return;
    }
    const int oldTotal = _totalParticles;
    const bool grows = totalParticles > _allocatedParticles;
    if (grows) {
        PosColorTexQuad* quads = nullptr;
        unsigned short* indices = nullptr;
        // Batched, the quads live in the batch node's atlas.
        if (!_batchNode && !particle_quad_detail::allocQuadArrays(totalParticles, &quads, &indices)) {
            log("ParticleSystemQuad::setTotalParticles: no memory for %d quads; the system stays as it was",
                totalParticles);
            return;
        }
        // Nobody owns the new arrays yet, so they are freed here when the store cannot be
        // replaced.
        if (!replaceParticleStore(totalParticles, true)) {
            std::free(quads);
            std::free(indices);
            return;
        }
        // Raised before initIndices and initTexCoordsWithRect run below, because both take their
        // count from it for own arrays.
        _allocatedParticles = totalParticles;
        if (_batchNode) {
            renumberAtlasIndices();
        } else {
            freeOwnArrays();
            _quads = quads;
            _indices = indices;
        }
    }
    _totalParticles = totalParticles;
    // A refused resize puts only the total back; a store that has grown keeps its new capacity.
    if (_batchNode && !_batchNode->resizeChildSlice(this, oldTotal)) {
        _totalParticles = oldTotal;
        return;
    }
    if (grows) {
        if (!_batchNode) {
            initIndices();
            setupBuffers();
        }
        // Quads gained by growing have no texture coordinates yet. Own quads reach the vertex
        // buffer with the next postStep.
        if (_texture) {
            const Size size = _texture->getContentSize();
            initTexCoordsWithRect(Rect(0.0f, 0.0f, size.width, size.height));
        }
    }
    // The rate that keeps the system full: 200 particles with a life of 4 give 50 per unit of
    // time.
    _emissionRate = static_cast<float>(_totalParticles) / _life;
    resetSystem();
}

} // namespace veved2d
