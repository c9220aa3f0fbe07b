#pragma once
// Bosses on the real engine with the shipped bundles "monster" and "effect" (RangedTest: an arena area of
// x, z in -8..8, wall boxes, the bullet parent, bullet yaws), made from their shipped templates or by hand
// with the constructors' defaults, with the fields a test changes set before their first frame.
#include <functional>
#include <string>

#include "engine/core/routine.h"
#include "game/bosses/boss_swordbot.h"
#include "game/bosses/boss_tvguygun.h"
#include "game/monsters/buff_monster.h"
#include "game/monsters/ranged_fixture.h"

namespace korvane_test {

class BossTest : public RangedTest {
public:
    // A boss from its shipped template at `at` facing +z, adjusted before its first frame, which runs.
    template <class Boss>
    Boss* FromTemplate(const std::string& kind, const engine::Vector3& at = {},
                       const std::function<void(Boss&)>& adjust = nullptr) {
        Boss* boss = Place<Boss>(kind, at);
        if (!boss) return nullptr;
        if (adjust) adjust(*boss);
        Frames(1);
        return boss;
    }
    // A bare boss of the kind with the constructor's defaults and the shared monster controller.
    template <class Boss>
    Boss* ByHand(const engine::Vector3& at = {}, const std::function<void(Boss&)>& adjust = nullptr) {
        engine::SceneObject* o = engine::SceneObject::Create("Boss_Test");
        o->transform()->SetParent(battle->monsterParent.get(), false);
        o->transform()->SetPosition(at);
        o->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(controller_);
        auto* boss = o->AddComponent<Boss>();
        boss->fullHp = 1000;
        if (adjust) adjust(*boss);
        Frames(1);
        return boss;
    }
    // Runs one of the boss's routines by itself, its state loop stopped first; the handle of the run.
    template <class Boss>
    static engine::RoutineHandle RunAlone(Boss& boss, engine::Routine (Boss::*routine)()) {
        boss.StopAllRoutines();
        return boss.StartRoutine((boss.*routine)(), "Alone");
    }
    // Seconds until the routine has ended, at most maxSeconds.
    static float Lasts(engine::RoutineHandle h, float maxSeconds = 20) {
        return RunUntil([h] { return !h.IsRunning(); }, maxSeconds);
    }
    // Takes the boss's HP to that share of its full HP with one hit from the robot.
    static void HitTo(Monster& boss, float share) {
        boss.SetHit(Record(boss.currentHp - share * boss.fullHp, Infos::ObjectType::Player));
    }
    // The live antennas under the boss's parent.
    std::vector<BuffMonster*> Antennas() const {
        std::vector<BuffMonster*> found;
        for (int i = 0; i < battle->monsterParent->childCount(); ++i)
            if (auto* a = battle->monsterParent->GetChild(i)->sceneObject()->GetComponent<BuffMonster>())
                if (!a->destroyed) found.push_back(a);
        return found;
    }
};

}  // namespace korvane_test
