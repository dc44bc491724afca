#pragma once

#include <cstddef>
#include <sys/types.h>
#include <vector>

namespace veved2d {

class RenderCommand;

// The commands of one render queue in five buckets, plus the GL depth and
// cull state saved while the queue is visited. Commands are borrowed.
class RenderQueue {
public:
    enum QUEUE_GROUP {
        GLOBALZ_NEG = 0,    // global order < 0, sorted by it
        OPAQUE_3D = 1,      // order 0, 3D, not transparent; submission order
        TRANSPARENT_3D = 2, // order 0, 3D, transparent; farthest first
        GLOBALZ_ZERO = 3,   // order 0, 2D; submission order
        GLOBALZ_POS = 4,    // global order > 0, sorted by it
        QUEUE_COUNT = 5,
    };

    RenderQueue();

    void push(RenderCommand* command);
    // Stable: equal keys keep their submission order.
    void sort();
    // Commands over all buckets, and the n-th in bucket order (null past the
    // end).
    ssize_t size() const;
    RenderCommand* operator[](ssize_t index) const;
    // Empties every bucket and keeps its storage.
    void clear();
    // Empties every bucket, frees its storage and reserves the capacity.
    void realloc(size_t reserveSize);

    std::vector<RenderCommand*>& getSubQueue(QUEUE_GROUP group) { return _commands[group]; }
    const std::vector<RenderCommand*>& getSubQueue(QUEUE_GROUP group) const { return _commands[group]; }
    ssize_t getSubQueueSize(QUEUE_GROUP group) const { return static_cast<ssize_t>(_commands[group].size()); }

    void saveRenderState();
    void restoreRenderState();

protected:
    std::vector<RenderCommand*> _commands[QUEUE_COUNT];
    bool _isCullEnabled = false;
    bool _isDepthEnabled = false;
    unsigned char _isDepthWrite = 0;
};

} // namespace veved2d
