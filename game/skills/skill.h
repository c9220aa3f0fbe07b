#pragma once
// The skills a bullet carries. A skill is a plain object (not a component); the skill work builds the
// kinds on these bases. A bullet fired with skills holds its own copies (Skill::Clone), so per-bullet
// state such as bounce counts lives in the copy; a bullet copied from a live one passes on every skill
// except the counting kind, which is what spawns the copies.
#include <memory>
#include <string>

namespace engine {
class Collider;
struct Collision;
class Transform;
}  // namespace engine
namespace Infos {
class DamageInfo;
using DamageInfoPtr = std::shared_ptr<DamageInfo>;
}  // namespace Infos
class Bullet;

class Skill {
public:
    enum class OverlapType : int { None = 0, Counting = 1 };

    virtual ~Skill() = default;
    // An independent copy of this skill, as a bullet fired with it gets.
    virtual std::shared_ptr<Skill> Clone() const = 0;

    OverlapType overlapType = OverlapType::None;
    std::string SkillName;  // the skill's class name, the key of its record
    int SkillCount = 1;     // stacks held
};

// A skill that changes the bullets it rides on; each hook runs on the bullet's own copy.
class Skill_BulletTransform : public Skill {
public:
    virtual void CallInit(Bullet& bullet) { (void)bullet; }
    virtual void CallFrame(Bullet& bullet) { (void)bullet; }
    virtual void CallTrigger(Bullet& bullet, engine::Collider* other) {
        (void)bullet;
        (void)other;
    }
    virtual void CallCollision(Bullet& bullet, const engine::Collision& collision) {
        (void)bullet;
        (void)collision;
    }
    virtual void CallCollision_After(Bullet& bullet, const engine::Collision& collision) {
        (void)bullet;
        (void)collision;
    }
};

// Bounces the bullet from unit to unit; while it still bounces a hit does not kill the bullet.
class Skill_Bounding : public Skill_BulletTransform {
public:
    virtual bool EndBounding() const = 0;
};

// Bounces the bullet off walls; a bullet carrying it is not killed by a wall.
class Skill_BoundingWall : public Skill_BulletTransform {};

// A skill that acts where a monster the robot killed dies.
class Skill_DeadAfter : public Skill {
public:
    virtual void DeadAfterSkill(engine::Transform* monster, const Infos::DamageInfoPtr& playerDamageInfo) {
        (void)monster;
        (void)playerDamageInfo;
    }
};
