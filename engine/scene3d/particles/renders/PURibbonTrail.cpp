/*
 * Makes billboard chains trail behind nodes. addNode ties a node to a chain from the free list,
 * and update then moves the head of that chain with the node, fixes points at an even spacing
 * behind it and fades the older ones. The node list and the chain index list run in parallel,
 * while the colour, width and rate arrays are indexed by chain, so code that resizes or erases
 * must keep them in step. Trails with a fade set share one static timer.
 */
#include "engine/scene3d/particles/renders/PURibbonTrail.h"

#include "engine/scene2d/nodes/Node.h"

#include <algorithm>
#include <cmath>

namespace veved2d {

namespace {

float s_fadeTimer = 0.0f;

// Static storage matters here: the colour getters return a reference to it for an unknown chain
// index.
const Vec4 kNoColour(0.0f, 0.0f, 0.0f, 0.0f);

} // namespace

void PURibbonTrail::resetFadeTimer()
{
    s_fadeTimer = 0.0f;
}

// The base starts with 0 chains, so setNumberOfChains sees growth from nothing and fills the
// per-chain arrays and the free list. With the default 20 elements, a length of 100 gives a
// spacing of 5.
PURibbonTrail::PURibbonTrail(const std::string& name, const std::string& texFile, size_t maxElements,
                             size_t numberOfChains, bool useTextureCoords, bool useColours)
    : PUBillboardChain(name, texFile, maxElements, 0, useTextureCoords, useColours, true)
{
    setTrailLength(100.0f);
    setNumberOfChains(numberOfChains);
    setTextureCoordDirection(TCD_V);
}

PURibbonTrail::~PURibbonTrail()
{
    for (Node* node : _nodeList)
        node->release();
}

void PURibbonTrail::setParentNode(Node* node)
{
    _parentNode = node;
}

Node* PURibbonTrail::getParentNode() const
{
    return _parentNode;
}

// Looks up the parent's matrix on each call, which suits the occasional resetTrail. updateTrail
// uses the overload that takes a matrix computed once per update.
Vec3 PURibbonTrail::nodePosition(const Node* node) const
{
    Vec3 position = node->getPosition3D();
    if (Node* parent = _parentNode)
        parent->getWorldToNodeTransform().transformPoint(&position);
    return position;
}

Vec3 PURibbonTrail::nodePosition(const Node* node, const Mat4* worldToParent) const
{
    Vec3 position = node->getPosition3D();
    if (worldToParent)
        worldToParent->transformPoint(&position);
    return position;
}

void PURibbonTrail::addNode(Node* node)
{
    // A node already tracked is ignored, so it never holds two chains or a second reference.
    if (!node || _freeChains.empty() || _nodeToSegMap.count(node))
        return;
    // Chains are taken from the back of the list, which is why the growing code inserts new ones
    // at the front.
    const size_t chainIndex = _freeChains.back();
    _freeChains.pop_back();
    _nodeToChainSegment.push_back(chainIndex);
    _nodeToSegMap[node] = chainIndex;
    resetTrail(chainIndex, node);
    node->retain();
    _nodeList.push_back(node);
}

void PURibbonTrail::removeNode(Node* node)
{
    const auto found = std::find(_nodeList.begin(), _nodeList.end(), node);
    if (found == _nodeList.end())
        return;
    const size_t at = static_cast<size_t>(found - _nodeList.begin());
    const size_t chainIndex = _nodeToChainSegment[at];
    // The base version is called on purpose: the override would find the node still listed and
    // start its trail again.
    PUBillboardChain::clearChain(chainIndex);
    _freeChains.push_back(chainIndex);
    _nodeList.erase(found);
    _nodeToChainSegment.erase(_nodeToChainSegment.begin() + static_cast<std::ptrdiff_t>(at));
    _nodeToSegMap.erase(node);
    // Released last, since this may be the final reference to the node.
    node->release();
}

int PURibbonTrail::getChainIndexForNode(const Node* node) const
{
    const auto found = _nodeToSegMap.find(node);
    return found == _nodeToSegMap.end() ? -1 : static_cast<int>(found->second);
}

// Splits the length evenly over the element count and keeps the square, so updateTrail can compare
// distances without a root. A spacing of 0 lays no new points: the head just follows the node.
void PURibbonTrail::setTrailLength(float length)
{
    _trailLength = length;
    _elemLength = _maxElementsPerChain ? _trailLength / static_cast<float>(_maxElementsPerChain) : 0.0f;
    _squaredElemLength = _elemLength * _elemLength;
}

void PURibbonTrail::setMaxChainElements(size_t maxElements)
{
    // The base goes first because setTrailLength divides by the new element count.
    PUBillboardChain::setMaxChainElements(maxElements);
    setTrailLength(_trailLength);
    resetAllTrails();
}

// New chains start white, 10 wide and without fading. Every tracked trail restarts from its node's
// current position.
void PURibbonTrail::setNumberOfChains(size_t numChains)
{
    const size_t oldChains = _initialColour.size();
    PUBillboardChain::setNumberOfChains(numChains);
    _initialColour.resize(numChains, Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    _deltaColour.resize(numChains, kNoColour);
    _initialWidth.resize(numChains, 10.0f);
    _deltaWidth.resize(numChains, 0.0f);
    if (numChains < oldChains) {
        // Indices past the new count must leave the free list, or addNode could hand out a chain
        // that no longer exists.
        _freeChains.erase(std::remove_if(_freeChains.begin(), _freeChains.end(),
                                         [numChains](size_t chain) { return chain >= numChains; }),
                          _freeChains.end());
    } else {
        // Fills the inserted slots in descending order. Growing from 2 to 5 puts 4, 3, 2 at the
        // front, so chains already free go first, then 2, 3 and 4.
        _freeChains.insert(_freeChains.begin(), numChains - oldChains, 0);
        for (size_t i = oldChains; i < numChains; ++i)
            _freeChains[numChains - 1 - i] = i;
    }
    resetAllTrails();
}

// Unlike setNumberOfChains, this does not call resetAllTrails. The old count is read before the
// base call changes it, and nothing here is touched if the base refuses.
bool PURibbonTrail::growChains(size_t numChains)
{
    const size_t oldChains = _chainCount;
    if (!PUBillboardChain::growChains(numChains))
        return false;
    _initialColour.resize(_chainCount, Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    _deltaColour.resize(_chainCount, kNoColour);
    _initialWidth.resize(_chainCount, 10.0f);
    _deltaWidth.resize(_chainCount, 0.0f);
    // The lowest new chain is taken first, after those already free.
    _freeChains.insert(_freeChains.begin(), _chainCount - oldChains, 0);
    for (size_t i = oldChains; i < _chainCount; ++i)
        _freeChains[_chainCount - 1 - i] = i;
    return true;
}

// A chain that belongs to a tracked node does not stay empty: it restarts at once from the node's
// position.
void PURibbonTrail::clearChain(size_t chainIndex)
{
    PUBillboardChain::clearChain(chainIndex);
    for (size_t i = 0; i < _nodeList.size(); ++i) {
        if (_nodeToChainSegment[i] == chainIndex) {
            resetTrail(chainIndex, _nodeList[i]);
            break;
        }
    }
}

void PURibbonTrail::setInitialColour(size_t chainIndex, const Vec4& colour)
{
    // Only points laid later take the new colour; those already in the chain keep theirs.
    if (chainIndex < _initialColour.size())
        _initialColour[chainIndex] = colour;
}

void PURibbonTrail::setInitialColour(size_t chainIndex, float r, float g, float b, float a)
{
    setInitialColour(chainIndex, Vec4(r, g, b, a));
}

const Vec4& PURibbonTrail::getInitialColour(size_t chainIndex) const
{
    return chainIndex < _initialColour.size() ? _initialColour[chainIndex] : kNoColour;
}

void PURibbonTrail::setColourChange(size_t chainIndex, const Vec4& valuePerSecond)
{
    if (chainIndex >= _deltaColour.size())
        return;
    _deltaColour[chainIndex] = valuePerSecond;
    // Rescans all chains, so setting the last non-zero rate back to 0 also turns fading off.
    manageController();
}

void PURibbonTrail::setColourChange(size_t chainIndex, float r, float g, float b, float a)
{
    setColourChange(chainIndex, Vec4(r, g, b, a));
}

const Vec4& PURibbonTrail::getColourChange(size_t chainIndex) const
{
    return chainIndex < _deltaColour.size() ? _deltaColour[chainIndex] : kNoColour;
}

void PURibbonTrail::setInitialWidth(size_t chainIndex, float width)
{
    if (chainIndex < _initialWidth.size())
        _initialWidth[chainIndex] = width;
}

float PURibbonTrail::getInitialWidth(size_t chainIndex) const
{
    return chainIndex < _initialWidth.size() ? _initialWidth[chainIndex] : 0.0f;
}

void PURibbonTrail::setWidthChange(size_t chainIndex, float widthDeltaPerSecond)
{
    if (chainIndex >= _deltaWidth.size())
        return;
    _deltaWidth[chainIndex] = widthDeltaPerSecond;
    manageController();
}

float PURibbonTrail::getWidthChange(size_t chainIndex) const
{
    return chainIndex < _deltaWidth.size() ? _deltaWidth[chainIndex] : 0.0f;
}

// Stops at the first chain with a non-zero width or colour rate, negative ones included.
void PURibbonTrail::manageController()
{
    _needTimeUpdate = false;
    for (size_t i = 0; i < _initialWidth.size() && !_needTimeUpdate; ++i) {
        const Vec4& change = _deltaColour[i];
        _needTimeUpdate = _deltaWidth[i] != 0.0f || change.x != 0.0f || change.y != 0.0f || change.z != 0.0f
            || change.w != 0.0f;
    }
}

void PURibbonTrail::update(float deltaTime)
{
    // Fading comes before following, so points laid in this update keep their full initial width
    // and colour.
    if (_needTimeUpdate) {
        if (s_fadeTimer > 0.5f) {
            timeUpdate(deltaTime);
            s_fadeTimer = 0.0f;
        }
        s_fadeTimer += deltaTime;
    }
    // One parent matrix for every node of this update.
    Mat4 worldToParent;
    Node* parent = _parentNode;
    if (parent)
        worldToParent = parent->getWorldToNodeTransform();
    for (size_t i = 0; i < _nodeList.size(); ++i)
        updateTrail(_nodeToChainSegment[i], _nodeList[i], parent ? &worldToParent : nullptr);
}

void PURibbonTrail::timeUpdate(float deltaTime)
{
    for (size_t s = 0; s < _chainSegmentList.size(); ++s) {
        const ChainSegment& seg = _chainSegmentList[s];
        // Skips empty chains (head -1) and chains of one point. With head equal to tail, the walk
        // below would go round the whole ring before it stopped.
        if (seg.head == -1 || seg.head == seg.tail)
            continue;
        // Walks from the point after the head to the tail, wrapping at the end of the ring: with
        // 20 slots, head 18 and tail 1 it visits 19, 0 and 1. The head itself is left unfaded.
        for (size_t e = static_cast<size_t>(seg.head) + 1;; ++e) {
            const size_t slot = e % _maxElementsPerChain;
            Element& element = _chainElementList[seg.start + slot];
            // Rates are subtracted, so a positive one shrinks or darkens and a negative one does
            // the reverse. Width has no upper limit, while colour stays within 0 to 1.
            element.width = std::max(0.0f, element.width - deltaTime * _deltaWidth[s]);
            const Vec4& change = _deltaColour[s];
            element.colour.x = std::min(1.0f, std::max(0.0f, element.colour.x - change.x * deltaTime));
            element.colour.y = std::min(1.0f, std::max(0.0f, element.colour.y - change.y * deltaTime));
            element.colour.z = std::min(1.0f, std::max(0.0f, element.colour.z - change.z * deltaTime));
            element.colour.w = std::min(1.0f, std::max(0.0f, element.colour.w - change.w * deltaTime));
            if (slot == static_cast<size_t>(seg.tail))
                break;
        }
    }
    _vertexContentDirty = true;
}

// The head rides on the node and the point after it is the last one fixed. Once the gap between
// them reaches the spacing, the head is pinned one spacing along and a new head is added at the
// node.
void PURibbonTrail::updateTrail(size_t index, const Node* node, const Mat4* worldToParent)
{
    if (index >= _chainSegmentList.size())
        return;
    ChainSegment& seg = _chainSegmentList[index];
    if (seg.head == -1 || seg.head == seg.tail) {
        resetTrail(index, node);
        return;
    }
    const Vec3 position = nodePosition(node, worldToParent);
    Vec3 diff;
    // A node that jumps far lays down at most one chain of new points.
    for (size_t added = 0;; ++added) {
        Element& head = _chainElementList[seg.start + static_cast<size_t>(seg.head)];
        const int nextSlot = (seg.head + 1) % static_cast<int>(_maxElementsPerChain);
        const Element& next = _chainElementList[seg.start + static_cast<size_t>(nextSlot)];
        diff = position - next.position;
        const float squared = diff.lengthSquared();
        // With spacing 5, a fixed point at x = 0 and the node at 12, the first pass pins 5 and the
        // second pins 10, leaving the head at 12 and a gap of 2.
        if (_elemLength > 0.0f && squared >= _squaredElemLength && added < _maxElementsPerChain) {
            Vec3 scaled = diff * (_elemLength / std::sqrt(squared));
            head.position = next.position + scaled;
            const Vec3 moved = head.position;
            addChainElement(index, Element(position, _initialWidth[index], 0.0f, _initialColour[index],
                                           node->getRotationQuat()));
            diff = position - moved;
            if (diff.lengthSquared() <= _squaredElemLength)
                break;
        } else {
            head.position = position;
            break;
        }
    }
    // In a full ring the last segment shrinks as the first one grows, so the trail keeps its
    // length. With spacing 5 and a gap of 2 at the head, the tail is pulled to 3 from its
    // neighbour.
    if ((seg.tail + 1) % static_cast<int>(_maxElementsPerChain) == seg.head) {
        Element& tail = _chainElementList[seg.start + static_cast<size_t>(seg.tail)];
        const int beforeTail = seg.tail == 0 ? static_cast<int>(_maxElementsPerChain) - 1 : seg.tail - 1;
        const Element& previous = _chainElementList[seg.start + static_cast<size_t>(beforeTail)];
        const Vec3 chainPart = tail.position - previous.position;
        const float length = chainPart.length();
        // Coincident points give no direction and would divide by zero, so the tail then stays
        // where it is.
        if (length > 1e-6f)
            tail.position = previous.position + chainPart * ((_elemLength - diff.length()) / length);
    }
    _vertexContentDirty = true;
}

void PURibbonTrail::resetTrail(size_t index, const Node* node)
{
    if (index >= _chainSegmentList.size() || !node)
        return;
    // Must be the base version, as the override calls resetTrail and would recurse without end.
    PUBillboardChain::clearChain(index);
    const Element element(nodePosition(node), _initialWidth[index], 0.0f, _initialColour[index],
                          node->getRotationQuat());
    // Two equal points are needed: one becomes the fixed point and the other the head that moves
    // away from it. With a single point, updateTrail would reset the chain on each call.
    addChainElement(index, element);
    addChainElement(index, element);
}

void PURibbonTrail::resetAllTrails()
{
    for (size_t i = 0; i < _nodeList.size(); ++i)
        resetTrail(_nodeToChainSegment[i], _nodeList[i]);
}

} // namespace veved2d
