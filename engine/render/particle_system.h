#pragma once
// Particle systems, kept as counts and times: a system emits rateOverTime particles a second while it
// emits, each living startLifetime seconds; it emits for duration seconds, or on and on when it loops.
// Once it stops emitting it plays on until its last particle is gone. Play, stop, pause and clear reach
// the systems below it too unless told otherwise. A system with playOnAwake plays each time its object
// comes alive. It runs on game time unless it uses unscaled time. For drawing, each particle flies from
// the object's position at startSpeed, in a direction of its own inside a cone around the object's up,
// as a startSize square of startColor.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace engine {

class ParticleSystem : public Component {
    KORVANE_COMPONENT(ParticleSystem, Component)

public:
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10;
        static void DeclareFields(FieldTable<EmissionModule>& f);
    };

    struct Particle {
        double age = 0;       // seconds
        uint32_t serial = 0;  // picks its direction
    };

    ParticleSystem();
    ~ParticleSystem() override;
    static void DeclareFields(FieldTable<ParticleSystem>& f);

    float duration() const { return duration_; }
    void SetDuration(float seconds) { duration_ = seconds < 0 ? 0 : seconds; }
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    float startLifetime() const { return startLifetime_; }
    void SetStartLifetime(float seconds) { startLifetime_ = seconds < 0 ? 0 : seconds; }
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
    bool useUnscaledTime() const { return useUnscaledTime_; }
    void SetUseUnscaledTime(bool unscaled) { useUnscaledTime_ = unscaled; }
    int maxParticles() const { return maxParticles_; }
    void SetMaxParticles(int count) { maxParticles_ = count < 0 ? 0 : count; }
    EmissionModule& emission() { return emission_; }
    float startSpeed() const { return startSpeed_; }
    void SetStartSpeed(float speed) { startSpeed_ = speed; }
    float startSize() const { return startSize_; }
    void SetStartSize(float size) { startSize_ = size < 0 ? 0 : size; }
    Color startColor() const { return startColor_; }
    void SetStartColor(Color color) { startColor_ = color; }

    void Play(bool withChildren = true);
    // Stops emitting; with clear the particles go at once too.
    void Stop(bool withChildren = true, bool clear = false);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isEmitting() const { return playing_ && emitting_ && !paused_; }
    // Neither playing nor holding particles.
    bool isStopped() const { return !playing_ && particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle.
    float time() const { return static_cast<float>(time_); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Where a particle is now, in world space.
    Vector3 ParticlePosition(const Particle& particle) const;

    // The render world advances every live system once a frame.
    void Update(float gameSeconds, float realSeconds);
    void OnLive() override;

private:
    template <class Fn>
    void ForEach(bool withChildren, Fn&& fn);

    float duration_ = 5;
    bool loop_ = true;
    float startLifetime_ = 5;
    bool playOnAwake_ = true;
    bool useUnscaledTime_ = false;
    int maxParticles_ = 1000;
    EmissionModule emission_;
    float startSpeed_ = 5;
    float startSize_ = 1;
    Color startColor_ = Color::white();
    uint32_t nextSerial_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    bool emitting_ = false;
    double time_ = 0;
    double toEmit_ = 0;
    std::vector<Particle> particles_;
};

}  // namespace engine
