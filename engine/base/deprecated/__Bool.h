#pragma once

#include "engine/base/deprecated/BoxedScalar.h"

namespace veved2d {

// A boxed boolean for the deprecated containers and the scripts.
class __Bool : public BoxedScalar<bool, __Bool> {
public:
    using BoxedScalar::BoxedScalar;

    __Bool* clone() const override { return create(getValue()); }
};

} // namespace veved2d
