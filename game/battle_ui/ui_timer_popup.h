#pragma once
// The revive offer shown when the robot falls with no revive left in the stage run: a five-second
// countdown on real time (the battle is paused), revive by a rewarded ad or by paying core, or give up.
// The driver supplies what reviving and giving up do; exactly one of them runs.
#include <string_view>
#include <vector>

#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "game/ui/qelt_button.h"
#include "game/ui/ui_base.h"

class UITimerPopUp : public UIBase {
    KORVANE_COMPONENT(UITimerPopUp, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UITimerPopUp>& f);
    static constexpr std::string_view path = "UI/UITimerPopup";
    static constexpr float kCountSeconds = 5;
    static constexpr int kReviveCore = 15;
    static constexpr float kToastSeconds = 1.5f;

    engine::Ref<engine::Text> titleText, countText, msgText;
    Action okAction;                                             // revive
    Action cancelAction;                                         // give up
    std::vector<engine::Ref<engine::SceneObject>> blockButtons;  // shown while a choice is being answered
    engine::Ref<Qelt_Button> button_Ok, button_Core, button_Cancel;
    bool isClicked = false;

    // The popup over the interface root, counting down; the battle's current popup. Without its template
    // the run cannot wait on it, so cancel runs at once.
    static UITimerPopUp* Create(Action ok, Action cancel);

    // Watch an ad: a rewarded one revives, any other end gives up.
    void OnClickOk();
    // Pay the core: a paid revive; a refused or unanswered payment gives up. With too little core a toast
    // says so and the countdown goes on.
    void OnClickCore();
    // Give up, also when the countdown runs out.
    void OnClickCancel();

    void OnCreated() override;

private:
    engine::Routine TimerRoutine();
    void ShowBlockers(bool shown);
    // Runs the action (once for the popup), then closes.
    void Finish(Action action);
};
