// The renderer's shader sources: lit meshes (sun, soft shadow map, ambient, haze), the sky
// gradient, the shadow pass and plain coloured lines. Lighting is computed in linear light: the
// textures (sRGB pictures) are decoded after filtering, and every shader that writes colour ends
// with the same tone map and sRGB encoding (kOutput, put first).
#pragma once

namespace render::shaders {

// Linear light to the screen: a soft shoulder above 0.8 keeps highlights from clipping to white
// while leaving the mid tones, and so the textures' own colours, as they are; then sRGB. Put
// before the fragment shaders that write colour. The sRGB curves are close fits (within 1/255 of
// the standard's) that cost a multiply or a square root where the standard's cost a pow per
// channel, which a software rasteriser pays for every pixel.
inline const char* kOutput = R"(
vec3 decodeSrgb(vec3 c) { return c * c * (0.7 + 0.3 * c); }
vec3 toneMap(vec3 c) {
    vec3 over = max(c - 0.8, 0.0);
    return min(c, 0.8) + over / (1.0 + over * 5.0);
}
vec3 encodeSrgb(vec3 c) {
    vec3 s = sqrt(clamp(c, 0.0, 1.0));
    return s * (1.1365 - 0.1365 * s);
}
vec4 toScreen(vec3 linear, float alpha) { return vec4(encodeSrgb(toneMap(linear)), alpha); }
)";

inline const char* kMeshVertex = R"(
in vec3 aPosition; in vec3 aNormal; in vec2 aUv; in mat4 aModel;
uniform mat4 uViewProj; uniform mat4 uLightViewProj; uniform vec2 uTile;
out vec3 vWorld; out vec3 vNormal; out vec2 vUv; out vec3 vLight;
invariant gl_Position;
// A face's texture coordinates follow the object's stretch along the face's own axes; with a
// tile they are taken back to metres, so a 150 m block shows slabs and a tall building floors.
vec2 tiledUv() {
    if (uTile.x <= 0.0) return aUv;
    vec3 s = vec3(length(aModel[0].xyz), length(aModel[1].xyz), length(aModel[2].xyz));
    vec3 a = abs(aNormal);
    vec2 stretch = a.y > max(a.x, a.z) ? s.xz : (a.x > a.z ? s.zy : s.xy);
    return aUv * stretch / uTile;
}
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(aModel) * aNormal;
    vUv = tiledUv();
    // The sun's projection is orthographic (w = 1), so the map coordinates interpolate exactly.
    vLight = (uLightViewProj * world).xyz * 0.5 + 0.5;
    gl_Position = uViewProj * world;
})";

inline const char* kMeshFragment = R"(
in vec3 vWorld; in vec3 vNormal; in vec2 vUv; in vec3 vLight;
uniform vec4 uColour; uniform vec3 uEmission; uniform sampler2D uTexture; uniform float uTextured;
uniform vec2 uOffset; uniform highp sampler2DShadow uShadow; uniform float uShadowed;
uniform vec3 uToSun; uniform vec3 uSunColour; uniform vec3 uAmbient;
uniform vec3 uCameraPos; uniform vec3 uFogColour; uniform vec2 uFogRange;
out vec4 fragColour;
// Bilinear comparisons, so no edge shows the map's texels: four a texel and a half apart (a soft
// edge about three texels wide) where the GL is a GPU, one on a software rasteriser. The shadows
// fade out toward the border of the map.
float sunShare() {
    vec3 p = vLight;
    vec2 edge = abs(p.xy - 0.5) * 2.0;
    float reach = max(edge.x, edge.y);
    if (uShadowed < 0.5 || reach >= 1.0 || p.z > 1.0) return 1.0;
    float z = p.z - 0.0015;
#if SHADOW_TAPS == 4
    vec2 texel = 1.0 / vec2(textureSize(uShadow, 0));
    float lit = 0.25 * (texture(uShadow, vec3(p.xy + vec2(-0.75, -0.75) * texel, z))
                      + texture(uShadow, vec3(p.xy + vec2(0.75, -0.75) * texel, z))
                      + texture(uShadow, vec3(p.xy + vec2(-0.75, 0.75) * texel, z))
                      + texture(uShadow, vec3(p.xy + vec2(0.75, 0.75) * texel, z)));
#else
    float lit = texture(uShadow, vec3(p.xy, z));
#endif
    return mix(lit, 1.0, smoothstep(0.8, 1.0, reach));
}
void main() {
    vec4 base = uColour;
    vec3 glow = uEmission;
    if (uTextured > 0.5) {
        vec4 t = texture(uTexture, vUv + uOffset);
        vec3 picture = decodeSrgb(t.rgb);
        base *= vec4(picture, t.a);
        // A lamp glows in its picture's colours: one texture holds white headlights and red tail lights.
        glow *= picture;
    }
    vec3 n = normalize(vNormal);
    float facing = dot(n, uToSun);
    float diffuse = facing > 0.0 ? facing * sunShare() : 0.0;
    // Sky light from above, a little less on walls and less again under things.
    float sky = 0.75 + 0.25 * n.y;
    vec3 lit = base.rgb * (uAmbient * sky + uSunColour * diffuse) + glow;
    float t = clamp((distance(vWorld, uCameraPos) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    float haze = 1.0 - (1.0 - t) * (1.0 - t);
    fragColour = toScreen(mix(lit, uFogColour, haze), base.a);
})";

// A band across the screen from uBottom (NDC) to the top: the sky is shaded only above the
// horizon and a margin below it, where nothing covers it.
inline const char* kSkyVertex = R"(
uniform float uBottom;
out vec2 vNdc;
void main() {
    vec2 corners[6] = vec2[6](vec2(-1.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(-1.0, 0.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));
    vec2 c = corners[gl_VertexID];
    vec2 p = vec2(c.x, c.y > 0.5 ? 1.0 : uBottom);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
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
    fragColour = toScreen(sky, 1.0);
})";

// The view drawn at a lower render scale, stretched over the window: one triangle past the screen's
// corners, sampled bilinearly. (A software rasteriser draws this for less than its own blit.)
inline const char* kStretchVertex = R"(
out vec2 vUv;
void main() {
    vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
    vec2 c = corners[gl_VertexID];
    vUv = c * 0.5 + 0.5;
    gl_Position = vec4(c, 0.0, 1.0);
})";

inline const char* kStretchFragment = R"(
in vec2 vUv;
uniform sampler2D uView;
out vec4 fragColour;
void main() { fragColour = texture(uView, vUv); })";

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
