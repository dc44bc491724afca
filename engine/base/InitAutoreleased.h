#pragma once

namespace veved2d {

// The end of a create: the new object initialised by init(object) and
// autoreleased, or deleted and null when it is null or init fails.
template <class T, class Init>
T* initAutoreleased(T* object, Init&& init)
{
    if (object && init(object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// The same with the object's own init().
template <class T>
T* initAutoreleased(T* object)
{
    return initAutoreleased(object, [](T* o) { return o->init(); });
}

} // namespace veved2d
