#pragma once
// The bases of the scene scripts. BaseScene runs its load hooks when created and its release hooks when
// destroyed; every hook is empty until a scene script fills it. Scene replaces the creation hook (and the
// per-frame hook) with empty ones, so scripts derived from it run the load hooks only if they call them.
#include <string>

#include "engine/core/engine.h"

namespace Base {

class BaseScene : public engine::Behaviour {
    KORVANE_COMPONENT(BaseScene, engine::Behaviour)

public:
    void OnCreated() override;
    void OnStart() override {}
    void OnUpdate() override {}
    void OnDestroyed() override;

    virtual void LoadTable() {}
    virtual void LoadAsset() {}
    virtual void ReleaseTable() {}
    virtual void ReleaseAsset() {}
    virtual void InitUI() {}
};

class Scene : public BaseScene {
    KORVANE_COMPONENT(Scene, BaseScene)

public:
    void OnCreated() override {}
    void OnUpdate() override {}

    // Opens the store page (the boot's setting) and quits; the store-update prompt has its own operation.
    void GoStoreToUpdate();
};

}  // namespace Base
