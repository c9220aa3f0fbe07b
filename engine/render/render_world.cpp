/*
 * Keeps the lists of cameras and particle systems and runs them once a frame. The lists hold plain
 * pointers, so both passes first copy what they need into Ref handles and check these again before
 * use. The back end is optional: without one the cameras still render, just with no frame opened
 * or closed around them.
 */
#include "engine/render/render_world.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/draw_back_end.h"
#include "engine/render/graphics.h"
#include "engine/render/particle_system.h"

namespace engine {

RenderWorld& RenderWorld::Get() {
    // Never destroyed: components freed while the program ends still leave it safely.
    static RenderWorld* world = [] {
        auto* w = new RenderWorld();
        Engine::Get().AddSystem(*w, {FrameStage::Draw});
        return w;
    }();
    return *world;
}

void RenderWorld::Update(float gameSeconds, float realSeconds) {
    // A snapshot, because a system's update may add or remove others, which would invalidate a
    // loop over particles_ itself.
    std::vector<Ref<ParticleSystem>> live;
    for (ParticleSystem* system : particles_)
        if (system->isLive()) live.emplace_back(system);
    for (const Ref<ParticleSystem>& system : live)
        if (system) system->Update(gameSeconds, realSeconds);
}

void RenderWorld::Render() {
    Graphics::ClearBlits();
    std::vector<Ref<Camera>> order;
    for (Camera* camera : Camera::allCameras()) order.emplace_back(camera);
    if (backEnd_) backEnd_->BeginFrame();
    for (const Ref<Camera>& camera : order)
        if (camera) camera->Render();
    if (backEnd_) backEnd_->EndFrame();
}

void RenderWorld::UpdateFrame() {
    Update(Time::deltaTime(), Time::unscaledDeltaTime());
    Render();
}

void RenderWorld::Add(Camera* camera) {
    cameras_.push_back(camera);
}
void RenderWorld::Remove(Camera* camera) {
    // Does nothing when the camera is not listed.
    std::erase(cameras_, camera);
}
void RenderWorld::Add(ParticleSystem* system) {
    particles_.push_back(system);
}
void RenderWorld::Remove(ParticleSystem* system) {
    std::erase(particles_, system);
}

}  // namespace engine
