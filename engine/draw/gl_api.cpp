/*
 * Defines one pointer per listed OpenGL function, null until Load fills them in list order; Load
 * stops at the first missing name and leaves the pointers after it as they were.
 */
#include "engine/draw/gl_api.h"

namespace engine::gl {

#define KORVANE_GL_DEFINE(type, name) type name = nullptr;
KORVANE_GL_FUNCTIONS(KORVANE_GL_DEFINE)
#undef KORVANE_GL_DEFINE

bool Load(void* (*lookup)(const char* name), std::string& error) {
#define KORVANE_GL_LOOKUP(type, name)                         \
    name = reinterpret_cast<type>(lookup("gl" #name));        \
    if (!name) {                                              \
        error = "the OpenGL function gl" #name " is missing"; \
        return false;                                         \
    }
    KORVANE_GL_FUNCTIONS(KORVANE_GL_LOOKUP)
#undef KORVANE_GL_LOOKUP
    return true;
}

}  // namespace engine::gl
