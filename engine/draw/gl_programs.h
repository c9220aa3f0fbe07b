#pragma once
// The shader programs of the drawing back end: lit meshes, coloured textured triangles (sprites,
// particles, ribbons and the interface) and the full-screen filters.
#include <string>

#include "engine/draw/gl_api.h"

namespace engine {

// A compiled and linked program; 0 with the compiler's message in error when it does not build.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

namespace shaders {
// Attributes 0 position, 1 normal, 2 uv.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// Attributes 0 position, 1 uv, 2 colour.
extern const char* const kQuadVertex;
extern const char* const kQuadFragment;
// A triangle over the whole target, from gl_VertexID alone.
extern const char* const kFilterVertex;
extern const char* const kCopyFragment;
extern const char* const kGreyFragment;
extern const char* const kGlitchFragment;
}  // namespace shaders

}  // namespace engine
