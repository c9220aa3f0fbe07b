#pragma once
// The game's scenes: "StartScene", "LoadingScene", "LobbyScene" and "BattleScene" come from the scene
// templates in the built-in resources (folder "Scenes").
#include "engine/core/engine.h"

namespace Base {

// Registers every scene template of the built-in resources under its name; returns how many.
int RegisterBuiltinScenes();

// What the loading scene shows while it waits: a slowly turning indicator.
class LoadingIndicator : public engine::Behaviour {
    KORVANE_COMPONENT(LoadingIndicator, engine::Behaviour)

public:
    float turnsPerSecond = 0.5f;
    void OnUpdate() override;
    static void DeclareFields(engine::FieldTable<LoadingIndicator>& f) {
        f.Add("turnsPerSecond", &LoadingIndicator::turnsPerSecond);
    }
};

}  // namespace Base
