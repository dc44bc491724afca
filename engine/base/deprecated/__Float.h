#pragma once

#include "engine/base/deprecated/BoxedScalar.h"

namespace veved2d {

// A boxed float for the deprecated containers and the scripts.
class __Float : public BoxedScalar<float, __Float> {
public:
    using BoxedScalar::BoxedScalar;

    __Float* clone() const override { return create(getValue()); }
};

} // namespace veved2d
