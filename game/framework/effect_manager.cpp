/*
 * Creates visual effects from templates looked up by kind, and controls how long they live or how
 * they blink. The constructor supplies default rows, OnCreated turns the rows into a map, and both
 * PlayOneShot overloads build their copy through MakeEffect. One overload can then hold the copy
 * on its parent's origin, while the other schedules its destruction. DestoryEffect and
 * MaterialChange work independently of the manager, from their own OnStart.
 */
#include "game/framework/effect_manager.h"

#include "engine/assets/asset_ref.h"
#include "engine/core/log.h"
#include "engine/core/text_format.h"

namespace Managers {

using ActionType = EffectManager::ActionType;

std::span<const std::pair<const char*, ActionType>> EnumEntries(ActionType) {
    // Static, so the returned span stays valid after the call. The constructor builds template
    // paths from these strings, so changing one changes which asset is loaded.
    static constexpr std::pair<const char*, ActionType> kEntries[] = {
        {"PlayerHit", ActionType::PlayerHit},
        {"MonsterHit", ActionType::MonsterHit},
        {"HealingUp", ActionType::HealingUp},
        {"FireHit", ActionType::FireHit},
        {"IceHit", ActionType::IceHit},
        {"LightningHit", ActionType::LightningHit},
        {"PosionHit", ActionType::PosionHit},
        {"FireLoop", ActionType::FireLoop},
        {"IceLoop", ActionType::IceLoop},
        {"LightningLoop", ActionType::LightningLoop},
        {"PosionLoop", ActionType::PosionLoop},
        {"Howitzer_Double", ActionType::Howitzer_Double},
        {"LevelUpEffect", ActionType::LevelUpEffect},
        {"MonsterSpawn", ActionType::MonsterSpawn},
        {"MonsterSpawn_Decal", ActionType::MonsterSpawn_Decal},
        {"End", ActionType::End},
    };
    return kEntries;
}

void EffectManager::PrototypeEffect::DeclareFields(engine::FieldTable<PrototypeEffect>& f) {
    f.Add("actionType", &PrototypeEffect::actionType).Add("effect", &PrototypeEffect::effect);
}

EffectManager::EffectManager() {
    // End only marks the end of the list and gets no row; FireHit, for one, becomes
    // "Prefabs/Effect/FireHit" in the bundle "effect".
    for (const auto& [name, kind] : EnumEntries(ActionType{}))
        if (kind != ActionType::End)
            effects.push_back({kind, {std::string("Prefabs/Effect/") + name, "effect"}});
}

void EffectManager::DeclareFields(engine::FieldTable<EffectManager>& f) {
    f.Add("effects", &EffectManager::effects);
}

void EffectManager::OnCreated() {
    // The map is filled only here, so rows changed in effects afterwards do not reach MakeEffect.
    for (const PrototypeEffect& row : effects)
        if (row.actionType != ActionType::End) dicPrototypeEffect.emplace(row.actionType, row.effect);
}

engine::SceneObject* EffectManager::MakeEffect(ActionType actionType, engine::Transform* parent,
                                               const engine::Vector3& position, bool oneSize) {
    auto row = dicPrototypeEffect.find(actionType);
    if (row == dicPrototypeEffect.end()) {
        engine::Debug::LogError(
            engine::Format("No effect template for the kind {0}", static_cast<int>(actionType)));
        return nullptr;
    }
    const engine::Template* effectTemplate = engine::AssetRefs::Load(row->second);
    if (!effectTemplate) return nullptr;  // the reason is logged
    engine::SceneObject* effect = engine::Instantiate(*effectTemplate, parent);
    // Set after parenting and in world space, so the parent's own placement does not shift it.
    effect->transform()->SetPosition(position);
    if (oneSize) effect->transform()->SetLocalScale(engine::Vector3::one());
    return effect;
}

engine::SceneObject* EffectManager::PlayOneShot(ActionType actionType, engine::Transform* parent,
                                                const engine::Vector3& position, bool oneSize, bool follow) {
    engine::SceneObject* effect = MakeEffect(actionType, parent, position, oneSize);
    // The raw pointers become Ref parameters of the routine, which lets it notice when either
    // object is destroyed. A null parent ends it at its first check, leaving the effect at
    // position.
    if (effect && follow) StartRoutine(FollowParent(parent, effect), "FollowParent");
    return effect;
}

// The fourth argument's type picks the overload: 2.0f lands here, true in the one above, and a
// plain 2 fits both equally and does not compile.
engine::SceneObject* EffectManager::PlayOneShot(ActionType actionType, engine::Transform* parent,
                                                const engine::Vector3& position, float deadTimer,
                                                bool oneSize) {
    engine::SceneObject* effect = MakeEffect(actionType, parent, position, oneSize);
    if (effect) engine::Destroy(effect, deadTimer);
    return effect;
}

engine::Routine EffectManager::FollowParent(engine::Ref<engine::Transform> parent,
                                            engine::Ref<engine::SceneObject> effect) {
    while (parent && effect) {
        // Repeated every frame, so movement of the copy itself is cancelled as well.
        effect->transform()->SetLocalPosition(engine::Vector3::zero());
        co_await engine::WaitForEndOfFrame();
    }
}

}  // namespace Managers

// ---- DestoryEffect ----------------------------------------------------------------------------------

void DestoryEffect::DeclareFields(engine::FieldTable<DestoryEffect>& f) {
    f.Add("defaultDeadTimer", &DestoryEffect::defaultDeadTimer).Add("realTime", &DestoryEffect::realTime);
}

void DestoryEffect::OnStart() {
    // The delayed Destroy counts game time, so the real-time case needs its own routine.
    if (!realTime) {
        engine::Destroy(sceneObject(), defaultDeadTimer);
        return;
    }
    StartRoutine(DestroyAfter(), "DestroyAfter");
}

engine::Routine DestoryEffect::DestroyAfter() {
    co_await engine::WaitForSecondsRealtime(defaultDeadTimer);
    engine::Destroy(sceneObject());
}

// ---- MaterialChange ---------------------------------------------------------------------------------

void MaterialChange::DeclareFields(engine::FieldTable<MaterialChange>& f) {
    f.Add("totalCycleTime", &MaterialChange::totalCycleTime)
        .Add("changeCycleTime", &MaterialChange::changeCycleTime)
        .Add("changeMaterial", &MaterialChange::changeMaterial)
        .Add("renderer", &MaterialChange::renderer)
        .Add("loop", &MaterialChange::loop);
}

void MaterialChange::OnStart() {
    if (!renderer) {
        engine::Debug::LogError("MaterialChange on " + name() + " has no renderer");
        return;
    }
    // Saved before Blink first replaces it; a renderer without materials leaves originMaterial
    // null.
    if (!renderer->sharedMaterials().empty()) originMaterial = renderer->sharedMaterials()[0];
    // loop is read only here, so clearing it later does not stop a running blink.
    if (loop) StartRoutine(Blink(), "Blink");
}

engine::Routine MaterialChange::Blink() {
    while (renderer) {
        renderer->SetSharedMaterial(changeMaterial);
        co_await engine::WaitForSeconds(changeCycleTime);
        if (!renderer) co_return;
        renderer->SetSharedMaterial(originMaterial);
        // totalCycleTime 0.5 and changeCycleTime 0.1 leave 0.4 seconds here; the defaults, both
        // 0.1, leave zero.
        co_await engine::WaitForSeconds(totalCycleTime - changeCycleTime);
    }
}
