#include "engine/render/render_world.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/particle_system.h"

namespace engine {

RenderWorld& RenderWorld::Get() {
    // Never destroyed: components freed while the program ends still leave it safely.
    static RenderWorld* world = new RenderWorld();
    return *world;
}

void RenderWorld::Update(float gameSeconds, float realSeconds) {
    for (ParticleSystem* system : particles_) {
        const SceneObject* o = system->sceneObject();
        const bool live = o && !o->isDormant() && o->activeInHierarchy() && !system->IsDestroying();
        system->SetLive(live);
        if (live) system->Update(gameSeconds, realSeconds);
    }
}

void RenderWorld::Render() {
    Graphics::ClearBlits();
    std::vector<Ref<Camera>> order;
    for (Camera* camera : Camera::allCameras()) order.emplace_back(camera);
    for (const Ref<Camera>& camera : order)
        if (camera) camera->Render();
}

void RenderWorld::UpdateFrame() {
    Update(Time::deltaTime(), Time::unscaledDeltaTime());
    Render();
}

void RenderWorld::Add(Camera* camera) {
    cameras_.push_back(camera);
}
void RenderWorld::Remove(Camera* camera) {
    std::erase(cameras_, camera);
}
void RenderWorld::Add(ParticleSystem* system) {
    particles_.push_back(system);
}
void RenderWorld::Remove(ParticleSystem* system) {
    std::erase(particles_, system);
}

}  // namespace engine
