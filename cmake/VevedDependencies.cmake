# Debian packages found here; scripts/install-deps.sh installs them.
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

if(VEVED_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
