#pragma once

// The real file-system singleton with a fresh temporary directory as its
// resource root (and no other search path); the singleton goes with the
// object.

#include "engine/platform/files/FileUtils.h"
#include "support/TempDir.h"

namespace testsupport {

class TempResourceRoot {
public:
    TempResourceRoot()
    {
        veved2d::FileUtils::destroyInstance();
        fs = veved2d::FileUtils::getInstance();
        if (fs && !tmp.path().empty()) {
            fs->setDefaultResourceRootPath(tmp.path());
            fs->setSearchPaths({});
        }
    }
    ~TempResourceRoot() { veved2d::FileUtils::destroyInstance(); }

    TempResourceRoot(const TempResourceRoot&) = delete;
    TempResourceRoot& operator=(const TempResourceRoot&) = delete;

    TempDir tmp;
    veved2d::FileUtils* fs = nullptr;
};

} // namespace testsupport
