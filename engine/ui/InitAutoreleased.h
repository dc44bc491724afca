#pragma once

#include <utility>

namespace veved2d {
namespace ui {

// The end of a widget's create: the object initialised with the arguments
// and autoreleased, or deleted and null when its init fails.
template <class T, class... Args>
T* initAutoreleased(T* object, Args&&... args)
{
    if (object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

} // namespace ui
} // namespace veved2d
