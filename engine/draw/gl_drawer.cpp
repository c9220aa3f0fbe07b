/*
 * Draws a frame with OpenGL. BeginFrame drops GPU copies whose owners are gone and clears the
 * screen, DrawCamera draws meshes and then blended sprites, ribbons and particles, Blit runs a
 * filter over a finished picture, and EndFrame lays the canvases on top. Blended shapes and the
 * interface share one queue of triangles, sent by FlushQuads when the texture, the coverage flag
 * or the clip changes, so code that alters other drawing state must flush first. Textures,
 * targets, meshes and text layouts are made on first use and kept in maps between frames.
 */
#include "engine/draw/gl_drawer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/draw/gl_programs.h"
#include "engine/draw/primitive_meshes.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/mask.h"
#include "engine/ui/ui_raycast.h"

namespace engine {
namespace {

// MeshOf describes these vertices as 3 + 3 + 2 floats with no gaps; padding in the struct would
// make the stride and offsets given there wrong.
static_assert(sizeof(MeshVertex) == 8 * sizeof(float), "mesh vertices are packed floats");

constexpr Color kBackground{0.07f, 0.08f, 0.11f, 1};
// A sprite 200 pixels wide is 2 units wide before its transform scales it.
constexpr float kSpritePixelsPerUnit = 100;

// The camera looks along its +z with +y up (a left-handed view); depth runs from -1 at the near plane
// to 1 at the far plane.
Matrix4x4 ViewProjection(const Camera& camera, float aspect) {
    const Transform* t = camera.transform();
    // The view is the inverse of the camera's placement, taken with a scale of one so that a
    // scaled camera object does not stretch the picture.
    const Matrix4x4 view = Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).inverse();
    // The far plane is kept beyond the near one, or the divisions by f - n below would fail.
    const float n = camera.nearClipPlane(), f = std::max(camera.farClipPlane(), n + 0.001f);
    Matrix4x4 p;
    if (camera.orthographic()) {
        // The size is half the visible height: 5 with an aspect of 2 shows 10 units up and 20
        // across.
        const float h = std::max(camera.orthographicSize(), 1e-4f), w = h * aspect;
        p(0, 0) = 1 / w;
        p(1, 1) = 1 / h;
        p(2, 2) = 2 / (f - n);
        p(2, 3) = -(f + n) / (f - n);
        p(3, 3) = 1;
    } else {
        // The field of view is vertical and in degrees; the clamp keeps the tangent away from 0
        // and from infinity. At 90 degrees k is 1, so half the visible height equals the distance.
        const float k = 1 / std::tan(std::clamp(camera.fieldOfView(), 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad);
        p(0, 0) = k / aspect;
        p(1, 1) = k;
        // With near 1 and far 3 the two terms are 2 and -3. A point at z = 1 gives -1 and divides
        // by w = 1 to -1; one at z = 3 gives 3 and divides by w = 3 to 1.
        p(2, 2) = (f + n) / (f - n);
        p(2, 3) = -2 * f * n / (f - n);
        // The divisor w is +z, not the -z of the usual OpenGL matrix, because this camera looks
        // along +z.
        p(3, 2) = 1;
    }
    return p * view;
}

// Screen pixels (0, 0 bottom-left) to the whole target.
Matrix4x4 PixelProjection(Vector2 size) {
    Matrix4x4 p = Matrix4x4::identity();
    // At a width of 800, x = 0 lands on -1, 400 on 0 and 800 on 1. The lower bound of 1 keeps an
    // empty screen from dividing by zero.
    p(0, 0) = 2 / std::max(size.x, 1.0f);
    p(1, 1) = 2 / std::max(size.y, 1.0f);
    p(0, 3) = -1;
    p(1, 3) = -1;
    return p;
}

// A uniform goes to the program in use, so the caller must have selected this same program
// beforehand; the location is looked up on each call.
void SetMatrix(GLuint program, const char* name, const Matrix4x4& m) {
    gl::UniformMatrix4fv(gl::GetUniformLocation(program, name), 1, GL_FALSE, m.m);
}

Color Faded(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

// Where a ray from origin (inside the unit square) at angle leaves the square.
Vector2 RayToSquareEdge(Vector2 origin, float angle) {
    const Vector2 d(std::cos(angle), std::sin(angle));
    // t is the distance along the ray to the nearest side it heads for. A direction almost
    // parallel to a side skips that side, which avoids dividing by nearly zero. From (0.5, 0.5) at
    // angle 0 only the right side counts: t is 0.5 and the result (1, 0.5).
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (1 - origin.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -origin.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1 - origin.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -origin.y / d.y);
    // The clamp takes off rounding that would put the point slightly outside the square.
    return {std::clamp(origin.x + d.x * t, 0.0f, 1.0f), std::clamp(origin.y + d.y * t, 0.0f, 1.0f)};
}

// The bound vertex buffer holds vertices of packed floats: attribute i has sizes[i] of them.
void DescribeFloatVertices(std::initializer_list<int> sizes) {
    // Sizes {3, 2, 4} add up to a stride of 9 floats, 36 bytes, with the attributes at bytes 0, 12
    // and 20. The result is recorded in the vertex array bound at the time, so both it and the
    // buffer must be bound before the call.
    int stride = 0;
    for (int size : sizes) stride += size;
    GLuint index = 0;
    size_t offset = 0;
    for (int size : sizes) {
        gl::EnableVertexAttribArray(index);
        gl::VertexAttribPointer(index++, size, GL_FLOAT, GL_FALSE,
                                static_cast<GLsizei>(stride * sizeof(float)),
                                reinterpret_cast<void*>(offset * sizeof(float)));
        offset += static_cast<size_t>(size);
    }
}

// Tells whether a cached layout still fits; the text itself is compared by LayoutFor. A new
// setting that affects the layout must be added here, or texts keep their old layout when it
// changes.
bool SameLayoutInput(const TextSettings& a, const TextSettings& b) {
    return a.fontSize == b.fontSize && a.color == b.color && a.richText == b.richText &&
           a.alignment == b.alignment && a.horizontalOverflow == b.horizontalOverflow &&
           a.verticalOverflow == b.verticalOverflow && a.lineSpacing == b.lineSpacing && a.box == b.box;
}

}  // namespace

// ---- setting up ---------------------------------------------------------------------------------------

std::unique_ptr<GlDrawer> GlDrawer::Create(void* (*lookup)(const char* name), std::string& error) {
    // The functions come first because everything in Build calls through them. If Build then
    // fails, the drawer is destroyed on return and its destructor frees what had been made.
    if (!gl::Load(lookup, error)) return nullptr;
    std::unique_ptr<GlDrawer> drawer(new GlDrawer());
    if (!drawer->Build(error)) return nullptr;
    return drawer;
}

bool GlDrawer::Build(std::string& error) {
    struct ProgramSource {
        GLuint* program;
        const char* vertex;
        const char* fragment;
        const char* name;
    };
    const ProgramSource programs[] = {
        {&meshProgram_, shaders::kMeshVertex, shaders::kMeshFragment, "mesh"},
        {&quadProgram_, shaders::kQuadVertex, shaders::kQuadFragment, "quad"},
        {&copyProgram_, shaders::kFilterVertex, shaders::kCopyFragment, "copy"},
        {&greyProgram_, shaders::kFilterVertex, shaders::kGreyFragment, "grey filter"},
        {&glitchProgram_, shaders::kFilterVertex, shaders::kGlitchFragment, "glitch filter"},
    };
    // The first failure ends the loop, and the message joins the program's plain name to the
    // reason BuildProgram gave.
    for (const ProgramSource& p : programs) {
        *p.program = BuildProgram(p.vertex, p.fragment, error);
        if (!*p.program) {
            error = std::string("the ") + p.name + " shader does not build: " + error;
            return false;
        }
    }
    // A sampler's unit is stored in its program and stays there, so setting it once here is
    // enough; the drawing code then just binds its texture to unit 0.
    for (GLuint program : {meshProgram_, quadProgram_}) {
        gl::UseProgram(program);
        gl::Uniform1i(gl::GetUniformLocation(program, "uTexture"), 0);
    }
    for (GLuint program : {copyProgram_, greyProgram_, glitchProgram_}) {
        gl::UseProgram(program);
        gl::Uniform1i(gl::GetUniformLocation(program, "uSource"), 0);
    }

    gl::GenVertexArrays(1, &quadArray_);
    gl::GenBuffers(1, &quadBuffer_);
    gl::BindVertexArray(quadArray_);
    gl::BindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    // The order and sizes must match QuadVertex as the vertex helpers below fill it: nine floats.
    DescribeFloatVertices({3, 2, 4});  // position, uv, colour
    // The core profile will not draw without a vertex array bound. Blit feeds no attributes, so it
    // binds this empty one.
    gl::GenVertexArrays(1, &emptyArray_);
    gl::BindVertexArray(0);

    // One white pixel serves wherever a drawing has no usable texture, so such drawings need no
    // program of their own.
    const uint8_t white[4] = {255, 255, 255, 255};
    gl::GenTextures(1, &whiteTexture_);
    gl::BindTexture(GL_TEXTURE_2D, whiteTexture_);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default shrinking filter expects smaller copies of the image, which are not made here;
    // without this setting the texture would count as incomplete. The other textures set a plain
    // filter for the same reason.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    gl::GenTextures(1, &atlasTexture_);
    gl::BindTexture(GL_TEXTURE_2D, atlasTexture_);
    // The atlas has one byte per pixel. OpenGL assumes rows padded to 4 bytes unless told
    // otherwise, which would shift the rows of an image whose width is not a multiple of 4.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kSize, GlyphAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                   atlas_.pixels().data());
    // The whole atlas has just gone up, so the rows marked as changed are taken and dropped;
    // otherwise the first text would send them again.
    atlas_.TakeChangedRows();
    atlasGeneration_ = atlas_.generation();
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// Steps down as back end first, but just if no other drawer has taken the place since, and then
// frees the GPU objects. The context must still be current.
GlDrawer::~GlDrawer() {
    if (installed_ && RenderWorld::backEnd() == this) RenderWorld::SetBackEnd(nullptr);
    if (!gl::DeleteProgram) return;
    for (auto& [primitive, mesh] : meshes_) {
        gl::DeleteVertexArrays(1, &mesh.vertexArray);
        gl::DeleteBuffers(1, &mesh.vertices);
        gl::DeleteBuffers(1, &mesh.indices);
    }
    for (auto& [texture, target] : targets_) Release(target);
    // Entries for broken images hold the white texture's id, so that id can come up here and again
    // below; OpenGL ignores names that no longer exist.
    for (auto& [texture, uploaded] : textures_) gl::DeleteTextures(1, &uploaded.info.id);
    for (GLuint program : {meshProgram_, quadProgram_, copyProgram_, greyProgram_, glitchProgram_})
        if (program) gl::DeleteProgram(program);
    gl::DeleteVertexArrays(1, &quadArray_);
    gl::DeleteVertexArrays(1, &emptyArray_);
    gl::DeleteBuffers(1, &quadBuffer_);
    gl::DeleteTextures(1, &whiteTexture_);
    gl::DeleteTextures(1, &atlasTexture_);
}

void GlDrawer::SetScreenSize(int width, int height) {
    // Sizes below 1, as a minimised window may give, are raised so that the scales and the buffer
    // in ReadScreen have something to work with.
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
}

void GlDrawer::Install() {
    // The render world runs each frame's drawing even when nothing has made a camera yet (a screen of
    // interface alone).
    RenderWorld::Get();
    RenderWorld::SetBackEnd(this);
    installed_ = true;
}

// ---- textures and targets -----------------------------------------------------------------------------

void GlDrawer::Release(const Target& target) {
    gl::DeleteFramebuffers(1, &target.framebuffer);
    gl::DeleteTextures(1, &target.color);
    gl::DeleteRenderbuffers(1, &target.depth);
}

GlDrawer::Target* GlDrawer::TargetFor(RenderTexture& texture) {
    const int w = std::max(1, texture.width()), h = std::max(1, texture.height());
    Target& target = targets_[&texture];
    // The map's key is just an address, and a new picture can be given the address of a destroyed
    // one. An entry is therefore reused only while its own reference still holds and the size is
    // unchanged.
    if (target.framebuffer && target.texture && target.width == w && target.height == h) return &target;
    if (target.framebuffer) Release(target);
    // A resized picture gets new GPU objects, so what was drawn in it before is lost.
    target = Target{&texture, 0, 0, 0, w, h};
    gl::GenTextures(1, &target.color);
    gl::BindTexture(GL_TEXTURE_2D, target.color);
    // The null data reserves the space without filling it; DrawCamera clears such a picture before
    // drawing into it.
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::GenRenderbuffers(1, &target.depth);
    gl::BindRenderbuffer(GL_RENDERBUFFER, target.depth);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    gl::GenFramebuffers(1, &target.framebuffer);
    gl::BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.color, 0);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    return &target;
}

// Sends later drawing to a picture or, for null and for the screen's own texture, to the window.
// The scissor gets the same rectangle as the viewport but has no effect until its test is enabled.
// Fractions are cut off: 10.7 becomes 10.
void GlDrawer::BindTarget(RenderTexture* texture, Rect viewport) {
    if (!texture || texture->isScreen())
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    else
        gl::BindFramebuffer(GL_FRAMEBUFFER, TargetFor(*texture)->framebuffer);
    const auto x = static_cast<GLint>(viewport.x), y = static_cast<GLint>(viewport.y);
    const auto w = static_cast<GLsizei>(viewport.width), h = static_cast<GLsizei>(viewport.height);
    gl::Viewport(x, y, w, h);
    gl::Scissor(x, y, w, h);
}

GlDrawer::TextureInfo GlDrawer::TextureOf(const Texture2D* texture) {
    if (!texture) return {whiteTexture_, 1, 1, true};
    UploadedTexture& uploaded = textures_[texture];
    // An upload is made once per image and reused as long as the image it was made from is alive;
    // later changes to the pixels are not picked up.
    if (uploaded.info.id && uploaded.texture) return uploaded.info;
    if (uploaded.info.id) gl::DeleteTextures(1, &uploaded.info.id);
    uploaded = UploadedTexture{const_cast<Texture2D*>(texture), {}};
    const std::vector<uint8_t>* pixels = texture->pixels();
    if (!pixels || texture->width() <= 0 || texture->height() <= 0) {
        // The white texture is remembered for this image, so it is not tried again on later draws.
        uploaded.info = {whiteTexture_, 1, 1, true};
        return uploaded.info;  // the broken image was logged where it was decoded
    }
    // Rows are uploaded in the order they are stored, top first, so v = 0 is the top of the
    // picture. The last member tells the drawing code so.
    uploaded.info = {0, texture->width(), texture->height(), true};
    gl::GenTextures(1, &uploaded.info.id);
    gl::BindTexture(GL_TEXTURE_2D, uploaded.info.id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, pixels->data());
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return uploaded.info;
}

// Sorts out what a material's texture really is. A drawn picture reports its bottom row first,
// since OpenGL fills it from the bottom up, and the target is made here if it does not exist yet.
// Null fails both casts and ends in white.
GlDrawer::TextureInfo GlDrawer::TextureOf(const Object* texture) {
    if (auto* image = dynamic_cast<const Texture2D*>(texture)) return TextureOf(image);
    if (auto* picture = dynamic_cast<const RenderTexture*>(texture)) {
        const Target* target = TargetFor(*const_cast<RenderTexture*>(picture));
        return {target->color, target->width, target->height, false};
    }
    return {whiteTexture_, 1, 1, true};
}

// Builds a shape on first use and keeps it on the GPU until the drawer is destroyed, so renderers
// with the same shape share one copy.
const GlDrawer::GpuMesh& GlDrawer::MeshOf(PrimitiveType primitive) {
    auto found = meshes_.find(primitive);
    if (found != meshes_.end()) return found->second;
    const MeshData data = BuildPrimitiveMesh(primitive);
    GpuMesh mesh;
    mesh.indexCount = static_cast<GLsizei>(data.indices.size());
    gl::GenVertexArrays(1, &mesh.vertexArray);
    gl::BindVertexArray(mesh.vertexArray);
    gl::GenBuffers(1, &mesh.vertices);
    gl::BindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                   data.vertices.data(), GL_STATIC_DRAW);
    gl::GenBuffers(1, &mesh.indices);
    // The index buffer's binding is stored in the vertex array, which is why the array is bound
    // before this and released before another index buffer could replace it.
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                   data.indices.data(), GL_STATIC_DRAW);
    DescribeFloatVertices({3, 3, 2});  // position, normal, uv
    gl::BindVertexArray(0);
    return meshes_.emplace(primitive, mesh).first->second;
}

// ---- a frame ------------------------------------------------------------------------------------------

void GlDrawer::BeginFrame() {
    drawCalls_ = 0;
    // Dead entries go at the start of the frame, before anything is drawn, so no queued triangle
    // still refers to a texture that is deleted here.
    std::erase_if(targets_, [](const auto& entry) {
        if (entry.second.texture) return false;
        Release(entry.second);
        return true;
    });
    std::erase_if(textures_, [this](const auto& entry) {
        if (entry.second.texture) return false;
        // Broken images borrow the white texture, which must outlive them.
        if (entry.second.info.id != whiteTexture_) gl::DeleteTextures(1, &entry.second.info.id);
        return true;
    });
    std::erase_if(texts_, [](const auto& entry) { return !entry.second.text; });
    BindTarget(nullptr, Rect(0, 0, static_cast<float>(screenWidth_), static_cast<float>(screenHeight_)));
    // A clear obeys the scissor and the depth mask. A rectangle or a mask left over from earlier
    // drawing would leave part of the screen or its depth uncleared.
    gl::Disable(GL_SCISSOR_TEST);
    gl::DepthMask(GL_TRUE);
    gl::ClearColor(kBackground.r, kBackground.g, kBackground.b, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlDrawer::DrawCamera(Camera& camera, RenderTexture* picture) {
    // A picture passed in takes precedence over the camera's own target, and is then filled
    // entirely instead of just the camera's rectangle.
    RenderTexture* into = picture ? picture : camera.targetTexture();
    const Rect viewport =
        picture ? Rect(0, 0, static_cast<float>(picture->width()), static_cast<float>(picture->height()))
                : camera.pixelRect();
    // The camera's filters, which blit right after, finish its picture in its own part of the screen.
    screenViewport_ = camera.pixelRect();
    // A view of less than one pixel shows nothing, and a height of 0 would break the aspect ratio
    // below.
    if (viewport.width < 1 || viewport.height < 1) return;
    BindTarget(into, viewport);
    // A camera over the screen keeps what the cameras before it drew; a picture of its own starts empty.
    gl::Enable(GL_SCISSOR_TEST);
    // A clear ignores the viewport, so the scissor test confines it to this camera's rectangle;
    // the depth mask has to be on or the depth would stay.
    gl::DepthMask(GL_TRUE);
    gl::ClearColor(kBackground.r, kBackground.g, kBackground.b, 1);
    gl::Clear(into && !into->isScreen() ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
    gl::Disable(GL_SCISSOR_TEST);
    const Matrix4x4 viewProjection = ViewProjection(camera, viewport.width / viewport.height);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Enable(GL_BLEND);
    // Alpha has factors of its own so that drawing over an opaque picture keeps it opaque: 0.5
    // over 1 gives 0.5 + 1 * 0.5 = 1, where the colour's factors would give 0.25 + 0.5 = 0.75.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Meshes go first because they write the depth that the see-through items are then tested
    // against.
    DrawMeshes(camera, viewProjection);
    DrawSeeThrough(camera, viewProjection);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_DEPTH_TEST);
}

// Draws the solid shapes in the order they are found and lets the depth test sort out what hides
// what. Material values are set once per renderer; just the model matrix changes between its
// placements.
void GlDrawer::DrawMeshes(const Camera& camera, const Matrix4x4& viewProjection) {
    gl::UseProgram(meshProgram_);
    SetMatrix(meshProgram_, "uViewProjection", viewProjection);
    const GLint model = gl::GetUniformLocation(meshProgram_, "uModel");
    const GLint color = gl::GetUniformLocation(meshProgram_, "uColor");
    const GLint uvScaleOffset = gl::GetUniformLocation(meshProgram_, "uUvScaleOffset");
    const GLint flipV = gl::GetUniformLocation(meshProgram_, "uFlipV");
    gl::ActiveTexture(GL_TEXTURE0);
    for (Renderer* renderer : FindObjectsOfType<Renderer>()) {
        if (!renderer->enabled() || !renderer->isLive() || !camera.Sees(renderer->sceneObject()->layer()))
            continue;
        std::vector<Matrix4x4> placements;
        PrimitiveType primitive;
        if (auto* mesh = dynamic_cast<MeshRenderer*>(renderer)) {
            primitive = mesh->mesh();
            placements.push_back(mesh->transform()->localToWorldMatrix());
        } else if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(renderer)) {
            // Each bone carries a rigid copy of the shape.
            primitive = skinned->mesh();
            for (Transform* bone : skinned->bones())
                if (bone) placements.push_back(bone->localToWorldMatrix());
            // Without a usable bone the shape is drawn once, at the renderer's own place.
            if (placements.empty()) placements.push_back(skinned->transform()->localToWorldMatrix());
        } else {
            continue;
        }
        const Material* material = renderer->sharedMaterial();
        const Color c = material ? material->color() : Color::white();
        const TextureInfo texture = TextureOf(material ? material->mainTexture() : nullptr);
        const Vector2 scale = material ? material->mainTextureScale() : Vector2(1, 1);
        const Vector2 offset = material ? material->mainTextureOffset() : Vector2(0, 0);
        gl::Uniform4f(color, c.r, c.g, c.b, c.a);
        gl::Uniform4f(uvScaleOffset, scale.x, scale.y, offset.x, offset.y);
        // Images stored top row first need v turned over; pictures drawn by the GPU do not.
        gl::Uniform1i(flipV, texture.topRowFirst ? 1 : 0);
        gl::BindTexture(GL_TEXTURE_2D, texture.id);
        // MeshOf leaves no vertex array bound when it has just built the shape, so the bind has to
        // come after it.
        const GpuMesh& gpu = MeshOf(primitive);
        gl::BindVertexArray(gpu.vertexArray);
        for (const Matrix4x4& placement : placements) {
            gl::UniformMatrix4fv(model, 1, GL_FALSE, placement.m);
            gl::DrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
            ++drawCalls_;
        }
    }
    gl::BindVertexArray(0);
}

// Sprites, particles and ribbons blend over the meshes: by sorting order, then farthest first.
void GlDrawer::DrawSeeThrough(Camera& camera, const Matrix4x4& viewProjection) {
    // What the sort needs, and the component itself; the drawing loop finds out its kind again by
    // casting.
    struct Item {
        int order;
        float distance;
        Component* component;
    };
    const Transform* eye = camera.transform();
    const Vector3 eyePosition = eye->position();
    std::vector<Item> items;
    auto distanceTo = [&](const Component* c) {
        return Vector3::Distance(c->transform()->position(), eyePosition);
    };
    for (Renderer* renderer : FindObjectsOfType<Renderer>()) {
        if (!renderer->enabled() || !renderer->isLive() || !camera.Sees(renderer->sceneObject()->layer()))
            continue;
        if (dynamic_cast<SpriteRenderer*>(renderer) || dynamic_cast<LineRenderer*>(renderer))
            items.push_back({renderer->sortingOrder(), distanceTo(renderer), renderer});
    }
    // Particle systems are not in the renderer list and carry no sorting order here, so they count
    // as order 0. Empty ones are left out.
    for (ParticleSystem* system : RenderWorld::Get().particleSystems())
        if (system->isLive() && system->particleCount() > 0 && camera.Sees(system->sceneObject()->layer()))
            items.push_back({0, distanceTo(system), system});
    if (items.empty()) return;
    // Items of order 0 at distances 3 and 10 and one of order 1 at distance 50 are drawn as 10, 3,
    // 50. The stable sort keeps equal items in the order found, so they do not swap from frame to
    // frame because of the sort.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.order != b.order ? a.order < b.order : a.distance > b.distance;
    });

    // Depth is still tested, so meshes hide these items, but not written: a clear part of one item
    // would otherwise cut out what lies behind it. DrawCamera turns writing on again.
    gl::DepthMask(GL_FALSE);
    gl::UseProgram(quadProgram_);
    // FlushQuads selects this program without touching the matrix, so the value set here serves
    // the batches up to the last flush of this method.
    SetMatrix(quadProgram_, "uViewProjection", viewProjection);
    // Particles are spread along the camera's own axes and therefore face it squarely.
    const Vector3 right = eye->right(), up = eye->up();
    auto vertex = [](Vector3 p, float u, float v, Color c) {
        return QuadVertex{p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a};
    };
    for (const Item& item : items) {
        if (auto* sprite = dynamic_cast<SpriteRenderer*>(item.component)) {
            Sprite* picture = sprite->sprite();
            if (!picture || !picture->texture()) continue;
            const TextureInfo texture = TextureOf(picture->texture());
            UseQuadTexture(texture, false);
            const Rect r = picture->rect();
            const float w = r.width / kSpritePixelsPerUnit, h = r.height / kSpritePixelsPerUnit;
            // The pivot is a fraction counted from the top left. A sprite of 100 by 200 pixels
            // with pivot (0.5, 1) is 1 by 2 units, with left at -0.5 and bottom at 0, so it stands
            // on its origin.
            const float left = -picture->pivot().x * w, bottom = -(1 - picture->pivot().y) * h;
            float u0 = r.x / texture.width, u1 = r.xMax() / texture.width;
            float v0 = r.yMax() / texture.height,
                  v1 = r.y / texture.height;  // bottom, top (rows from the top)
            // Flipping swaps texture coordinates and leaves the corners alone, so the picture is
            // mirrored within its rectangle and not about the pivot.
            if (sprite->flipX()) std::swap(u0, u1);
            if (sprite->flipY()) std::swap(v0, v1);
            const Matrix4x4 m = sprite->transform()->localToWorldMatrix();
            const Color c = sprite->color();
            AddQuad(vertex(m.MultiplyPoint3x4({left, bottom, 0}), u0, v0, c),
                    vertex(m.MultiplyPoint3x4({left + w, bottom, 0}), u1, v0, c),
                    vertex(m.MultiplyPoint3x4({left + w, bottom + h, 0}), u1, v1, c),
                    vertex(m.MultiplyPoint3x4({left, bottom + h, 0}), u0, v1, c));
        } else if (auto* line = dynamic_cast<LineRenderer*>(item.component)) {
            const auto& points = line->positions();
            // A ribbon needs two points; the divisions by size - 1 below rely on it.
            if (points.size() < 2) continue;
            const Material* material = line->sharedMaterial();
            UseQuadTexture(TextureOf(material ? material->mainTexture() : nullptr), false);
            const Color tint = material ? material->color() : Color::white();
            std::vector<Vector3> world(points.size());
            for (size_t i = 0; i < points.size(); ++i)
                world[i] = line->useWorldSpace() ? points[i] : line->transform()->TransformPoint(points[i]);
            // The ribbon turns about its line to face the camera.
            std::vector<Vector3> sides(world.size());
            std::vector<Color> colors(world.size());
            for (size_t i = 0; i < world.size(); ++i) {
                // Width and colour follow the point's number, not the length covered: the third of
                // five points is at 0.5 wherever it lies.
                const float t = static_cast<float>(i) / static_cast<float>(world.size() - 1);
                // An inner point takes its direction from the neighbours on both sides, an end
                // point from its one segment. Neighbouring quads share the same edge at a joint,
                // so no gap opens at a bend.
                const Vector3 along = world[std::min(i + 1, world.size() - 1)] - world[i > 0 ? i - 1 : 0];
                // Under an orthographic camera the lines of sight are parallel, so one direction
                // serves the whole ribbon.
                const Vector3 toEye = camera.orthographic() ? -eye->forward() : eyePosition - world[i];
                const float width = Mathf::Lerp(line->startWidth(), line->endWidth(), t);
                // The side is at right angles to both the line and the view, half the width long;
                // the quads run from the point minus it to the point plus it.
                sides[i] = Vector3::Cross(along, toEye).normalized() * (width / 2);
                Color c = Color::Lerp(line->startColor(), line->endColor(), t);
                colors[i] = Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a);
            }
            for (size_t i = 0; i + 1 < world.size(); ++i) {
                const float u0 = static_cast<float>(i) / static_cast<float>(world.size() - 1);
                const float u1 = static_cast<float>(i + 1) / static_cast<float>(world.size() - 1);
                AddQuad(vertex(world[i] - sides[i], u0, 0, colors[i]),
                        vertex(world[i + 1] - sides[i + 1], u1, 0, colors[i + 1]),
                        vertex(world[i + 1] + sides[i + 1], u1, 1, colors[i + 1]),
                        vertex(world[i] + sides[i], u0, 1, colors[i]));
            }
        } else if (auto* system = dynamic_cast<ParticleSystem*>(item.component)) {
            // Particles are plain squares in the system's start colour, and the systems that
            // follow one another in the list share a batch.
            UseQuadTexture({whiteTexture_, 1, 1, true}, false);
            const Vector3 across = right * (system->startSize() / 2), high = up * (system->startSize() / 2);
            const Color c = system->startColor();
            for (const ParticleSystem::Particle& particle : system->particles()) {
                const Vector3 p = system->ParticlePosition(particle);
                AddQuad(vertex(p - across - high, 0, 0, c), vertex(p + across - high, 1, 0, c),
                        vertex(p + across + high, 1, 1, c), vertex(p - across + high, 0, 1, c));
            }
        }
    }
    // The last batch has to go out before DrawCamera changes the depth state and before another
    // camera sets its matrix.
    FlushQuads();
}

void GlDrawer::Blit(RenderTexture& source, RenderTexture& destination, const Material* material) {
    // Triangles still queued belong to the target bound now and would otherwise land in the
    // destination.
    FlushQuads();
    // This comes before BindTarget because making a missing target leaves that target's
    // framebuffer bound.
    const GLuint sourceColor = TargetFor(source)->color;
    // On the screen the filter stays within the rectangle of the camera last passed to DrawCamera;
    // a picture is covered whole.
    const Rect whole = destination.isScreen() ? screenViewport_
                                              : Rect(0, 0, static_cast<float>(destination.width()),
                                                     static_cast<float>(destination.height()));
    BindTarget(&destination, whole);
    gl::Disable(GL_DEPTH_TEST);
    // A filter replaces the pixels it covers. Blending stays off afterwards; DrawCamera and
    // EndFrame turn it on for themselves.
    gl::Disable(GL_BLEND);
    GLuint program = copyProgram_;
    const std::string shader = material ? material->shader() : std::string();
    // The filter is chosen by the material's shader name. No material, or a name not listed here,
    // gives a plain copy.
    if (shader == "ScreenGray") {
        program = greyProgram_;
        gl::UseProgram(program);
        const Vector4 target = material->GetVector("_Target");
        gl::Uniform4f(gl::GetUniformLocation(program, "uTarget"), target.x, target.y, target.z, target.w);
        gl::Uniform1f(gl::GetUniformLocation(program, "uValue"), material->GetFloat("_Value"));
        gl::Uniform1f(gl::GetUniformLocation(program, "uAspect"), whole.width / std::max(whole.height, 1.0f));
    } else if (shader == "ScreenGlitch") {
        program = glitchProgram_;
        gl::UseProgram(program);
        const Vector4 pixel = material->GetVector("_Pixel");
        gl::Uniform1f(gl::GetUniformLocation(program, "uAmount"), material->GetFloat("_Amount"));
        gl::Uniform1f(gl::GetUniformLocation(program, "uFrame"), material->GetFloat("_Frame"));
        gl::Uniform4f(gl::GetUniformLocation(program, "uPixel"), pixel.x, pixel.y, pixel.z, pixel.w);
        gl::Uniform1i(gl::GetUniformLocation(program, "uFrameOn"),
                      material->IsKeywordEnabled("FRAME") ? 1 : 0);
        gl::Uniform1i(gl::GetUniformLocation(program, "uPixelOn"),
                      material->IsKeywordEnabled("PIXEL") ? 1 : 0);
    } else {
        gl::UseProgram(program);
    }
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, sourceColor);
    gl::BindVertexArray(emptyArray_);
    // One triangle is enough to cover the viewport when it reaches past two of its edges, and the
    // vertex shader has to place it without vertex data.
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    gl::BindVertexArray(0);
    ++drawCalls_;
}

// ---- triangles in batches -----------------------------------------------------------------------------

void GlDrawer::UseQuadTexture(const TextureInfo& texture, bool coverage) {
    // Triangles with the same texture and flag join the batch under way, which keeps the number of
    // draw calls low.
    if (texture.id == quadTexture_ && coverage == quadCoverage_) return;
    // The flush reads the two members set below, so it must run while they still describe the
    // queued triangles.
    FlushQuads();
    quadTexture_ = texture.id;
    quadCoverage_ = coverage;
}

void GlDrawer::AddTriangle(const QuadVertex& a, const QuadVertex& b, const QuadVertex& c) {
    quads_.insert(quads_.end(), {a, b, c});
}

void GlDrawer::AddQuad(const QuadVertex& a, const QuadVertex& b, const QuadVertex& c, const QuadVertex& d) {
    // The corners must go round the edge in order: the quad is split along the line from a to c,
    // into a, b, c and a, c, d.
    quads_.insert(quads_.end(), {a, b, c, a, c, d});
}

// Sends the queued triangles as one draw call, under the target, blending, scissor and matrix in
// force now. An empty queue costs nothing and leaves the bindings alone.
void GlDrawer::FlushQuads() {
    if (quads_.empty()) return;
    if (quadTexture_ == atlasTexture_) {
        // Glyphs drawn since the last upload go up before the text that uses them is drawn.
        const auto [first, last] = atlas_.TakeChangedRows();
        // The range stops before last: 10 and 14 mean the four rows 10 to 13, read from byte 10 *
        // kSize onwards.
        if (last > first) {
            gl::BindTexture(GL_TEXTURE_2D, atlasTexture_);
            gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
            gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, first, GlyphAtlas::kSize, last - first, GL_RED,
                              GL_UNSIGNED_BYTE,
                              &atlas_.pixels()[static_cast<size_t>(first) * GlyphAtlas::kSize]);
        }
    }
    gl::UseProgram(quadProgram_);
    // The flag is set for each batch because atlas batches and picture batches alternate in the
    // same program.
    gl::Uniform1i(gl::GetUniformLocation(quadProgram_, "uCoverage"), quadCoverage_ ? 1 : 0);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, quadTexture_ ? quadTexture_ : whiteTexture_);
    gl::BindVertexArray(quadArray_);
    gl::BindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    // The buffer gets new storage for each batch, so the GPU can finish reading the previous one
    // undisturbed.
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads_.size() * sizeof(QuadVertex)),
                   quads_.data(), GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads_.size()));
    gl::BindVertexArray(0);
    ++drawCalls_;
    quads_.clear();
}

// ---- the interface ------------------------------------------------------------------------------------

void GlDrawer::EndFrame() {
    std::vector<Canvas*> canvases;
    // Canvases whose object has a parent are left out, since the walk through the children reaches
    // those below a listed canvas and would draw them twice.
    for (Canvas* canvas : FindObjectsOfType<Canvas>())
        if (canvas->isLive() && !canvas->sceneObject()->parent()) canvases.push_back(canvas);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    BindTarget(nullptr, Rect(0, 0, static_cast<float>(screenWidth_), static_cast<float>(screenHeight_)));
    gl::Disable(GL_DEPTH_TEST);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::UseProgram(quadProgram_);
    // The matrix works in interface pixels and the viewport in the window's own: an interface of
    // 800 by 600 fills a drawable of 1600 by 1200 without further scaling.
    SetMatrix(quadProgram_, "uViewProjection", PixelProjection(UiScreen::size()));
    clips_.clear();
    for (Canvas* canvas : canvases) DrawInterfaceObject(*canvas->sceneObject(), 1);
    FlushQuads();
    SetClip(nullptr);
}

void GlDrawer::SetClip(const Rect* clip) {
    // The scissor acts when triangles are drawn, not when they are queued, so those waiting must
    // go out under the old rectangle.
    FlushQuads();
    if (!clip) {
        gl::Disable(GL_SCISSOR_TEST);
        return;
    }
    // Interface space is the interface screen's pixels; the window's drawable may have more.
    const Vector2 ui = UiScreen::size();
    const float sx = static_cast<float>(screenWidth_) / std::max(ui.x, 1.0f);
    const float sy = static_cast<float>(screenHeight_) / std::max(ui.y, 1.0f);
    // The rectangle is rounded outwards so that pixels it covers in part are kept. At a scale of
    // 2, a clip from 10.25 to 20.25 becomes 20.5 to 40.5 and then 20 to 41.
    const float x0 = std::floor(clip->xMin() * sx), y0 = std::floor(clip->yMin() * sy);
    const float x1 = std::ceil(clip->xMax() * sx), y1 = std::ceil(clip->yMax() * sy);
    gl::Enable(GL_SCISSOR_TEST);
    // OpenGL rejects a negative size, so an empty clip is given as 0, which hides what is drawn
    // under it.
    gl::Scissor(static_cast<GLint>(x0), static_cast<GLint>(y0), static_cast<GLsizei>(std::max(0.0f, x1 - x0)),
                static_cast<GLsizei>(std::max(0.0f, y1 - y0)));
}

// Draws an object and then its children, so children lie over their parent and later siblings over
// earlier ones. The opacity is passed by value: what a group changes reaches its own subtree and
// not its siblings. An inactive object ends the walk for everything below it.
void GlDrawer::DrawInterfaceObject(SceneObject& object, float alpha) {
    if (!object.activeInHierarchy()) return;
    // Inside a parent at 0.5, a group at 0.5 gives 0.25, or 0.5 if it ignores its parents.
    if (const CanvasGroup* group = object.GetComponent<CanvasGroup>())
        alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
    const Mask* mask = object.GetComponent<Mask>();
    const bool masks = mask && mask->isLive() && object.rectTransform();
    // A mask may hide its own graphic; the children are still drawn and clipped.
    if (!masks || mask->showMaskGraphic) {
        if (const Graphic* graphic = object.GetComponent<Graphic>(); graphic && graphic->isLive()) {
            if (dynamic_cast<const Image*>(graphic))
                DrawImage(object, alpha);
            else if (dynamic_cast<const RawImage*>(graphic))
                DrawRawImage(object, alpha);
            else if (dynamic_cast<const Text*>(graphic))
                DrawText(object, alpha);
        }
    }
    if (masks) {
        // Children show inside the mask's rectangle and any mask around it.
        Rect clip = ScreenRect(*object.rectTransform());
        if (!clips_.empty()) {
            const Rect& outer = clips_.back();
            // The new clip is the overlap with the one around it: 80 to 150 inside 0 to 100 leaves
            // 80 to 100. Rectangles that do not meet give a size of 0, not a negative one.
            const float x0 = std::max(clip.xMin(), outer.xMin()), y0 = std::max(clip.yMin(), outer.yMin());
            const float x1 = std::min(clip.xMax(), outer.xMax()), y1 = std::min(clip.yMax(), outer.yMax());
            clip = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
        }
        clips_.push_back(clip);
        SetClip(&clips_.back());
    }
    for (const auto& child : object.children()) DrawInterfaceObject(*child, alpha);
    if (masks) {
        // The entry is removed first, so that the last one left is the surrounding mask, or the
        // list is empty and clipping ends.
        clips_.pop_back();
        SetClip(clips_.empty() ? nullptr : &clips_.back());
    }
}

void GlDrawer::DrawImage(SceneObject& object, float alpha) {
    const auto& image = *object.GetComponent<Image>();
    const RectTransform& rt = *object.rectTransform();
    const Rect local = rt.rect();
    const Color c = Faded(image.color, alpha);
    if (c.a <= 0 || local.width <= 0 || local.height <= 0) return;
    Sprite* sprite = image.sprite.empty() ? nullptr : Resources::Load<Sprite>(image.sprite);
    // A sprite without a texture is treated like no sprite and becomes a plain fill.
    if (sprite && !sprite->texture()) sprite = nullptr;
    const TextureInfo texture = sprite ? TextureOf(sprite->texture()) : TextureInfo{};
    const Rect area = sprite ? sprite->rect() : Rect();  // pixels, from the texture's top
    // A plain fill draws from the glyph atlas's solid corner, in one batch with the text around it.
    if (sprite)
        UseQuadTexture(texture, false);
    else
        UseQuadTexture({atlasTexture_, GlyphAtlas::kSize, GlyphAtlas::kSize, true}, true);
    // A point of the element at fractions (fx, fy) of its rectangle, showing the sprite at (su, sv) of
    // its area (from the bottom-left).
    auto at = [&](float fx, float fy, float su, float sv) {
        // The corners go through the element's transform, so rotation and scale carry over to the
        // drawn shape.
        const Vector3 p = rt.TransformPoint({local.x + fx * local.width, local.y + fy * local.height, 0});
        float u = GlyphAtlas::kSolidTexel, v = GlyphAtlas::kSolidTexel;
        if (sprite) {
            // For an area that starts at pixel 32 and is 64 wide in a texture 128 wide, su = 0.5
            // gives (32 + 32) / 128 = 0.5. In the next line sv is turned over, because it counts
            // from the bottom and the area from the top.
            u = (area.x + su * area.width) / static_cast<float>(texture.width);
            v = (area.y + (1 - sv) * area.height) / static_cast<float>(texture.height);
        }
        return QuadVertex{p.x, p.y, 0, u, v, c.r, c.g, c.b, c.a};
    };
    auto rectangle = [&](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
        // Pieces without extent are skipped, such as the strips of a border that is 0.
        if (x1 <= x0 || y1 <= y0) return;
        AddQuad(at(x0, y0, u0, v0), at(x1, y0, u1, v0), at(x1, y1, u1, v1), at(x0, y1, u0, v1));
    };

    if (image.imageType == ImageType::Sliced && sprite) {
        // The edges keep their pixel size (shrunk together when the element is smaller than both).
        Vector4 border = sprite->border();
        // The border holds left, bottom, right and top, in that order. Borders of 30 and 30 in an
        // element 40 wide shrink by 40 / 60 to 20 each and leave no middle.
        const float shrinkX = border.x + border.z > local.width ? local.width / (border.x + border.z) : 1;
        const float shrinkY = border.y + border.w > local.height ? local.height / (border.y + border.w) : 1;
        // Positions are fractions of the element and the sprite coordinates below are fractions of
        // the sprite. A border of 10 is 0.1 of an element 100 wide but 0.25 of a sprite 40 wide,
        // so the corners keep their size while the strips between them stretch.
        const float xs[4] = {0, border.x * shrinkX / local.width, 1 - border.z * shrinkX / local.width, 1};
        const float ys[4] = {0, border.y * shrinkY / local.height, 1 - border.w * shrinkY / local.height, 1};
        const float us[4] = {0, border.x / area.width, 1 - border.z / area.width, 1};
        const float vs[4] = {0, border.y / area.height, 1 - border.w / area.height, 1};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                rectangle(xs[col], ys[row], xs[col + 1], ys[row + 1], us[col], vs[row], us[col + 1],
                          vs[row + 1]);
        return;
    }
    if (image.imageType == ImageType::Filled) {
        const float fill = Mathf::Clamp01(image.fillAmount);
        if (fill <= 0) return;
        switch (image.fillMethod) {
            case FillMethod::Horizontal:
                // The same fraction limits the shape and the sprite, so a partial fill uncovers
                // the picture instead of squeezing it.
                rectangle(0, 0, fill, 1, 0, 0, fill, 1);
                return;
            case FillMethod::Vertical:
                rectangle(0, 0, 1, fill, 0, 0, 1, fill);
                return;
            default:
                break;
        }
        // Radial fills sweep clockwise: a quarter about the bottom-left corner from the top, a half about
        // the bottom middle from the left, a whole turn about the centre from the top.
        Vector2 origin(0.5f, 0.5f);
        // Angles run counter-clockwise from the right, so a quarter turn points up and the loop
        // below subtracts to go clockwise.
        float start = Mathf::PI / 2, sweep = 2 * Mathf::PI;
        if (image.fillMethod == FillMethod::Radial90) {
            origin = {0, 0};
            sweep = Mathf::PI / 2;
        } else if (image.fillMethod == FillMethod::Radial180) {
            origin = {0.5f, 0};
            start = Mathf::PI;
            sweep = Mathf::PI;
        }
        // A full fill takes 64 steps and a quarter fill 16, so the steps stay about equally fine.
        // In a whole turn a step is 5.625 degrees, and the eighth falls exactly on the top right
        // corner.
        const int steps = std::max(2, static_cast<int>(std::ceil(64 * fill)));
        Vector2 previous = RayToSquareEdge(origin, start);
        for (int i = 1; i <= steps; ++i) {
            const Vector2 next =
                RayToSquareEdge(origin, start - sweep * fill * static_cast<float>(i) / steps);
            // Place and sprite coordinates are the same numbers, which keeps the picture still
            // while the sweep uncovers it.
            AddTriangle(at(origin.x, origin.y, origin.x, origin.y),
                        at(previous.x, previous.y, previous.x, previous.y),
                        at(next.x, next.y, next.x, next.y));
            previous = next;
        }
        return;
    }
    // Simple images end here, and so do sliced ones without a sprite, as they have no border to go
    // by.
    rectangle(0, 0, 1, 1, 0, 0, 1, 1);
}

void GlDrawer::DrawRawImage(SceneObject& object, float alpha) {
    const auto& raw = *object.GetComponent<RawImage>();
    const RectTransform& rt = *object.rectTransform();
    const Rect local = rt.rect();
    const Color c = Faded(raw.color, alpha);
    if (c.a <= 0) return;
    TextureInfo texture{whiteTexture_, 1, 1, true};
    if (!raw.texture.empty()) {
        // The name is tried as an image first and then as a picture among the targets that already
        // exist; if neither is found, the element is a plain white rectangle in its colour.
        if (const Texture2D* image = Resources::Load<Texture2D>(raw.texture)) {
            texture = TextureOf(image);
        } else {
            for (const auto& [key, target] : targets_)
                if (target.texture && target.texture->name() == raw.texture)
                    texture = {target.color, target.width, target.height, false};
        }
    }
    UseQuadTexture(texture, false);
    // An image has its top at v = 0, a drawn picture at v = 1; bottom is the opposite end.
    const float top = texture.topRowFirst ? 0 : 1, bottom = 1 - top;
    auto at = [&](float x, float y, float u, float v) {
        const Vector3 p = rt.TransformPoint({x, y, 0});
        return QuadVertex{p.x, p.y, 0, u, v, c.r, c.g, c.b, c.a};
    };
    AddQuad(at(local.xMin(), local.yMin(), 0, bottom), at(local.xMax(), local.yMin(), 1, bottom),
            at(local.xMax(), local.yMax(), 1, top), at(local.xMin(), local.yMax(), 0, top));
}

const TextLayout& GlDrawer::LayoutFor(Text& text, Vector2 box) {
    const TextSettings settings = text.Settings(box);
    CachedText& cached = texts_[&text];
    // A missing or dead reference covers both a new entry and a text that took the address of a
    // destroyed one. The box is part of the settings, so resizing the element also makes a new
    // layout.
    if (!cached.text || cached.source != text.text || !SameLayoutInput(cached.settings, settings)) {
        cached.text = &text;
        cached.source = text.text;
        cached.settings = settings;
        cached.layout = LayoutText(text.text, settings);
    }
    return cached.layout;
}

void GlDrawer::DrawText(SceneObject& object, float alpha) {
    auto& text = *object.GetComponent<Text>();
    const RectTransform& rt = *object.rectTransform();
    const Rect local = rt.rect();
    if (text.text.empty() || alpha <= 0) return;
    const TextLayout& layout = LayoutFor(text, {local.width, local.height});
    // Glyphs are drawn at the pixel size they take on the screen, so they stay sharp on a scaled canvas.
    const Vector2 ui = UiScreen::size();
    const float screenScale = static_cast<float>(screenWidth_) / std::max(ui.x, 1.0f);
    // The difference of the two points is the length of one local unit on the screen, without the
    // element's position. On a canvas scaled by 1.5, in a window with twice the interface's
    // pixels, it is 3, and text of size 20 is drawn at 60 pixels.
    const float scale =
        (rt.TransformPoint({1, 0, 0}) - rt.TransformPoint({0, 0, 0})).magnitude() * screenScale;
    UseQuadTexture({atlasTexture_, GlyphAtlas::kSize, GlyphAtlas::kSize, true}, true);
    const float texel = 1.0f / GlyphAtlas::kSize;
    for (const PlacedGlyph& g : layout.glyphs) {
        if (!g.font) continue;
        // Rounding to whole pixels lets nearly equal sizes share atlas entries, and the lower
        // bound keeps tiny text from asking for size 0.
        const int pixelSize = std::max(1, static_cast<int>(std::lround(g.size * scale)));
        const AtlasGlyph* placed = atlas_.Find(*g.font, g.glyph, pixelSize);
        // Glyphs without a bitmap, such as spaces, draw nothing; their width is already in the
        // positions of the glyphs after them.
        if (!placed || placed->width == 0 || placed->height == 0) continue;
        // Local units per atlas pixel (larger than 1 / scale when the size was capped).
        const float unit = g.size / static_cast<float>(std::min(pixelSize, GlyphAtlas::kLargestSize));
        const float x0 = local.xMin() + g.position.x + static_cast<float>(placed->left) * unit;
        // The layout counts downwards from the top of the box while the interface's y goes up,
        // hence the subtraction; the bitmap's own top offset goes up and is added.
        const float y1 = local.yMax() - g.position.y + static_cast<float>(placed->top) * unit;
        const float x1 = x0 + static_cast<float>(placed->width) * unit;
        const float y0 = y1 - static_cast<float>(placed->height) * unit;
        const float u0 = static_cast<float>(placed->x) * texel,
                    u1 = static_cast<float>(placed->x + placed->width) * texel;
        const float vTop = static_cast<float>(placed->y) * texel;
        const float vBottom = static_cast<float>(placed->y + placed->height) * texel;
        // The colour comes from the glyph, not from the text component, so a layout can mix
        // several colours.
        const Color c = Faded(g.color, alpha);
        auto at = [&](float x, float y, float u, float v) {
            const Vector3 p = rt.TransformPoint({x, y, 0});
            return QuadVertex{p.x, p.y, 0, u, v, c.r, c.g, c.b, c.a};
        };
        AddQuad(at(x0, y0, u0, vBottom), at(x1, y0, u1, vBottom), at(x1, y1, u1, vTop), at(x0, y1, u0, vTop));
    }
}

// Copies what has been drawn to the window's framebuffer so far, as RGBA with the top row first;
// after EndFrame that includes the interface.
std::vector<uint8_t> GlDrawer::ReadScreen() const {
    std::vector<uint8_t> rows(static_cast<size_t>(screenWidth_) * screenHeight_ * 4);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, screenWidth_, screenHeight_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // OpenGL reads from the bottom row up.
    std::vector<uint8_t> image(rows.size());
    const size_t stride = static_cast<size_t>(screenWidth_) * 4;
    // In a picture three rows high, output row 0 is taken from row 2 as read, and output row 2
    // from row 0.
    for (int y = 0; y < screenHeight_; ++y)
        std::copy_n(&rows[static_cast<size_t>(screenHeight_ - 1 - y) * stride], stride,
                    &image[static_cast<size_t>(y) * stride]);
    for (size_t i = 3; i < image.size(); i += 4) image[i] = 255;  // the screen shows no transparency
    return image;
}

}  // namespace engine
