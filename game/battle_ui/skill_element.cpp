/*
 * Makes skill buttons from a prototype and looks up the texts and record that describe a skill.
 * Both CloneElement forms go through Clone, which copies the prototype, fills in missing component
 * references and sets the icon; each form then stores its key on the copy and wires the click. The
 * lookups in battle_ui also serve other panels. The text helpers accept a null record, and a skill
 * without one still gets a button, with an empty icon.
 */
#include "game/battle_ui/skill_element.h"

#include "engine/core/log.h"
#include "engine/core/template.h"
#include "game/battle/play_manager.h"
#include "game/skills/skill_data_setter.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/ui_base.h"

namespace battle_ui {

Infos::SkillInfo* FindSkillRecord(const std::string& name) {
    Managers::PlayManager* driver = Managers::PlayManager::FindExisting();
    // The registry hangs on the PlayManager, so both must exist; callers have to expect null.
    SkillDataSetter* skills = driver ? driver->SkillDataSetter.get() : nullptr;
    if (!skills) {
        engine::Debug::LogError("No skill registry to find " + name + " in");
        return nullptr;
    }
    return skills->FindSkill(name);
}

std::string SkillNameText(const Infos::SkillInfo* record, const std::string& name) {
    if (record && record->Name_Entity) return record->Name_Entity->GetText();
    const Infos::UIText_Base* row = UITextTool::Get().GetUISkillNameText(name);
    // A skill found in neither source gives an empty string, not its raw name.
    return row ? row->GetText() : "";
}

std::string SkillDescText(const Infos::SkillInfo* record, const std::string& name) {
    if (record && record->Desc_Entity) return record->Desc_Entity->GetText();
    const Infos::UIText_Base* row = UITextTool::Get().GetUISkillDescText(name);
    return row ? row->GetText() : "";
}

}  // namespace battle_ui

SkillElement* SkillElement::Clone(const SkillElement* prototype, engine::Transform* parent,
                                  const std::string& name) {
    if (!prototype || !parent) {
        engine::Debug::LogError("A skill button for " + name + " has no " +
                                (prototype ? "parent" : "prototype"));
        return nullptr;
    }
    engine::SceneObject* made = engine::Instantiate(prototype->sceneObject(), parent);
    made->SetActive(true);
    ui_support::AttachAt(made->transform(), parent);
    auto* element = made->GetComponent<SkillElement>();
    // References already set on the copy win; the components on its own root are only the
    // fallback.
    if (!element->button) element->button = made->GetComponent<engine::Button>();
    if (!element->image) element->image = made->GetComponent<engine::Image>();
    const Infos::SkillInfo* record = battle_ui::FindSkillRecord(name);
    if (element->image) element->image->sprite = record ? ui_support::SpriteName(record->sprite.path) : "";
    return element;
}

SkillElement* SkillElement::CloneElement(const SkillElement* prototype, engine::Transform* parent,
                                         const DropSkill& dropSkill, std::function<void(DropSkill)> onClick) {
    SkillElement* element = Clone(prototype, parent, dropSkill.SkillName);
    if (!element) return nullptr;
    // Kept on the button because SelectSkill::OnClickSkillElement compares it to find the button
    // that belongs to an offer.
    element->dropSkill = dropSkill;
    // The offer is captured by value, since dropSkill is a reference that may be gone when the
    // click comes.
    if (element->button && onClick)
        element->button->onClick.AddListener([offer = dropSkill, onClick] { onClick(offer); });
    return element;
}

SkillElement* SkillElement::CloneElement(const SkillElement* prototype, engine::Transform* parent,
                                         const std::string& skillName,
                                         std::function<void(std::string)> onClick) {
    SkillElement* element = Clone(prototype, parent, skillName);
    if (!element) return nullptr;
    element->skillName = skillName;
    if (element->button && onClick)
        element->button->onClick.AddListener([skillName, onClick] { onClick(skillName); });
    return element;
}

void SkillElement::OnClick() {
    // Goes through the button's event, so a click made in code reaches the listeners added by
    // CloneElement; without a button nothing happens.
    if (button) button->onClick.Invoke();
}
