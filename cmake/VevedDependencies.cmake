# Debian packages found here; scripts/install-deps.sh installs them.
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
find_package(tinyxml2 REQUIRED)
find_package(EXPAT REQUIRED)
find_package(OpenGL REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
find_package(glfw3 REQUIRED)
find_package(GLEW REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(X11 REQUIRED)

if(VEVED_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# Debian's static archives are built without -fPIC: a shared veved_core
# leaves their symbols to the executable that links it.
function(veved_static_archive out lib)
  if(VEVED_SHARED_CORE)
    set(${out} "$<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>>:${lib}>" PARENT_SCOPE)
  else()
    set(${out} "${lib}" PARENT_SCOPE)
  endif()
endfunction()

# Lua 5.1 and Debian's tolua++ (a static archive with its header beside lua.h's).
pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)
find_library(TOLUAPP_LIBRARY NAMES tolua++5.1 REQUIRED)
find_path(TOLUAPP_INCLUDE_DIR tolua++.h REQUIRED)
add_library(veved_lua INTERFACE)
target_include_directories(veved_lua INTERFACE ${TOLUAPP_INCLUDE_DIR})
veved_static_archive(_toluapp ${TOLUAPP_LIBRARY})
target_link_libraries(veved_lua INTERFACE ${_toluapp} PkgConfig::LUA51)

# LuaSocket (lua-socket-dev): the static socket and mime cores, and the ten
# Lua modules of lua-socket that the manual bindings embed at build time.
find_library(LUASOCKET_CORE_LIBRARY NAMES liblua5.1-socket.a REQUIRED)
find_library(LUASOCKET_MIME_LIBRARY NAMES liblua5.1-mime.a REQUIRED)
find_path(LUASOCKET_LUA_DIR socket.lua PATHS /usr/share/lua/5.1 NO_DEFAULT_PATH REQUIRED)
add_library(veved_luasocket INTERFACE)
veved_static_archive(_socket_core ${LUASOCKET_CORE_LIBRARY})
veved_static_archive(_socket_mime ${LUASOCKET_MIME_LIBRARY})
target_link_libraries(veved_luasocket INTERFACE ${_socket_core} ${_socket_mime} veved_lua)

pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)

# Wavefront object files of the 3D model import.
pkg_check_modules(TINYOBJLOADER REQUIRED IMPORTED_TARGET tinyobjloader)

# Polygon offsetting and clipping, and the constrained Delaunay triangulation
# (header-only, with GMP and MPFR) of traced sprite outlines.
pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
# The test build is unoptimised on purpose; only the triangulation file uses CGAL.
set(CGAL_DO_NOT_WARN_ABOUT_CMAKE_BUILD_TYPE TRUE)
find_package(CGAL REQUIRED)

# Audio: OpenAL Soft, the Ogg, MP3 and WAV decoders; the encoders make the
# test and benchmark fixtures.
find_package(OpenAL REQUIRED)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
add_library(veved_openal INTERFACE)
target_include_directories(veved_openal INTERFACE ${OPENAL_INCLUDE_DIR})
target_link_libraries(veved_openal INTERFACE ${OPENAL_LIBRARY})
if(VEVED_BUILD_TESTS OR VEVED_BUILD_BENCH OR VEVED_BUILD_FUZZ)
  pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
  pkg_check_modules(MP3LAME REQUIRED IMPORTED_TARGET lame)
  add_library(veved_audio_encoders INTERFACE)
  target_link_libraries(veved_audio_encoders INTERFACE PkgConfig::VORBISENC PkgConfig::MP3LAME PkgConfig::SNDFILE)
endif()

# Network services: libcurl (the *_STR protocol options need 7.85) and
# libwebsockets, both over OpenSSL.
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl>=7.85)
pkg_check_modules(LIBWEBSOCKETS REQUIRED IMPORTED_TARGET libwebsockets)
find_package(OpenSSL REQUIRED)

# protobuf-lite and its compiler: the upload server's messages.
pkg_check_modules(PROTOBUF_LITE REQUIRED IMPORTED_TARGET protobuf-lite)
find_program(VEVED_PROTOC protoc REQUIRED)
# flatc: the studio scene tables.
find_program(VEVED_FLATC flatc REQUIRED)

# Chipmunk 7 (libchipmunk-dev ships no pkg-config file): the static archive
# and its headers, private ones included (raw mass fields, idle time).
find_library(CHIPMUNK_LIBRARY NAMES libchipmunk.a REQUIRED)
find_path(CHIPMUNK_INCLUDE_DIR chipmunk/chipmunk_private.h REQUIRED)
add_library(veved_chipmunk INTERFACE)
target_include_directories(veved_chipmunk INTERFACE ${CHIPMUNK_INCLUDE_DIR})
veved_static_archive(_chipmunk ${CHIPMUNK_LIBRARY})
target_link_libraries(veved_chipmunk INTERFACE ${_chipmunk} m)

# Recast/Detour (librecast-dev ships no pkg-config file): the navigation mesh,
# crowd, tile cache and debug drawing; Recast itself only builds test meshes.
find_path(RECAST_INCLUDE_DIR recastnavigation/DetourNavMesh.h REQUIRED)
foreach(_lib Detour DetourCrowd DetourTileCache DebugUtils Recast)
  find_library(RECAST_${_lib}_LIBRARY NAMES ${_lib} REQUIRED)
endforeach()
add_library(veved_detour INTERFACE)
target_include_directories(veved_detour INTERFACE ${RECAST_INCLUDE_DIR}/recastnavigation)
target_link_libraries(veved_detour INTERFACE ${RECAST_DebugUtils_LIBRARY} ${RECAST_DetourTileCache_LIBRARY}
  ${RECAST_DetourCrowd_LIBRARY} ${RECAST_Detour_LIBRARY})
add_library(veved_recast INTERFACE)
target_link_libraries(veved_recast INTERFACE ${RECAST_Recast_LIBRARY} veved_detour)
# Bullet 3D physics (libbullet-dev), the single-precision build.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
add_library(veved_bullet INTERFACE)
target_link_libraries(veved_bullet INTERFACE PkgConfig::BULLET)
