// The web build's GL: WebGL 2, which is OpenGL ES 3.0, from Emscripten's headers, with the one
// query of epoxy's the drawing code uses. The desktop build takes epoxy's loader in its place; the
// drawing code is the same for both.
#pragma once
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstring>

// True when the context offers the extension (Emscripten names WebGL's extensions "GL_...").
inline bool epoxy_has_gl_extension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* offered = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (offered && std::strcmp(offered, name) == 0) return true;
    }
    return false;
}
