/*
 * Shakes, fits and zooms the camera, and trims an interface rectangle to the safe area. A shake
 * request waits out its delay, finds the setter on the main camera and hands it power and
 * duration, which a per-frame routine turns into random offsets. CameraResolution records the
 * camera's initial size once, derives a fitted size from the screen's shape and bases its zooms on
 * that. Shakes and zooms each keep a routine handle, so a new request replaces the running one.
 */
#include "game/framework/camera_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/rect_transform.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/render/screen.h"

// ---- CamShakeSetter ---------------------------------------------------------------------------------

void CamShakeSetter::DeclareFields(engine::FieldTable<CamShakeSetter>& f) {
    f.Add("camTransform", &CamShakeSetter::camTransform);
}

engine::Transform* CamShakeSetter::Shaken() {
    if (!camTransform) camTransform = transform();
    return camTransform.get();
}

void CamShakeSetter::OnStart() {
    startPos = Shaken()->localPosition();
}

void CamShakeSetter::ShakePush(float power, float timer) {
    // Stopping the old routine keeps two shakes from writing the position in the same frames; a
    // replaced shake never reaches its closing reset.
    if (shakeRoutine) StopRoutine(shakeRoutine);
    shakeRoutine = StartRoutine(Shake(power, timer), "Shake");
}

engine::Routine CamShakeSetter::Shake(float power, float duration) {
    engine::Transform* shaken = Shaken();
    const engine::Vector3 base = shaken->position();
    float remaining = duration;
    // A zero or negative duration skips the loop, so the division by duration never sees zero.
    while (remaining > 0) {
        co_await engine::WaitForEndOfFrame();
        if (!camTransform) co_return;
        remaining -= engine::Time::unscaledDeltaTime();
        // Real time, so a shake also runs while the game is paused; the amplitude rises to power.
        const float k = std::clamp(1 - remaining / duration, 0.0f, 1.0f);
        // With duration 0.5 and 0.2 left, k is 0.6, so at power 0.3 the offset stays within 0.18.
        shaken->SetLocalPosition(base + engine::Random::Game().InsideUnitSphere() * (k * power));
    }
    shaken->SetLocalPosition({startPos.x, startPos.y, shaken->localPosition().z});
}

// ---- CamShakeCaller ---------------------------------------------------------------------------------

void CamShakeCaller::DeclareFields(engine::FieldTable<CamShakeCaller>& f) {
    f.Add("dealyTime", &CamShakeCaller::dealyTime)
        .Add("timer", &CamShakeCaller::timer)
        .Add("power", &CamShakeCaller::power)
        .Add("playOnEnable", &CamShakeCaller::playOnEnable);
}

void CamShakeCaller::OnEnabled() {
    if (playOnEnable) OnPlay();
}

void CamShakeCaller::OnPlay() {
    StartRoutine(ShakeRequest(), "ShakeRequest");
}

engine::Routine CamShakeCaller::ShakeRequest() {
    co_await engine::WaitForSeconds(dealyTime);
    // Looked up after the delay, so the camera that is main by then gets the shake.
    engine::Camera* main = engine::Camera::main();
    CamShakeSetter* setter = main ? main->GetComponent<CamShakeSetter>() : nullptr;
    if (!setter) {
        engine::Debug::LogError("CamShakeCaller on " + name() + ": the main camera has no CamShakeSetter");
        co_return;
    }
    setter->ShakePush(power, timer);
}

// ---- CameraResolution -------------------------------------------------------------------------------

void StageCameraSizeInfo::DeclareFields(engine::FieldTable<StageCameraSizeInfo>& f) {
    f.Add("stageScale", &StageCameraSizeInfo::stageScale).Add("size", &StageCameraSizeInfo::size);
}

void CameraResolution::DeclareFields(engine::FieldTable<CameraResolution>& f) {
    f.Add("resizeSpeed", &CameraResolution::resizeSpeed)
        .Add("stageCameraSizeInfos", &CameraResolution::stageCameraSizeInfos);
}

void CameraResolution::OnStart() {
    camera = GetComponent<engine::Camera>();
    if (!camera) {
        engine::Debug::LogError("CameraResolution on " + name() + " has no camera");
        return;
    }
    // Must be read before RescaleCamera, which overwrites the camera's size.
    targetSize = camera->orthographicSize();
    RescaleCamera();
}

void CameraResolution::OnUpdate() {
    RescaleCamera();
}

void CameraResolution::RescaleCamera() {
    const int width = engine::Screen::width(), height = engine::Screen::height();
    // The stored size starts at 0 by 0, so the first call passes. Later calls return until the
    // screen changes; without that, OnUpdate would undo a zoom every frame.
    if (!camera || (width == ScreenSizeX && height == ScreenSizeY) || width <= 0 || height <= 0) return;
    const double aspect = static_cast<double>(width) / height;
    // For targetSize 10 on a 1080 by 2400 screen the aspect is 0.45, and 10 × 1.25 = 12.5 floors
    // to 12.
    rescaleSize = static_cast<float>(std::floor(targetSize * (0.5625 / aspect)));
    camera->SetOrthographicSize(rescaleSize);
    ScreenSizeX = width;
    ScreenSizeY = height;
}

void CameraResolution::ResizeCamera(Infos::StageScale stageScale) {
    // currentStageSacle starts as S, so asking for S first does nothing.
    if (stageScale == currentStageSacle) return;
    for (const StageCameraSizeInfo& row : stageCameraSizeInfos) {
        if (row.stageScale != stageScale) continue;
        if (resizeRoutine) StopRoutine(resizeRoutine);
        resizeRoutine = StartRoutine(Zoom(row.size), "Zoom");
    }
    currentStageSacle = stageScale;
}

engine::Routine CameraResolution::Zoom(float factor) {
    // Every zoom starts from the fitted base size, not from where the last one stopped.
    const float from = rescaleSize;
    const float to = rescaleSize * factor;
    // When the camera is already at the target, running the loop would first jump it back towards
    // from.
    if (!camera || camera->orthographicSize() == to) co_return;
    float t = 0;
    while (t <= 1) {
        co_await engine::WaitForEndOfFrame();
        if (!camera) co_return;
        // t gains resizeSpeed per second, so 0.1 takes ten seconds, and the speed must be above
        // zero for the loop to end.
        t += engine::Time::unscaledDeltaTime() * resizeSpeed;
        camera->SetOrthographicSize(from + (to - from) * std::min(t, 1.0f));
    }
    camera->SetOrthographicSize(to);
}

// ---- SafeArea ---------------------------------------------------------------------------------------

void SafeArea::OnStart() {
    engine::RectTransform* rect = sceneObject()->rectTransform();
    if (!rect || engine::Screen::height() <= 0) {
        engine::Debug::LogError("SafeArea on " + name() + " needs a rectangle");
        return;
    }
    const engine::Rect safe = engine::Screen::safeArea();
    // A safe area starting at y 100 with height 2200 on a 2400-pixel screen puts the anchor at
    // 2300 / 2400, about 0.96.
    rect->SetAnchorMax({rect->anchorMax().x, (safe.y + safe.height) / engine::Screen::height()});
}
