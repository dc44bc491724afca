#pragma once

// Counts the GL calls that the engine issues, for tests of code whose
// behaviour is "the call is skipped". The core entry points are counted by
// pass-through definitions linked into the test executable; the loader's
// entry points by swapping its function pointers (install, after the GL
// context and its loader are set up).

#include <string>

namespace testsupport {

namespace GLCallCounter {

// Points the loader's entry points at the counting pass-throughs; again
// after every new loader initialisation.
void install();
// Zeroes every count.
void reset();
// Calls of the entry point ("glUseProgram") since the last reset.
int count(const std::string& name);
// Calls of every counted entry point since the last reset.
int total();

} // namespace GLCallCounter

} // namespace testsupport
