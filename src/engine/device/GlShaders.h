// The GLSL sources of the renderer: lit/unlit instanced meshes, the atmosphere shell, the
// two-set blended sky box and the UI quads.
#pragma once

namespace engine::device::shaders {

inline constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec4 uTiling;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vec4 w = iModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = mat3(iModel) * aNormal;
  vUv = aUv * uTiling.xy + uTiling.zw;
  vColor = iColor;
  gl_Position = uViewProj * w;
}
)";

// uMode: 0 lit, 1 unlit, 2 atmosphere rim.
inline constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uTex;
uniform int uUseTex;
uniform int uMode;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform vec3 uCameraPos;
uniform float uFresnelPow;
uniform float uFresnelPow2;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
  vec4 c = vColor;
  if (uUseTex == 1) c *= texture(uTex, vec2(vUv.x, 1.0 - vUv.y));
  vec3 n = normalize(vNormal);
  if (uMode == 0) {
    float diffuse = max(dot(n, uLightDir), 0.0);
    float hemi = 0.5 + 0.5 * n.y;
    vec3 light = vec3(uAmbient * mix(0.7, 1.1, hemi)) + uLightColor * diffuse * (1.0 - 0.5 * uAmbient);
    c.rgb *= light;
  } else if (uMode == 2) {
    vec3 v = normalize(uCameraPos - vWorld);
    float rim = 1.0 - abs(dot(n, v));
    float a = 0.65 * pow(rim, max(uFresnelPow, 0.01)) + 0.35 * pow(rim, max(uFresnelPow2, 0.01));
    c.a *= clamp(a, 0.0, 1.0);
  }
  if (uMode != 2 && uFog.y > uFog.x) {
    float f = clamp((distance(uCameraPos, vWorld) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    c.rgb = mix(c.rgb, uFogColor, f * f);
  }
  fragColor = c;
}
)";

inline constexpr const char* kSkyVertex = R"(#version 330 core
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
out vec3 vDir;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vDir = uForward + uRight * p.x + uUp * p.y;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Faces: 0 front +z, 1 back -z, 2 left +x, 3 right -x, 4 down -y; the top continues the
// side faces' upper row.
inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec3 vDir;
uniform sampler2D uA0; uniform sampler2D uA1; uniform sampler2D uA2; uniform sampler2D uA3; uniform sampler2D uA4;
uniform sampler2D uB0; uniform sampler2D uB1; uniform sampler2D uB2; uniform sampler2D uB3; uniform sampler2D uB4;
uniform float uBlend;
uniform vec4 uTint;
out vec4 fragColor;
vec4 faceA(int f, vec2 uv) {
  if (f == 0) return textureLod(uA0, uv, 0.0);
  if (f == 1) return textureLod(uA1, uv, 0.0);
  if (f == 2) return textureLod(uA2, uv, 0.0);
  if (f == 3) return textureLod(uA3, uv, 0.0);
  return textureLod(uA4, uv, 0.0);
}
vec4 faceB(int f, vec2 uv) {
  if (f == 0) return textureLod(uB0, uv, 0.0);
  if (f == 1) return textureLod(uB1, uv, 0.0);
  if (f == 2) return textureLod(uB2, uv, 0.0);
  if (f == 3) return textureLod(uB3, uv, 0.0);
  return textureLod(uB4, uv, 0.0);
}
void main() {
  vec3 d = normalize(vDir);
  vec3 a = abs(d);
  int f;
  vec2 uv;
  if (d.y < 0.0 && a.y >= a.x && a.y >= a.z) {
    f = 4;
    uv = vec2(d.x / a.y, d.z / a.y) * 0.5 + 0.5;
  } else {
    // Sides; above them v runs past 1 and the clamp holds the upper row.
    bool zMajor = a.z >= a.x;
    float h = max(zMajor ? a.z : a.x, 1e-5);
    f = zMajor ? (d.z > 0.0 ? 0 : 1) : (d.x > 0.0 ? 2 : 3);
    float s = zMajor ? (d.z > 0.0 ? d.x : -d.x) : (d.x > 0.0 ? -d.z : d.z);
    uv = vec2(s / h, d.y / h) * 0.5 + 0.5;
  }
  uv = clamp(uv, 0.0, 1.0);
  vec2 st = vec2(uv.x, 1.0 - uv.y);
  vec4 c = mix(faceA(f, st), faceB(f, st), clamp(uBlend, 0.0, 1.0));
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

}  // namespace engine::device::shaders
