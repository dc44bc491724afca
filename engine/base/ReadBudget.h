#pragma once

// The work of one top-level read of files that name further files (nested
// scenes, prefabs): each node built costs a unit, each file read a unit and
// one more per 256 of its bytes, and every distinct file read (by content)
// adds units in proportion to its bytes. A read
// past the budget is refused with one log line per top-level read, so the
// whole read stays within a fixed multiple of the bytes it was given.

#include "engine/base/Log.h"

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace veved2d {

class ReadBudget {
public:
    // Units per byte of distinct input, and the units any read starts with.
    static constexpr size_t kUnitsPerByte = 8;
    static constexpr size_t kBaseUnits = 256;

    // Units per byte from the next top-level read on (tests lower it).
    void setUnitsPerByte(size_t units) { _unitsPerByte = units; }

    // Brackets a read; the outermost one starts a new budget.
    void begin()
    {
        if (_depth++ == 0) {
            _allowed = kBaseUnits;
            _used = 0;
            _files.clear();
            _logged = false;
        }
    }
    void end() { --_depth; }
    bool inRead() const { return _depth > 0; }

    // The bytes of a file (or buffer) about to be read, `name` for the log:
    // false, with the log line, when the budget is spent. Files are distinct
    // by their content: copies of one file under many names add nothing.
    bool admitFile(const std::string& name, const void* data, size_t bytes, const char* who)
    {
        return admitKnownFile(name, contentKey(data, bytes), data ? bytes : 0, who);
    }
    // What tells files apart: their content.
    static size_t contentKey(const void* data, size_t bytes)
    {
        const std::string_view content(static_cast<const char*>(data), data ? bytes : 0);
        return std::hash<std::string_view>()(content) ^ (content.size() * 0x9E3779B97F4A7C15ull);
    }
    // admitFile for a file whose key and size were taken when it was read.
    bool admitKnownFile(const std::string& name, size_t key, size_t bytes, const char* who)
    {
        if (_files.insert(key).second)
            _allowed += _unitsPerByte * bytes;
        if (_used >= _allowed) {
            if (!_logged)
                log("%s: the nested files of this read ask for more work than their size allows; "
                    "\"%s\" and any further nested files are left empty",
                    who, name.c_str());
            _logged = true;
            return false;
        }
        _used += 1 + bytes / 256;
        return true;
    }
    void spend(size_t units = 1) { _used += units; }
    // For a caller refusing work itself: true the first time in a read, when
    // it logs the read's one line.
    bool refuseOnce()
    {
        const bool first = !_logged;
        _logged = true;
        return first;
    }

    size_t used() const { return _used; }
    size_t allowed() const { return _allowed; }
    bool refused() const { return _logged; }

private:
    int _depth = 0;
    size_t _unitsPerByte = kUnitsPerByte;
    size_t _allowed = 0;
    size_t _used = 0;
    bool _logged = false;
    std::set<size_t> _files;
};

} // namespace veved2d
