#pragma once

#include "engine/base/deprecated/BoxedScalar.h"

namespace veved2d {

// A boxed 32-bit integer for the deprecated containers and the scripts.
class __Integer : public BoxedScalar<int, __Integer> {
public:
    using BoxedScalar::BoxedScalar;

    __Integer* clone() const override { return create(getValue()); }
};

} // namespace veved2d
