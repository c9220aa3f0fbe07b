#pragma once
// The battle's pause menu: the stage in play, the skills the robot owns (a tap shows the skill's name
// and description in a tooltip beside its icon), resume, and back to the lobby (the run is lost). It
// pauses the battle while it is open.
#include <string>
#include <string_view>

#include "engine/core/rect_transform.h"
#include "engine/ui/graphic.h"
#include "game/ui/qelt_button.h"
#include "game/ui/ui_base.h"

class Skill;

class UIBattleOption : public UIBase {
    KORVANE_COMPONENT(UIBattleOption, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UIBattleOption>& f);
    static constexpr std::string_view path = "UI/UIBattleOption";
    // The icon grid's columns: icons in the last two open their tooltip to the left.
    static constexpr int kGridColumns = 5;
    static constexpr int kRightOpeningColumns = 3;

    engine::Ref<engine::Transform> hasSkillParent;
    engine::Ref<engine::SceneObject> skillElement;  // icon template: a button with an image and a child text
    engine::Ref<engine::SceneObject> toolTip;       // its own text sizes it
    engine::Ref<engine::Text> toolTipTitleText, toolTipContentText;
    engine::Ref<engine::Text> currentStageText;
    engine::Ref<Qelt_Button> playButton, homeButton, soundButton;
    Action closeAction;  // runs once the menu has closed

    // The menu over the interface root for the driver's stage counter (one ahead of the stage in play);
    // the battle's current popup. None, logged, without its template.
    static UIBattleOption* Create(int stage, Action closeAction);

    void OnClickPlayButton();
    // Asks first: the run's rewards are lost.
    void OnClickHomeButton();
    void OnClickSoundButton() {}
    // Places the tooltip beside the icon and shows the skill's texts.
    void ShowToolTip(engine::RectTransform* icon, const std::string& skillName);

    using UIBase::Close;
    void Close() override;

    void OnCreated() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    void AddSkillIcon(const Skill& skill);
};
