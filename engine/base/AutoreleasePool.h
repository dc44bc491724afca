#pragma once

#include <string>
#include <vector>

namespace veved2d {

class Ref;

// A named list of objects, each released once when the pool is cleared.
// A pool pushes itself onto the pool stack when made and pops the top of the
// stack when destroyed, so pools must be strictly nested.
class AutoreleasePool {
public:
    AutoreleasePool();
    explicit AutoreleasePool(const std::string& name);
    ~AutoreleasePool();

    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    // Appends without retaining; the same object may be added more than once.
    void addObject(Ref* object);

    // Releases every object that is in the pool now, in the order added.
    // Objects autoreleased while this runs stay for the next clear.
    void clear();

    bool contains(Ref* object) const;

    const std::string& getName() const { return _name; }

private:
    // Plain: each entry holds the reference its autorelease handed over,
    // released by clear.
    std::vector<Ref*> _managedObjects;
    std::string _name;
};

// Process-wide stack of pools; the last one is the current pool.
class AutoreleasePoolStack {
public:
    static AutoreleasePoolStack* getInstance();
    static void destroyInstance();

    // Null only while the stack is empty.
    AutoreleasePool* getCurrentPool() const;
    bool isObjectInPools(Ref* object) const;

    // Used by the pool's constructor and destructor.
    void push(AutoreleasePool* pool);
    void pop();

private:
    AutoreleasePoolStack();
    ~AutoreleasePoolStack();

    std::vector<AutoreleasePool*> _pools;
};

} // namespace veved2d
