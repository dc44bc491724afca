#pragma once

#include "engine/base/Ref.h"

namespace veved2d {

// Common body of the boxed scalars (__Integer, __Float, __Double, __Bool):
// one immutable value. Each box clones into a new autoreleased box.
template <class T, class Self>
class BoxedScalar : public Ref, public Clonable {
public:
    explicit BoxedScalar(T v)
        : _value(v)
    {
    }

    // Autoreleased.
    static Self* create(T v)
    {
        auto* ret = new Self(v);
        ret->autorelease();
        return ret;
    }

    T getValue() const { return _value; }

private:
    T _value;
};

} // namespace veved2d
