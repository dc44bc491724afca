# Build-time settings (overridable on the cmake command line or, at
# deployment, by a settings file). Built-in keys live only here; they are
# compiled into generated/VevedBuildSettings.h and never logged.

configure_file(${CMAKE_SOURCE_DIR}/cmake/VevedBuildSettings.h.in
  ${CMAKE_BINARY_DIR}/generated/VevedBuildSettings.h @ONLY)

add_library(veved_settings INTERFACE)
target_include_directories(veved_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
