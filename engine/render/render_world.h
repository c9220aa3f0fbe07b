#pragma once
// Cameras and particle systems: the particles advance once a frame after the late hooks, then every
// camera renders in depth order. Components join when they are made and leave when they go; only those
// enabled on active objects in a scene take part.
#include <vector>

namespace engine {

class Camera;
class ParticleSystem;

class RenderWorld {
public:
    static RenderWorld& Get();

    void Update(float gameSeconds, float realSeconds);
    void Render();
    // Update and Render on the engine's clock.
    void UpdateFrame();

    void Add(Camera* camera);
    void Remove(Camera* camera);
    void Add(ParticleSystem* system);
    void Remove(ParticleSystem* system);
    const std::vector<Camera*>& cameras() const { return cameras_; }

private:
    std::vector<Camera*> cameras_;
    std::vector<ParticleSystem*> particles_;
};

}  // namespace engine
