#pragma once

// A temporary directory for tests that write files, removed with its
// contents (links are removed, never followed) when the object goes away.

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/veved-test-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        _path = made ? std::string(made) + "/" : std::string();
    }
    ~TempDir()
    {
        if (!_path.empty())
            ::nftw(_path.c_str(), &TempDir::removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory, ending in "/".
    const std::string& path() const { return _path; }
    std::string operator/(const std::string& name) const { return _path + name; }

    // Writes the bytes to path()/name, creating the folders on the way.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::string full = _path + name;
        for (size_t pos = _path.size(); (pos = full.find('/', pos)) != std::string::npos; ++pos)
            ::mkdir(full.substr(0, pos).c_str(), 0777);
        std::ofstream out(full, std::ios::binary);
        out << bytes;
        return full;
    }

    std::string makeDir(const std::string& name) const
    {
        write(name + "/.keep", "");
        ::unlink((_path + name + "/.keep").c_str());
        return _path + name + "/";
    }

private:
    static int removeEntry(const char* p, const struct stat*, int, struct FTW*)
    {
        ::remove(p);
        return 0;
    }

    std::string _path;
};

inline std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace testsupport
