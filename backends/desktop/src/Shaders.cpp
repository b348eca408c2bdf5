#include "Shaders.h"

#include <vector>

namespace backends::gfx {

namespace {

GLuint compile(GLenum stage, const char* source, std::string& error) {
    const GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

Program::~Program() {
    if (id_) {
        glDeleteProgram(id_);
    }
}

bool Program::build(const char* vertex, const char* fragment, std::string& error) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) {
        return false;
    }
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glBindAttribLocation(id_, 0, "aPos");
    glBindAttribLocation(id_, 1, "aNormal");
    glBindAttribLocation(id_, 2, "aTint");
    glLinkProgram(id_);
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
        return false;
    }
    return true;
}

GLint Program::uniform(const char* name) {
    const auto it = locations_.find(name);
    if (it != locations_.end()) {
        return it->second;
    }
    const GLint loc = glGetUniformLocation(id_, name);
    locations_.emplace(name, loc);
    return loc;
}

namespace shaders {

const char* const kSurfaceVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aTint;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uExtent;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec3 vLocalNormal;
out vec4 vTint;
out vec4 vLightPos;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vLocal = aPos * uExtent;
    vLocalNormal = aNormal;
    vTint = aTint;
    vLightPos = uLightViewProj * world;
    gl_Position = uViewProj * world;
}
)";

// Surfaces: the visual's colour (or the mesh's own), a pattern drawn from the position on the face in
// metres, a label printed on the two large faces, sun with shadow, ambient light from the sky and
// the ground, lamps, fog.
const char* const kSurfaceFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
in vec3 vLocalNormal;
in vec4 vTint;
in vec4 vLightPos;
uniform vec3 uExtent;
uniform vec3 uColor;
uniform vec3 uEmissive;
uniform int uLit;
uniform int uPattern;
uniform vec3 uPatternColor;
uniform float uPatternScale;
uniform int uHasLabel;
uniform int uLabelAxis;
uniform float uLabelAspect;
uniform vec3 uLabelColor;
uniform sampler2D uLabel;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uSkyFill;
uniform int uShadowTaps;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform vec3 uCameraPos;
uniform int uFog;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform int uLampCount;
uniform vec4 uLampPos[8];
uniform vec4 uLampColor[8];
uniform vec3 uLampDir[8];
out vec4 fragColor;

float shadowAt() {
    if (uShadowTaps == 0) return 1.0;
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float bias = 0.0015;
    if (uShadowTaps == 1) return texture(uShadowMap, vec3(p.xy, p.z - bias));
    float s = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec2 o = vec2(float(i & 1) - 0.5, float(i >> 1) - 0.5) * uShadowTexel * 1.5;
        s += texture(uShadowMap, vec3(p.xy + o, p.z - bias));
    }
    return s * 0.25;
}

void main() {
    vec3 base = mix(uColor, vTint.rgb, vTint.a);
    vec3 an = abs(vLocalNormal);
    vec2 uv;
    vec2 half_;
    bool top = an.y > 0.5 && an.y >= an.x && an.y >= an.z;
    if (top) { uv = vLocal.xz; half_ = uExtent.xz * 0.5; }
    else if (an.x > an.z) { uv = vLocal.zy; half_ = uExtent.zy * 0.5; }
    else { uv = vLocal.xy; half_ = uExtent.xy * 0.5; }
    vec2 cell = (uv + half_) * uPatternScale;
    float patternMask = 0.0;
    if (uPattern == 1) {
        vec2 f = fract(cell);
        float aboveGround = vLocal.y + uExtent.y * 0.5;
        if (!top && aboveGround > 1.2 && f.x > 0.22 && f.x < 0.78 && f.y > 0.3 && f.y < 0.8 &&
            uv.y < half_.y - 0.6) patternMask = 1.0;
    } else if (uPattern == 2) {
        vec2 c = floor(cell);
        patternMask = mod(c.x + c.y, 2.0);
    } else if (uPattern == 3) {
        patternMask = step(0.5, fract(cell.x));
    } else if (uPattern == 4) {
        patternMask = step(0.5, fract(cell.y));
    }
    vec3 albedo = mix(base, uPatternColor, patternMask);
    vec3 glow = uPattern == 1 ? uEmissive * patternMask : uEmissive;

    if (uHasLabel == 1) {
        vec3 ln = vLocalNormal;
        float along = uLabelAxis == 0 ? ln.x : (uLabelAxis == 1 ? ln.y : ln.z);
        if (abs(along) > 0.7) {
            vec2 p;
            vec2 size;
            if (uLabelAxis == 2) { p = vec2(along > 0.0 ? -vLocal.x : vLocal.x, vLocal.y); size = uExtent.xy; }
            else if (uLabelAxis == 0) { p = vec2(along > 0.0 ? vLocal.z : -vLocal.z, vLocal.y); size = uExtent.zy; }
            else { p = vec2(along > 0.0 ? vLocal.x : -vLocal.x, along > 0.0 ? vLocal.z : -vLocal.z); size = uExtent.xz; }
            size = abs(size);
            float bw = size.x * 0.86;
            float bh = bw / uLabelAspect;
            if (bh > size.y * 0.8) { bh = size.y * 0.8; bw = bh * uLabelAspect; }
            vec2 t = vec2(p.x / bw + 0.5, 0.5 - p.y / bh);
            if (t.x >= 0.0 && t.x <= 1.0 && t.y >= 0.0 && t.y <= 1.0) {
                float a = texture(uLabel, t).r;
                albedo = mix(albedo, uLabelColor, a);
            }
        }
    }

    vec3 color;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        vec3 toSun = -uSunDir;
        float sun = max(dot(n, toSun), 0.0) * shadowAt();
        float up = 0.5 + 0.5 * n.y;
        vec3 light = uAmbient * (0.8 + 0.2 * n.y) + uSkyFill * up + uSunColor * sun;
        for (int i = 0; i < uLampCount; ++i) {
            vec3 d = uLampPos[i].xyz - vWorld;
            float dist = length(d);
            float range = uLampPos[i].w;
            if (dist >= range) continue;
            vec3 l = d / max(dist, 0.001);
            float fall = 1.0 - dist / range;
            float k = fall * fall * max(dot(n, l), 0.0);
            float cosCut = uLampColor[i].w;
            if (cosCut > -1.5) k *= smoothstep(cosCut, cosCut + 0.08, dot(-l, uLampDir[i]));
            light += uLampColor[i].rgb * k;
        }
        color = albedo * light + glow;
    } else {
        color = albedo + glow;
    }
    if (uFog == 1) {
        float d = length(vWorld - uCameraPos) * uFogDensity;
        float f = clamp(exp(-d * d), 0.0, 1.0);
        color = mix(uFogColor, color, f);
    }
    fragColor = vec4(color, 1.0);
}
)";

const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";

const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// The sky behind everything: the sky colour overhead, paler towards the horizon, the fog colour
// below it when there is fog.
const char* const kSkyVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
out vec2 vNdc;
void main() { vNdc = aPos.xy; gl_Position = vec4(aPos.xy, 1.0, 1.0); }
)";

const char* const kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uSky;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float t = clamp(dir.y * 2.5, 0.0, 1.0);
    fragColor = vec4(mix(uHorizon, uSky, sqrt(t)), 1.0);
}
)";

const char* const kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aTint;
uniform mat4 uViewProj;
out vec4 vColor;
void main() { vColor = aTint; gl_Position = uViewProj * vec4(aPos, 1.0); }
)";

const char* const kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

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

const char* const kBlurFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
uniform vec2 uStep;
out vec4 fragColor;
void main() {
    vec3 s = texture(uImage, vUv).rgb * 0.2270270;
    s += (texture(uImage, vUv + uStep * 1.3846).rgb + texture(uImage, vUv - uStep * 1.3846).rgb) * 0.3162162;
    s += (texture(uImage, vUv + uStep * 3.2308).rgb + texture(uImage, vUv - uStep * 3.2308).rgb) * 0.0702703;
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
