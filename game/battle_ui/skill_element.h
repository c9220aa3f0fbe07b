#pragma once
// One offer button of the skill choice: the skill's icon, and a click that hands back the offer (or, in
// the ranked rest stage's form, the skill's name).
#include <functional>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/data/skill_infos.h"
#include "game/skills/skill_ctrl.h"

class SkillElement : public engine::Behaviour {
    KORVANE_COMPONENT(SkillElement, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<SkillElement>& f) {
        f.Add("button", &SkillElement::button).Add("image", &SkillElement::image);
    }

    DropSkill dropSkill;
    std::string skillName;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> image;  // the skill's icon

    // A shown copy of prototype under parent, with the offer's icon; a click calls onClick with the offer.
    static SkillElement* CloneElement(const SkillElement* prototype, engine::Transform* parent,
                                      const DropSkill& dropSkill, std::function<void(DropSkill)> onClick);
    // The same keyed by a skill's name.
    static SkillElement* CloneElement(const SkillElement* prototype, engine::Transform* parent,
                                      const std::string& skillName, std::function<void(std::string)> onClick);
    // Clicks the button, as a tap would.
    void OnClick();

private:
    static SkillElement* Clone(const SkillElement* prototype, engine::Transform* parent,
                               const std::string& name);
};

namespace battle_ui {
// The scene's skill record of that name; none (logged) without a registry or such a record.
Infos::SkillInfo* FindSkillRecord(const std::string& name);
// The skill's localised name and description: the record's own text rows, or the skill texts by its
// name when the registry has not attached them.
std::string SkillNameText(const Infos::SkillInfo* record, const std::string& name);
std::string SkillDescText(const Infos::SkillInfo* record, const std::string& name);
}  // namespace battle_ui
