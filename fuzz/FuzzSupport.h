#pragma once

// Shared by the fuzz targets: a scratch directory for the readers that take
// files, the invariant check, and a full read of a buffer (so that the
// sanitizers see every byte a reader claims to have returned).

#include "support/TempDir.h"

#include <dirent.h>
#include <ftw.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

namespace fuzzsupport {

// One directory per process, removed at exit; every file a target writes
// goes here.
inline const testsupport::TempDir& scratch()
{
    static testsupport::TempDir dir;
    return dir;
}

inline std::string writeScratch(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = scratch().path() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

// The input saved under "doc0" to "doc7" with the suffix as well, so that
// nested-file entries (which name those) find files to read.
inline void writeNestedCopies(const std::string& suffix, const uint8_t* data, size_t size)
{
    for (int i = 0; i < 8; ++i)
        writeScratch("doc" + std::to_string(i) + suffix, data, size);
}

// The names in a directory, without "." and "..".
inline std::set<std::string> entriesOf(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        ::closedir(d);
    }
    return names;
}

// Removes a directory with everything below it.
inline void removeTree(const std::string& dir)
{
    const auto removeEntry = [](const char* path, const struct stat*, int, struct FTW*) {
        std::remove(path);
        return 0;
    };
    ::nftw(dir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// What a broken invariant prints after its condition (the current input's
// reading, when a target sets one).
inline std::string& failureNote()
{
    static std::string note;
    return note;
}
inline void setFailureNote(const std::string& note)
{
    failureNote() = note;
}

// A broken invariant is a finding: it stops the run like a sanitizer report.
#define FUZZ_CHECK(condition)                                                                     \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "fuzz invariant failed: %s (%s:%d) %s\n", #condition, __FILE__,  \
                         __LINE__, fuzzsupport::failureNote().c_str());                           \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

// Takes the first input byte (a target's selector); false for no input.
inline bool takeSelector(const uint8_t*& data, size_t& size, uint8_t& selector)
{
    if (size < 1)
        return false;
    selector = data[0];
    ++data;
    --size;
    return true;
}

// Reads every byte so that a buffer shorter than claimed is reported.
inline unsigned touch(const void* data, size_t size)
{
    const volatile unsigned char* p = static_cast<const volatile unsigned char*>(data);
    unsigned sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += p[i];
    return sum;
}

} // namespace fuzzsupport
