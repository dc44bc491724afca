/*
 * Moves particle records between an active and a free list by relinking list nodes, so recycling a
 * particle allocates nothing. Creation takes from the free list, the two lock methods give back,
 * and one cursor with a state serves getFirst, getNext and lockLatestData.
 */
#include "engine/scene3d/particles/system/Particle3D.h"

#include <iterator>

namespace veved2d {

ParticlePool& ParticlePool::operator=(const ParticlePool& other)
{
    if (this != &other) {
        _active = other._active;
        _free = other._free;
        _cursorState = Cursor::AtEnd;
    }
    return *this;
}

Particle3D* ParticlePool::createData()
{
    if (_free.empty())
        return nullptr;
    // splice keeps the cursor's iterator valid.
    _active.splice(_active.end(), _free, _free.begin());
    return _active.back();
}

Particle3D* ParticlePool::getFirst()
{
    if (_active.empty()) {
        _cursorState = Cursor::AtEnd;
        return nullptr;
    }
    _cursor = _active.begin();
    _cursorState = Cursor::At;
    return *_cursor;
}

Particle3D* ParticlePool::getNext()
{
    switch (_cursorState) {
    case Cursor::AtEnd:
        return nullptr;
    case Cursor::BeforeFirst:
        return getFirst();
    case Cursor::At:
        break;
    }
    ++_cursor;
    if (_cursor == _active.end()) {
        // Stays on the last record so that records appended later are reached.
        --_cursor;
        return nullptr;
    }
    return *_cursor;
}

void ParticlePool::lockLatestData()
{
    if (_cursorState != Cursor::At)
        return;
    // The cursor steps back before its record leaves: with A, B, C and the cursor on B, it goes to
    // A and the next getNext gives C. The first record has no predecessor, hence the BeforeFirst
    // state.
    auto locked = _cursor;
    if (locked == _active.begin()) {
        _cursorState = Cursor::BeforeFirst;
    } else {
        _cursor = std::prev(locked);
    }
    _free.splice(_free.end(), _active, locked);
}

void ParticlePool::lockAllDatas()
{
    _free.splice(_free.end(), _active);
    _cursorState = Cursor::AtEnd;
}

void ParticlePool::removeAllDatas()
{
    lockAllDatas();
    for (Particle3D* data : _free)
        delete data;
    _free.clear();
}

} // namespace veved2d
