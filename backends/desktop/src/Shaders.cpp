/*
 * Compiles and links GL programs, either at once or at first use, and holds the GLSL text for the
 * surface, shadow, sky, line and bloom passes. build() sends both stages through compile() and
 * leaves the linked program in id_; buildWhenUsed() only stores pointers, which ready(), called by
 * use(), turns into a program later. Uniform lookups come after that, as their results are cached
 * by name for the life of the object. The vertex sources share one attribute layout: position at
 * 0, normal at 1, tint at 2, instance data from 3 up. kSurfaceFragment has no #version line, so
 * one must be put ahead of it, along with its variant defines.
 */
#include "Shaders.h"

#include "rl/Log.h"

#include <vector>

namespace backends::gfx {

namespace {

// Returns a shader the caller must delete, or 0 with `error` filled. 0 can stand for failure
// because GL never hands it out as a shader name.
GLuint compile(GLenum stage, const char* source, std::string& error) {
    const GLuint s = glCreateShader(stage);
    // One string and no length array: GL reads up to the terminating zero, so the source has to be
    // one complete text, any #version line and defines included.
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        // The length GL reports counts the terminating zero, and is 0 when there is no log.
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed char, so that log.data() is a valid empty string even when the
        // driver reports no log.
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        // The log must be read before this, since it goes away with the shader.
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

// Needs the GL context that owns the program to be current still.
Program::~Program() {
    // A program that was left for its first use and never drawn has id_ 0, and makes no GL call
    // here.
    if (id_) {
        glDeleteProgram(id_);
    }
}

// Expects id_ to be 0, as it is overwritten without a look at its old value. A compile failure
// leaves id_ at 0, but a link failure leaves the unlinked program's name in it, so callers go by
// the return value and not by id().
bool Program::build(const char* vertex, const char* fragment, std::string& error) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) {
        return false;
    }
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        // The vertex stage did compile, and nothing else holds its name, so it is released before
        // leaving.
        glDeleteShader(vs);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    // Attribute bindings take effect only at the next link, so these come before glLinkProgram.
    // The numbers match the layout qualifiers in the shader texts, which would win over these
    // calls if they differed; a name the vertex shader doesn't have is ignored.
    glBindAttribLocation(id_, 0, "aPos");
    glBindAttribLocation(id_, 1, "aNormal");
    glBindAttribLocation(id_, 2, "aTint");
    glLinkProgram(id_);
    // GL only marks an attached shader for deletion: it stays until the program lets go of it.
    // Deleting both here, before the status check, covers the success and the failure path alike.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(id_, len, nullptr, log.data());
        error = std::string("link: ") + log.data();
        // id_ still names the failed program here; ready() deletes it, and otherwise the
        // destructor does.
        return false;
    }
    return true;
}

// Makes no GL call, so it can run before there is a context. The pointers are kept and the text
// isn't copied: all three strings must stay alive until the first ready(), which holds for
// literals but not for a temporary string's c_str().
void Program::buildWhenUsed(const char* vertex, const char* fragment, const char* name) {
    vertex_ = vertex;
    fragment_ = fragment;
    name_ = name;
}

// A non-null vertex_ means a build is still waiting. The first call tries it and later calls only
// report whether id_ is set, so this is cheap enough to call at every use().
bool Program::ready() {
    if (!id_ && vertex_) {
        std::string why;
        if (!build(vertex_, fragment_, why)) {
            rl::logWarning(std::string("the ") + name_ +
                           " program does not build, so it draws nothing: " + why);
            // Set only when the link failed, since a compile failure never gets as far as creating
            // a program. Zeroing id_ makes the return below false and keeps the destructor from
            // deleting the same name again.
            if (id_) {
                glDeleteProgram(id_);
                id_ = 0;
            }
        }
        // Cleared after success and failure alike. Without it a program that doesn't build would
        // be compiled again, and the warning logged again, at each use().
        vertex_ = nullptr; // told once
    }
    return id_ != 0;
}

// Needs a built program: call use() or ready() first. Nothing here triggers the build, and a
// lookup made while id_ is 0 would put -1 in the cache and keep it there.
GLint Program::uniform(const char* name) {
    const auto it = locations_.find(name);
    if (it != locations_.end()) {
        return it->second;
    }
    const GLint loc = glGetUniformLocation(id_, name);
    // A name the program lacks, or one the GLSL compiler dropped as unused, gives -1. That is
    // cached too, and glUniform calls ignore location -1, so shader variants without some uniform
    // can be set up by the same code.
    locations_.emplace(name, loc);
    return loc;
}

namespace shaders {

// Every visual is an instance: its place and surface come as per-instance attributes, so one draw
// call covers all the visuals of a mesh.
const char* const kSurfaceVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aTint;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iExtent;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmissive;
layout(location = 9) in vec4 iPatternColor;
layout(location = 10) in vec4 iLabel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec3 vLocalNormal;
out vec4 vTint;
out vec4 vLightPos;
flat out vec4 vExtent;
flat out vec4 vColor;
flat out vec4 vEmissive;
flat out vec4 vPatternColor;
flat out vec4 vLabel;
// The ground layer's depth is laid down by a program of its own and then matched exactly (GL_EQUAL)
// by the surface program's: both compute the position from this source, and this makes every driver
// compute it the same way in both.
invariant gl_Position;
void main() {
    vec4 p = vec4(aPos, 1.0);
    vec4 world = vec4(dot(iModel0, p), dot(iModel1, p), dot(iModel2, p), 1.0);
    vWorld = world.xyz;
    // Normals go through the inverse of the scale, so stretched shapes keep their faces' normals.
    vec3 e = iExtent.xyz;
    vec3 inv = vec3(abs(e.x) > 1e-5 ? 1.0 / e.x : 0.0, abs(e.y) > 1e-5 ? 1.0 / e.y : 0.0,
                    abs(e.z) > 1e-5 ? 1.0 / e.z : 0.0);
    vec3 n = aNormal * inv * inv;
    vNormal = vec3(dot(iModel0.xyz, n), dot(iModel1.xyz, n), dot(iModel2.xyz, n));
    vLocal = aPos * e;
    vLocalNormal = aNormal;
    vTint = aTint;
    vLightPos = uLightViewProj * world;
    vExtent = iExtent;
    vColor = iColor;
    vEmissive = iEmissive;
    vPatternColor = iPatternColor;
    vLabel = iLabel;
    gl_Position = uViewProj * world;
}
)";

// Surfaces: the visual's colour (or the mesh's own), a pattern drawn from the position on the face in
// metres, a label printed on the two large faces, sun with shadow, ambient light from the sky and
// the ground, lamps, fog. The program is built in variants (the defines PATTERN, LABEL, LIT,
// SHADOW_TAPS, LAMPS and FOG) rather than branching on per-draw values: software OpenGL runs both sides of
// every branch for every pixel, so a branch not taken would still cost its whole price.
const char* const kSurfaceFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
in vec3 vLocalNormal;
in vec4 vTint;
in vec4 vLightPos;
flat in vec4 vExtent;
flat in vec4 vColor;
flat in vec4 vEmissive;
flat in vec4 vPatternColor;
flat in vec4 vLabel;
uniform sampler2D uLabel;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uSkyFill;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec4 uLampPos[8];
uniform vec4 uLampColor[8];
uniform vec3 uLampDir[8];
out vec4 fragColor;

float shadowAt() {
#if SHADOW_TAPS == 0
    return 1.0;
#else
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    bool outside = p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0;
    float bias = 0.0015;
#if SHADOW_TAPS == 1
    float s = texture(uShadowMap, vec3(p.xy, p.z - bias));
#else
    float s = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec2 o = vec2(float(i & 1) - 0.5, float(i >> 1) - 0.5) * uShadowTexel * 1.5;
        s += texture(uShadowMap, vec3(p.xy + o, p.z - bias));
    }
    s *= 0.25;
#endif
    return outside ? 1.0 : s;
#endif
}

// The light of lamp `i` at this pixel: none beyond its range or outside a spot light's cone.
vec3 lampLight(int i, vec3 n) {
    vec3 d = uLampPos[i].xyz - vWorld;
    float dist = length(d);
    float range = max(uLampPos[i].w, 0.0001); // the unused slots are all zero
    vec3 l = d / max(dist, 0.001);
    float fall = max(1.0 - dist / range, 0.0);
    float k = fall * fall * max(dot(n, l), 0.0);
    float cosCut = uLampColor[i].w;
    k *= cosCut > -1.5 ? smoothstep(cosCut, cosCut + 0.08, dot(-l, uLampDir[i])) : 1.0;
    return uLampColor[i].rgb * k;
}

void main() {
    vec3 extent = vExtent.xyz;
    vec3 base = mix(vColor.rgb, vTint.rgb, vTint.a);
    vec3 albedo = base;
    vec3 glow = vEmissive.rgb;
#if PATTERN != 0
    float patternScale = vExtent.w;
    vec3 an = abs(vLocalNormal);
    vec2 uv;
    vec2 half_;
    bool top = an.y > 0.5 && an.y >= an.x && an.y >= an.z;
    if (top) { uv = vLocal.xz; half_ = extent.xz * 0.5; }
    else if (an.x > an.z) { uv = vLocal.zy; half_ = extent.zy * 0.5; }
    else { uv = vLocal.xy; half_ = extent.xy * 0.5; }
    vec2 cell = (uv + half_) * patternScale;
    float patternMask = 0.0;
#if PATTERN == 1
    vec2 f = fract(cell);
    float aboveGround = vLocal.y + extent.y * 0.5;
    if (!top && aboveGround > 1.2 && f.x > 0.22 && f.x < 0.78 && f.y > 0.3 && f.y < 0.8 &&
        uv.y < half_.y - 0.6) patternMask = 1.0;
    glow *= patternMask;
#elif PATTERN == 2
    vec2 c = floor(cell);
    patternMask = mod(c.x + c.y, 2.0);
#elif PATTERN == 3
    patternMask = step(0.5, fract(cell.x));
#else
    patternMask = step(0.5, fract(cell.y));
#endif
    albedo = mix(base, vPatternColor.rgb, patternMask);
#endif

#if LABEL
    int labelAxis = int(vPatternColor.a + 0.5);
    float labelAspect = vLabel.a;
    vec3 ln = vLocalNormal;
    float along = labelAxis == 0 ? ln.x : (labelAxis == 1 ? ln.y : ln.z);
    if (abs(along) > 0.7) {
        vec2 p;
        vec2 size;
        if (labelAxis == 2) { p = vec2(along > 0.0 ? -vLocal.x : vLocal.x, vLocal.y); size = extent.xy; }
        else if (labelAxis == 0) { p = vec2(along > 0.0 ? vLocal.z : -vLocal.z, vLocal.y); size = extent.zy; }
        else { p = vec2(along > 0.0 ? vLocal.x : -vLocal.x, along > 0.0 ? vLocal.z : -vLocal.z); size = extent.xz; }
        size = abs(size);
        float bw = size.x * 0.86;
        float bh = bw / labelAspect;
        if (bh > size.y * 0.8) { bh = size.y * 0.8; bw = bh * labelAspect; }
        vec2 t = vec2(p.x / bw + 0.5, 0.5 - p.y / bh);
        if (t.x >= 0.0 && t.x <= 1.0 && t.y >= 0.0 && t.y <= 1.0) {
            float a = texture(uLabel, t).r;
            albedo = mix(albedo, vLabel.rgb, a);
        }
    }
#endif

#if LIT
    vec3 n = normalize(vNormal);
    vec3 toSun = -uSunDir;
    float sun = max(dot(n, toSun), 0.0) * shadowAt();
    float up = 0.5 + 0.5 * n.y;
    vec3 light = uAmbient * (0.8 + 0.2 * n.y) + uSkyFill * up + uSunColor * sun;
    // LAMPS lamps at the head of the frame's list, written out one by one: a loop over them would
    // index the lamp arrays per pixel, which software OpenGL does slowly.
#if LAMPS >= 1
    light += lampLight(0, n);
#endif
#if LAMPS >= 2
    light += lampLight(1, n);
#endif
#if LAMPS >= 3
    light += lampLight(2, n);
    light += lampLight(3, n);
#endif
#if LAMPS >= 5
    light += lampLight(4, n);
    light += lampLight(5, n);
    light += lampLight(6, n);
    light += lampLight(7, n);
#endif
    vec3 color = albedo * light + glow;
#else
    vec3 color = albedo + glow;
#endif
#if FOG
    float fd = length(vWorld - uCameraPos) * uFogDensity;
    float fogK = clamp(exp(-fd * fd), 0.0, 1.0);
    color = mix(uFogColor, color, fogK);
#endif
    fragColor = vec4(color, 1.0);
}
)";

// Places instances just as kSurfaceVertex does: iModel0 to iModel2 are the rows of a 3x4 matrix
// with the translation in w, so a row (1, 0, 0, 5) takes x = 2 to 7. The two must stay in step,
// because the surface pass looks up the shadow map at uLightViewProj times that same world
// position. The locations 3 to 5 also match, so one instance layout serves both programs.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
uniform mat4 uLightViewProj;
void main() {
    vec4 p = vec4(aPos, 1.0);
    gl_Position = uLightViewProj * vec4(dot(iModel0, p), dot(iModel1, p), dot(iModel2, p), 1.0);
}
)";

// Has no colour output: the fixed depth write is all this pass produces.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// The sky behind everything: the sky colour overhead, paler towards the horizon, the fog colour
// below it when there is fog.
const char* const kSkyVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
    // The view ray through each corner; across the screen it changes linearly, so the corners'
    // rays interpolated are every pixel's.
    vec4 a = uInvViewProj * vec4(aPos.xy, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(aPos.xy, 1.0, 1.0);
    vDir = b.xyz / b.w - a.xyz / a.w;
    gl_Position = vec4(aPos.xy, 1.0, 1.0);
}
)";

// The interpolated ray isn't of unit length, so it is normalised per pixel. The blend reaches the
// full sky colour at dir.y = 0.4, about 24 degrees up, and the square root makes it climb fast
// near the horizon: dir.y = 0.1 gives t = 0.25 and so an even mix of both colours. Below the
// horizon t is clamped to 0, which leaves uHorizon alone.
const char* const kSkyFragment = R"(#version 330 core
in vec3 vDir;
uniform vec3 uSky;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vDir);
    float t = clamp(dir.y * 2.5, 0.0, 1.0);
    fragColor = vec4(mix(uHorizon, uSky, sqrt(t)), 1.0);
}
)";

// Lines have no instance attributes, so their vertices are given in world space already. Location
// 1 is skipped to keep the tint at 2, where the other programs have it.
const char* const kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aTint;
uniform mat4 uViewProj;
out vec4 vColor;
void main() { vColor = aTint; gl_Position = uViewProj * vec4(aPos, 1.0); }
)";

// The colour goes out as it came, alpha included, with no light or fog applied.
const char* const kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Expects corners in clip space and applies no matrix. The texture coordinate follows from the
// position: -1 becomes 0, 0 becomes 0.5 and 1 becomes 1. The bright, blur and composite shaders
// below all take their vUv from here.
const char* const kFullscreenVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
out vec2 vUv;
void main() { vUv = aPos.xy * 0.5 + 0.5; gl_Position = vec4(aPos.xy, 0.0, 1.0); }
)";

// What is brighter than the bloom's threshold.
const char* const kBrightFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
uniform float uThreshold;
out vec4 fragColor;
void main() {
    vec3 c = texture(uScene, vUv).rgb;
    float m = max(c.r, max(c.g, c.b));
    float k = max(m - uThreshold * 0.8, 0.0) / max(m, 0.0001);
    fragColor = vec4(c * k, 1.0);
}
)";

// One direction of the bloom's blur in one pass: the 9-tap binomial kernel applied twice (17 taps),
// adjacent pairs of taps read as one linear-filtered tap between them, so 9 reads instead of 17. It
// replaces two passes of the 9-tap kernel each way, the same blur with half the passes.
const char* const kBlurFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
uniform vec2 uStep;
out vec4 fragColor;
void main() {
    vec3 s = texture(uImage, vUv).rgb * 0.1632286;
    s += (texture(uImage, vUv + uStep * 1.4395).rgb + texture(uImage, vUv - uStep * 1.4395).rgb) * 0.2686632;
    s += (texture(uImage, vUv + uStep * 3.3558).rgb + texture(uImage, vUv - uStep * 3.3558).rgb) * 0.1213805;
    s += (texture(uImage, vUv + uStep * 5.2608).rgb + texture(uImage, vUv - uStep * 5.2608).rgb) * 0.0263258;
    s += (texture(uImage, vUv + uStep * 7.1304).rgb + texture(uImage, vUv - uStep * 7.1304).rgb) * 0.0020161;
    fragColor = vec4(s, 1.0);
}
)";

// Added onto the picture in the window (additive blending).
const char* const kCompositeFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uBloom;
uniform float uBloomIntensity;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(uBloom, vUv).rgb * uBloomIntensity, 1.0);
}
)";

} // namespace shaders

} // namespace backends::gfx
