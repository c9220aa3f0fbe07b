/*
 * Turns the robot's DropSkillList into buttons and gives the confirmed offer back to its
 * SkillCtrl. OnStart clones a button for each offer and clicks the first, so a choice normally
 * stands from the beginning. A click runs OnClickSkillElement, which stores the offer in
 * selectSkill and fills the detail texts; the confirm button takes what is stored there and closes
 * the container. The container's player must be set before OnStart, which reads it once.
 */
#include "game/battle_ui/select_skill.h"

#include <utility>

#include "engine/core/log.h"
#include "game/battle_ui/ui_battle_event.h"
#include "game/robot/robo_player.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/ui_base.h"

namespace {

// The same skill with another DropCount is a different offer.
bool SameOffer(const DropSkill& a, const DropSkill& b) {
    return a.DropCount == b.DropCount && a.SkillName == b.SkillName;
}

}  // namespace

void SelectSkill::DeclareFields(engine::FieldTable<SelectSkill>& f) {
    f.Add("uiParent", &SelectSkill::uiParent)
        .Add("text_lv", &SelectSkill::text_lv)
        .Add("elementGrid", &SelectSkill::elementGrid)
        .Add("elementProto", &SelectSkill::elementProto)
        .Add("selectImage", &SelectSkill::selectImage)
        .Add("image_SelectSkill", &SelectSkill::image_SelectSkill)
        .Add("text_SelectSkill", &SelectSkill::text_SelectSkill)
        .Add("selectskill_Title", &SelectSkill::selectskill_Title)
        .Add("confirmButton", &SelectSkill::confirmButton);
}

void SelectSkill::OnCreated() {
    if (confirmButton) confirmButton->onClick.AddListener([this] { OnClickSkillSelect(); });
}

void SelectSkill::CloseContainer(float delay) {
    if (UIBattleEvent* container = uiParent.get()) container->Close(delay);
}

void SelectSkill::OnStart() {
    RoboPlayer* robot = uiParent ? uiParent->player.get() : nullptr;
    skillCtrl = robot ? robot->skillCtrl : nullptr;
    if (!robot) engine::Debug::LogError("The skill choice has no robot");
    if (text_lv)
        text_lv->text = UITextTool::Get().GetUIText(Infos::UIText::LVUP) + " " +
                        std::to_string(robot ? robot->BattleLevel : 0);
    // A missing robot ends here too, as skillCtrl is then null. The text set above is replaced, so
    // the level stays on show only when there are offers.
    if (!skillCtrl || skillCtrl->DropSkillList.empty()) {
        if (text_lv) text_lv->text = UITextTool::Get().GetUIText(Infos::UIText::NONESKILL);
        ui_support::SetShown(selectImage.get(), false);
        CloseContainer(kNoOfferSeconds);
        return;
    }
    // A copy, so the loop does not depend on DropSkillList staying unchanged while the buttons are
    // made. A clone that fails is left out of skillElements.
    const std::vector<DropSkill> offers = skillCtrl->DropSkillList;
    for (const DropSkill& offer : offers)
        if (SkillElement* element =
                SkillElement::CloneElement(elementProto.get(), elementGrid.get(), offer,
                                           [this](DropSkill d) { OnClickSkillElement(d); }))
            skillElements.push_back(element);
    // The first button made, not whatever else the grid may hold.
    if (!skillElements.empty() && skillElements.front()) skillElements.front()->OnClick();
}

void SelectSkill::OnClickSkillElement(DropSkill dropSkill) {
    // A repeated click on the current offer changes nothing. Offers equal in name and count share
    // the first matching button.
    if (selectSkill && SameOffer(*selectSkill, dropSkill)) return;
    if (skillElements.empty()) return;
    SkillElement* chosen = nullptr;
    for (const engine::Ref<SkillElement>& element : skillElements)
        if (element && SameOffer(element->dropSkill, dropSkill)) {
            chosen = element.get();
            break;
        }
    if (!chosen) {
        engine::Debug::LogError("The skill choice has no button for " + dropSkill.SkillName);
        return;
    }
    if (selectImage) ui_support::AttachAt(selectImage.get(), chosen->transform());
    // Stored only once a button is found, so a failed lookup keeps the earlier choice.
    selectSkill = dropSkill;
    const Infos::SkillInfo* record = battle_ui::FindSkillRecord(dropSkill.SkillName);
    if (text_SelectSkill) text_SelectSkill->text = battle_ui::SkillDescText(record, dropSkill.SkillName);
    if (selectskill_Title) selectskill_Title->text = battle_ui::SkillNameText(record, dropSkill.SkillName);
    // SkillElement::Clone has already set the button's sprite from the record, so it is reused
    // here.
    if (image_SelectSkill) image_SelectSkill->sprite = chosen->image ? chosen->image->sprite : "";
}

void SelectSkill::OnClickSkillSelect() {
    // Taken once: a second press, or a press after the close began, only closes.
    if (std::optional<DropSkill> taken = std::exchange(selectSkill, std::nullopt); taken && skillCtrl)
        skillCtrl->SelectDropSkill(*taken);
    // Closes even when nothing was chosen; a zero delay also ends a delayed close still waiting.
    CloseContainer(0);
}
