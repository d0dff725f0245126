/*
 * Compiles a vertex and a fragment body into one linked program and sets its uniforms by name. The
 * constructor does all the compiling and linking and throws with the driver's log on failure, so a
 * constructed object holds a linked program. Setting a uniform goes through a cache of locations,
 * then writes to whichever program is current, so use() must come before set().
 */
#include "backends/gl/gl_shader.h"

#include <cstring>
#include <stdexcept>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

namespace render {
namespace {

// The same shader bodies compile as GLSL 3.30 core on the desktop and GLSL ES 3.00 on WebGL 2;
// the version line is chosen from the context the window made.
const char* shaderHeader() {
    // Chosen once, on the first compile, and kept for the process; a GL context must be current by
    // then. A version string starting "OpenGL ES" gets the ES header, while one such as "3.3.0"
    // gets the core one.
    static const char* header = [] {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const bool es = version && std::strncmp(version, "OpenGL ES", 9) == 0;
        return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                  : "#version 330 core\nprecision highp float;\n";
    }();
    return header;
}

// The driver's message for a shader or program that failed; getLog is glGetShaderInfoLog or glGetProgramInfoLog.
template <class GetLog>
std::string infoLog(unsigned id, GetLog getLog) {
    char log[2048];
    getLog(id, sizeof log, nullptr, log);
    return log;
}

unsigned compile(const std::string& name, GLenum kind, const char* body) {
    const unsigned s = glCreateShader(kind);
    // The header goes first because GLSL wants #version ahead of any other code.
    const char* parts[] = {shaderHeader(), body};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        const std::string log = infoLog(s, glGetShaderInfoLog);
        glDeleteShader(s);
        throw std::runtime_error("shader " + name + (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                                 " does not compile: " + log);
    }
    return s;
}

} // namespace

GlShader::GlShader(const std::string& name, const char* vertex, const char* fragment) {
    const unsigned vs = compile(name, GL_VERTEX_SHADER, vertex);
    const unsigned fs = compile(name, GL_FRAGMENT_SHADER, fragment);
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    // Attribute slots take effect at the next link, so they are bound before it. Names a shader
    // does not declare are ignored.
    glBindAttribLocation(program_, 0, "aPosition");
    glBindAttribLocation(program_, 1, "aNormal");
    glBindAttribLocation(program_, 2, "aUv");
    glBindAttribLocation(program_, 3, "aModel"); // 3 to 6: an instance's model matrix
    glLinkProgram(program_);
    // Attached shaders are only marked here; GL frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    int ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) throw std::runtime_error("shader " + name + " does not link: " + infoLog(program_, glGetProgramInfoLog));
}

GlShader::~GlShader() { glDeleteProgram(program_); }

void GlShader::use() const { glUseProgram(program_); }

int GlShader::location(const char* name) {
    auto it = locations_.find(std::string_view(name));
    if (it != locations_.end()) return it->second;
    const int loc = glGetUniformLocation(program_, name);
    // A name the program lacks is cached too, as -1, which glUniform calls silently ignore.
    locations_.emplace(name, loc);
    return loc;
}

void GlShader::set(const char* name, float v) { glUniform1f(location(name), v); }
void GlShader::set(const char* name, int v) { glUniform1i(location(name), v); }
void GlShader::set(const char* name, const glm::vec2& v) { glUniform2fv(location(name), 1, glm::value_ptr(v)); }
void GlShader::set(const char* name, const glm::vec3& v) { glUniform3fv(location(name), 1, glm::value_ptr(v)); }
void GlShader::set(const char* name, const glm::vec4& v) { glUniform4fv(location(name), 1, glm::value_ptr(v)); }
void GlShader::set(const char* name, const glm::mat4& v) {
    // GL_FALSE because glm already stores matrices column by column, as GL expects.
    glUniformMatrix4fv(location(name), 1, GL_FALSE, glm::value_ptr(v));
}

} // namespace render
