// A GL program from vertex and fragment source written in the common subset of GLSL 3.30 core
// and GLSL ES 3.00; the version line is added here.
#pragma once
#include <string>
#include <unordered_map>

#include <glm/glm.hpp>

#include "render/string_key.h"

namespace render {

class GlShader {
public:
    GlShader(const std::string& name, const char* vertex, const char* fragment); // throws std::runtime_error
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    void use() const;
    void set(const char* name, float v);
    void set(const char* name, int v);
    void set(const char* name, const glm::vec2& v);
    void set(const char* name, const glm::vec3& v);
    void set(const char* name, const glm::vec4& v);
    void set(const char* name, const glm::mat4& v);

private:
    int location(const char* name);
    unsigned program_ = 0;
    StringMap<int> locations_; // looked up without a std::string
};

} // namespace render
