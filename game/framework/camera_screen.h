#pragma once
// Camera and screen components. CamShakeSetter on the main camera performs shakes, which CamShakeCaller
// on effect and attack objects asks for after a delay. CameraResolution fits the orthographic battle
// camera to the screen's aspect against a 9:16 reference and zooms to a factor per stage scale.
// SafeArea keeps the top edge of an interface rectangle out of the notch.
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/vector3.h"
#include "engine/render/camera.h"
#include "game/data/data_enums.h"

class CamShakeSetter : public engine::Behaviour {
    KORVANE_COMPONENT(CamShakeSetter, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<CamShakeSetter>& f);
    void OnStart() override;

    // Replaces the shake in progress with one of that power lasting timer seconds of real time; its
    // amplitude grows from 0 to power, and at its end the camera is back at its start x and y.
    void ShakePush(float power, float timer);

    engine::Ref<engine::Transform> camTransform;  // its own transform when not set
    engine::RoutineHandle shakeRoutine;
    engine::Vector3 startPos;

private:
    engine::Transform* Shaken();
    engine::Routine Shake(float power, float duration);
};

class CamShakeCaller : public engine::Behaviour {
    KORVANE_COMPONENT(CamShakeCaller, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<CamShakeCaller>& f);
    void OnEnabled() override;

    // After dealyTime seconds of game time, shakes the main camera with power for timer seconds.
    void OnPlay();

    float dealyTime = 0.5f;
    float timer = 0;
    float power = 0.3f;
    bool playOnEnable = true;

private:
    engine::Routine ShakeRequest();
};

struct StageCameraSizeInfo {
    Infos::StageScale stageScale = Infos::StageScale::S;
    float size = 1;  // factor on the fitted base size
    static void DeclareFields(engine::FieldTable<StageCameraSizeInfo>& f);
};

class CameraResolution : public engine::Behaviour {
    KORVANE_COMPONENT(CameraResolution, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<CameraResolution>& f);
    void OnStart() override;
    void OnUpdate() override;

    // Zooms, over 1 / resizeSpeed seconds of real time, to the fitted base size times the factor of the
    // stage scale; nothing when that scale is the one zoomed to last.
    void ResizeCamera(Infos::StageScale stageScale);
    // When the screen size changed: size = floor(targetSize × 0.5625 / (width / height)), so a 9:16
    // portrait screen keeps the editor's size and every screen sees the same width.
    void RescaleCamera();

    int ScreenSizeX = 0;
    int ScreenSizeY = 0;
    float targetSize = 0;
    float rescaleSize = 0;
    engine::Ref<engine::Camera> camera;
    float resizeSpeed = 0.1f;
    std::vector<StageCameraSizeInfo> stageCameraSizeInfos;
    Infos::StageScale currentStageSacle = Infos::StageScale::S;
    engine::RoutineHandle resizeRoutine;

private:
    engine::Routine Zoom(float factor);
};

// Puts the top anchor of its rectangle at the top of the device's safe area when it starts.
class SafeArea : public engine::Behaviour {
    KORVANE_COMPONENT(SafeArea, engine::Behaviour)

public:
    void OnStart() override;
};
