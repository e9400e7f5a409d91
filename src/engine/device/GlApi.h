// OpenGL 3.3 core entry points. Mesa's libGL exports them directly, so prototypes are
// enough; every GL call of the device layer goes through this header.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
