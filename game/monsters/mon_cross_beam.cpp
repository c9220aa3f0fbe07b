/*
 * Runs a hazard whose beam volumes deal the damage, while the state loop merely waits out the
 * spawn animation and then idles. Each beam relay calls back into EnterAttack.
 */
#include "game/monsters/mon_cross_beam.h"

#include "engine/animation/animator.h"
#include "engine/core/scene_object.h"
#include "game/battle_ui/ui_hp_bar.h"
#include "game/combat/collider_check.h"

Mon_CrossBeam::Mon_CrossBeam() {
    // The loop looks routines up by state name, so these strings must match the entries of the
    // MonsterState table.
    RegisterRoutine("Normal", &Mon_CrossBeam::Normal);
    RegisterRoutine("AttackRange", &Mon_CrossBeam::AttackRange);
}

void Mon_CrossBeam::DeclareFields(engine::FieldTable<Mon_CrossBeam>& f) {
    f.Add("colliderChecks", &Mon_CrossBeam::colliderChecks);
}

void Mon_CrossBeam::OnStart() {
    Monster::OnStart();
    for (const engine::Ref<ColliderCheck>& relay : colliderChecks)
        if (relay) relay->enterTriggerAction = [this](engine::Collider* coll) { return EnterAttack(coll); };
    // The bar stays the monster's, and goes with it, but is never shown: the beams are the hazard.
    if (hpBar) hpBar->sceneObject()->SetActive(false);
    // Monster::OnStart starts the cool times but not the state loop, so it is started here, after
    // the relays are bound.
    StartRoutine(Routine(), "Routine");
}

bool Mon_CrossBeam::EnterAttack(engine::Collider* coll) {
    return ColliderEnter(coll, damage, Infos::AtkType::Melee);
}

engine::Routine Mon_CrossBeam::Normal() {
    while (animator && animator->GetCurrentAnimatorStateInfo(0).IsName("Spawn"))
        co_await engine::WaitForEndOfFrame();
    state = MonsterState::AttackRange;
    co_await engine::WaitForFrame();
}

engine::Routine Mon_CrossBeam::AttackRange() {
    // `state` is left unchanged, so the loop restarts this each frame.
    co_await engine::WaitForFrame();
}
