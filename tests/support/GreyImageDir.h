#pragma once

// A temporary directory, and images of one grey written into it.

#include "engine/platform/ImageTestSupport.h"
#include "support/TempDir.h"

#include <string>

namespace testsupport {

class GreyImageDir {
protected:
    // A w x h image of one grey written into the directory; its path.
    std::string png(const std::string& name, int w, int h)
    {
        const imagetest::Bytes rgba(static_cast<size_t>(w) * h * 4, 200);
        const imagetest::Bytes bytes = imagetest::encodeRGBAPNG(w, h, rgba);
        return dir.write(name, std::string(bytes.begin(), bytes.end()));
    }

    TempDir dir;
};

} // namespace testsupport
