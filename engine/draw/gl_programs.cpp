/*
 * Turns GLSL 3.30 sources into linked programs and holds the sources themselves as constants.
 * BuildProgram compiles both stages through Compile and links them; the caller owns the program it
 * returns, and a failure deletes what was made so far and leaves the log in error. A vertex and a
 * fragment source fit together only if their out and in variables agree by name and type:
 * kFilterVertex serves the three filters through vUv, while the mesh and quad sources each have
 * their own partner.
 */
#include "engine/draw/gl_programs.h"

#include <vector>

namespace engine {
namespace {

// Returns a shader object the caller must delete, or 0 after deleting it itself. A successful
// compile leaves error untouched, so the return value is the test, not an empty string.
GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint shader = gl::CreateShader(kind);
    gl::ShaderSource(shader, 1, &source, nullptr);
    gl::CompileShader(shader);
    GLint ok = 0;
    gl::GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        gl::GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length includes the closing zero. With no log there is still one zero
        // character, so log.data() can be read as an empty string.
        std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1));
        gl::GetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        gl::DeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
    GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vertex) return 0;
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fragment) {
        // The vertex stage did compile, so it must be freed here; nothing else holds its name.
        gl::DeleteShader(vertex);
        return 0;
    }
    GLuint program = gl::CreateProgram();
    gl::AttachShader(program, vertex);
    gl::AttachShader(program, fragment);
    gl::LinkProgram(program);
    // Deleting an attached shader only marks it: OpenGL keeps it until the program goes, so the
    // program stays usable and its owner has one object to delete.
    gl::DeleteShader(vertex);
    gl::DeleteShader(fragment);
    GLint ok = 0;
    gl::GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        // A longer log is cut to 1023 characters and a zero; the zero fill keeps the string valid
        // if nothing is written.
        char log[1024] = {};
        gl::GetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("program: ") + log;
        gl::DeleteProgram(program);
        return 0;
    }
    return program;
}

namespace shaders {

const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform vec4 uUvScaleOffset;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vNormal = mat3(uModel) * aNormal;
    vUv = aUv * uUvScaleOffset.xy + uUvScaleOffset.zw;
    gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
)";

// One light from above and behind the usual camera, with enough ambient light that no side is black.
const char* const kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform bool uFlipV;
out vec4 fragColor;
void main() {
    vec3 toLight = normalize(vec3(-0.3, 0.8, -0.5));
    float diffuse = max(dot(normalize(vNormal), toLight), 0.0);
    vec2 uv = uFlipV ? vec2(vUv.x, 1.0 - vUv.y) : vUv;
    vec4 color = uColor * texture(uTexture, uv);
    fragColor = vec4(color.rgb * (0.45 + 0.55 * diffuse), color.a);
}
)";

// There is no model matrix, so positions must already be in the space uViewProjection starts from.
// With the colour in each vertex too, quads of different objects can share one draw call.
const char* const kQuadVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// A coverage texture (glyphs) gives only the alpha; any other is a colour picture.
const char* const kQuadFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform bool uCoverage;
out vec4 fragColor;
void main() {
    vec4 texel = texture(uTexture, vUv);
    fragColor = uCoverage ? vec4(vColor.rgb, vColor.a * texel.r) : vColor * texel;
}
)";

// Vertices 0, 1 and 2 give corners (0,0), (2,0) and (0,2), so positions (-1,-1), (3,-1) and
// (-1,3). That one triangle covers the whole target; the parts outside are clipped, and vUv runs
// from 0 to 1 over what remains.
const char* const kFilterVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Each filter reads its picture from uSource, so that uniform is set the same way whichever
// program runs.
const char* const kCopyFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uSource;
out vec4 fragColor;
void main() { fragColor = texture(uSource, vUv); }
)";

// Greys the picture by _Value, leaving a circle around _Target (a point in 0..1 of the picture) in
// colour.
const char* const kGreyFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uSource;
uniform vec4 uTarget;
uniform float uValue;
uniform float uAspect;
out vec4 fragColor;
void main() {
    vec4 color = texture(uSource, vUv);
    float grey = dot(color.rgb, vec3(0.299, 0.587, 0.114));
    vec2 offset = (vUv - uTarget.xy) * vec2(uAspect, 1.0);
    float away = smoothstep(0.08, 0.22, length(offset));
    fragColor = vec4(mix(color.rgb, vec3(grey), clamp(uValue, 0.0, 1.0) * away), color.a);
}
)";

// Chromatic split by _Amount; with FRAME the picture rolls up by _Frame; with PIXEL bands of it shift by
// _Pixel.
const char* const kGlitchFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uSource;
uniform float uAmount;
uniform float uFrame;
uniform vec4 uPixel;
uniform bool uFrameOn;
uniform bool uPixelOn;
out vec4 fragColor;
void main() {
    vec2 uv = vUv;
    if (uFrameOn) uv.y = fract(uv.y + uFrame);
    if (uPixelOn) {
        float band = floor(uv.y * 24.0);
        if (mod(band, 3.0) == 0.0) uv += uPixel.xy;
    }
    vec4 color = texture(uSource, uv);
    color.r = texture(uSource, uv + vec2(uAmount, 0.0)).r;
    color.b = texture(uSource, uv - vec2(uAmount, 0.0)).b;
    fragColor = color;
}
)";

}  // namespace shaders
}  // namespace engine
