// OpenGL 3.3 core entry points. Mesa's libGL exports them directly, so prototypes are
// enough; every GL call of the device layer goes through this header. A browser build
// draws on WebGL2, whose calls are OpenGL ES 3.0's.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#endif
