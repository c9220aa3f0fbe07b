/*
 * Drives one spin of a prize wheel, from drawing its options to applying the winner. At start the
 * slots are filled and remembered in slots_ and a first stake is chosen; the toggles only change
 * that stake. The start button locks the inputs and launches a routine that turns the wheel in
 * fixed ticks, plays a short wobble, picks the slot nearest the pin and, after a pause, hands
 * option and stake to the PlayManager. The slots must be filled before the spin, and the winner is
 * measured only once the last angle is reached.
 */
#include "game/battle_ui/battle_roulette.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/account/player_info.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/ui_battle_event.h"
#include "game/data/stage_infos.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/animate_ui.h"
#include "game/ui/ui_base.h"

using engine::Vector3;

void BattleRoulette::DeclareFields(engine::FieldTable<BattleRoulette>& f) {
    f.Add("uiParent", &BattleRoulette::uiParent)
        .Add("elementsParent", &BattleRoulette::elementsParent)
        .Add("backBoard", &BattleRoulette::backBoard)
        .Add("pin", &BattleRoulette::pin)
        .Add("image_Select", &BattleRoulette::image_Select)
        .Add("image_SelectOffset", &BattleRoulette::image_SelectOffset)
        .Add("selectToggles", &BattleRoulette::selectToggles)
        .Add("toggleValues", &BattleRoulette::toggleValues)
        .Add("startButton", &BattleRoulette::startButton)
        .Add("closeButton", &BattleRoulette::closeButton)
        .Add("resultPanel", &BattleRoulette::resultPanel)
        .Add("resultCloseButton", &BattleRoulette::resultCloseButton)
        .Add("txt_optionName", &BattleRoulette::txt_optionName)
        .Add("txt_optionValue", &BattleRoulette::txt_optionValue)
        .Add("timeSlotAnim", &BattleRoulette::timeSlotAnim)
        .Add("timeSlotAnimUI", &BattleRoulette::timeSlotAnimUI)
        .Add("roulette", &BattleRoulette::roulette)
        .Add("angleSpd", &BattleRoulette::angleSpd)
        .Add("timeRatio", &BattleRoulette::timeRatio)
        .Add("fxSlope", &BattleRoulette::fxSlope);
}

void BattleRoulette::OnCreated() {
    if (startButton) startButton->onClick.AddListener([this] { OnClickStart(); });
    if (closeButton) closeButton->onClick.AddListener([this] { CloseContainer(); });
    if (resultCloseButton) resultCloseButton->onClick.AddListener([this] { CloseContainer(); });
    for (size_t i = 0; i < selectToggles.size(); ++i) {
        if (!selectToggles[i]) continue;
        const int value = i < toggleValues.size() ? toggleValues[i] : 0;
        selectToggles[i]->onValueChanged.AddListener([this, value](bool on) {
            if (on) OnClickToggle(value);
        });
    }
}

void BattleRoulette::OnStart() {
    ui_support::SetShown(image_Select.get(), false);
    ui_support::SetShown(resultPanel.get(), false);
    ui_support::SetShown(roulette.get(), false);
    if (!FillSlots()) {
        // Nothing to spin for: the container closes, and its after-action lets the battle go on.
        CloseContainer();
        return;
    }
    // The first stake counts even when the template has its toggle on already (no change, no report).
    if (!selectToggles.empty() && selectToggles.front()) {
        selectToggles.front()->SetIsOn(true);
        OnClickToggle(toggleValues.empty() ? 0 : toggleValues.front());
    }
}

bool BattleRoulette::FillSlots() {
    slots_.clear();
    const Infos::BattleRouletteInfos* table = Infos::PlayerInfo::Get().battleRouletteInfos.get();
    std::vector<const Infos::BattleOption*> drawn;
    int hidden = 0;
    const int count = elementsParent ? elementsParent->childCount() : 0;
    for (int i = 0; i < count; ++i) {
        engine::Transform* slot = elementsParent->GetChild(i);
        // The options already drawn go in so that the table can leave them out; with no table
        // every slot gets null and is hidden.
        const Infos::BattleOption* option = table ? table->GetRandBattleOption(drawn) : nullptr;
        // A hidden slot is not added to slots_, so it can never win. With 8 children and 6
        // options, 6 slots are kept and 2 hidden.
        if (!option) {
            slot->sceneObject()->SetActive(false);
            ++hidden;
            continue;
        }
        drawn.push_back(option);
        slot->sceneObject()->SetActive(true);
        const std::string display = UITextTool::Get().GetUIText(option->optionDisplayName);
        if (slot->childCount() > 0) {
            engine::Transform* picture = slot->GetChild(0);
            picture->sceneObject()->SetName(option->optionName);
            if (auto* image = picture->sceneObject()->GetComponent<engine::Image>())
                image->sprite = ui_support::SpriteName(option->sprite.path);
            if (picture->childCount() > 0)
                if (auto* text = picture->GetChild(0)->sceneObject()->GetComponent<engine::Text>()) text->text = display;
        }
        slot->sceneObject()->SetName(option->optionName);
        slots_.push_back({slot, option->optionName, display});
    }
    if (slots_.empty()) {
        engine::Debug::LogError("The start roulette has no battle option to show: it closes");
        return false;
    }
    if (hidden > 0)
        engine::Debug::LogWarning("The start roulette has " + std::to_string(count) + " slots but " +
                                  std::to_string(slots_.size()) + " battle options: " + std::to_string(hidden) +
                                  " slots hidden");
    return true;
}

void BattleRoulette::OnClickStart() {
    // The flag is never set back, so the panel spins once in its life.
    if (spinStarted_) return;
    spinStarted_ = true;
    // The stake is read only when the result is shown, so an unlocked toggle could still change it
    // during the spin.
    for (const engine::Ref<engine::Toggle>& toggle : selectToggles)
        if (toggle) toggle->interactable = false;
    if (closeButton) closeButton->interactable = false;
    if (startButton) startButton->interactable = false;
    ui_support::SetShown(image_Select.get(), false);
    StartRoutine(Spin(), "Spin");
}

float BattleRoulette::SpinSpeed(float t, float fxSlope, float angleSpd) {
    // With fxSlope 2 and angleSpd 3, t = 0 gives x = -1 and no turn, t = 0.25 gives x = -0.5 and
    // 0.75 × 3 = 2.25 degrees, and t = 0.5 gives the full 3. The max matters for steeper slopes:
    // with fxSlope 3, t = 1 gives x = 2 and a turn of 0 instead of a negative one.
    const float x = fxSlope * t - 1;
    return std::max(0.0f, 1 - x * x) * angleSpd;
}

engine::Routine BattleRoulette::Spin() {
    ui_support::SetShown(roulette.get(), true);
    if (backBoard) spinAngle_ = backBoard->localEulerAngles().z;
    // The spin counts whole ticks of real time; a tick's share of the clock is kSpinTick × timeRatio.
    int ticks = 0;
    double pending = 0;
    // At a timeRatio of 1 the clock reaches 1 after about 60 ticks, or one second, and the default
    // turns add up to about 120 degrees. A timeRatio of 2 halves both.
    auto spinTime = [&] { return static_cast<float>(ticks) * kSpinTick * timeRatio; };
    while (spinTime() < 1) {
        pending += engine::Time::unscaledDeltaTime();
        // A slow frame runs several ticks: 0.05 s makes three, and a remainder waits in pending.
        // The 1e-6 lets a tick through when rounding leaves pending just short. Testing the clock
        // here too keeps a long frame from turning the wheel past the end.
        while (spinTime() < 1 && pending + 1e-6 >= kSpinTick) {
            pending -= kSpinTick;
            spinAngle_ += SpinSpeed(spinTime(), fxSlope, angleSpd);
            ++ticks;
        }
        if (backBoard) backBoard->SetLocalEulerAngles({0, 0, spinAngle_});
        if (!(timeRatio > 0)) break;  // a clock that never runs would spin for ever
        co_await engine::WaitForEndOfFrame();
    }
    Settle();
    const Slot* won = NearestToPin();
    if (!won) {
        engine::Debug::LogError("The start roulette has no slot to stop on: it closes");
        CloseContainer();
        co_return;
    }
    winner_ = won->optionName;
    if (image_Select) {
        ui_support::AttachAt(image_Select.get(), won->slot.get());
        image_Select->SetLocalPosition({0, image_SelectOffset, 0});
        image_Select->SetLocalRotation(engine::Quaternion::identity());
        ui_support::SetShown(image_Select.get(), true);
    }
    // slots_ could be refilled during the wait below, so the slot is copied rather than kept as a
    // pointer into it.
    const Slot chosen = *won;
    co_await engine::WaitForSecondsRealtime(kResultDelay);
    ShowResult(chosen);
}

void BattleRoulette::Settle() {
    const float z = spinAngle_;
    // The animation objects receive raw pointers, so the clip is held in a member that outlives
    // this call.
    timeSlotClip_ = std::make_unique<engine::AnimationClip>();
    timeSlotClip_->SetName("TimeSlot");
    // For z = 120 the wheel goes through 120, 116, 121.5, 119 and back to 120 within 0.4 s. The
    // first and last keys are the spin's angle, so the wobble ends where the spin stopped.
    timeSlotClip_->SetCurve("", "Transform", "localEulerAngles.z",
                            engine::AnimationCurve({{0, z}, {0.1f, z - 4}, {0.24f, z + 1.5f}, {0.3f, z - 1}, {0.4f, z}}));
    if (timeSlotAnim) {
        // Also its default clip: the interface animation below plays the default and times it.
        timeSlotAnim->AddClip(timeSlotClip_.get(), "TimeSlot");
        timeSlotAnim->SetClip(timeSlotClip_.get());
        timeSlotAnim->Play("TimeSlot");
    }
    if (roulette) engine::Destroy(roulette.get());
    if (timeSlotAnimUI) {
        timeSlotAnimUI->introAnimation.Set(timeSlotClip_.get());
        timeSlotAnimUI->PlayAnimation();
    }
}

// Compares world positions with the pin, or with the origin when there is no pin. Slots whose
// transform is gone are skipped, and the stable sort gives a tie to the earlier slot. The result
// points into slots_ and holds only until that vector changes.
const BattleRoulette::Slot* BattleRoulette::NearestToPin() const {
    if (slots_.empty()) return nullptr;
    const Vector3 at = pin ? pin->position() : Vector3::zero();
    std::vector<const Slot*> order;
    for (const Slot& s : slots_)
        if (s.slot) order.push_back(&s);
    if (order.empty()) return nullptr;
    std::stable_sort(order.begin(), order.end(), [&](const Slot* a, const Slot* b) {
        return Vector3::Distance(a->slot->position(), at) < Vector3::Distance(b->slot->position(), at);
    });
    return order.front();
}

void BattleRoulette::ShowResult(const Slot& won) {
    ui_support::SetShown(resultPanel.get(), true);
    if (txt_optionName) txt_optionName->text = won.displayName;
    // A stake of 20 shows as "+20%" and 0 as "+0%"; a negative number brings its own minus sign.
    if (txt_optionValue) txt_optionValue->text = (optionValue >= 0 ? "+" : "") + std::to_string(optionValue) + "%";
    // The option takes effect here, as the panel appears, not when the player closes it.
    if (Managers::PlayManager* driver = Managers::PlayManager::FindExisting())
        driver->ApplyBattleOption(won.optionName, static_cast<float>(optionValue));
    else
        engine::Debug::LogError("The start roulette has no battle to apply " + won.optionName + " to");
}

void BattleRoulette::CloseContainer() {
    if (UIBattleEvent* container = uiParent.get()) container->Close();
}
