#pragma once

// The one place that picks the GL headers: desktop OpenGL 3.3 core through GLEW, or OpenGL ES
// 3.0 (WebGL2) in the browser. The renderer uses only what both offer.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <GL/glew.h>
#endif
