// The GLSL sources of the renderer: lit/unlit instanced meshes, the atmosphere shell, the
// two-set blended sky box and the UI quads.
#pragma once

namespace engine::device::shaders {

// Lighting, haze and the atmosphere's rim are worked out per vertex: the low-poly meshes
// have flat faces, and software GL pays for every fragment instruction.
// uMode: 0 lit, 1 unlit, 2 atmosphere rim.
inline constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec4 uTiling;
uniform int uMode;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform vec3 uCameraPos;
uniform float uFresnelPow;
uniform float uFresnelPow2;
uniform vec2 uFog;
out vec2 vUv;
out vec4 vColor;
out vec3 vLight;
out float vFog;
void main() {
  vec4 w = iModel * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(iModel) * aNormal);
  vUv = aUv * uTiling.xy + uTiling.zw;
  vColor = iColor;
  vLight = vec3(1.0);
  vFog = 0.0;
  if (uMode == 0) {
    float diffuse = max(dot(n, uLightDir), 0.0);
    float hemi = 0.5 + 0.5 * n.y;
    vLight = vec3(uAmbient * mix(0.7, 1.1, hemi)) + uLightColor * diffuse * (1.0 - 0.5 * uAmbient);
  }
  if (uMode == 2) {
    vec3 v = normalize(uCameraPos - w.xyz);
    float rim = clamp(1.0 - abs(dot(n, v)), 0.0, 1.0);
    float a = 0.65 * pow(rim, max(uFresnelPow, 0.01)) + 0.35 * pow(rim, max(uFresnelPow2, 0.01));
    vColor.a *= clamp(a, 0.0, 1.0);
  } else if (uFog.y > uFog.x) {
    float f = clamp((distance(uCameraPos, w.xyz) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    vFog = f * f;
  }
  gl_Position = uViewProj * w;
}
)";

inline constexpr const char* kMeshFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec3 vLight;
in float vFog;
uniform sampler2D uTex;
uniform int uUseTex;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  vec4 c = vColor;
  if (uUseTex == 1) c *= texture(uTex, vec2(vUv.x, 1.0 - vUv.y));
  c.rgb = mix(c.rgb * vLight, uFogColor, vFog);
  fragColor = c;
}
)";

// The sky: a cube about the camera, one draw per face with that face's two textures; the
// top is four triangles that hold the side faces' upper row. Drawn at the far plane.
inline constexpr const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
uniform mat4 uViewProj;
out vec2 vUv;
void main() {
  vUv = aUv;
  vec4 p = uViewProj * vec4(aPos, 0.0);
  gl_Position = p.xyww;
}
)";

inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uA;
uniform sampler2D uB;
uniform float uBlend;
uniform vec4 uTint;
out vec4 fragColor;
void main() {
  vec2 st = vec2(vUv.x, 1.0 - vUv.y);
  vec4 c = mix(texture(uA, st), texture(uB, st), clamp(uBlend, 0.0, 1.0));
  fragColor = vec4(c.rgb * uTint.rgb, 1.0);
}
)";

inline constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

// Plain colour boxes (backdrops, dims, bars): a software rasteriser pays dearly for every
// filtered sample, and a full-screen dim is a sample per pixel for a white texel.
inline constexpr const char* kUiSolidFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

}  // namespace engine::device::shaders
