/*
 * Runs two camera filters that compute shader properties on the CPU and then draw the picture
 * through a material. The grey filter splits its work: a routine moves the fade value over game
 * time, and the render callback sends that value with the player's screen position. The glitch
 * filter keeps no running state of its own, as its amounts are worked out from the clock at each
 * rendered image.
 */
#include "game/framework/screen_filters.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"

// ---- PostProcessGrayEffect --------------------------------------------------------------------------

void PostProcessGrayEffect::DeclareFields(engine::FieldTable<PostProcessGrayEffect>& f) {
    f.Add("material", &PostProcessGrayEffect::material)
        .Add("value", &PostProcessGrayEffect::value)
        .Add("speed", &PostProcessGrayEffect::speed);
}

void PostProcessGrayEffect::StartPostRoutine(std::shared_ptr<engine::Material> postMaterial, bool gray) {
    material = std::move(postMaterial);
    // The player's robot is the object tagged "Player".
    if (engine::SceneObject* robot = engine::SceneObject::FindWithTag("Player")) player = robot->transform();
    // A fade still running would write the same value each frame, and an earlier fade-out would
    // destroy the component at its end, so it is stopped first.
    StopRoutine("Fade");
    StartRoutine(Fade(gray), "Fade");
}

engine::Routine PostProcessGrayEffect::Fade(bool gray) {
    float timer = 0;
    while (timer < 1) {
        // A fade takes 1 / speed seconds of game time: speed 2 gives half a second.
        timer += engine::Time::deltaTime() * speed;
        // The last step can overshoot, for example from 0.98 to 1.01; the clamp makes the fade end
        // at exactly 1, or 0 when fading out.
        value = std::clamp(gray ? timer : 1 - timer, 0.0f, 1.0f);
        co_await engine::WaitForEndOfFrame();
    }
    if (!gray) engine::Destroy(this);
}

void PostProcessGrayEffect::OnRenderImage(engine::RenderTexture& source, engine::RenderTexture& destination) {
    if (!material) {
        engine::Graphics::Blit(source, destination);
        return;
    }
    // Stays all zero when there is no main camera or no player.
    engine::Vector4 target{};
    engine::Camera* main = engine::Camera::main();
    if (main && player) {
        const engine::Vector3 screen = main->WorldToScreenPoint(player->position());
        target.x = screen.x / engine::Screen::width();
        target.y = screen.y / engine::Screen::height();
    }
    material->SetVector("_Target", target);
    material->SetFloat("_Value", value);
    engine::Graphics::Blit(source, destination, *material);
}

// ---- FastGlitch -------------------------------------------------------------------------------------

namespace {
const int kAmount = engine::Shader::PropertyToID("_Amount");
const int kFrame = engine::Shader::PropertyToID("_Frame");
const int kPixel = engine::Shader::PropertyToID("_Pixel");
constexpr const char* kFrameKeyword = "FRAME";
constexpr const char* kPixelKeyword = "PIXEL";

// Rounds down, so negative input also lands in 0 to 1: -2.3 gives 0.7.
float Frac(float x) {
    return x - std::floor(x);
}
float Dot(engine::Vector2 p, engine::Vector2 q) {
    return p.x * q.x + p.y * q.y;
}
}  // namespace

void FastGlitch::DeclareFields(engine::FieldTable<FastGlitch>& f) {
    f.Add("material", &FastGlitch::material)
        .Add("ChromaticGlitch", &FastGlitch::ChromaticGlitch)
        .Add("FrameGlitch", &FastGlitch::FrameGlitch)
        .Add("PixelGlitch", &FastGlitch::PixelGlitch);
}

void FastGlitch::Compute(float seconds) {
    t = seconds;
    if (ChromaticGlitch == 0) {
        material->SetFloat(kAmount, 0);
    } else {
        // The first factor runs from 0 to 2 and the other three from 0.25 to 0.75, so a stays
        // between 0 and about 0.84. Cubing flattens the low values and leaves short peaks; the
        // amount sent is at most about 0.3 times ChromaticGlitch.
        a = (std::sin(6 * t) + 1) * (0.25f * std::sin(16 * t) + 0.5f) * (0.25f * std::sin(19 * t) + 0.5f) *
            (0.25f * std::sin(27 * t) + 0.5f);
        material->SetFloat(kAmount, ChromaticGlitch * a * a * a * 0.5f);
    }
    if (FrameGlitch == 0) {
        material->DisableKeyword(kFrameKeyword);
    } else {
        material->SetFloat(kFrame, (std::cos(80 * t) + 1) * 0.02f * FrameGlitch);
        material->EnableKeyword(kFrameKeyword);
    }
    if (PixelGlitch == 0) {
        material->DisableKeyword(kPixelKeyword);
    } else {
        // New offsets 12 times a second.
        const float step = std::floor(12 * t);
        // Hashes the step number into a pseudo-random value whose fraction becomes the offset. The
        // step is constant for a twelfth of a second, so the offset holds still that long; each
        // axis stays below 0.1 for a PixelGlitch of 1.
        b = std::sin(Dot(rand1 * step, randMul2)) * 43758.547f;
        c = std::sin(Dot(rand2 * step, randMul2)) * 43758.547f;
        material->SetVector(kPixel, {PixelGlitch * Frac(b) * 0.1f, PixelGlitch * Frac(c) * 0.1f, 0, 0});
        material->EnableKeyword(kPixelKeyword);
    }
}

void FastGlitch::OnRenderImage(engine::RenderTexture& source, engine::RenderTexture& destination) {
    // The picture is still copied, so the destination is filled even without a material.
    if (!material) {
        engine::Debug::LogError("FastGlitch on " + name() + " has no material");
        engine::Graphics::Blit(source, destination);
        return;
    }
    Compute(engine::Time::realtimeSinceStartup());
    engine::Graphics::Blit(source, destination, *material);
}
