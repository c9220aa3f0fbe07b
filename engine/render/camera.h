#pragma once
// Cameras: what part of the world is seen (perspective with a vertical field of view, or orthographic
// with a half-height size), where on the screen (a viewport rectangle in 0..1), in which order (depth),
// which layers (culling mask), and into which picture (the screen or a render texture). Points go
// between the world, the viewport (0..1 from the bottom-left, z the distance in front of the camera) and
// the screen (pixels from the bottom-left). Image effects on the camera's object filter its picture.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/rect.h"
#include "engine/math/vector3.h"
#include "engine/render/render_texture.h"

namespace engine {

// A viewport rectangle is written [x, y, width, height].
template <>
struct FieldCodec<Rect> : FieldCodecBase<Rect> {
    static bool Load(const Json& j, Rect& out, LoadContext& ctx) {
        static constexpr const char* keys[] = {"x", "y", "width", "height"};
        float v[4];
        if (!LoadFloats(j, v, 4, keys, ctx)) return false;
        out = Rect(v[0], v[1], v[2], v[3]);
        return true;
    }
};

class Camera : public Component {
    KORVANE_COMPONENT(Camera, Component)

public:
    Camera();
    ~Camera() override;
    static void DeclareFields(FieldTable<Camera>& f);

    // The first enabled camera on an active object tagged "MainCamera"; nullptr when there is none.
    static Camera* main();
    // Enabled cameras on active objects, by depth (lowest first), then in the order they were made.
    static std::vector<Camera*> allCameras();

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool orthographic() const { return orthographic_; }
    void SetOrthographic(bool orthographic) { orthographic_ = orthographic; }
    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size) { orthographicSize_ = size; }
    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
    float nearClipPlane() const { return nearClipPlane_; }
    void SetNearClipPlane(float distance) { nearClipPlane_ = distance; }
    float farClipPlane() const { return farClipPlane_; }
    void SetFarClipPlane(float distance) { farClipPlane_ = distance; }
    Rect rect() const { return rect_; }
    void SetRect(Rect viewport) { rect_ = viewport; }
    float depth() const { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }
    int cullingMask() const { return cullingMask_; }
    void SetCullingMask(int mask) { cullingMask_ = mask; }
    bool Sees(int layer) const { return layer >= 0 && layer < 32 && (cullingMask_ >> layer) & 1; }
    RenderTexture* targetTexture() const { return targetTexture_.get(); }
    void SetTargetTexture(RenderTexture* texture) { targetTexture_ = texture; }

    // The viewport in pixels of the target (the screen, or the target texture).
    Rect pixelRect() const;
    int pixelWidth() const { return static_cast<int>(pixelRect().width); }
    int pixelHeight() const { return static_cast<int>(pixelRect().height); }
    float aspect() const;

    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // z is the distance in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;

    // One rendered frame (headless: the camera's image effects run over its picture). The render world
    // calls it for every camera in depth order.
    void Render();
    int renderedFrames() const { return renderedFrames_; }

private:
    bool enabled_ = true;
    bool orthographic_ = false;
    float orthographicSize_ = 5;
    float fieldOfView_ = 60;
    float nearClipPlane_ = 0.3f;
    float farClipPlane_ = 1000;
    Rect rect_{0, 0, 1, 1};
    float depth_ = 0;
    int cullingMask_ = -1;
    Ref<RenderTexture> targetTexture_;
    std::unique_ptr<RenderTexture> picture_;
    std::vector<std::unique_ptr<RenderTexture>> steps_;
    std::unique_ptr<RenderTexture> screen_;
    int renderedFrames_ = 0;
};

}  // namespace engine
