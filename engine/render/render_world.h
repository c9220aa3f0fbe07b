#pragma once
// The drawing system: at the frame's drawing stage the particle systems advance, then every camera
// renders in depth order. Components join when they are made and leave when they go; only those that are
// live (active in a scene) take part.
#include <vector>

#include "engine/core/engine.h"

namespace engine {

class Camera;
class DrawBackEnd;
class ParticleSystem;

class RenderWorld : public System {
public:
    // Added to the engine's systems when first used.
    static RenderWorld& Get();
    std::string_view name() const override { return "Draw"; }
    void RunStage(FrameStage) override { UpdateFrame(); }

    void Update(float gameSeconds, float realSeconds);
    void Render();
    // Update and Render on the engine's clock.
    void UpdateFrame();

    void Add(Camera* camera);
    void Remove(Camera* camera);
    void Add(ParticleSystem* system);
    void Remove(ParticleSystem* system);
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }

    // The back end that draws each frame; nullptr (headless) draws nothing.
    static DrawBackEnd* backEnd() { return backEnd_; }
    static void SetBackEnd(DrawBackEnd* backEnd) { backEnd_ = backEnd; }

private:
    std::vector<Camera*> cameras_;
    std::vector<ParticleSystem*> particles_;
    inline static DrawBackEnd* backEnd_ = nullptr;
};

}  // namespace engine
