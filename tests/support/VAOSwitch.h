#pragma once

// Sets the detected vertex-array-object support for a scope, so that the
// plain attribute paths run on a driver that has them.

#include "engine/base/settings/Configuration.h"

namespace testsupport {

class VAOSwitch {
public:
    explicit VAOSwitch(bool supported) : _saved(flag()) { flag() = supported; }
    ~VAOSwitch() { flag() = _saved; }

    VAOSwitch(const VAOSwitch&) = delete;
    VAOSwitch& operator=(const VAOSwitch&) = delete;

private:
    // Never made: only names the protected flag.
    struct Access : veved2d::Configuration {
        static bool Configuration::*member() { return &Access::_supportsShareableVAO; }
    };

    static bool& flag() { return veved2d::Configuration::getInstance()->*Access::member(); }

    bool _saved;
};

} // namespace testsupport
