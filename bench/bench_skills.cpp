// The bullet and dead-after skills' costs: one shot carrying all twelve bullet skills at their largest
// (19 bullets: the shot, 6 diagonal, 3 forward, 3 rear and 6 side), timed from firing through the two
// frames in which the shot and then its copies start; and 100 kills run through all six dead-after skills
// (8 burst bullets, a mine, a pulse, two pet rolls with doubles for the pets, a heal each), the calls alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/assets/asset_bundle.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"
#include "engine/math/random.h"
#include "game/battle/play_manager.h"
#include "game/combat/projectile.h"
#include "game/framework/robo_resources.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"
#include "game/skills/bullet_skills.h"
#include "game/skills/dead_after_skills.h"
#include "game/skills/skill_factory.h"
#include "game/skills/skill_pet.h"

namespace {

using namespace engine;
using bench_support::PatchBundle;
using bench_support::UseProjectLayers;

// Battle rebuilds the scene for each skill benchmark and Held makes the skills it carries. What
// the skills spawn under the battle's bulletParent is counted or cleared there while the timing is
// paused, so each iteration starts with that parent empty. The shot benchmark runs frames after
// firing, while the kill benchmark only makes the calls. Both end by resetting the engine and then
// unloading the bundles that Battle set.
constexpr float kStep = 0.02f;

// A held skill of that class with the row's data, stacked.
std::shared_ptr<Skill> Held(const std::string& name, std::vector<float> data, int stacks = 1,
                            Infos::OverlapType rule = Infos::OverlapType::OnlyOne) {
    // The result is used at once, so the name has to be one the factory knows.
    std::shared_ptr<Skill> skill = SkillFactory::Game().Create(name);
    skill->overlapType = rule;
    for (float d : data) skill->SkillDatas.push_back({"", d});
    skill->SetUpData(skill->SkillDatas);
    // Starts at 1 because the new skill is itself the first stack: 3 stacks make two calls, 1
    // makes none.
    for (int i = 1; i < stacks; ++i) skill->CallCountingType();
    return skill;
}

// The battle driver, its bullet parent and a robot in play with the shipped effects.
RoboPlayer* Battle() {
    UseProjectLayers();
    Engine::Get().Reset();
    // Fixes the game's shared generator, so the skills' rolls repeat from run to run.
    Random::Game().Seed(5);
    RoboResources::SetBundle("effect", AssetBundle::LoadFromFile(PatchBundle("effect")));
    // Fetched after the reset, so the bullet parent and the robot are set on the manager of the
    // new scene.
    Managers::PlayManager* battle = Managers::PlayManager::GetManager();
    battle->bulletParent = SceneObject::Create("Bullets")->transform();
    auto* robot = SceneObject::Create("Robot")->AddComponent<RoboPlayer>();
    robot->Status = RoboStatus::Create(nullptr, nullptr, robot);
    robot->Status->Atk = 100;
    robot->play = true;
    battle->RoboPlayer = robot;
    return robot;
}

// Needs Battle to have set the parent. The loop ends only because DestroyImmediate removes the
// child at once; a deferred destroy would leave the count unchanged and spin forever.
void ClearBullets() {
    Transform* parent = Managers::PlayManager::GetManager()->bulletParent.get();
    while (parent->childCount() > 0) DestroyImmediate(parent->GetChild(0)->sceneObject());
}

void BM_OneShotWithAllTwelveBulletSkills(benchmark::State& state) {
    Battle();
    using Rule = Infos::OverlapType;
    // The four skills with the Counting rule hold 3 stacks each of the extra-bullet kind, plus the
    // support attack. The list is passed to the shot by address, so it has to outlive the timed
    // loop.
    const Bullet::SkillList held = {
        Held("Skill_BoltShot", {0.2f, 0.1f, 1.5f}), Held("Skill_FireShot", {0.3f}),
        Held("Skill_IceShot", {0.15f, 2, 4}), Held("Skill_ToxicShot", {0.4f, 3, 1}),
        Held("Skill_Bounding", {3, 0.3f}), Held("Skill_BoundingWall", {2, 0.5f}),
        Held("Skill_DiagonalBullet", {1}, 3, Rule::Counting), Held("Skill_ForwardBullet", {1, 0.3f}, 3, Rule::Counting),
        Held("Skill_RearBullet", {1}, 3, Rule::Counting), Held("Skill_SideBullet", {1}, 3, Rule::Counting),
        Held("Skill_PiercingShot", {0.33f}), Held("Skill_SupportAttack", {0.15f, 0.3f, 0.6f, 2, 60}, 3, Rule::Counting)};
    // The support skill's own bullet prefab serves as the template of the main shot too.
    SceneObject* prefab = SkillEffectTemplate(Skill_SupportAttack::kPrefabPath, "bench");
    const Bullet* shot = prefab ? prefab->GetComponent<Bullet>() : nullptr;
    if (!shot) {
        state.SkipWithError("the shipped support bullet is missing");
        return;
    }
    // Made once and shared by all the shots, so building it is not timed.
    auto record = Infos::DamageInfo::Create();
    record->Atker = Infos::ObjectType::Player;
    record->Damage = record->BasicAtk = 100;
    Transform* parent = Managers::PlayManager::GetManager()->bulletParent.get();
    const int layer = LayerMask::NameToLayer("PlayerBullet");
    size_t bullets = 0;
    for (auto _ : state) {
        Bullet::Clone(parent, {0, 0, 1}, static_cast<Transform*>(nullptr), shot, Vector3(0, 1, 0), &held, 5, 10, record,
                      layer, false);
        // Keep this count and step equal to those of BM_TwoFrames_EngineOnly, or its figure no
        // longer matches the frame loop's share here.
        Engine::Get().RunFrames(2, kStep);
        state.PauseTiming();
        // The parent was emptied after the last shot, so its children are this shot's bullets: 300
        // shots of 19 add up to 5700 and report 19.
        bullets += static_cast<size_t>(parent->childCount());
        ClearBullets();
        state.ResumeTiming();
    }
    state.counters["bullets_per_shot"] = double(bullets) / double(state.iterations());
    Engine::Get().Reset();
    RoboResources::UnLoadAll();
}
BENCHMARK(BM_OneShotWithAllTwelveBulletSkills)->Unit(benchmark::kMillisecond)->Iterations(300);

// The same two frames on an empty scene: the frame loop's share of the figure above.
void BM_TwoFrames_EngineOnly(benchmark::State& state) {
    UseProjectLayers();
    Engine::Get().Reset();
    for (auto _ : state) Engine::Get().RunFrames(2, kStep);
    Engine::Get().Reset();
}
BENCHMARK(BM_TwoFrames_EngineOnly)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_HundredKillsWithAllSixDeadAfterSkills(benchmark::State& state) {
    RoboPlayer* robot = Battle();
    int pets = 0;
    // Counts the request and returns no pet, so the figure holds the roll but not the making of a
    // pet. Both hooks share this counter, so laser and machine-gun pets are added together.
    SkillPet::hooks.create_Laser = [&pets](float, float) {
        ++pets;
        return static_cast<SkillPet*>(nullptr);
    };
    SkillPet::hooks.create_Machinegun = SkillPet::hooks.create_Laser;
    std::vector<std::shared_ptr<Skill>> held = {
        Held("Skill_EMP", {2}),           Held("Skill_DeadMavel", {8, 10, 0.3f}), Held("Skill_DeadMine", {1}),
        Held("Skill_LaserPet", {8, 0.2f, 0.5f}), Held("Skill_MachineGunPet", {10, 0.2f, 0.4f}),
        Held("Skill_Vampire", {0.015f})};
    Transform* monster = SceneObject::Create("Monster")->transform();
    monster->SetPosition({0, 0, 8});
    auto record = Infos::DamageInfo::Create();
    record->Atker = Infos::ObjectType::Player;
    record->Damage = record->BasicAtk = 100;
    constexpr int kKills = 100;
    for (auto _ : state) {
        for (int i = 0; i < kKills; ++i) {
            // Set back before every kill, so heals do not build up over the 100 kills and each one
            // starts from the same health.
            robot->Status->Hp = 1;
            // The cast is unchecked, so whatever is put in held must derive from Skill_DeadAfter.
            // One iteration makes 100 × 6 = 600 of these calls.
            for (const auto& skill : held) static_cast<Skill_DeadAfter&>(*skill).DeadAfterSkill(monster, record);
        }
        state.PauseTiming();
        ClearBullets();
        state.ResumeTiming();
    }
    state.counters["pets_per_100_kills"] = double(pets) / double(state.iterations());
    // The hooks are static and hold a reference to the local pets, so they must be cleared before
    // this function returns.
    SkillPet::hooks = {};
    Engine::Get().Reset();
    RoboResources::UnLoadAll();
}
BENCHMARK(BM_HundredKillsWithAllSixDeadAfterSkills)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
