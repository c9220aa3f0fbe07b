#pragma once
// Full-screen filters on a camera. PostProcessGrayEffect fades the picture to grey around the player's
// robot and back; FastGlitch distorts it with animated chromatic, frame and pixel glitches. Both draw the
// camera's picture through their material once per rendered frame; the shaders read the properties set
// here.
#include <memory>

#include "engine/core/engine.h"
#include "engine/math/vector2.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"

class PostProcessGrayEffect : public engine::Behaviour, public engine::ImageEffect {
    KORVANE_COMPONENT(PostProcessGrayEffect, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<PostProcessGrayEffect>& f);

    // Takes the material and the robot, and fades in (gray) or out; a fade-out removes the component at
    // its end.
    void StartPostRoutine(std::shared_ptr<engine::Material> postMaterial, bool gray);
    // "_Target": the robot's screen point over the screen size; "_Value": how grey.
    void OnRenderImage(engine::RenderTexture& source, engine::RenderTexture& destination) override;

    std::shared_ptr<engine::Material> material;
    float value = 0.5f;  // 0 to 1
    float speed = 1;
    engine::Ref<engine::Transform> player;

private:
    engine::Routine Fade(bool gray);
};

class FastGlitch : public engine::Behaviour, public engine::ImageEffect {
    KORVANE_COMPONENT(FastGlitch, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<FastGlitch>& f);
    void OnRenderImage(engine::RenderTexture& source, engine::RenderTexture& destination) override;

    std::shared_ptr<engine::Material> material;
    // 0 switches that glitch off.
    float ChromaticGlitch = 0;
    float FrameGlitch = 0;
    float PixelGlitch = 0;
    engine::Vector2 rand1{5, 1};
    engine::Vector2 rand2{31, 1};
    engine::Vector2 randMul2{127.1f, 311.7f};
    // The last values computed.
    float t = 0, a = 0, b = 0, c = 0;

    // The glitch amounts at real time t (seconds since start-up), as they go to the material.
    void Compute(float seconds);
};
