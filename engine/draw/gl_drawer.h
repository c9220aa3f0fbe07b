#pragma once
// The OpenGL 3.3 drawing back end: every camera's view (lit primitive meshes with their materials'
// colours and textures, skinned meshes drawn rigidly on each bone, sprites, particles as camera-facing
// squares, line renderers as ribbons) into the screen or a render texture, the image filters' blits as
// shaders, and then the interface over everything, canvas by canvas in the toolkit's draw order.
//
// Interface images find their sprite, and raw images their texture, among the built-in resources by
// path; a raw image also shows a render texture a camera draws into, by the render texture's name.
//
// Blits know two filter shaders by their material's shader name: "ScreenGray" ("_Target", "_Value")
// and "ScreenGlitch" ("_Amount", "_Frame", "_Pixel", keywords "FRAME" and "PIXEL"); any other shader
// copies the picture as it is.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/draw/gl_api.h"
#include "engine/draw/glyph_atlas.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/render/draw_back_end.h"
#include "engine/render/mesh.h"
#include "engine/ui/text_layout.h"

namespace engine {

class RenderTexture;
class SceneObject;
class Sprite;
class Text;
class Texture2D;

class GlDrawer final : public DrawBackEnd {
public:
    // Needs a current OpenGL 3.3 core context; lookup finds its functions. nullptr with the reason.
    static std::unique_ptr<GlDrawer> Create(void* (*lookup)(const char* name), std::string& error);
    ~GlDrawer() override;

    // The screen's size in pixels (the window's drawable size).
    void SetScreenSize(int width, int height);
    // Installs this back end in the render world, which then draws every frame (and takes it out again
    // when destroyed).
    void Install();

    void BeginFrame() override;
    void DrawCamera(Camera& camera, RenderTexture* picture) override;
    void Blit(RenderTexture& source, RenderTexture& destination, const Material* material) override;
    void EndFrame() override;

    // The screen as drawn so far: RGBA rows from the top.
    std::vector<uint8_t> ReadScreen() const;

    // Draw calls of the last frame, for benchmarks.
    int drawCalls() const { return drawCalls_; }

private:
    struct TextureInfo {
        GLuint id = 0;
        int width = 1, height = 1;
        bool topRowFirst = true;  // image files are; render targets start at the bottom
    };
    struct Target {
        Ref<RenderTexture> texture;
        GLuint framebuffer = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };
    struct UploadedTexture {
        Ref<Texture2D> texture;
        TextureInfo info;
    };
    struct GpuMesh {
        GLuint vertexArray = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
    };
    struct QuadVertex {
        float x, y, z, u, v, r, g, b, a;
    };
    struct CachedText {
        Ref<Text> text;
        std::string source;
        TextSettings settings;
        TextLayout layout;
    };

    GlDrawer() = default;
    bool Build(std::string& error);

    Target* TargetFor(RenderTexture& texture);
    static void Release(const Target& target);
    void BindTarget(RenderTexture* texture, Rect viewport);
    TextureInfo TextureOf(const Object* texture);
    TextureInfo TextureOf(const Texture2D* texture);
    const GpuMesh& MeshOf(PrimitiveType primitive);

    void DrawMeshes(const class Camera& camera, const Matrix4x4& viewProjection);
    void DrawSeeThrough(class Camera& camera, const Matrix4x4& viewProjection);

    // Coloured, textured triangles, drawn together until the texture or the clipping changes.
    void UseQuadTexture(const TextureInfo& texture, bool coverage);
    void AddTriangle(const QuadVertex& a, const QuadVertex& b, const QuadVertex& c);
    void AddQuad(const QuadVertex& a, const QuadVertex& b, const QuadVertex& c, const QuadVertex& d);
    void FlushQuads();

    void DrawInterfaceObject(SceneObject& object, float alpha);
    void DrawImage(SceneObject& object, float alpha);
    void DrawRawImage(SceneObject& object, float alpha);
    void DrawText(SceneObject& object, float alpha);
    const TextLayout& LayoutFor(Text& text, Vector2 box);
    void SetClip(const Rect* clip);

    int screenWidth_ = 1, screenHeight_ = 1;
    Rect screenViewport_;  // of the camera drawn last
    bool installed_ = false;
    GLuint meshProgram_ = 0, quadProgram_ = 0, copyProgram_ = 0, greyProgram_ = 0, glitchProgram_ = 0;
    GLuint quadArray_ = 0, quadBuffer_ = 0, emptyArray_ = 0;
    GLuint whiteTexture_ = 0, atlasTexture_ = 0;
    int atlasGeneration_ = -1;
    std::map<PrimitiveType, GpuMesh> meshes_;
    std::map<const RenderTexture*, Target> targets_;
    std::map<const Texture2D*, UploadedTexture> textures_;
    std::map<const Text*, CachedText> texts_;
    GlyphAtlas atlas_;

    std::vector<QuadVertex> quads_;
    GLuint quadTexture_ = 0;
    bool quadCoverage_ = false;
    std::vector<Rect> clips_;
    int drawCalls_ = 0;
};

}  // namespace engine
