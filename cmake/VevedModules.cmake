# Helpers for the one-library-per-folder layout.
#
# veved_module(<name> [RECURSE] [LIBS <external libs...>] [EXCLUDE <files...>])
#   Builds every *.cpp / *.c directly inside the calling folder into the OBJECT
#   library <name>; with RECURSE, those of its subfolders too, but for a
#   subfolder with a CMakeLists.txt of its own (a module of its own). Sources
#   and headers are included from the repository root ("engine/base/Ref.h").
#
# veved_finish_modules()
#   After all modules: makes `veved_core`, a static archive of every module's
#   objects for the tests (they pull only what they use), or with
#   VEVED_SHARED_CORE (the test build) one shared library of them all, and the
#   list that the executable links directly (so static registrations are never
#   dropped).
#
# veved_test(<name> LABEL <unit|gl|net|lua> DIR <tests subfolder> [DIRS <subfolders...>]
#            [LIBS ...] [SHARDS <n>] [ALONE <filters...>] [SERIAL <filters...>])
#   One GoogleTest executable from the *.cpp files of a tests folder and of
#   the DIRS beneath it (each taken alone, not its own subfolders), compiled
#   as one unit or file by file (VEVED_TEST_ONE_UNIT). Its
#   cases run in one process (GL cases share one window), split into SHARDS
#   CTest entries <name>.<i>; a case that needs a process of its own (ALONE)
#   or the X server's pointer and focus to itself (SERIAL) is its own entry,
#   <name>.<filter>, left out of the shards.

define_property(GLOBAL PROPERTY VEVED_MODULES
  BRIEF_DOCS "object libraries of the engine" FULL_DOCS "see VevedModules.cmake")

# The test build links about a hundred executables against the engine: with
# `veved_core` as one shared library each links only its own objects.
option(VEVED_SHARED_CORE "Build veved_core as one shared library" OFF)
# There an executable relinks when its own objects or the library's exported
# symbols change (see veved_finish_modules), not on every engine edit.
if(VEVED_SHARED_CORE)
  set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
endif()
# A test executable compiles as one unit (CI: the least compile time in all),
# or each of its files alone (the developer's loop: one edited file
# recompiles alone). The sources and flags are the same.
option(VEVED_TEST_ONE_UNIT "Each test executable compiles as one unit, else file by file" ON)

# Precompiled headers: one for every engine module and one for every test
# executable (each made once, by a target of its own, and reused), so that
# the unity batches do not parse the standard library, GoogleTest and the
# engine's most included headers again.
# (The fuzz build, with clang, goes without.)
if(VEVED_BUILD_FUZZ)
  option(VEVED_PCH "Precompiled headers for the engine modules and the tests" OFF)
else()
  option(VEVED_PCH "Precompiled headers for the engine modules and the tests" ON)
endif()
set(VEVED_PCH_STD <algorithm> <cmath> <cstdint> <cstdlib> <cstring> <functional> <map> <memory>
  <mutex> <set> <sstream> <string> <unordered_map> <utility> <vector>)
set(VEVED_PCH_ENGINE [["engine/base/Ref.h"]] [["engine/base/Log.h"]] [["engine/base/Director.h"]]
  [["engine/scene2d/nodes/Node.h"]] [["engine/platform/files/FileUtils.h"]])
set(VEVED_PCH_TESTS <gtest/gtest.h> <chrono> <fstream> <limits> <thread>
  [["engine/base/AutoreleasePool.h"]] [["engine/base/events/EventDispatcher.h"]]
  [["engine/renderer/Renderer.h"]] [["engine/renderer/textures/Texture2D.h"]] [["engine/scene2d/nodes/Scene.h"]]
  [["engine/scene2d/sprites/Sprite.h"]])

# An empty source for the targets that only make a precompiled header.
function(_veved_pch_target name)
  set(_src ${CMAKE_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${_src})
    file(WRITE ${_src} "")
  endif()
  add_library(${name} OBJECT ${_src})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

if(VEVED_PCH)
  # ccache hits a precompiled header only with this sloppiness, and with
  # -fpch-preprocess in its preprocessor mode.
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER_LAUNCHER} --get-config sloppiness
      OUTPUT_VARIABLE _sloppiness OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REGEX REPLACE "[ ,]+" ";" _sloppiness "${_sloppiness}")
    list(APPEND _sloppiness pch_defines time_macros)
    list(REMOVE_DUPLICATES _sloppiness)
    list(JOIN _sloppiness "," _sloppiness)
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=${_sloppiness} ${CMAKE_CXX_COMPILER_LAUNCHER})
    add_compile_options($<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-fpch-preprocess>)
  endif()
  _veved_pch_target(veved_engine_pch ${VEVED_PCH_STD} ${VEVED_PCH_ENGINE})
  if(VEVED_SHARED_CORE)
    # A header made without -fPIC is not used by the modules' -fPIC units.
    set_target_properties(veved_engine_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
endif()

function(veved_module name)
  cmake_parse_arguments(ARG "RECURSE" "" "LIBS;EXCLUDE" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE _found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    set(_srcs "")
    foreach(_f IN LISTS _found)
      # Left out when a folder between it and this one is a module of its own.
      get_filename_component(_d ${_f} DIRECTORY)
      set(_own FALSE)
      while(NOT _d STREQUAL CMAKE_CURRENT_SOURCE_DIR)
        if(EXISTS ${_d}/CMakeLists.txt)
          set(_own TRUE)
          break()
        endif()
        get_filename_component(_d ${_d} DIRECTORY)
      endwhile()
      if(NOT _own)
        list(APPEND _srcs ${_f})
      endif()
    endforeach()
  else()
    file(GLOB _srcs CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  foreach(_x IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM _srcs ${CMAKE_CURRENT_SOURCE_DIR}/${_x})
  endforeach()
  if(NOT _srcs)
    return()  # a folder whose first sources are still to come
  endif()
  add_library(${name} OBJECT ${_srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC veved_settings ${ARG_LIBS})
  if(VEVED_PCH)
    target_precompile_headers(${name} REUSE_FROM veved_engine_pch)
  endif()
  if(VEVED_SHARED_CORE)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  set_property(GLOBAL APPEND PROPERTY VEVED_MODULES ${name})
endfunction()

function(veved_finish_modules)
  get_property(_mods GLOBAL PROPERTY VEVED_MODULES)
  if(VEVED_SHARED_CORE)
    add_library(veved_core SHARED)
  else()
    add_library(veved_core STATIC)
  endif()
  foreach(m IN LISTS _mods)
    target_link_libraries(veved_core PUBLIC ${m})
  endforeach()
  if(VEVED_SHARED_CORE)
    # The library's interface: its exported symbols, with the sizes of its
    # data (an executable's copy of a datum has the size it was linked
    # with). Rewritten only when it changes; what links the library
    # relinks on it instead of on the library's every change.
    set(_symbols ${CMAKE_BINARY_DIR}/veved_core.symbols)
    add_custom_command(TARGET veved_core POST_BUILD
      COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/exported-symbols.sh $<TARGET_FILE:veved_core> ${_symbols}
      BYPRODUCTS ${_symbols}
      VERBATIM)
    set_property(TARGET veved_core PROPERTY INTERFACE_LINK_DEPENDS ${_symbols})
  endif()
endfunction()

function(veved_link_all_modules target)
  get_property(_mods GLOBAL PROPERTY VEVED_MODULES)
  foreach(m IN LISTS _mods)
    target_link_libraries(${target} PRIVATE ${m})
  endforeach()
endfunction()

# With VEVED_TEST_ONE_UNIT a test executable compiles as one unit: the inline
# and template code its files share is generated once, not once per batch of
# eight (a third to a half less compile time on the larger ones). Such a
# unit takes up to about 2 GB of memory, so at most one per 2 GB of the
# machine's compiles at once.
cmake_host_system_information(RESULT _veved_memory QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR _veved_test_compiles "${_veved_memory} / 2048")
if(_veved_test_compiles LESS 1)
  set(_veved_test_compiles 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS veved_test_compile=${_veved_test_compiles})

function(veved_test name)
  cmake_parse_arguments(ARG "" "LABEL;DIR;SHARDS" "DIRS;LIBS;ALONE;SERIAL" ${ARGN})
  # A run that selects labels builds only their tests (and the extra ones).
  if(VEVED_TEST_LABELS AND NOT ARG_LABEL IN_LIST VEVED_TEST_LABELS AND NOT name IN_LIST VEVED_TEST_EXTRA)
    return()
  endif()
  set(_globs ${CMAKE_SOURCE_DIR}/tests/${ARG_DIR}/*.cpp)
  foreach(_d IN LISTS ARG_DIRS)
    list(APPEND _globs ${CMAKE_SOURCE_DIR}/tests/${ARG_DIR}/${_d}/*.cpp)
  endforeach()
  file(GLOB _srcs CONFIGURE_DEPENDS ${_globs})
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  if(VEVED_TEST_ONE_UNIT)
    set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 0 JOB_POOL_COMPILE veved_test_compile)
  else()
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE veved_core veved_test_support ${ARG_LIBS}
    GTest::gtest GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    VEVED_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
  if(VEVED_PCH)
    if(NOT TARGET veved_test_pch)
      _veved_pch_target(veved_test_pch ${VEVED_PCH_STD} ${VEVED_PCH_ENGINE} ${VEVED_PCH_TESTS})
      target_include_directories(veved_test_pch PRIVATE ${CMAKE_SOURCE_DIR}/tests)
      target_link_libraries(veved_test_pch PRIVATE veved_core GTest::gtest Threads::Threads)
      target_compile_definitions(veved_test_pch PRIVATE
        VEVED_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
    endif()
    target_precompile_headers(${name} REUSE_FROM veved_test_pch)
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(_own ${ARG_ALONE} ${ARG_SERIAL})
  set(_rest "*")
  if(_own)
    list(JOIN _own ":" _joined)
    set(_rest "-${_joined}")
  endif()
  math(EXPR _last "${ARG_SHARDS} - 1")
  foreach(i RANGE ${_last})
    add_test(NAME ${name}.${i} COMMAND ${name} --gtest_filter=${_rest})
    set_tests_properties(${name}.${i} PROPERTIES LABELS ${ARG_LABEL}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}")
  endforeach()
  foreach(f IN LISTS _own)
    add_test(NAME ${name}.${f} COMMAND ${name} --gtest_filter=${f})
    set_tests_properties(${name}.${f} PROPERTIES LABELS ${ARG_LABEL})
    if(f IN_LIST ARG_SERIAL)
      set_tests_properties(${name}.${f} PROPERTIES RUN_SERIAL TRUE)
    endif()
  endforeach()
endfunction()
