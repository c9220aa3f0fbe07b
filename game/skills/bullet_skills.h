#pragma once
// The skills that change the robot's bullets: the four elemental shots, which add their element's strike
// to every live monster a bullet hits; the ricochets from monster to monster and off walls; the extra
// bullets fired beside, across, behind and sideways of each shot; piercing; and the support attack that
// answers a critical hit with an extra bullet. Every bullet runs its own copies, so per-bullet counters
// (bounces, the next target) live in the copy, and a copy carries the held skill's current values.
#include <array>
#include <cstdint>

#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "game/skills/element_strike.h"
#include "game/skills/skill.h"

class Monster;

// Init names the class after its family's Init.
#define KORVANE_BULLET_SKILL_NAME(Class)         \
public:                                          \
    static constexpr const char* kName = #Class; \
    void Init() override {                       \
        Skill_BulletTransform::Init();           \
        SkillName = kName;                       \
    }
// The same with the plain typed copy as Clone.
#define KORVANE_BULLET_SKILL(Class)                 \
    KORVANE_BULLET_SKILL_NAME(Class)                \
    std::shared_ptr<Skill> Clone() const override { \
        return Skill::Clone<Class>();               \
    }

// ---- elemental shots ----

// Strikes every live monster the bullet collides with, before the bullet's own hit.
class Skill_ElementShot : public Skill_BulletTransform {
public:
    void CallCollision(Bullet& bullet, const engine::Collision& collision) override;
    // The strike on monster by robot, from the robot's attack at this moment.
    virtual ElementStrike Strike(RoboPlayer& robot, Monster& monster) const = 0;
};

class Skill_BoltShot : public Skill_ElementShot {
    KORVANE_BULLET_SKILL(Skill_BoltShot)
    void SetUpData(const std::vector<Infos::SkillData>& datas) override;
    ElementStrike Strike(RoboPlayer& robot, Monster& monster) const override;
    float elementRatio = 0.2f;
    float strunRatio = 1;  // percent
    float strunTimer = 2;
};
class Skill_FireShot : public Skill_ElementShot {
    KORVANE_BULLET_SKILL(Skill_FireShot)
    void SetUpData(const std::vector<Infos::SkillData>& datas) override;
    ElementStrike Strike(RoboPlayer& robot, Monster& monster) const override;
    float elementRatio = 0.3f;
};
class Skill_IceShot : public Skill_ElementShot {
    KORVANE_BULLET_SKILL(Skill_IceShot)
    void SetUpData(const std::vector<Infos::SkillData>& datas) override;
    ElementStrike Strike(RoboPlayer& robot, Monster& monster) const override;
    float ratio = 0.1f;
    float totalTimer = 2;
    float immunityCCType = 4;
};
class Skill_ToxicShot : public Skill_ElementShot {
    KORVANE_BULLET_SKILL(Skill_ToxicShot)
    void SetUpData(const std::vector<Infos::SkillData>& datas) override;
    ElementStrike Strike(RoboPlayer& robot, Monster& monster) const override;
    float elementRatio = 0.4f;
    float totalTimer = 3;
    float dotCycle = 1;
};

// ---- ricochets ----

// Bounces the bullet from the monster it hits to the next one near it; while it still bounces a hit
// does not end the bullet.
class Skill_Bounding : public Skill_BulletTransform {
    KORVANE_BULLET_SKILL_NAME(Skill_Bounding)
    std::shared_ptr<Skill> Clone() const override;
    void SetUpData(const std::vector<Infos::SkillData>& datas) override;
    void CallCollision(Bullet& bullet, const engine::Collision& collision) override;
    bool EndBounding() const { return boundingCnt <= 0; }

    static constexpr float kReach = 5;  // how far the next target may stand from the struck monster

    int32_t totalCount = 3;
    int32_t boundingCnt = 0;
    engine::Ref<engine::Transform> target;  // the next target, or none
    float decreaseRatio = 0.3f;
};

// Bounces the bullet off walls, losing ratio of its damage each time; a bullet carrying it is not ended
// by a wall until its bounces are spent.
class Skill_BoundingWall : public Skill_BulletTransform {
    KORVANE_BULLET_SKILL_NAME(Skill_BoundingWall)
    std::shared_ptr<Skill> Clone() const override;
    void SetUpData(const std::vector<Infos::SkillData>& datas) override;
    void CallCollision(Bullet& bullet, const engine::Collision& collision) override;

    int32_t boundingCnt = 2;
    float ratio = 0.5f;
};

// ---- extra bullets ----

// Fires bulletCnt extra bullets' worth of copies of each bullet as it starts; every stack adds one, every
// release takes one back. The copies are the bullet's children and carry none of these skills.
class Skill_ExtraBullets : public Skill_BulletTransform {
public:
    void SetUpData(const std::vector<Infos::SkillData>& datas) override;
    void CallCountingType() override;
    bool IsReleaseSkill() override;
    bool SpawnsBullets() const override { return true; }

    int32_t bulletCnt = 1;

protected:
    // A copy of bullet where it is, with its damage record, registered as its child; none when it
    // cannot be made.
    static Bullet* Extra(Bullet& bullet);
    // The flat side axis of the bullet's flight (zero for a bullet without a direction).
    static engine::Vector3 Side(const Bullet& bullet);
    // The side offset, in steps of the spacing, of the i-th of n extra bullets in a row centred on the
    // fired bullet's line.
    static float Lane(int i, int n);
    // The offset of the fired bullet itself in that row.
    static float OwnLane(int n);
    static void Move(Bullet& bullet, const engine::Vector3& by);
    static void Turn(Bullet& bullet, float degrees);
};

// Copies extras from a held skill into a fresh copy, the skill's count of extra bullets included.
#define KORVANE_EXTRA_BULLETS(Class)                                                                       \
    KORVANE_BULLET_SKILL_NAME(Class)                                                                       \
    std::shared_ptr<Skill> Clone() const override {                                                       \
        return CloneWith<Class>([](Class& copy, const Class& from) { copy.bulletCnt = from.bulletCnt; }); \
    }                                                                                                      \
    void CallInit(Bullet& bullet) override;

// Pairs turned ±30/i degrees for i = 1 to bulletCnt, from where the bullet is.
class Skill_DiagonalBullet : public Skill_ExtraBullets {
    KORVANE_EXTRA_BULLETS(Skill_DiagonalBullet)
};
// A row of bulletCnt + 1 parallel bullets 0.2 apart centred on the fired one's line, each with the damage
// lowered once by ratio.
class Skill_ForwardBullet : public Skill_ExtraBullets {
    KORVANE_BULLET_SKILL_NAME(Skill_ForwardBullet)
    std::shared_ptr<Skill> Clone() const override;
    void SetUpData(const std::vector<Infos::SkillData>& datas) override;
    void CallInit(Bullet& bullet) override;
    float ratio = 0.3f;
};
// bulletCnt bullets flying backwards in the forward row's places; the fired bullet stays as it is.
class Skill_RearBullet : public Skill_ExtraBullets {
    KORVANE_EXTRA_BULLETS(Skill_RearBullet)
};
// Pairs turned ±90 degrees, spaced 0.5 along the flight.
class Skill_SideBullet : public Skill_ExtraBullets {
    KORVANE_EXTRA_BULLETS(Skill_SideBullet)
};
#undef KORVANE_EXTRA_BULLETS

// ---- piercing and support ----

// The bullet passes through monsters, losing ratio of its damage at each.
class Skill_PiercingShot : public Skill_BulletTransform {
    KORVANE_BULLET_SKILL_NAME(Skill_PiercingShot)
    std::shared_ptr<Skill> Clone() const override;
    void SetUpData(const std::vector<Infos::SkillData>& datas) override;
    void CallInit(Bullet& bullet) override;
    float ratio = 0.33f;
};

// A critical hit on a monster may bring a support bullet from the robot: the chance grows with the
// stacks, up to three.
class Skill_SupportAttack : public Skill_BulletTransform {
    KORVANE_BULLET_SKILL_NAME(Skill_SupportAttack)
    std::shared_ptr<Skill> Clone() const override;
    void SetUpData(const std::vector<Infos::SkillData>& datas) override;
    void CallCountingType() override;
    void CallCollision_After(Bullet& bullet, const engine::Collision& collision) override;
    // The chance (percent) at the current stacks.
    float Chance() const;

    static constexpr const char* kPrefabPath = "Prefabs/Effect/A_Effect_SupportAttack_1";
    static constexpr float kLifeTime = 5;

    float ratio = 2;
    float bulletSpeed = 60;
    std::array<float, 3> ratios = {15, 30, 60};  // percent for 1, 2 and 3 stacks
};
