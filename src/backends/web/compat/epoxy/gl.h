// The web build's GL: WebGL 2, which is OpenGL ES 3.0, from Emscripten's headers. The desktop
// build takes epoxy's loader in its place; the drawing code is the same for both.
#pragma once
#include <GLES3/gl3.h>
