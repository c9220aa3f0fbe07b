#pragma once
// The skill choice, a panel of the event container: the robot's offers as icon buttons, the chosen
// offer's icon, name and description, and a confirm button that takes it. With no offers it says so
// and the container closes itself after three real seconds.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/ui/graphic.h"
#include "game/battle_ui/skill_element.h"
#include "game/skills/skill_ctrl.h"

class UIBattleEvent;

class SelectSkill : public engine::Behaviour {
    KORVANE_COMPONENT(SelectSkill, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<SelectSkill>& f);
    static constexpr float kNoOfferSeconds = 3;

    engine::Ref<UIBattleEvent> uiParent;
    engine::Ref<engine::Text> text_lv;
    engine::Ref<engine::Transform> elementGrid;
    engine::Ref<SkillElement> elementProto;
    engine::Ref<engine::Transform> selectImage;
    engine::Ref<engine::Image> image_SelectSkill;
    engine::Ref<engine::Text> text_SelectSkill, selectskill_Title;
    engine::Ref<engine::Button> confirmButton;  // calls OnClickSkillSelect

    std::shared_ptr<SkillCtrl> skillCtrl;
    std::optional<DropSkill> selectSkill;
    std::vector<engine::Ref<SkillElement>> skillElements;

    void OnClickSkillElement(DropSkill dropSkill);
    void OnClickSkillSelect();

protected:
    void OnCreated() override;
    void OnStart() override;

private:
    void CloseContainer(float delay);
};
