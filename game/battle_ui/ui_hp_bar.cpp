/*
 * Shows hit points on one class in two forms, told apart by whether slider is set. A hit writes
 * the front widget at once and starts a routine that drags the trailing one after it. The trail
 * and the refill share one handle, fadeFillRoutine, and every operation that starts a routine or
 * sets both sliders stops the old one first, so two routines never move the same bar.
 */
#include "game/battle_ui/ui_hp_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/battle/play_manager.h"
#include "game/framework/utility_tool.h"
#include "game/ui/ui_base.h"

namespace battle_ui {

// Written as !(full > 0) so that a NaN full is caught too, which full <= 0 would let through. 30
// of 120 gives 0.25; the result is not clamped, so 120 of 100 gives 1.2.
float HpRatio(float current, float full) {
    if (!(full > 0) || !std::isfinite(current)) {
        engine::Debug::LogError("A hit-point bar was given " + std::to_string(current) + " of " +
                                std::to_string(full) + "; it shows 0");
        return 0;
    }
    return current / full;
}

}  // namespace battle_ui

namespace {

// The cast drops the fraction, so 99.9 reads "99" and a unit with 0.7 left reads "0".
std::string WholeHp(float current) {
    return std::isfinite(current) ? std::to_string(static_cast<long long>(current)) : "0";
}

}  // namespace

void UIHpBar::DeclareFields(engine::FieldTable<UIHpBar>& f) {
    f.Add("fill", &UIHpBar::fill)
        .Add("fadeFill", &UIHpBar::fadeFill)
        .Add("slider", &UIHpBar::slider)
        .Add("fadeSlider", &UIHpBar::fadeSlider)
        .Add("hpText", &UIHpBar::hpText)
        .Add("elementSprites", &UIHpBar::elementSprites)
        .Add("elementIcon", &UIHpBar::elementIcon)
        .Add("bossSerialNumber", &UIHpBar::bossSerialNumber);
}

UIHpBar* UIHpBar::Create(std::string_view path, float current, float full) {
    Managers::PlayManager* driver = Managers::PlayManager::FindExisting();
    engine::Transform* parent = driver ? driver->battleHpBarParent.get() : nullptr;
    if (!parent) {
        engine::Debug::LogError("No hit-point bar parent for \"" + std::string(path) + "\"");
        return nullptr;
    }
    UIHpBar* bar = UIBase::Instantiate<UIHpBar>(path, parent);
    if (!bar) return nullptr;
    bar->transform()->SetLocalScale(engine::Vector3::one());
    // These hold the values at creation; Hit_HpBar works from its arguments and does not update
    // them.
    bar->fullhp = full;
    bar->currentHp = current;
    return bar;
}

UIHpBar* UIHpBar::CreatePlayerHpBar(float current, float full) {
    UIHpBar* bar = Create(playerPath, current, full);
    if (bar && bar->hpText) bar->hpText->text = WholeHp(current);
    return bar;
}

UIHpBar* UIHpBar::CreateMonsterHpBar(float current, float full) {
    return Create(monsterPath, current, full);
}

UIHpBar* UIHpBar::CreateMonsterHpBar(float current, float full, Infos::ElementType element) {
    UIHpBar* bar = CreateMonsterHpBar(current, full);
    if (!bar || element == Infos::ElementType::None) return bar;
    engine::Image* icon = bar->elementIcon.get();
    // The element's value less one is the index, so value 1 takes the first sprite. The icon is
    // shown only if a sprite was set; otherwise it stays as the template has it.
    if (ui_support::ShowSpriteAt(icon, bar->elementSprites, static_cast<long long>(element) - 1,
                                 "The monster bar's element icon"))
        ui_support::SetShown(icon, true);
    return bar;
}

void UIHpBar::Hit_HpBar(float current, float full) {
    const float ratio = battle_ui::HpRatio(current, full);
    // A newer hit takes over from where the trailing widget stands; two fades would pull it both ways.
    StopRoutine(fadeFillRoutine);
    if (IsFloating()) {
        if (hpText) hpText->text = WholeHp(current);
        if (fill) fill->fillAmount = ratio;
    } else {
        // IsFloating() being false means slider is set, so it needs no check here.
        slider->SetValue(ratio);
    }
    fadeFillRoutine = StartRoutine(TrailRoutine(ratio), "TrailRoutine");
}

void UIHpBar::Set_HitSlider(float current, float full, int serialNumber) {
    // A repeated call for the boss already shown changes nothing, so it does not disturb a running
    // trail. The initial -1 lets the first boss with any other number through.
    if (IsFloating() || serialNumber == bossSerialNumber) return;
    const float ratio = battle_ui::HpRatio(current, full);
    StopRoutine(fadeFillRoutine);  // the old boss's trail would pull the new boss's bar back
    for (engine::Slider* s : {slider.get(), fadeSlider.get()}) {
        if (!s) continue;
        // The values are ratios, so the top of the range becomes 1; the range is set before the
        // value so that the value is not held to the old limits.
        s->SetRange(s->minValue(), 1);
        s->SetValue(ratio);
    }
    bossSerialNumber = serialNumber;
}

void UIHpBar::UpdatePosition(const engine::Vector3& worldPoint) {
    if (!IsFloating()) return;
    transform()->SetPosition(UtilityTool::Get().GetScreenPosition(worldPoint));
}

void UIHpBar::Reset(float full) {
    if (IsFloating()) return;
    StopRoutine(fadeFillRoutine);
    // Brings the trailing slider level with the front one, as ResetRoutine moves both from a
    // single start value.
    if (fadeSlider) fadeSlider->SetValue(slider->value());
    fadeFillRoutine = StartRoutine(ResetRoutine(full), "ResetRoutine");
}

namespace {

// The widget a trailing fade moves: the fill's amount or the slider's value.
float TrailValue(engine::Image* image, engine::Slider* slider) {
    // The slider takes precedence, and SetTrailValue makes the same choice, so the widget read is
    // the one written.
    if (slider) return slider->value();
    return image ? image->fillAmount : 0;
}
void SetTrailValue(engine::Image* image, engine::Slider* slider, float value) {
    if (slider)
        slider->SetValue(value);
    else if (image)
        image->fillAmount = value;
}

}  // namespace

// One second of game time from where the trailing widget stands to the target.
engine::Routine UIHpBar::TrailRoutine(float target) {
    // Read once, before the first wait. If a trail from 1.0 to 0.6 is replaced halfway, the new
    // one starts at 0.8 rather than jumping.
    const float start = TrailValue(fadeFill.get(), fadeSlider.get());
    float t = 0;
    while (t <= 1) {
        co_await engine::WaitForFrame();
        t += engine::Time::deltaTime();
        // Capping t at 1 makes the last step land exactly on the target: a step from 0.98 to 1.03
        // writes the target itself, then the loop ends.
        SetTrailValue(fadeFill.get(), fadeSlider.get(), std::lerp(start, target, std::min(t, 1.0f)));
    }
}

engine::Routine UIHpBar::ResetRoutine(float target) {
    const float start = slider->value();
    float t = 0;
    while (t <= 1) {
        co_await engine::WaitForFrame();
        t += engine::Time::deltaTime();
        const float value = std::lerp(start, target, std::min(t, 1.0f));
        // The sliders are checked again every frame, since either may be gone after a wait.
        if (slider) slider->SetValue(value);
        if (fadeSlider) fadeSlider->SetValue(value);
    }
}
