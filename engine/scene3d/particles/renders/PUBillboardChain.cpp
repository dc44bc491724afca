/*
 * Keeps chains of points in one flat list, a ring of equal size per chain, and turns them into
 * textured ribbons that face the eye. Adding, changing or removing points touches the rings and
 * sets dirty flags; render later makes the buffers, rebuilds what was marked and hands the arrays
 * to the mesh. Vertices are laid out by slot, two to a slot, and the index code counts on that
 * layout. A change of size must set _buffersNeedRecreating, since the vertex and index arrays are
 * sized in setupBuffers.
 */
#include "engine/scene3d/particles/renders/PUBillboardChain.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene3d/particles/system/ParticleSystem3D.h"

namespace veved2d {

// Counted over the whole chain object, not per chain: 20 points a chain leave room for 50000
// chains.
const size_t PUBillboardChain::MAX_POINTS = 1000000;

namespace {

// Returned for a point that does not exist, so that getChainElement has something to refer to in
// that case too.
const PUBillboardChain::Element kNoElement;

// Steps towards the tail, from the last slot on to 0. With 4 slots, 2 gives 3 and 3 gives 0.
int nextSlot(int slot, size_t perChain)
{
    return slot + 1 == static_cast<int>(perChain) ? 0 : slot + 1;
}

// Steps the way new points are added, from slot 0 to the last one: with 4 slots, 0 gives 3.
int previousSlot(int slot, size_t perChain)
{
    return slot == 0 ? static_cast<int>(perChain) - 1 : slot - 1;
}

} // namespace

PUBillboardChain::PUBillboardChain(const std::string& /*name*/, const std::string& texFile, size_t maxElements,
                                   size_t numberOfChains, bool useTextureCoords, bool useColours, bool dynamic)
    : _maxElementsPerChain(maxElements),
      _chainCount(numberOfChains),
      _useTexCoords(useTextureCoords),
      _useVertexColour(useColours),
      _dynamic(dynamic)
{
    _stateBlock = RenderState::StateBlock::create();
    _stateBlock->setCullFace(false);
    _stateBlock->setCullFaceSide(GL_BACK);
    _stateBlock->setDepthTest(false);
    _stateBlock->setDepthWrite(false);
    _stateBlock->setBlend(true);
    // The call is virtual, but during construction it runs this class's version, not an override.
    setupChainContainers();
    init(texFile);
}

PUBillboardChain::~PUBillboardChain()
{
    _stateBlock.reset();
}

void PUBillboardChain::init(const std::string& texFile)
{
    _texFile = texFile;
    _mesh.init(texFile, _stateBlock.get(), true, false);
}

bool PUBillboardChain::chainsFit(const char* owner, const char* things, size_t chains, size_t points)
{
    // Has to come before the division below, which would otherwise divide by zero.
    if (points == 0) {
        log("%s: %s of 0 points; nothing is drawn", owner, things);
        return false;
    }
    // Dividing the limit avoids the product of chains and points, which could overflow and look
    // small enough.
    if (chains > MAX_POINTS / points) {
        log("%s: %zu %s of %zu points are more than %zu points; nothing is drawn", owner, chains, things, points,
            MAX_POINTS);
        return false;
    }
    return true;
}

void PUBillboardChain::setupChainContainers()
{
    // Past the limit the chain object holds nothing (a size from a script
    // could ask for more than memory).
    if (_maxElementsPerChain == 0 || _chainCount > MAX_POINTS / _maxElementsPerChain) {
        // The message appears once per object; a size of 0 is passed over silently.
        if (_maxElementsPerChain != 0 && _chainCount != 0 && !_tooLargeLogged) {
            _tooLargeLogged = true;
            log("PUBillboardChain: %zu chains of %zu points are more than %zu points; nothing is drawn",
                _chainCount, _maxElementsPerChain, MAX_POINTS);
        }
        // _chainCount keeps the number that was asked for while the lists are empty. The point
        // methods check against the list size and so find no chain, and growChains sees the
        // mismatch and adds nothing.
        _chainElementList.clear();
        _chainSegmentList.clear();
        return;
    }
    _chainElementList.resize(_chainCount * _maxElementsPerChain);
    _chainSegmentList.resize(_chainCount);
    // Chain i owns the slots from i * _maxElementsPerChain on: with 20 points a chain, chain 2
    // owns 40 to 59. Old heads and tails mean nothing under a new ring size, so every chain starts
    // empty again.
    for (size_t i = 0; i < _chainCount; ++i) {
        _chainSegmentList[i].start = i * _maxElementsPerChain;
        _chainSegmentList[i].head = _chainSegmentList[i].tail = -1;
    }
}

void PUBillboardChain::setMaxChainElements(size_t maxElements)
{
    _maxElementsPerChain = maxElements;
    setupChainContainers();
    _buffersNeedRecreating = _indexContentDirty = _vertexContentDirty = true;
}

// Unlike growChains, this empties the chains that already exist, even when the number rises.
void PUBillboardChain::setNumberOfChains(size_t numChains)
{
    _chainCount = numChains;
    setupChainContainers();
    _buffersNeedRecreating = _indexContentDirty = _vertexContentDirty = true;
}

bool PUBillboardChain::growChains(size_t numChains)
{
    if (numChains <= _chainCount)
        return true;
    // The size mismatch means the lists were cleared for being over the limit, so there are no
    // rings to extend.
    if (_maxElementsPerChain == 0 || numChains > MAX_POINTS / _maxElementsPerChain ||
        _chainSegmentList.size() != _chainCount)
        return false;
    // Appending leaves the existing rings in place, as a start depends only on the chain number
    // and the ring size: going from 2 chains of 10 to 4 adds the starts 20 and 30.
    _chainElementList.resize(numChains * _maxElementsPerChain);
    _chainSegmentList.resize(numChains);
    for (size_t i = _chainCount; i < numChains; ++i) {
        _chainSegmentList[i].start = i * _maxElementsPerChain;
        _chainSegmentList[i].head = _chainSegmentList[i].tail = -1;
    }
    _chainCount = numChains;
    _buffersNeedRecreating = _indexContentDirty = _vertexContentDirty = true;
    return true;
}

void PUBillboardChain::setUseTextureCoords(bool use)
{
    _useTexCoords = use;
    _buffersNeedRecreating = _indexContentDirty = _vertexContentDirty = true;
}

// Affects texture coordinates alone, so the indices and buffer sizes stay valid.
void PUBillboardChain::setTextureCoordDirection(TexCoordDirection direction)
{
    _texCoordDir = direction;
    _vertexContentDirty = true;
}

void PUBillboardChain::setOtherTextureCoordRange(float start, float end)
{
    _otherTexCoordRange[0] = start;
    _otherTexCoordRange[1] = end;
    _vertexContentDirty = true;
}

void PUBillboardChain::setUseVertexColours(bool use)
{
    _useVertexColour = use;
    _buffersNeedRecreating = _indexContentDirty = _vertexContentDirty = true;
}

void PUBillboardChain::setDynamic(bool dynamic)
{
    _dynamic = dynamic;
    _buffersNeedRecreating = _indexContentDirty = _vertexContentDirty = true;
}

void PUBillboardChain::setFaceCamera(bool faceCamera, const Vec3& normalVector)
{
    _faceCamera = faceCamera;
    _normalBase = normalVector.getNormalized();
    _vertexContentDirty = true;
}

// Puts the new point in front of the head, so a ring fills from its last slot downwards and, once
// full, overwrites its oldest point. With 4 slots the points go to 3, 2, 1 and 0; a fifth wraps
// the head to 3, where the tail is, and the tail moves to 2.
void PUBillboardChain::addChainElement(size_t chainIndex, const Element& element)
{
    if (chainIndex >= _chainSegmentList.size())
        return;
    ChainSegment& seg = _chainSegmentList[chainIndex];
    if (seg.head == -1) {
        seg.head = seg.tail = static_cast<int>(_maxElementsPerChain) - 1;
    } else {
        seg.head = previousSlot(seg.head, _maxElementsPerChain);
        if (seg.head == seg.tail)
            seg.tail = previousSlot(seg.tail, _maxElementsPerChain);
    }
    _chainElementList[seg.start + static_cast<size_t>(seg.head)] = element;
    _indexContentDirty = _vertexContentDirty = true;
}

// Takes off the oldest point, the one at the tail. Its data stays in the slot; when it was the
// last point, both ends become -1.
void PUBillboardChain::removeChainElement(size_t chainIndex)
{
    if (chainIndex >= _chainSegmentList.size())
        return;
    ChainSegment& seg = _chainSegmentList[chainIndex];
    if (seg.head == -1)
        return;
    if (seg.tail == seg.head)
        seg.head = seg.tail = -1;
    else
        seg.tail = previousSlot(seg.tail, _maxElementsPerChain);
    _indexContentDirty = _vertexContentDirty = true;
}

// Head and tail do not move, so the indices stay valid and only the vertices are marked.
void PUBillboardChain::updateChainElement(size_t chainIndex, size_t elementIndex, const Element& element)
{
    if (chainIndex >= _chainSegmentList.size())
        return;
    const ChainSegment& seg = _chainSegmentList[chainIndex];
    if (seg.head == -1)
        return;
    // Element 0 is the head, and the modulo follows the ring: with the head at 3 of 4 slots,
    // element 2 is in slot 1. The index is not checked against the length of the chain, so callers
    // must keep it below getNumChainElements.
    const size_t slot = (elementIndex + static_cast<size_t>(seg.head)) % _maxElementsPerChain;
    _chainElementList[seg.start + slot] = element;
    _vertexContentDirty = true;
}

// The reference may point into the point list, so it must not be kept across a call that resizes
// the list.
const PUBillboardChain::Element& PUBillboardChain::getChainElement(size_t chainIndex, size_t elementIndex) const
{
    if (chainIndex >= _chainSegmentList.size())
        return kNoElement;
    const ChainSegment& seg = _chainSegmentList[chainIndex];
    if (seg.head == -1)
        return kNoElement;
    const size_t slot = (elementIndex + static_cast<size_t>(seg.head)) % _maxElementsPerChain;
    return _chainElementList[seg.start + slot];
}

size_t PUBillboardChain::getNumChainElements(size_t chainIndex) const
{
    if (chainIndex >= _chainSegmentList.size())
        return 0;
    const ChainSegment& seg = _chainSegmentList[chainIndex];
    if (seg.tail >= seg.head)
        return static_cast<size_t>(seg.tail - seg.head + 1);
    // The chain wraps past the last slot: head 3 and tail 2 of 4 slots give 4 + 2 - 3 + 1 = 4
    // points.
    return _maxElementsPerChain + static_cast<size_t>(seg.tail) - static_cast<size_t>(seg.head) + 1;
}

void PUBillboardChain::clearChain(size_t chainIndex)
{
    if (chainIndex >= _chainSegmentList.size())
        return;
    _chainSegmentList[chainIndex].head = _chainSegmentList[chainIndex].tail = -1;
    _indexContentDirty = _vertexContentDirty = true;
}

void PUBillboardChain::clearAllChains()
{
    for (size_t i = 0; i < _chainSegmentList.size(); ++i)
        clearChain(i);
}

bool PUBillboardChain::setupBuffers()
{
    if (_buffersNeedRecreating) {
        _mesh.releaseBuffers();
        const size_t points = _chainElementList.size();
        if (points == 0)
            return false;
        // A point gives two vertices, and the gap to its neighbour takes two triangles, or six
        // indices. A chain of n points has n - 1 gaps, so even full rings fit. On failure
        // _buffersNeedRecreating stays set and the next render tries again.
        if (!_mesh.ensureBuffers(points * 2, points * 6, "PUBillboardChain"))
            return false;
        _vertices.assign(points * 2, Particle3DVertex{Vec3(), Vec2(0.0f, 0.0f), Vec4(1.0f, 1.0f, 1.0f, 1.0f)});
        _indices.assign(points * 6, 0);
        _buffersNeedRecreating = false;
        // Both arrays now hold defaults, so their content must be built again whatever the flags
        // said before.
        _indexContentDirty = _vertexContentDirty = true;
    }
    return _mesh.hasBuffers();
}

void PUBillboardChain::updateVertexBuffer(const Mat4& cameraWorld)
{
    if (!_vertexContentDirty || _vertices.size() < _chainElementList.size() * 2)
        return;
    for (Particle3DVertex& vertex : _vertices)
        vertex = Particle3DVertex{Vec3(), Vec2(0.0f, 0.0f), Vec4(1.0f, 1.0f, 1.0f, 1.0f)};
    const Vec3 eye(cameraWorld.m[12], cameraWorld.m[13], cameraWorld.m[14]);
    for (const ChainSegment& seg : _chainSegmentList) {
        // A single point has no direction to run a ribbon along.
        if (seg.head == -1 || seg.head == seg.tail)
            continue;
        int previous = seg.head;
        for (int e = seg.head;; e = nextSlot(e, _maxElementsPerChain)) {
            const Element& point = _chainElementList[seg.start + static_cast<size_t>(e)];
            const Element& next = _chainElementList[seg.start + static_cast<size_t>(nextSlot(e, _maxElementsPerChain))];
            const Element& prev = _chainElementList[seg.start + static_cast<size_t>(previous)];
            // An end point has one neighbour and takes the direction of that segment; an inner
            // point takes the line between its two neighbours, which evens out the bend.
            Vec3 tangent;
            if (e == seg.head)
                tangent = next.position - point.position;
            else if (e == seg.tail)
                tangent = point.position - prev.position;
            else
                tangent = next.position - prev.position;
            // The cross product is square to both the chain and the line to the eye, so the flat
            // side turns to the eye. With a width of 4, each edge lies 2 from the point.
            Vec3 perpendicular;
            Vec3::cross(tangent, eye - point.position, &perpendicular);
            perpendicular.normalize();
            perpendicular *= point.width * 0.5f;

            // Taken from the slot, not from the place in the chain; updateIndexBuffer works out
            // the same base.
            const size_t base = (seg.start + static_cast<size_t>(e)) * 2;
            Particle3DVertex& left = _vertices[base];
            Particle3DVertex& right = _vertices[base + 1];
            left.position = point.position - perpendicular;
            right.position = point.position + perpendicular;
            if (_useVertexColour)
                left.color = right.color = point.colour;
            if (_useTexCoords) {
                // The point's texCoord runs along the ribbon on the chosen axis, and
                // _otherTexCoordRange spans its width on the other.
                if (_texCoordDir == TCD_U) {
                    left.uv = Vec2(point.texCoord, _otherTexCoordRange[0]);
                    right.uv = Vec2(point.texCoord, _otherTexCoordRange[1]);
                } else {
                    left.uv = Vec2(_otherTexCoordRange[0], point.texCoord);
                    right.uv = Vec2(_otherTexCoordRange[1], point.texCoord);
                }
            }
            if (e == seg.tail)
                break;
            previous = e;
        }
    }
    _vertexContentDirty = false;
}

void PUBillboardChain::updateIndexBuffer()
{
    if (!_indexContentDirty)
        return;
    size_t at = 0;
    for (const ChainSegment& seg : _chainSegmentList) {
        if (seg.head == -1)
            continue;
        // Joins each slot to the next until the tail, so a chain of one point adds nothing. In the
        // chain that starts at 0, slots 3 and 4 give d = 6 and e = 8, and the triangles 6 7 8 and
        // 7 9 8.
        for (int a = seg.head; a != seg.tail;) {
            const int n = nextSlot(a, _maxElementsPerChain);
            if (at + 6 > _indices.size())
                break;
            const uint32_t d = static_cast<uint32_t>((seg.start + static_cast<size_t>(a)) * 2);
            const uint32_t e = static_cast<uint32_t>((seg.start + static_cast<size_t>(n)) * 2);
            const uint32_t quad[6] = {d, d + 1, e, d + 1, e + 1, e};
            for (uint32_t index : quad)
                _indices[at++] = index;
            a = n;
        }
    }
    _indexContentDirty = false;
}

unsigned int PUBillboardChain::getTextureName()
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* held = cache && !_texFile.empty() ? cache->getTextureForKey(_texFile) : nullptr;
    // The mesh is set up again only when it and the cache disagree about the texture being there.
    if (!held) {
        if (_mesh.getTexture())
            _mesh.init("", nullptr, true, false);
    } else if (!_mesh.getTexture()) {
        _mesh.init(_texFile, nullptr, true, false);
    }
    return _mesh.getTexture() ? _mesh.getTexture()->getName() : 0;
}

void PUBillboardChain::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem)
{
    Mat4 cameraWorld;
    if (!particleSystem || !visitingCameraWorld(&cameraWorld) || _chainSegmentList.empty())
        return;
    // Must run before the two updates: when it remakes the arrays it also marks them, and the
    // updates then fill them.
    if (!setupBuffers())
        return;
    updateVertexBuffer(cameraWorld);
    updateIndexBuffer();
    if (_vertices.empty() || _indices.empty())
        return;
    getTextureName();
    _mesh.submit(renderer, _vertices, _vertices.size(), _indices, _indices.size(), 0.0f, _stateBlock.get(),
                 particleSystem->getBlendFunc(), transform, 8);
}

} // namespace veved2d
