/*
 * Forwards each portrait operation to its hook when one is set, and otherwise falls back to a bare
 * camera object, false or a fixed texture name.
 */
#include "game/ui/live2d_camera.h"

#include "engine/core/engine.h"

Live2DCamera* Live2DCamera::Create() {
    if (hooks.create) return hooks.create();
    return engine::SceneObject::Create("Live2DCamera")->AddComponent<Live2DCamera>();
}

bool Live2DCamera::Load_PilotLive2D(const std::string& pilotName) {
    return hooks.loadPilotLive2D ? hooks.loadPilotLive2D(*this, pilotName) : false;
}

std::string Live2DCamera::GetRenderTarget() const {
    return hooks.getRenderTarget ? hooks.getRenderTarget(*this) : std::string("Live2DCamera_Texture");
}
