#pragma once

// Stand-in for the closed network SDK of the desktop build, of which only
// clinkStart is used. It takes one zero-terminated text and returns an int.
extern "C" int clinkStart(const char* text);
