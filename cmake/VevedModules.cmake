# Helpers for the one-library-per-folder layout.
#
# veved_module(<name> [LIBS <external libs...>] [EXCLUDE <files...>])
#   Builds every *.cpp / *.c directly inside the calling folder into the OBJECT
#   library <name>. Sources and headers are included from the repository root
#   ("engine/base/Ref.h").
#
# veved_finish_modules()
#   After all modules: makes `veved_core`, a static archive of every module's
#   objects for the tests (they pull only what they use), and the list that the
#   executable links directly (so static registrations are never dropped).
#
# veved_test(<name> LABEL <unit|gl|net|lua> DIR <tests subfolder> [LIBS ...])
#   One GoogleTest executable from the *.cpp files of a tests folder.

define_property(GLOBAL PROPERTY VEVED_MODULES
  BRIEF_DOCS "object libraries of the engine" FULL_DOCS "see VevedModules.cmake")

function(veved_module name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(_x IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM _srcs ${CMAKE_CURRENT_SOURCE_DIR}/${_x})
  endforeach()
  if(NOT _srcs)
    return()  # a folder whose first sources are still to come
  endif()
  add_library(${name} OBJECT ${_srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC veved_settings ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY VEVED_MODULES ${name})
endfunction()

function(veved_finish_modules)
  get_property(_mods GLOBAL PROPERTY VEVED_MODULES)
  add_library(veved_core STATIC)
  foreach(m IN LISTS _mods)
    target_link_libraries(veved_core PUBLIC ${m})
  endforeach()
endfunction()

function(veved_link_all_modules target)
  get_property(_mods GLOBAL PROPERTY VEVED_MODULES)
  foreach(m IN LISTS _mods)
    target_link_libraries(${target} PRIVATE ${m})
  endforeach()
endfunction()

function(veved_test name)
  cmake_parse_arguments(ARG "" "LABEL;DIR" "LIBS" ${ARGN})
  # A run that selects labels builds only their tests (and the extra ones).
  if(VEVED_TEST_LABELS AND NOT ARG_LABEL IN_LIST VEVED_TEST_LABELS AND NOT name IN_LIST VEVED_TEST_EXTRA)
    return()
  endif()
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${ARG_DIR}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE veved_core veved_test_support ${ARG_LIBS}
    GTest::gtest GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    VEVED_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    PROPERTIES LABELS ${ARG_LABEL}
    DISCOVERY_TIMEOUT 60)
endfunction()
