#pragma once
// The shooting boss: a rapid burst from one muzzle, aimed double shots while it keeps turning toward the
// robot, a teleport to each corner of the arena with a fan of bullets from each, rings of bullets from
// several muzzles, and a move. It has no second phase; its timings are its attack clips' event times.
#include <span>
#include <utility>
#include <vector>

#include "engine/core/template.h"
#include "game/bosses/boss_monster.h"

class Boss_TvGuygun : public BossMonster {
    KORVANE_COMPONENT(Boss_TvGuygun, BossMonster)

public:
    enum class Pattern : int { DoDoDoAttack = 0, DoubleShot = 1, TeleportShot = 2, CircleShot = 3, Move = 4 };
    friend std::span<const std::pair<const char*, Pattern>> EnumEntries(Pattern);
    using Patterns = BossPatterns<Pattern>;

    static constexpr float kBulletLifetime = 8;

    Boss_TvGuygun();
    static void DeclareFields(engine::FieldTable<Boss_TvGuygun>& f);

    std::vector<engine::Ref<engine::Transform>> circleShotPoints;
    engine::AssetRef<engine::Template> circleShot_Bullet;
    engine::Ref<engine::Transform> dododoPoint;
    engine::AssetRef<engine::Template> dododo_teleport_Bullet;
    std::vector<engine::Ref<engine::Transform>> doubleShotPoints;
    engine::AssetRef<engine::Template> doubleShot_Bullet;
    engine::Ref<engine::Transform> teleportPoint;
    int doubleShot_Count = 3;
    float doubleShot_Cycle = 1;
    float doubleShot_Zoom_Angle_Speed = 20;
    float doubleShotBulletSpeed = 8;
    int dododoCount = 14;
    float dododoBulletSpeed = 8;
    float teleportBulletSpeed = 8;
    float teleportCycle = 0.2f;
    int teleportBulletCount = 8;
    float teleportMaxAngle = 90;
    int circleShotCount = 20;
    float circleBulletSpeed = 8;
    float movingTimer = 1;
    float patternCycle = 1;
    std::vector<Pattern> patterns_1, patterns_2;
    int patternIdx = 0;
    std::vector<Pattern> patterns;
    float doubleShotDamage = 362;
    float dododoDamage = 362;
    float teleportDamage = 168;
    float circleDamage = 168;
    std::vector<float> attackDealy_1s;
    float attackDealy_2_2 = 0;
    float attackDealy_3 = 0;
    std::vector<float> attackDealy_4s;

    void OnStart() override;
    void SetHardModeRatios(float atk, float hp) override;

    std::vector<Pattern> GetPhasePattern();
    static MonsterState GetStateFormPattern(Pattern pattern);

    // The four corners of the arena's area in the teleport's order, stood in by the body's radius so the
    // boss does not stand in a wall; empty when the stage has no area.
    std::vector<engine::Vector3> TeleportCorners();
    // The fan's turns in degrees from the boss's facing, one per bullet.
    std::vector<float> TeleportFanAngles() const;

    engine::Routine Normal();
    engine::Routine Run();
    engine::Routine AttackRange();
    engine::Routine AttackRange2();
    engine::Routine AttackRange3();
    engine::Routine AttackRange4();

private:
    // Event times of attack clip i, at least `needed` of them: a missing first time is 0, a missing second
    // the clip's length (logged once).
    std::vector<float> EventTimes(size_t i, size_t needed);
    void Shoot(const engine::AssetRef<engine::Template>& bullet, const engine::Vector3& from,
               const engine::Vector3& dir, float speed, float damage);
};
