#pragma once
// The operator's panel: two skills offered, one drawn from each of the template's slot lists, their
// sides swapped at random. A pick takes the skill once, locks both offers, plays the chosen button's
// animation and closes the container a little later in real time.
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class SkillCtrl;
class UIBattleEvent;

class SupportPanel_Hana : public engine::Behaviour {
    KORVANE_COMPONENT(SupportPanel_Hana, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<SupportPanel_Hana>& f);

    engine::Ref<UIBattleEvent> uiParent;
    engine::Ref<engine::Image> selectImg_1, selectImg_2;
    engine::Ref<engine::Text> selectText_1, selectText_2;
    std::vector<engine::Ref<engine::Button>> buttons;  // left, right; each with an animator
    engine::Ref<engine::SceneObject> closePanel, closeText, hanaText;
    float closePanelShowTime = 0.5f;  // real seconds
    std::vector<std::string> slot1_SkillNames, slot2_SkillNames;

    std::string skill_1, skill_2;  // the left and the right offer
    SkillCtrl* skillCtrl = nullptr;

    // With the draw c (0 to 99): whether the first slot's skill stands on the left.
    static bool FirstSlotOnLeft(int c) { return c > 50; }

    void OnClickSkill_1() { Pick(0); }
    void OnClickSkill_2() { Pick(1); }

protected:
    void OnCreated() override;
    void OnStart() override;

private:
    void Pick(int side);
    bool picked_ = false;
};
