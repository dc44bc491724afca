#pragma once

#include "engine/base/deprecated/BoxedScalar.h"

namespace veved2d {

// A boxed double for the deprecated containers and the scripts.
class __Double : public BoxedScalar<double, __Double> {
public:
    using BoxedScalar::BoxedScalar;

    __Double* clone() const override { return create(getValue()); }
};

} // namespace veved2d
