#pragma once
// The management character's pick-a-slot panel: six rewards shown in six slots; one tap turns the tapped
// slot into a reward drawn from the six, flies it to the centre and grants it. From stage 5 on, once per
// run, a rewarded ad opens a richer copy of the panel (cores and gold) for one more pick.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/data/data_enums.h"

class AnimateUI;
class UIBattleEvent;

class Management_Cash : public engine::Behaviour {
    KORVANE_COMPONENT(Management_Cash, engine::Behaviour)

public:
    using CashRewardType = Infos::CashRewardType;
    using Reward = std::pair<CashRewardType, int>;
    static void DeclareFields(engine::FieldTable<Management_Cash>& f);
    static constexpr int kAdFromStage = 5;
    static constexpr const char* kHealSkill = "Skill_HealingPack";

    engine::Ref<UIBattleEvent> uiParent;
    std::vector<engine::Ref<engine::Image>> elementIcons;
    std::vector<engine::Ref<engine::Text>> elementTexts;
    std::vector<engine::Ref<engine::Button>> slotButtons;  // each with its own AnimateUI
    engine::Ref<engine::Transform> selectSlotParent;
    engine::Ref<engine::SceneObject> slotParentAni;
    engine::Ref<AnimateUI> slotParnetAnimate;
    engine::Ref<engine::Button> closePanel;  // closes the container
    engine::Ref<engine::Button> adButton;
    std::string coreSprite, coinSprite;
    bool isAdCopy = false;
    engine::Ref<Management_Cash> adCopy;  // made by the first panel, hidden until the ad is rewarded

    std::vector<std::string> randSkills;  // the random skills of the preview
    std::vector<Reward> rewards;

    // "X" and the value with thousands separators ("X1,234"; 0 gives "X").
    static std::string ValueText(int value);

    void OnClickButton(int idx);
    void OnClickAd();
    void OnCompleteAni();
    // Shows one reward; an empty name draws a random skill for a Skill_Rand reward (kept in randSkills).
    void SetUpElement(const Reward& reward, engine::Image* icon, engine::Text* text,
                      const std::string& skillName);
    void ApplyElement(const Reward& reward, const std::string& skillName);

protected:
    void OnCreated() override;
    void OnStart() override;

private:
    // False, logged, when the chapter has no row.
    bool BuildRewards();
    void SetSlotsInteractable(bool on);
    engine::Routine PickRoutine(engine::Ref<engine::Button> slot, Reward reward, std::string skillName);
    bool picked_ = false;
};
