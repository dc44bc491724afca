# Debian packages found here; scripts/install-deps.sh installs them.
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
find_package(tinyxml2 REQUIRED)
find_package(EXPAT REQUIRED)

if(VEVED_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
