/*
 * Converts points between world, viewport and pixel space, and draws the camera's picture through
 * the image effects on its object. The conversions rest on pixelRect(), which measures the target
 * texture or, without one, the screen; aspect() follows from it, so a new target or screen size
 * takes effect at the next call. Render() keeps its intermediate textures from frame to frame and
 * remakes them when sizes change. Cameras are found through RenderWorld, where each registers for
 * its whole lifetime.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/behaviour.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/render/draw_back_end.h"
#include "engine/render/graphics.h"
#include "engine/render/render_world.h"
#include "engine/render/screen.h"

namespace engine {

Camera::Camera() {
    RenderWorld::Get().Add(this);
}
Camera::~Camera() {
    RenderWorld::Get().Remove(this);
}

void Camera::DeclareFields(FieldTable<Camera>& f) {
    f.Add("orthographic", &Camera::orthographic_)
        .Add("orthographicSize", &Camera::orthographicSize_)
        .Add("fieldOfView", &Camera::fieldOfView_)
        .Add("nearClipPlane", &Camera::nearClipPlane_)
        .Add("farClipPlane", &Camera::farClipPlane_)
        .Add("rect", &Camera::rect_)
        .Add("depth", &Camera::depth_)
        .Add("cullingMask", &Camera::cullingMask_);
}

Camera* Camera::main() {
    // The list is sorted by depth, so among several tagged cameras the one with the lowest depth
    // wins.
    for (Camera* camera : allCameras())
        if (camera->sceneObject()->CompareTag("MainCamera")) return camera;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> cameras;
    for (Camera* camera : RenderWorld::Get().cameras())
        if (camera->enabled_ && camera->isLive()) cameras.push_back(camera);
    // A stable sort keeps cameras of equal depth in RenderWorld's order, so their order does not
    // flicker between calls.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth_ < b->depth_; });
    return cameras;
}

Rect Camera::pixelRect() const {
    const RenderTexture* target = targetTexture_.get();
    const float w = target ? static_cast<float>(target->width()) : static_cast<float>(Screen::width());
    const float h = target ? static_cast<float>(target->height()) : static_cast<float>(Screen::height());
    // Edges are clamped rather than position and size: x -0.25 with width 0.75 on an 800 pixel
    // target runs from 0 to 0.5, giving 400 pixels.
    const float x0 = std::clamp(rect_.x, 0.0f, 1.0f), y0 = std::clamp(rect_.y, 0.0f, 1.0f);
    const float x1 = std::clamp(rect_.xMax(), 0.0f, 1.0f), y1 = std::clamp(rect_.yMax(), 0.0f, 1.0f);
    return Rect(x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h);
}

float Camera::aspect() const {
    const Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

// The camera looks along its forward (+z); up is its +y. Its scale plays no part.
Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Transform* t = transform();
    const Vector3 local = Quaternion::Inverse(t->rotation()) * (world - t->position());
    float halfHeight = orthographicSize_;
    // In perspective the visible half height grows with depth: at 90 degrees and z 10 it is 10.
    // Behind the camera it turns negative and mirrors x and y, so callers must check the sign of
    // the returned z.
    if (!orthographic_) halfHeight = local.z * std::tan(fieldOfView_ * 0.5f * Mathf::Deg2Rad);
    // A point in the camera's own plane has no perspective projection; the centre is returned
    // instead of dividing by zero.
    if (halfHeight == 0) return {0.5f, 0.5f, local.z};
    const float halfWidth = halfHeight * aspect();
    return {0.5f + local.x / (2 * halfWidth), 0.5f + local.y / (2 * halfHeight), local.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const Transform* t = transform();
    float halfHeight = orthographicSize_;
    // Here z is the depth along the camera's forward, not a distance from the near plane. In
    // perspective, z 0 gives the camera's position whatever x and y are.
    if (!orthographic_) halfHeight = viewport.z * std::tan(fieldOfView_ * 0.5f * Mathf::Deg2Rad);
    const float halfWidth = halfHeight * aspect();
    const Vector3 local((viewport.x - 0.5f) * 2 * halfWidth, (viewport.y - 0.5f) * 2 * halfHeight,
                        viewport.z);
    return t->position() + t->rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 v = WorldToViewportPoint(world);
    const Rect r = pixelRect();
    // Pixels count from the target's corner, not the camera's: viewport x 0.5 in a rect starting
    // at 400 and 400 wide gives 600.
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    const Rect r = pixelRect();
    // An empty rect has no pixels to divide by, so the centre is used.
    const Vector3 viewport(r.width > 0 ? (screen.x - r.x) / r.width : 0.5f,
                           r.height > 0 ? (screen.y - r.y) / r.height : 0.5f, screen.z);
    return ViewportToWorldPoint(viewport);
}

void Camera::Render() {
    ++renderedFrames_;
    DrawBackEnd* backEnd = RenderWorld::backEnd();
    std::vector<ImageEffect*> effects;
    for (const auto& c : sceneObject()->components()) {
        auto* effect = dynamic_cast<ImageEffect*>(c.get());
        if (!effect) continue;
        // An effect that is also a Behaviour must be active and enabled; one that is not a
        // Behaviour runs regardless.
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isActiveAndEnabled()) continue;
        effects.push_back(effect);
    }
    if (effects.empty()) {
        if (backEnd) backEnd->DrawCamera(*this, nullptr);
        return;
    }
    // The picture passes through each effect in turn; the last one draws into the target.
    const int w = std::max(1, pixelWidth()), h = std::max(1, pixelHeight());
    // The steps share the picture's size, so they are dropped with it. The loop below then tops
    // them up to one fewer than the effects; surplus ones stay for later frames.
    if (!picture_ || picture_->width() != w || picture_->height() != h) {
        picture_ = std::make_unique<RenderTexture>(w, h);
        steps_.clear();
    }
    while (steps_.size() + 1 < effects.size()) steps_.push_back(std::make_unique<RenderTexture>(w, h));
    if (!screen_ || screen_->width() != Screen::width() || screen_->height() != Screen::height()) {
        screen_ = std::make_unique<RenderTexture>(Screen::width(), Screen::height(), 0);
        screen_->MarkAsScreen();
    }
    if (backEnd) backEnd->DrawCamera(*this, picture_.get());
    RenderTexture* target = targetTexture_ ? targetTexture_.get() : screen_.get();
    // The reference turns null if an effect destroys this camera, which must be known before
    // steps_ is touched again.
    Ref<Camera> self(this);
    RenderTexture* source = picture_.get();
    for (size_t i = 0; i < effects.size(); ++i) {
        // With three effects the path is picture_, steps_[0], steps_[1], target; with one,
        // picture_ goes straight to the target.
        RenderTexture* destination = i + 1 == effects.size() ? target : steps_[i].get();
        effects[i]->OnRenderImage(*source, *destination);
        if (!self) return;  // an effect destroyed the camera
        source = destination;
    }
}

}  // namespace engine
