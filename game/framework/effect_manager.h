#pragma once
// One-shot visual effects (hits, elemental hits and loops, healing, level-up, monster spawns) made from
// templates registered by kind. Effects are not pooled: each play makes a copy of the template, which
// removes itself (DestoryEffect) or is destroyed after a given time. MaterialChange makes a skinned
// model blink between two materials.
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/template.h"
#include "engine/math/vector3.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/framework/base_manager.h"

namespace Managers {

class EffectManager : public Base::BaseManager<EffectManager> {
    KORVANE_COMPONENT(EffectManager, Base::BaseManager<EffectManager>)

public:
    enum class ActionType : int {
        PlayerHit = 0,
        MonsterHit = 1,
        HealingUp = 2,
        FireHit = 3,
        IceHit = 4,
        LightningHit = 5,
        PosionHit = 6,
        FireLoop = 7,
        IceLoop = 8,
        LightningLoop = 9,
        PosionLoop = 10,
        Howitzer_Double = 11,
        LevelUpEffect = 12,
        MonsterSpawn = 13,
        MonsterSpawn_Decal = 14,
        End = 15,
    };
    friend std::span<const std::pair<const char*, ActionType>> EnumEntries(ActionType);

    // An editor row: the template of one kind.
    struct PrototypeEffect {
        ActionType actionType = ActionType::End;
        engine::AssetRef<engine::Template> effect;
        static void DeclareFields(engine::FieldTable<PrototypeEffect>& f);
    };

    // Every kind's row defaults to the template named after the kind in "Prefabs/Effect/" of the bundle
    // "effect"; a scene's rows replace them.
    EffectManager();
    static void DeclareFields(engine::FieldTable<EffectManager>& f);
    void OnCreated() override;

    // A copy of the kind's template under parent at the world position (unit scale with oneSize). With
    // follow it sits on the parent's origin from this call on, moving with it, until either is gone.
    // nullptr, logged, for a kind without a template that loads.
    engine::SceneObject* PlayOneShot(ActionType actionType, engine::Transform* parent,
                                     const engine::Vector3& position, bool oneSize, bool follow);
    // The same without following; the copy is destroyed deadTimer seconds of game time later.
    engine::SceneObject* PlayOneShot(ActionType actionType, engine::Transform* parent,
                                     const engine::Vector3& position, float deadTimer, bool oneSize);

    std::vector<PrototypeEffect> effects;
    // Filled from effects when the manager is made; the first row of a kind wins.
    std::map<ActionType, engine::AssetRef<engine::Template>> dicPrototypeEffect;

private:
    engine::SceneObject* MakeEffect(ActionType actionType, engine::Transform* parent,
                                    const engine::Vector3& position, bool oneSize);
    engine::Routine FollowParent(engine::Ref<engine::Transform> parent,
                                 engine::Ref<engine::SceneObject> effect);
};

}  // namespace Managers

// On an effect template: removes its object defaultDeadTimer seconds after it starts, in game time, or
// in real time (so also while the game is paused) with realTime.
class DestoryEffect : public engine::Behaviour {
    KORVANE_COMPONENT(DestoryEffect, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<DestoryEffect>& f);
    void OnStart() override;

    float defaultDeadTimer = 2;
    bool realTime = false;

private:
    engine::Routine DestroyAfter();
};

// Blinks a skinned model: changeMaterial for changeCycleTime, then the model's own material for the rest
// of totalCycleTime, over and over while loop is set.
class MaterialChange : public engine::Behaviour {
    KORVANE_COMPONENT(MaterialChange, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<MaterialChange>& f);
    void OnStart() override;

    float totalCycleTime = 0.1f;
    float changeCycleTime = 0.1f;
    std::shared_ptr<engine::Material> changeMaterial;
    engine::Ref<engine::SkinnedMeshRenderer> renderer;
    bool loop = false;
    std::shared_ptr<engine::Material> originMaterial;

private:
    engine::Routine Blink();
};
