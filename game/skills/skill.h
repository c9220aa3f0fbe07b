#pragma once
// The skills a player collects in a run. A skill is a plain object (not a component), one class per skill,
// whose class name is its row's key in the skill table. Three families differ in when their work runs:
// spells act on the robot once when taken and are undone when released; bullet skills ride on every bullet
// the weapon fires (each bullet holds its own copy, so per-bullet state such as bounce counts lives in the
// copy; a bullet copied from a live one passes on every skill except the counting kind, which is what spawns
// the copies); dead-after skills run when a monster dies from the player's hit.
#include <memory>
#include <string>
#include <vector>

#include "game/combat/damage_info.h"
#include "game/data/data_enums.h"
#include "game/data/skill_infos.h"

namespace engine {
class Collider;
class SceneObject;
class Transform;
struct Collision;
}  // namespace engine
class Bullet;
class RoboPlayer;
class SkillCtrl;

enum class SkillType : int { BulletTransform = 0, Spell = 1, DeadAfter = 2, End = 3 };

class Skill {
public:
    using OverlapType = Infos::OverlapType;

    virtual ~Skill() = default;

    // A new object of T as the factory makes it: constructor defaults, then Init.
    template <class T>
    static std::shared_ptr<T> Make() {
        auto made = std::make_shared<T>();
        made->Init();
        return made;
    }

    // The family sets skillType; each class also sets SkillName to its own class name.
    virtual void Init() {}
    // One more stack of a held skill. Stacking skills override it to apply the stack.
    virtual void CallCountingType() { ++SkillCount; }
    // Takes one stack off; true when none is left. Overrides undo one stack's effect, then call this.
    virtual bool IsReleaseSkill();
    // An independent copy of this skill, with its row's data read.
    virtual std::shared_ptr<Skill> Clone() const = 0;
    // Reads the row's parameters by position; the base reads none.
    virtual void SetUpData(const std::vector<Infos::SkillData>& datas) { (void)datas; }

    // A new T carrying this skill's stacks, stacking rule, maximum and data, which it then reads.
    template <class T>
    std::shared_ptr<T> Clone() const {
        std::shared_ptr<T> copy = Make<T>();
        copy->SkillCount = SkillCount;
        copy->overlapType = overlapType;
        copy->SkillMaxCount = SkillMaxCount;
        copy->SkillDatas = SkillDatas;
        copy->SetUpData(copy->SkillDatas);
        return copy;
    }
    // Clone<T>, then extras(copy, *this) carries this skill's current values over, unless this is the
    // registry's prototype: a prototype never read its row, and the copy keeps the row's values.
    template <class T, class Extras>
    std::shared_ptr<T> CloneWith(Extras extras) const {
        std::shared_ptr<T> copy = Clone<T>();
        if (!madeFromRow) extras(*copy, static_cast<const T&>(*this));
        return copy;
    }

    std::string SkillName;             // the skill's class name, the key of its row
    SkillCtrl* SkillParent = nullptr;  // the container holding this copy
    int SkillCount = 1;                // stacks held
    int SkillMaxCount = 1;             // the row's maxOverlapCount
    SkillType skillType = SkillType::End;
    OverlapType overlapType = OverlapType::OnlyOne;
    std::vector<Infos::SkillData> SkillDatas;
    // Set by the registry on the prototype it makes from a table row, whose data were never read: a
    // copy takes nothing beyond Clone<T>'s fields from it. Clone<T> does not carry it over.
    bool madeFromRow = false;

protected:
    // The battle's robot with its stat model; none, said once per copy, once it is gone (the skill then
    // does nothing).
    RoboPlayer* RobotInPlay() const;

    // The value at position index of the row's data; a missing one logs SkillName + "_Data 없음" and keeps
    // fallback.
    float Data(const std::vector<Infos::SkillData>& datas, size_t index, float fallback) const;
    // The same for a value that must be above floor (a period, a count): one at or below it is logged
    // with the skill's and the field's names, and fallback is kept.
    float DataAbove(const std::vector<Infos::SkillData>& datas, size_t index, float fallback, float floor,
                    const char* field) const;

private:
    mutable bool robotGoneSaid_ = false;
};

// The root of the template at path in the bundle "effect"; none, logged with the skill's name, when it
// is not there.
engine::SceneObject* SkillEffectTemplate(const char* path, const std::string& skillName);

// A skill that changes the bullets it rides on; each hook runs on the bullet's own copy.
class Skill_BulletTransform : public Skill {
public:
    void Init() override { skillType = SkillType::BulletTransform; }
    // Nothing calls it; kept for the family's shape.
    virtual void CallPassive() {}
    // True for the skills that fire extra bullets when a bullet starts: a bullet's copies never carry
    // them, or every copy would spawn copies again.
    virtual bool SpawnsBullets() const { return false; }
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

// A skill run when a monster dies from the player's hit, with the monster and the killing record.
class Skill_DeadAfter : public Skill {
public:
    void Init() override { skillType = SkillType::DeadAfter; }
    virtual void DeadAfterSkill(engine::Transform* monster, const Infos::DamageInfoPtr& playerDamageInfo) {
        (void)monster;
        (void)playerDamageInfo;
    }
};
