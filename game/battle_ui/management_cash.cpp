/*
 * Runs a pick-one-of-several reward panel from preview to grant. Starting it makes the hidden ad
 * copy, loads the reward row for the chapter and stage, fills the slots and opens them after the
 * intro; a tap then draws a reward, and a routine flies the slot, grants the reward and offers
 * either the ad or the close button. The random skills drawn for the preview are kept in
 * randSkills, and the pick chooses from that list. The copy runs this same code with isAdCopy set,
 * which selects its own reward table and stops it from making a copy or offering an ad itself.
 */
#include "game/battle_ui/management_cash.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/rect_transform.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "game/account/player_info.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/event_panel_support.h"
#include "game/battle_ui/ui_battle_event.h"
#include "game/data/reward_tables.h"
#include "game/skills/skill_ctrl.h"
#include "game/skills/skill_data_setter.h"
#include "game/ui/animate_ui.h"
#include "game/ui/fill_parent.h"
#include "game/ui/ui_base.h"

namespace {

using Managers::PlayManager;
using Reward = Management_Cash::Reward;
using Kind = Infos::CashRewardType;

// The row of a chapter: the lists are read by position, the index being the chapter itself.
template <class Row>
const Row* ChapterRow(const std::vector<Row>& rows, int chapter) {
    // A chapter outside the list, negative ones included, gives null rather than a neighbouring
    // row, and BuildRewards turns that into a closed panel.
    return chapter >= 0 && chapter < static_cast<int>(rows.size()) ? &rows[static_cast<size_t>(chapter)]
                                                                   : nullptr;
}

}  // namespace

void Management_Cash::DeclareFields(engine::FieldTable<Management_Cash>& f) {
    f.Add("uiParent", &Management_Cash::uiParent)
        .Add("elementIcons", &Management_Cash::elementIcons)
        .Add("elementTexts", &Management_Cash::elementTexts)
        .Add("slotButtons", &Management_Cash::slotButtons)
        .Add("selectSlotParent", &Management_Cash::selectSlotParent)
        .Add("slotParentAni", &Management_Cash::slotParentAni)
        .Add("slotParnetAnimate", &Management_Cash::slotParnetAnimate)
        .Add("closePanel", &Management_Cash::closePanel)
        .Add("adButton", &Management_Cash::adButton)
        .Add("coreSprite", &Management_Cash::coreSprite)
        .Add("coinSprite", &Management_Cash::coinSprite)
        .Add("isAdCopy", &Management_Cash::isAdCopy);
}

std::string Management_Cash::ValueText(int value) {
    // Widened before the sign is dropped, because the lowest int has no positive counterpart in
    // int.
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    // Commas go in from the right, so the positions still to come do not shift: 1234567 gets one
    // at 4, then one at 1, giving "1,234,567". Three digits or fewer start at 0 or below and get
    // none. The sign is added afterwards, so -1500 reads "X-1,500".
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    if (value == 0) digits.clear();
    return std::string("X") + (value < 0 ? "-" : "") + digits;
}

void Management_Cash::OnCreated() {
    // The index is captured by value for each button; OnClickButton uses it for the icon and text
    // lists too, so the three lists must be in the same order.
    for (size_t i = 0; i < slotButtons.size(); ++i)
        if (slotButtons[i])
            slotButtons[i]->onClick.AddListener([this, i] { OnClickButton(static_cast<int>(i)); });
    if (adButton) adButton->onClick.AddListener([this] { OnClickAd(); });
    if (closePanel) closePanel->onClick.AddListener([this] { battle_ui::CloseContainer(uiParent.get()); });
}

void Management_Cash::OnStart() {
    // The copy is cloned before this panel fills its slots or moves one, so it begins with an
    // untouched layout.
    if (!isAdCopy) {
        if (auto* sound = sceneObject()->GetComponent<engine::AudioSource>()) sound->SetEnabled(false);
        engine::SceneObject* copy = engine::Instantiate(sceneObject(), transform()->parent(), false);
        copy->SetActive(false);
        if (auto* rect = copy->rectTransform()) ui_support::FillParent(rect);
        copy->transform()->SetLocalScale({1, 1, 1});
        copy->transform()->SetLocalPosition({0, 0, 0});
        adCopy = copy->GetComponent<Management_Cash>();
        // This must be set before the copy's own OnStart runs, or the copy would clone itself
        // again and read the ordinary reward tables.
        if (adCopy) adCopy->isAdCopy = true;
    }
    ui_support::SetShown(closePanel.get(), false);
    ui_support::SetShown(adButton.get(), false);
    // The slots stay shut until OnCompleteAni, so a tap during the intro cannot draw a reward.
    SetSlotsInteractable(false);
    if (!BuildRewards()) {
        battle_ui::CloseContainer(uiParent.get());
        return;
    }
    // The empty name makes each Skill_Rand entry draw its skill here, which fills randSkills for
    // the later pick. The shortest of the three lists sets how many slots are filled.
    for (size_t i = 0; i < rewards.size() && i < elementIcons.size() && i < elementTexts.size(); ++i)
        SetUpElement(rewards[i], elementIcons[i].get(), elementTexts[i].get(), "");
    // The slots open when their intro has played; without an intro, at once.
    if (slotParnetAnimate && slotParnetAnimate->introAnimation.Get("Management_Cash")) {
        engine::Ref<Management_Cash> self(this);
        // The callback is set before the animation starts, and it holds a Ref that it tests, since
        // the panel may be gone by the time the intro ends.
        slotParnetAnimate->endAction = [self] {
            if (self) self->OnCompleteAni();
        };
        slotParnetAnimate->PlayAnimation();
    } else {
        OnCompleteAni();
    }
}

// Picks the table in a fixed order: the ad copy's first, then the one for stage 1, then the one
// for the other stages. Without a play manager, chapter 0 of the mid-stage table is used. A row
// that is found fills six entries, so an empty list means that the table or the row is missing.
bool Management_Cash::BuildRewards() {
    const PlayManager* driver = PlayManager::FindExisting();
    const Infos::Total_Reward* table = Infos::PlayerInfo::Get().Total_Reward.get();
    const int chapter = driver ? driver->chapter : 0;
    rewards.clear();
    if (table && isAdCopy) {
        if (const auto* row = ChapterRow(table->cash_SpecicalReward, chapter))
            rewards = {{Kind::Core, row->core1}, {Kind::Core, row->core2}, {Kind::Core, row->core3},
                       {Kind::Gold, row->gold1}, {Kind::Gold, row->gold2}, {Kind::Gold, row->gold3}};
    } else if (table && driver && driver->stage == 1) {
        if (const auto* row = ChapterRow(table->cash_FirstReward, chapter))
            rewards = {{Kind::Gold, row->gold1}, {Kind::Gold, row->gold2}, {Kind::Gold, row->gold3},
                       {Kind::Gold, row->gold4}, {Kind::Gold, row->gold5}, {Kind::Gold, row->gold6}};
    } else if (table) {
        if (const auto* row = ChapterRow(table->cash_MidReward, chapter))
            rewards = {{Kind::Gold_Exp, row->gold_exp1},     {Kind::Gold_Exp, row->gold_exp2},
                       {Kind::Gold_Exp, row->gold_exp3},     {Kind::Skill_Rand, row->skill_rand1},
                       {Kind::Skill_Rand, row->skill_rand2}, {Kind::Skill_Heal, row->skill_heal}};
    }
    if (rewards.empty()) {
        engine::Debug::LogError("The management panel has no reward row for chapter " +
                                std::to_string(chapter) + ": it closes");
        return false;
    }
    return true;
}

void Management_Cash::SetSlotsInteractable(bool on) {
    for (const engine::Ref<engine::Button>& slot : slotButtons)
        if (slot) slot->interactable = on;
}

void Management_Cash::OnCompleteAni() {
    // An intro that ends after a pick must not open the slots again.
    if (!picked_) SetSlotsInteractable(true);
}

// Serves both the preview and the pick. The preview passes an empty name and lets a skill be
// drawn; the pick passes the name it has already chosen, so the slot shows the same skill that
// ApplyElement grants.
void Management_Cash::SetUpElement(const Reward& reward, engine::Image* icon, engine::Text* text,
                                   const std::string& skillName) {
    switch (reward.first) {
        case Kind::Gold:
        case Kind::Gold_Exp:
        case Kind::Core:
            if (text) text->text = ValueText(reward.second);
            if (icon) icon->sprite = reward.first == Kind::Core ? coreSprite : coinSprite;
            return;
        case Kind::Skill_Rand:
        case Kind::Skill_Heal: {
            std::string name = skillName;
            if (reward.first == Kind::Skill_Heal) {
                name = kHealSkill;
            } else if (name.empty()) {
                // A second random skill of the preview is drawn among the others.
                const PlayManager* driver = PlayManager::FindExisting();
                SkillDataSetter* skills = driver ? driver->SkillDataSetter.get() : nullptr;
                // The skills already drawn go in with the request. A non-null skills implies a
                // driver, so reading the chapter from it needs no further test.
                const Infos::SkillInfo* drawn =
                    skills ? skills->GetSelectDropRandSkill(Infos::SkillDropType::All, driver->chapter,
                                                            driver->CurrentPlayType, randSkills)
                           : nullptr;
                if (drawn) {
                    name = drawn->skillName;
                } else {
                    engine::Debug::LogError(
                        "The management panel has no random skill to show: a healing pack");
                    name = kHealSkill;
                }
                // The healing pack used as a fallback is recorded as well, so randSkills gains one
                // name for each Skill_Rand entry previewed.
                randSkills.push_back(name);
            }
            battle_ui::ShowSkill(name, icon, text);
            if (icon) icon->sceneObject()->SetName(name);
            return;
        }
    }
}

// Grants exactly one reward. Gold and experience go to the running battle and skills to the robot,
// while cores go straight to the player's account and so need neither.
void Management_Cash::ApplyElement(const Reward& reward, const std::string& skillName) {
    PlayManager* driver = PlayManager::FindExisting();
    SkillCtrl* skills = battle_ui::RobotSkills(uiParent.get());
    switch (reward.first) {
        case Kind::Gold:
            if (driver) driver->SetBattleDropCoin(reward.second);
            return;
        case Kind::Gold_Exp:
            // One amount serves for both arguments: a reward of 50 passes 50 and 50.
            if (driver) driver->PlayerAddGoldExp(reward.second, reward.second);
            return;
        case Kind::Core:
            Infos::PlayerInfo::Get().AddCurrency("CO", reward.second);
            return;
        case Kind::Skill_Rand:
        case Kind::Skill_Heal:
            if (skills)
                skills->AddSkill(reward.first == Kind::Skill_Heal ? std::string(kHealSkill) : skillName);
            return;
    }
}

void Management_Cash::OnClickButton(int idx) {
    // One pick per panel: a second tap before the flight takes nothing.
    if (picked_ || rewards.empty() || idx < 0 || idx >= static_cast<int>(slotButtons.size()) ||
        !slotButtons[idx])
        return;
    // Set before anything else happens, and not cleared again here: it blocks further taps and
    // also keeps a late OnCompleteAni from opening the slots.
    picked_ = true;
    SetSlotsInteractable(false);
    engine::Random& random = engine::Random::Game();
    // The draw is independent of the tapped slot: any of the entries can come up, whatever that
    // slot previewed. Using the result as an index relies on Range leaving out its upper bound.
    const Reward drawn = rewards[static_cast<size_t>(random.Range(0, static_cast<int>(rewards.size())))];
    std::string name;
    // A random skill is chosen among those the preview showed, so the player never wins a skill
    // that was not on display, except the healing pack when the list is empty.
    if (drawn.first == Kind::Skill_Rand)
        name = randSkills.empty()
                   ? std::string(kHealSkill)
                   : randSkills[static_cast<size_t>(random.Range(0, static_cast<int>(randSkills.size())))];
    engine::Image* icon = idx < static_cast<int>(elementIcons.size()) ? elementIcons[idx].get() : nullptr;
    engine::Text* text = idx < static_cast<int>(elementTexts.size()) ? elementTexts[idx].get() : nullptr;
    SetUpElement(drawn, icon, text, name);
    engine::Ref<engine::Button> slot = slotButtons[idx];
    // The slot changes parent before the routine starts, because the routine reads its local
    // position as the start of the flight and takes the new parent's origin as the goal.
    if (selectSlotParent) slot->transform()->SetParent(selectSlotParent.get(), true);
    StartRoutine(PickRoutine(slot, drawn, name), "PickRoutine");
}

// The parameters are taken by value because the routine goes on after OnClickButton has returned
// and its locals are gone.
engine::Routine Management_Cash::PickRoutine(engine::Ref<engine::Button> slot, Reward reward,
                                             std::string skillName) {
    const engine::Vector3 start = slot->transform()->localPosition();
    for (float t = 0;;) {
        // Unscaled time keeps the flight going while game time is stopped. The factor 3 makes it
        // last about a third of a second: at 60 frames per second t grows by 0.05 a frame.
        t += engine::Time::unscaledDeltaTime() * 3;
        if (t > 1) break;
        slot->transform()->SetLocalPosition(engine::Vector3::Lerp(start, engine::Vector3::zero(), t));
        co_await engine::WaitForFrame();
        // The slot may have been destroyed during the wait, so it is tested before the next use.
        if (!slot) co_return;
    }
    // The loop leaves once t passes 1 without placing the slot, so the last bit of the way is set
    // here.
    slot->transform()->SetLocalPosition(engine::Vector3::zero());
    if (auto* animate = slot->sceneObject()->GetComponent<AnimateUI>()) animate->PlayAnimation();
    // Granted before the pause and before either button appears, so the panel cannot be closed by
    // its button with the reward still pending.
    ApplyElement(reward, skillName);
    co_await engine::WaitForSecondsRealtime(1);
    const PlayManager* driver = PlayManager::FindExisting();
    // The ad needs all of these: this is the first panel, no replay used in this run, stage 5 or
    // later, and a copy to open. Otherwise the close button is shown instead.
    const bool adOffered =
        !isAdCopy && driver && driver->adReplayCount <= 0 && driver->stage >= kAdFromStage && adCopy;
    if (adOffered) {
        ui_support::SetShown(adButton.get(), true);
    } else if (closePanel) {
        closePanel->transform()->SetAsLastSibling();
        ui_support::SetShown(closePanel.get(), true);
    }
}

void Management_Cash::OnClickAd() {
    // The button is switched off with the first tap, so one offer cannot request two ads.
    if (!adButton || !adButton->interactable) return;
    adButton->interactable = false;
    // The replay counts at once, before the ad's answer: the copy is offered once a run whatever comes.
    if (PlayManager* driver = PlayManager::FindExisting()) driver->adReplayCount += 1;
    // The answer can come much later, so both callbacks hold a Ref and do nothing once the panel
    // is gone.
    engine::Ref<Management_Cash> self(this);
    battle_ui::ShowRewardedAd(
        [self] {
            if (!self) return;
            // The copy takes over inside the same container, which therefore stays open; an ad
            // that was not rewarded closes the container instead.
            if (Management_Cash* copy = self->adCopy.get()) copy->sceneObject()->SetActive(true);
            self->sceneObject()->SetActive(false);
        },
        [self] {
            if (self) battle_ui::CloseContainer(self->uiParent.get());
        });
}
