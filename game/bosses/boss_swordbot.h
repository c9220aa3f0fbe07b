#pragma once
// The sword boss: a fan of three crescent bullets announced by aiming lines, a jump onto the robot that
// lands with a shock area, a wind-up and a straight dash that stops at the first wall, and a spin that
// releases spirals circling outward from where it stood. At half HP it takes its phase-2 set; at 75, 50 and
// 25 % HP it places an antenna at the arena's centre, and while an antenna lives it cannot be hurt and
// attacks faster.
#include <array>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/template.h"
#include "game/bosses/boss_monster.h"

class BulletLineRenderer;
class ColliderCheck;

class Boss_SwordBot : public BossMonster {
    KORVANE_COMPONENT(Boss_SwordBot, BossMonster)

public:
    enum class Pattern : int { MoonCut = 0, JumpAttack = 1, Baldo = 2, CycleAttack = 3 };
    friend std::span<const std::pair<const char*, Pattern>> EnumEntries(Pattern);
    using Patterns = BossPatterns<Pattern>;

    static constexpr int bulletCount = 3;
    // A dash that meets no wall ends after this long on the boss clock.
    static constexpr float kDashLimit = 3;
    static constexpr float kJumpWait = 1.2f;
    static constexpr float kMoonLifetime = 5;

    Boss_SwordBot();
    static void DeclareFields(engine::FieldTable<Boss_SwordBot>& f);

    engine::Ref<engine::Transform> bulletPoint;
    engine::AssetRef<engine::Template> bulletObject;
    float bulletSpd = 20;
    float line_StartWidth = 2;
    float line_EndWidth = 2;
    float angle = 15;
    engine::AssetRef<engine::Template> jumpDecal;
    engine::AssetRef<engine::Template> landingEffect;
    engine::Ref<engine::SceneObject> triggerCollider;
    engine::Ref<::ColliderCheck> triggerColliderCheck;
    float baldoSpeed = 230;
    engine::AssetRef<engine::Template> spiralObject;
    engine::AssetRef<engine::Template> spiralDeadEffect;
    float spiralObjectTimer = 12;
    engine::Ref<::ColliderCheck> spiralColliderCheck;
    engine::AssetRef<engine::Template> antenaObject;
    float antenaObjectHP = 8000;
    float buffPatternCycleRatio = 0.3f;
    std::vector<engine::Ref<engine::SceneObject>> buffEffects;
    std::vector<Pattern> patterns_1_1, patterns_1_2, patterns_1_3;
    std::vector<Pattern> patterns_2_1;
    float patternCycle = 1;
    std::vector<Pattern> patterns;
    int patternIdx = 0;
    bool checkPhase2 = false;
    bool isCollWall = false;
    engine::Ref<engine::Transform> bulletParent;
    std::array<float, 3> antenaSpawnHpRatios{0.75f, 0.5f, 0.25f};
    std::array<bool, 3> isAntenaSpwans{false, false, false};
    float buffPatternCycle = 1;
    std::array<engine::Ref<BulletLineRenderer>, bulletCount> bulletLineRenderers{};
    std::vector<engine::Ref<engine::SceneObject>> spiralObjects;
    float moonCut_Damage = 100;
    float baldo_Damage = 347;
    float jumpAttack_Damage = 644;
    float spiralAttack_Damage = 644;

    void SetHit(const Infos::DamageInfoPtr& damageInfo) override;
    void OnStart() override;
    engine::Routine Die() override;
    void SetHardModeRatios(float atk, float hp) override;
    void ResetPause() override;
    void OnDestroyed() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    std::vector<Pattern> GetPhasePattern();
    static MonsterState GetStateFormPattern(Pattern pattern);

    // ---- clip events ----
    void DrawLineRenderer();
    void FireMoon();
    void FireSpiral();

    // ---- contact callbacks ----
    bool ColliderCheck_Baldo(engine::Collider* other);
    bool ColliderCheck(engine::Collider* other);
    bool ColliderCheck_Spiral(engine::Collider* other);

    void SetBuff(bool flag);
    int LiveAntennaCount() const { return liveAntennas_; }

    // ---- state routines ----
    engine::Routine Normal();
    engine::Routine AttackRange();
    engine::Routine AttackRange2();
    engine::Routine AttackRange3();
    engine::Routine AttackRange4();

private:
    engine::Routine SpiralRoutine(engine::Ref<engine::SceneObject> go);
    // One dash step of moveDir: cut at the first wall on its path, which counts as the wall contact.
    void DashStep();
    void DestroyLines();
    void SpawnAntenna();
    void AntennaDied();
    void SwitchOff(engine::Behaviour* check);
    int liveAntennas_ = 0;
};
