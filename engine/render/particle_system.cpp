/*
 * Runs particle systems on three flags, a cycle clock and a list of particle ages. Play, Stop and
 * Pause mostly set flags, and Update then ages, removes and emits particles according to them.
 * Positions are not stored: ParticlePosition works them out from a particle's age and serial
 * whenever asked.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/render/render_world.h"

namespace engine {

ParticleSystem::ParticleSystem() {
    RenderWorld::Get().Add(this);
}
ParticleSystem::~ParticleSystem() {
    RenderWorld::Get().Remove(this);
}

void ParticleSystem::EmissionModule::DeclareFields(FieldTable<EmissionModule>& f) {
    f.Add("enabled", &EmissionModule::enabled).Add("rateOverTime", &EmissionModule::rateOverTime);
}

void ParticleSystem::DeclareFields(FieldTable<ParticleSystem>& f) {
    f.Add("duration", &ParticleSystem::duration_)
        .Add("loop", &ParticleSystem::loop_)
        .Add("startLifetime", &ParticleSystem::startLifetime_)
        .Add("playOnAwake", &ParticleSystem::playOnAwake_)
        .Add("useUnscaledTime", &ParticleSystem::useUnscaledTime_)
        .Add("maxParticles", &ParticleSystem::maxParticles_)
        .Add("emission", &ParticleSystem::emission_)
        .Add("startSpeed", &ParticleSystem::startSpeed_)
        .Add("startSize", &ParticleSystem::startSize_)
        .Add("startColor", &ParticleSystem::startColor_);
}

template <class Fn>
void ParticleSystem::ForEach(bool withChildren, Fn&& fn) {
    // A system without a scene object has no hierarchy to search, so it acts on itself alone.
    if (!withChildren || !sceneObject()) {
        fn(*this);
        return;
    }
    for (ParticleSystem* system : sceneObject()->GetComponentsInChildren<ParticleSystem>(true)) fn(*system);
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) {
        if (s.paused_) {
            s.paused_ = false;  // a paused system goes on where it was
            return;
        }
        // Playing a system that is already emitting must not restart its cycle. One that is only
        // waiting for its last particles does restart, and keeps them.
        if (s.playing_ && s.emitting_) return;
        s.playing_ = true;
        s.emitting_ = true;
        s.time_ = 0;
        s.toEmit_ = 0;
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForEach(withChildren, [clear](ParticleSystem& s) {
        s.emitting_ = false;
        s.paused_ = false;
        // Particles left alive still age in Update, so isPlaying turns false at once but isStopped
        // waits for the last one.
        s.playing_ = false;
        s.time_ = 0;
        if (clear) s.particles_.clear();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) {
        // An idle, empty system is not marked, or the next Play would merely unpause it instead of
        // starting it.
        if (s.playing_ || !s.particles_.empty()) s.paused_ = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) { s.particles_.clear(); });
}

void ParticleSystem::Update(float gameSeconds, float realSeconds) {
    const double dt = useUnscaledTime_ ? realSeconds : gameSeconds;
    if (paused_ || dt <= 0) return;
    // Ageing comes before emission, so particles born in this update start at age 0.
    for (Particle& p : particles_) p.age += dt;
    std::erase_if(particles_, [this](const Particle& p) { return p.age >= startLifetime_; });
    if (playing_ && emitting_) {
        double emitFor = dt;
        time_ += dt;
        if (!loop_ && time_ >= duration_) {
            // Emits only for the part of the step inside the duration: at 4.9 of 5 seconds, a step
            // of 0.3 overshoots by 0.2 and leaves 0.1.
            emitFor -= time_ - duration_;
            emitting_ = false;
        } else if (loop_ && duration_ > 0) {
            time_ = std::fmod(time_, static_cast<double>(duration_));
        }
        if (emission_.enabled && emitFor > 0) {
            toEmit_ += emission_.rateOverTime * emitFor;
            // Fractions carry over between updates: at 10 a second and steps of 0.016, each adds
            // 0.16, so the seventh reaches 1.12, emits one and keeps 0.12. The tiny addition stops
            // rounding from delaying a particle that is due.
            const int count = static_cast<int>(std::floor(toEmit_ + 1e-9));
            toEmit_ -= count;
            // Particles over the limit are dropped, not owed, since count has already been taken
            // off toEmit_.
            for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles_; ++i)
                particles_.push_back({0, nextSerial_++});
        }
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

Vector3 ParticleSystem::ParticlePosition(const Particle& particle) const {
    const Transform* t = transform();
    // A spread of directions that does not repeat soon: the serial's golden-ratio turns around the axis,
    // and a tilt of up to 25 degrees that its hash picks.
    uint32_t hash = particle.serial * 2654435761u;
    hash ^= hash >> 15;
    const float turn = static_cast<float>(particle.serial) * 2.39996323f;
    // The remainder runs from 0 to 999, so 500 gives 12.5 degrees and 25 is never quite reached.
    const float tilt = 25 * Mathf::Deg2Rad * static_cast<float>(hash % 1000) / 1000.0f;
    const Vector3 local(std::sin(tilt) * std::cos(turn), std::cos(tilt), std::sin(tilt) * std::sin(turn));
    // Uses the object's present position and rotation, so particles already in flight move and
    // turn with it.
    return t->position() + t->rotation() * local * (startSpeed_ * static_cast<float>(particle.age));
}

void ParticleSystem::OnLive() {
    // Starts this system alone, leaving each child to its own playOnAwake_.
    if (playOnAwake_) Play(false);
}

}  // namespace engine
