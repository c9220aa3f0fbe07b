/*
 * Plays the end of a run as one routine: sounds, a wait, a fade to black, the caller's action, and
 * a fade back before closing. With the default times the action runs about 2.5 seconds after the
 * start and the whole takes about 3.5. The action and allClear are set by Create and must be there
 * before OnStart starts the routine.
 */
#include "game/battle_ui/ui_battle_fade.h"

#include <utility>

#include "engine/core/time.h"
#include "game/account/player_info.h"
#include "game/battle/play_manager.h"
#include "game/framework/sound_manager.h"

void UIBattleFade::DeclareFields(engine::FieldTable<UIBattleFade>& f) {
    f.Add("target", &UIBattleFade::target)
        .Add("allClear", &UIBattleFade::allClear)
        .Add("waitForSecond", &UIBattleFade::waitForSecond)
        .Add("lerpTime", &UIBattleFade::lerpTime)
        .Add("maxAlpha", &UIBattleFade::maxAlpha);
}

UIBattleFade* UIBattleFade::Create(Action after, bool allClear) {
    UIBattleFade* fade = CreateStretched<UIBattleFade>(path, nullptr);
    if (!fade) {
        if (after) after();
        return nullptr;
    }
    fade->after = std::move(after);
    fade->allClear = allClear;
    battlePopup = fade;
    return fade;
}

void UIBattleFade::OnStart() {
    StartRoutine(FadeRoutine(), "FadeRoutine");
}

engine::Routine UIBattleFade::FadeRoutine() {
    // Lets game time run again in case the run ended in a pause; the fade itself does not depend
    // on it.
    if (Managers::PlayManager* driver = Managers::PlayManager::FindExisting()) driver->SetPauseTime(false);
    Managers::SoundManager* sound = Managers::SoundManager::GetManager();
    sound->StopBGM();
    using Voice = Managers::SoundManager::PilotActionTypes;
    if (allClear)
        sound->PlaySound("S_Ui_Clear_1", Managers::SoundManager::SoundTypes::UI, 0.7f);
    else
        sound->PlaySound("S_Ui_Dead_1", Managers::SoundManager::SoundTypes::UI, 1);
    if (const auto& pilot = Infos::PlayerInfo::Get().currentPilot)
        sound->PlayPilotVoice(allClear ? Voice::Pilot_Clear : Voice::Pilot_Dead, pilot->PilotName(), 1);

    co_await engine::WaitForSecondsRealtime(waitForSecond);
    co_await Lerp(0, maxAlpha);
    // Runs while the screen is covered, so what it opens is uncovered by the fade back.
    if (Action action = std::move(after)) action();
    co_await Lerp(maxAlpha, 0);
    Close();
}

engine::Routine UIBattleFade::Lerp(float fromAlpha, float toAlpha) {
    const engine::Color from(0, 0, 0, fromAlpha), to(0, 0, 0, toAlpha);
    float timer = 0;
    while (timer < lerpTime) {
        // Time is added before drawing, so the first frame is already past the start: with
        // lerpTime 1 and frames of 0.25 seconds the ratios are 0.25, 0.5, 0.75 and 1. A lerpTime
        // of zero skips the loop and leaves the colour as it was.
        timer += engine::Time::unscaledDeltaTime();
        if (target) target->color = engine::Color::Lerp(from, to, timer / lerpTime);
        co_await engine::WaitForEndOfFrame();
    }
}
