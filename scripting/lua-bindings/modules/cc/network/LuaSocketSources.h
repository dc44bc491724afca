#pragma once

// The Lua modules of LuaSocket, compiled into the executable at build time
// (cmake/EmbedLuaSources.cmake), in the order of their preload entries.

#include <cstddef>

namespace veved2d {

struct LuaEmbeddedSource {
    const char* module;
    const unsigned char* bytes;
    size_t size;
};

extern const LuaEmbeddedSource kLuaSocketSources[];
extern const size_t kLuaSocketSourceCount;

} // namespace veved2d
