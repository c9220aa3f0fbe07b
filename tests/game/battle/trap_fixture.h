#pragma once
// Traps on the real engine: the shooting monsters' battle (driver, bullet and monster parents, an arena
// area whose centre is (0, 0, 8), the shipped bundles "monster" and "effect"), traps made from small
// templates of their own with the states the traps play, and a "Player" double that writes down every
// hit it takes and when.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/battle/trap.h"
#include "game/monsters/ranged_fixture.h"

namespace korvane_test {

struct TrapHit {
    float time;
    Infos::AtkType atkType;
    Infos::DamageType dmgType;
    float damage;
};

class TrapVictim : public Unit {
    KORVANE_COMPONENT(TrapVictim, Unit)

public:
    void SetHit(const Infos::DamageInfoPtr& d) override {
        hits.push_back({engine::Time::time(), d->AtkType, d->DmgType, d->Damage});
    }
    std::vector<TrapHit> hits;
};

// The states and triggers the turret and laser traps play; spawning lasts 0.1 s.
inline constexpr const char* kTrapController = R"({
    "parameters": [{"name": "AttackRange", "type": "Trigger"}, {"name": "AttackRange_End", "type": "Trigger"},
                   {"name": "Normal", "type": "Trigger"}],
    "clips": [{"name": "Spawn", "length": 0.1}, {"name": "Idle", "length": 1, "loop": true},
              {"name": "Attack", "length": 1, "loop": true}],
    "states": [{"name": "Spawn", "clip": "Spawn", "next": "Normal"}, {"name": "Normal", "clip": "Idle"},
               {"name": "AttackRange", "clip": "Attack"}, {"name": "AttackRange_End", "clip": "Idle"}],
    "transitions": [{"from": "Any State", "to": "AttackRange", "conditions": [{"parameter": "AttackRange"}]},
                    {"from": "Any State", "to": "AttackRange_End", "conditions": [{"parameter": "AttackRange_End"}]},
                    {"from": "Any State", "to": "Normal", "conditions": [{"parameter": "Normal"}]}]})";

class TrapTest : public RangedTest {
public:
    void SetUp() override {
        RangedTest::SetUp();
        battle->CurrentPlayType = Managers::PlayType::BasicNormalMode;
        battle->chapter = 1;
        trapController_ = engine::AnimatorController::FromJson(engine::Json::parse(kTrapController), "trap test");
        ASSERT_TRUE(trapController_);
    }
    void TearDown() override {
        templates_.clear();
        RangedTest::TearDown();
    }

    // A "Player" double with a 1 x 2 x 1 box on a kinematic body, standing at `at`.
    static TrapVictim* Victim(const engine::Vector3& at, const std::string& name = "Victim") {
        engine::SceneObject* o = engine::SceneObject::Create(name);
        o->SetTag("Player");
        o->SetLayer(engine::LayerMask::NameToLayer("Player"));
        o->transform()->SetPosition(at);
        o->AddComponent<engine::BoxCollider>()->SetSize({1, 2, 1});
        o->AddComponent<engine::Rigidbody>()->SetKinematic(true);
        return o->AddComponent<TrapVictim>();
    }

    // A trap of kind T under the monster parent at `at`, made from a template whose root holds the trap
    // with the given fields, a trigger box of `size` on a kinematic body, and the trap states' animator;
    // before its first frame.
    template <class T>
    T* MakeTrap(const std::string& fields, const engine::Vector3& at = {},
                const engine::Vector3& size = {2, 1, 2}) {
        const std::string json = R"({"name": "TestTrap", "layer": "MonsterNoneWallColl", "components": [
            {"type": ")" + std::string(T::StaticType().name) + R"(", "chapterDamages": [10, 20, 30],
             "globalBattle_Damage": 50)" + (fields.empty() ? "" : ", " + fields) + R"(},
            {"type": "BoxCollider", "isTrigger": true, "size": [)" +
                                 std::to_string(size.x) + ", " + std::to_string(size.y) + ", " +
                                 std::to_string(size.z) + R"(]},
            {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
            {"type": "Animator"}]})";
        templates_.push_back(engine::Template::FromJson(engine::Json::parse(json), "trap test"));
        EXPECT_TRUE(templates_.back()) << json;
        if (!templates_.back()) return nullptr;
        engine::SceneObject* o = engine::Instantiate(*templates_.back(), battle->monsterParent.get());
        o->transform()->SetLocalPosition(at);
        o->GetComponent<engine::Animator>()->SetRuntimeAnimatorController(trapController_);
        return o->GetComponent<T>();
    }

    static std::string StateOf(engine::Component* trap) {
        return trap->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).name;
    }

private:
    std::shared_ptr<const engine::AnimatorController> trapController_;
    std::vector<std::unique_ptr<engine::Template>> templates_;
};

}  // namespace korvane_test
