/*
 * Turns a button press or the end of the countdown into one call of okAction or cancelAction.
 * isClicked is the latch they share: a choice sets it, which stops TimerRoutine and makes the
 * other handlers return early. Ad and payment answers arrive later through Finish, which clears
 * both actions, runs the chosen one and closes.
 */
#include "game/battle_ui/ui_timer_popup.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/text_format.h"
#include "engine/core/time.h"
#include "game/account/player_info.h"
#include "game/services/google_admob.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/ui_popup.h"

void UITimerPopUp::DeclareFields(engine::FieldTable<UITimerPopUp>& f) {
    f.Add("titleText", &UITimerPopUp::titleText)
        .Add("countText", &UITimerPopUp::countText)
        .Add("msgText", &UITimerPopUp::msgText)
        .Add("blockButtons", &UITimerPopUp::blockButtons)
        .Add("button_Ok", &UITimerPopUp::button_Ok)
        .Add("button_Core", &UITimerPopUp::button_Core)
        .Add("button_Cancel", &UITimerPopUp::button_Cancel);
}

void UITimerPopUp::OnCreated() {
    if (Qelt_Button* button = button_Ok.get()) button->onClick.AddListener([this] { OnClickOk(); });
    if (Qelt_Button* button = button_Core.get()) button->onClick.AddListener([this] { OnClickCore(); });
    if (Qelt_Button* button = button_Cancel.get()) button->onClick.AddListener([this] { OnClickCancel(); });
}

UITimerPopUp* UITimerPopUp::Create(Action ok, Action cancel) {
    UITimerPopUp* popup = CreateStretched<UITimerPopUp>(path, nullptr);
    if (!popup) {
        if (cancel) cancel();
        return nullptr;
    }
    if (popup->titleText) popup->titleText->text = UITextTool::Get().GetUIText(Infos::UIText::REVIVE_2);
    popup->ShowBlockers(false);
    // The actions are stored only after this, which works because the first pass starts at time 0
    // and cannot reach the cancel.
    popup->StartRoutine(popup->TimerRoutine(), "TimerRoutine");
    popup->okAction = std::move(ok);
    popup->cancelAction = std::move(cancel);
    battlePopup = popup;
    return popup;
}

engine::Routine UITimerPopUp::TimerRoutine() {
    float time = 0;
    while (true) {
        // Goes through OnClickCancel, so a choice already being answered is not overridden: that
        // call returns when isClicked is set.
        if (time > kCountSeconds) {
            OnClickCancel();
            co_return;
        }
        if (isClicked) co_return;
        time += engine::Time::unscaledDeltaTime();
        if (countText) countText->text = engine::Format("{0:0}", kCountSeconds - time);
        co_await engine::WaitForEndOfFrame();
    }
}

void UITimerPopUp::ShowBlockers(bool shown) {
    for (const engine::Ref<engine::SceneObject>& blocker : blockButtons)
        ui_support::SetShown(blocker.get(), shown);
}

void UITimerPopUp::Finish(Action action) {
    // The action is taken by value, so clearing both members does not destroy the one about to
    // run. A late second answer finds the popup closed and does nothing.
    if (isClosed()) return;
    okAction = nullptr;
    cancelAction = nullptr;
    if (action) action();
    Close();
}

void UITimerPopUp::OnClickOk() {
    if (isClicked) return;
    ShowBlockers(true);
    isClicked = true;
    engine::Ref<UITimerPopUp> self(this);
    // The answer can outlive the popup; the Ref then tests false and neither action runs.
    auto revive = [self] {
        if (self) self->Finish(self->okAction);
    };
    auto giveUp = [self] {
        if (self) self->Finish(self->cancelAction);
    };
    GoogleAdmob* ads = Infos::PlayerInfo::Get().googleAdmob.get();
    if (!ads) {
        engine::Debug::LogError("UITimerPopUp: no rewarded-ad service; the revive is given up");
        giveUp();
        return;
    }
    ads->AdsShow(revive, giveUp, true);
}

void UITimerPopUp::OnClickCore() {
    if (isClicked) return;
    ShowBlockers(true);
    isClicked = true;
    Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
    const Infos::User* record = account.GetUser();
    // Same as having at least kReviveCore: 15 core is enough, 14 is not.
    if (record && record->Core > kReviveCore - 1) {
        engine::Ref<UITimerPopUp> self(this);
        account.SubtractCurrency(
            "CO", kReviveCore,
            [self] {
                if (self) self->Finish(self->okAction);
            },
            [self] {
                if (self) self->Finish(self->cancelAction);
            });
        return;
    }
    UIToastMessage::Create(transform(), UITextTool::Get().GetUIText(Infos::UIText::NONE_CORE), kToastSeconds,
                           true);
    // The player may still watch the ad or give up: the blockers must not stay over the buttons.
    ShowBlockers(false);
    // Set and reset within one call, so TimerRoutine never sees it between frames and the
    // countdown keeps running.
    isClicked = false;
}

void UITimerPopUp::OnClickCancel() {
    if (isClicked) return;
    isClicked = true;
    Finish(cancelAction);
}
