#pragma once

// The one include of the OpenGL API for the engine. The loader's header
// comes first; it declares the core entry points as well.
#include <GL/glew.h>
