#pragma once

// Sets the driver's largest texture side for a scope, so that the limits
// derived from it are small enough for a test to pass them cheaply.

#include "engine/base/settings/Configuration.h"

namespace testsupport {

class MaxTextureSide {
public:
    explicit MaxTextureSide(int side) : _saved(field()) { field() = side; }
    ~MaxTextureSide() { field() = _saved; }

    MaxTextureSide(const MaxTextureSide&) = delete;
    MaxTextureSide& operator=(const MaxTextureSide&) = delete;

private:
    // Never made: only names the protected field.
    struct Access : veved2d::Configuration {
        static int Configuration::*member() { return &Access::_maxTextureSize; }
    };

    static int& field() { return veved2d::Configuration::getInstance()->*Access::member(); }

    int _saved;
};

} // namespace testsupport
