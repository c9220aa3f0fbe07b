#pragma once
// The battle scene's registry: one prototype per implemented row of the skill table, made by class name,
// and the random offer roll. The rows belong to the account's table; each new battle scene registers them
// again and resets their offer counts.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/battle/play_type.h"
#include "game/data/skill_infos.h"

class Skill;

class SkillDataSetter {
public:
    SkillDataSetter() = default;
    virtual ~SkillDataSetter();
    SkillDataSetter(const SkillDataSetter&) = delete;
    SkillDataSetter& operator=(const SkillDataSetter&) = delete;

    // The registry of the battle in play, or none.
    static SkillDataSetter* Current();

    // Registers the account's skill table.
    virtual void Init();
    // Registers table: every implemented row whose class exists gets its texts and a prototype; a row
    // without a class is logged and left out, so it is never offered.
    void Init(Infos::SkillInfos& table);

    // The registered row of that name; none, logged, when there is none.
    virtual Infos::SkillInfo* FindSkill(const std::string& name);
    // The same without the log.
    Infos::SkillInfo* FindRegistered(const std::string& name) const;

    // One random row for an offer by the battle's play type; none, logged, when no row qualifies (callers
    // take none as no offer).
    Infos::SkillInfo* GetSelectDropRandSkill(Infos::SkillDropType dropType, int chapter);
    Infos::SkillInfo* GetSelectDropRandSkill(Infos::SkillDropType dropType, int chapter,
                                             Managers::PlayType playType);
    // The same among the rows not named in exclude: a second offer shown beside a first is another skill.
    Infos::SkillInfo* GetSelectDropRandSkill(Infos::SkillDropType dropType, int chapter, Managers::PlayType playType,
                                             const std::vector<std::string>& exclude);

    std::vector<Infos::SkillInfo*> skills;  // the implemented rows in table order
    std::unordered_map<std::string, Infos::SkillInfo*> findSkills;

private:
    void ForgetPrototypes();

    std::vector<std::shared_ptr<Skill>> prototypes_;
};
