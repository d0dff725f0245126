// The renderer's shader sources: lit meshes (sun, shadow map, ambient, fog), the sky gradient,
// the shadow pass and plain coloured lines.
#pragma once

namespace render::shaders {

inline const char* kMeshVertex = R"(
in vec3 aPosition; in vec3 aNormal; in vec2 aUv; in mat4 aModel;
uniform mat4 uViewProj; uniform mat4 uLightViewProj;
out vec3 vWorld; out vec3 vNormal; out vec2 vUv; out vec4 vLight;
invariant gl_Position;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(aModel) * aNormal;
    vUv = aUv;
    vLight = uLightViewProj * world;
    gl_Position = uViewProj * world;
})";

inline const char* kMeshFragment = R"(
in vec3 vWorld; in vec3 vNormal; in vec2 vUv; in vec4 vLight;
uniform vec4 uColour; uniform vec3 uEmission; uniform sampler2D uTexture; uniform float uTextured;
uniform vec2 uOffset; uniform sampler2D uShadow; uniform float uShadowed;
uniform vec3 uToSun; uniform vec3 uSunColour; uniform vec3 uAmbient;
uniform vec3 uCameraPos; uniform vec3 uFogColour; uniform vec2 uFogRange;
out vec4 fragColour;
float sunShare() {
    if (uShadowed < 0.5) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(uShadow, 0));
    float lit = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            lit += p.z - 0.002 <= texture(uShadow, p.xy + vec2(x, y) * texel).r ? 1.0 : 0.0;
    return lit / 9.0;
}
void main() {
    vec4 base = uColour;
    if (uTextured > 0.5) base *= texture(uTexture, vUv + uOffset);
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, uToSun), 0.0) * sunShare();
    vec3 lit = base.rgb * (uAmbient + uSunColour * diffuse) + uEmission;
    float fog = clamp((distance(vWorld, uCameraPos) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    fragColour = vec4(mix(lit, uFogColour, fog), base.a);
})";

inline const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.9999, 1.0);
})";

inline const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProj; uniform vec3 uZenith; uniform vec3 uHorizon; uniform vec3 uGround;
out vec4 fragColour;
void main() {
    vec4 a = uInverseViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInverseViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 sky = dir.y >= 0.0 ? mix(uHorizon, uZenith, pow(dir.y, 0.6)) : mix(uHorizon, uGround, min(-dir.y * 4.0, 1.0));
    fragColour = vec4(sky, 1.0);
})";

// Also the depth pre-pass of the lit meshes: its positions must match kMeshVertex's to the bit (the
// lit pass tests LEQUAL against them), so both compute them the same way and declare them invariant.
inline const char* kShadowVertex = R"(
in vec3 aPosition; in mat4 aModel;
uniform mat4 uLightViewProj;
invariant gl_Position;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    gl_Position = uLightViewProj * world;
})";

inline const char* kShadowFragment = R"(
out vec4 fragColour;
void main() { fragColour = vec4(1.0); })";

inline const char* kLineVertex = R"(
in vec3 aPosition; in vec3 aNormal;
uniform mat4 uViewProj;
out vec3 vColour;
void main() { vColour = aNormal; gl_Position = uViewProj * vec4(aPosition, 1.0); })";

inline const char* kLineFragment = R"(
in vec3 vColour;
out vec4 fragColour;
void main() { fragColour = vec4(vColour, 1.0); })";

} // namespace render::shaders
