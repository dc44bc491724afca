#pragma once

#include "engine/platform/files/FileUtilsWin32.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platformtest {

// The concrete file system with a record of every file test it makes.
class RecordingFileUtils : public veved2d::FileUtilsWin32 {
public:
    static RecordingFileUtils* install()
    {
        auto* fs = new RecordingFileUtils();
        fs->init();
        veved2d::FileUtils::replaceInstance(fs);
        return fs;
    }

    mutable std::vector<std::string> probes;

protected:
    bool isFileExistAtPath(const std::string& path) const override
    {
        probes.push_back(path);
        return FileUtilsWin32::isFileExistAtPath(path);
    }
};

// A fresh file-system singleton whose resource root is a temporary directory.
class FileUtilsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tmp.path().empty());
        fs = RecordingFileUtils::install();
        fs->setDefaultResourceRootPath(tmp.path());
        fs->setSearchPaths({});
    }
    void TearDown() override { veved2d::FileUtils::destroyInstance(); }

    testsupport::TempDir tmp;
    RecordingFileUtils* fs = nullptr;
};

} // namespace platformtest
