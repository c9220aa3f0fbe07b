#pragma once
// The spell family: applied to the robot once when taken, undone stack by stack when released. A release
// takes back what that stack gave: a per-stack spell undoes one stack; a switch, which a further stack does
// not strengthen, ends only with its last stack.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "game/skills/skill.h"

class RoboPlayer;
class SkillShield;
class SkillPanel;
class SkillSword;

class Skill_Spell : public Skill {
public:
    void Init() override { skillType = SkillType::Spell; }
    // Remembers the robot the first time; every override calls this first.
    virtual void ApplySkill(RoboPlayer* player) {
        if (!roboPlayer) roboPlayer = player;
    }
    // A hit on the robot, before it lands; a spell may replace the record.
    virtual void ApplyHitSkill(RoboPlayer* player, Infos::DamageInfoPtr& damageInfo) {
        (void)player;
        (void)damageInfo;
    }
    // Empties the shared object lists that exist; when a run ends.
    static void ClearList();

    RoboPlayer* roboPlayer = nullptr;
    bool DontAdd_Spell = false;  // applied but never held

    // Objects shared by every spell of a run; each list is made by the first spell that needs it. They
    // outlive scenes, so they hold handles: an entry whose object went tests false.
    inline static std::optional<std::vector<engine::Ref<SkillShield>>> shieldSkills;
    inline static std::optional<std::vector<engine::Ref<SkillPanel>>> panelSkills;
    inline static std::optional<std::vector<engine::Ref<SkillSword>>> swordSkills;

protected:
    // The release step for a switch: its effect ends, through undo, only when this is the last stack.
    template <class Undo>
    bool ReleaseSwitch(Undo undo) {
        if (SkillCount <= 1) undo();
        return Skill::IsReleaseSkill();
    }
};

// A part option that only counts while its skill is held: added once through apply, then spent.
template <class Apply>
void TransferOption(float& option, Apply apply) {
    if (option <= 0) return;
    apply(option);
    option = 0;
}

// Init names the class after its family's Init; Clone is the plain typed copy.
#define KORVANE_SPELL_NAME(Class)                   \
public:                                             \
    static constexpr const char* kName = #Class;    \
    void Init() override {                          \
        Skill_Spell::Init();                        \
        SkillName = kName;                          \
    }                                               \
    std::shared_ptr<Skill> Clone() const override { \
        return Skill::Clone<Class>();               \
    }

// The robot's stat model, or none before the spell was applied.
class RoboStatus;
RoboStatus* SpellStatus(const Skill_Spell& spell);
