/*
 * Drives the end of a run as one chain. Create builds the panel and calls Init, which works out
 * the mission counts, records progress and fills the texts. Once the mission update has answered,
 * or at once when there are no counts, LevelBarRoutine animates the experience and awaits
 * ItemRoutine, which lists the items and starts FillRoutine, and that one unlocks the confirm
 * controls. The steps share chapter_ and clearStage_, set by Init, and rewardItems, filled by
 * ItemRoutine. Neither a failed mission update nor a failed grant keeps the player from leaving.
 */
#include "game/battle_ui/ui_reward_panel.h"

#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "game/account/pending_reward.h"
#include "game/account/player_info.h"
#include "game/battle/drop_item_setter.h"
#include "game/battle/play_manager.h"
#include "game/data/item_manager.h"
#include "game/data/table_support.h"
#include "game/framework/game_manager.h"
#include "game/skills/skill_spell.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/reward_panel.h"
#include "game/ui/ui_popup.h"

using Managers::PlayManager;
using Managers::PlayType;

namespace {

// Gives 0 for the normal chapter mode and 1 for the hard one, which picks the matching half of the
// clear records. Other modes give -1, and MissionCounts and RecordProgress read a negative value
// as "no chapter progress here".
int ChapterMode(PlayType playType) {
    return playType == PlayType::BasicNormalMode ? 0 : playType == PlayType::BasicHardMode ? 1 : -1;
}

}  // namespace

void UIRewardPanel::DeclareFields(engine::FieldTable<UIRewardPanel>& f) {
    // The strings are the keys the members are bound under, odd spellings included. Renaming a
    // member does not rename its key.
    f.Add("chpaterText", &UIRewardPanel::chpaterText)
        .Add("clearStageText", &UIRewardPanel::clearStageText)
        .Add("allClearTextObject", &UIRewardPanel::allClearTextObject)
        .Add("buttonImage", &UIRewardPanel::buttonImage)
        .Add("confrimButton", &UIRewardPanel::confrimButton)
        .Add("rankFillImage", &UIRewardPanel::rankFillImage)
        .Add("rankPercentText", &UIRewardPanel::rankPercentText)
        .Add("userLevelText", &UIRewardPanel::userLevelText)
        .Add("userLevelSlider", &UIRewardPanel::userLevelSlider)
        .Add("levelPercentText", &UIRewardPanel::levelPercentText)
        .Add("rewardItemParent", &UIRewardPanel::rewardItemParent)
        .Add("scrollRect", &UIRewardPanel::scrollRect)
        .Add("emptyText", &UIRewardPanel::emptyText)
        .Add("itemInfoPopup", &UIRewardPanel::itemInfoPopup)
        .Add("itemElement", &UIRewardPanel::itemElement)
        .Add("itemElementParent", &UIRewardPanel::itemElementParent)
        .Add("itemRetainCycle", &UIRewardPanel::itemRetainCycle);
}

void UIRewardPanel::OnCreated() {
    // The area is an image, so the click comes from a button looked up on the same object; if
    // there is none, only confrimButton is wired. Both end in OnClickButton.
    if (engine::Image* area = buttonImage.get())
        if (auto* button = area->sceneObject()->GetComponent<engine::Button>())
            button->onClick.AddListener([this] { OnClickButton(); });
    if (Qelt_Button* button = confrimButton.get()) button->onClick.AddListener([this] { OnClickButton(); });
}

UIRewardPanel* UIRewardPanel::Create(int chapter, int clearStage, PlayType playType, bool allClearStage) {
    UIRewardPanel* panel = CreateStretched<UIRewardPanel>(path, nullptr);
    if (!panel) {
        engine::Debug::LogError("The run's result cannot be shown; back to the lobby");
        if (PlayManager* driver = PlayManager::FindExisting()) {
            driver->SetPauseTime(false);
            driver->DestoryAll();
        }
        Managers::GameManager::GetManager()->LoadLevel("LobbyScene", "");
        // The lobby load has already been requested when null is returned, so a caller must not go
        // on as if a panel were waiting for the player.
        return nullptr;
    }
    // Init can already start the level bar, and battlePopup is set only after it. Code reached
    // from Init must not expect battlePopup to be this panel.
    panel->Init(chapter, clearStage, playType, allClearStage);
    ui_support::SetShown(panel->allClearTextObject.get(), allClearStage);
    battlePopup = panel;
    return panel;
}

std::map<Infos::DailyMissionType, int> UIRewardPanel::MissionCounts(int killBoss, int killMonster,
                                                                    PlayType playType, int chapter) {
    using Infos::DailyMissionType;
    // Only counts above zero get an entry, so an empty map means there is nothing to send; Init
    // relies on that to skip the update.
    std::map<DailyMissionType, int> counts;
    if (killBoss > 0) counts[DailyMissionType::KillBoss] = killBoss;
    if (killMonster > 0) counts[DailyMissionType::KillMonster] = killMonster;
    const int mode = ChapterMode(playType);
    if (mode >= 0 && chapter >= 1 && chapter <= 5) {
        const DailyMissionType first =
            mode == 0 ? DailyMissionType::ChapterClear_1 : DailyMissionType::HardChapterClear_1;
        // Relies on the five chapter values of each mode being consecutive in the enum. Hard mode
        // with chapter 3 gives HardChapterClear_1 + 2; the range test above keeps a chapter
        // outside 1 to 5 from landing on an unrelated mission.
        counts[static_cast<DailyMissionType>(static_cast<int>(first) + chapter - 1)] = 1;
    }
    return counts;
}

// clearStage comes in as the stage the run had reached. For a run that was not fully cleared it
// goes out one lower through the reference, in every mode, and Init stores and shows that value.
void UIRewardPanel::RecordProgress(int chapter, int& clearStage, PlayType playType, bool allClearStage) {
    Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
    const Infos::User* user = account.user.get();
    const int mode = ChapterMode(playType);
    if (!user || mode < 0) {
        // With no user or no chapter mode there is no record to compare, but the stage still has
        // to be lowered for display.
        if (!allClearStage) clearStage -= 1;
        return;
    }
    const int clearedChapter =
        mode == 0 ? user->ClearInfo.ClearNormalChapter : user->ClearInfo.ClearHardChapter;
    const int clearedStage = mode == 0 ? user->ClearInfo.ClearNormalStage : user->ClearInfo.ClearHardStage;
    if (!allClearStage) {
        clearStage -= 1;  // the last stage actually finished
        // Only a better result in the chapter right after the last cleared one is sent. With
        // chapter 2 cleared and stage 4 recorded, losing on stage 7 of chapter 3 lowers the stage
        // to 6 and sends it, since 4 < 6; losing on stage 5 gives 4 and sends nothing.
        if (chapter == clearedChapter + 1 && clearedStage < clearStage)
            Infos::PendingReward::SendClear(account, mode, chapter, clearStage, false);
        return;
    }
    // A full clear is sent with stage 0 and the flag set, and only when the chapter is above the
    // last cleared one, so replaying an old chapter sends nothing.
    if (clearedChapter < chapter) Infos::PendingReward::SendClear(account, mode, chapter, 0, true);
}

void UIRewardPanel::Init(int chapter, int clearStage, PlayType playType, bool allClearStage) {
    isAllClear = allClearStage;
    PlayManager* driver = PlayManager::FindExisting();
    if (driver) driver->SetPauseTime(true);
    if (engine::Image* area = buttonImage.get()) {
        ui_support::SetShown(area, true);
        // The area stays visible but takes no taps, and the button below is hidden, until
        // FillRoutine ends. An earlier confirm would tear the battle down before ItemRoutine had
        // listed and sent the items.
        area->raycastTarget = false;
    }
    ui_support::SetShown(confrimButton.get(), false);
    if (rankFillImage) rankFillImage->fillAmount = 0;

    // Without a driver the kills count as zero, so only the chapter entry can remain.
    const auto missions = MissionCounts(driver ? driver->KillBossCount : 0,
                                        driver ? driver->KillMonsterCount : 0, playType, chapter);
    // Has to come before the stage is stored and shown, because it lowers the local clearStage of
    // a lost run.
    RecordProgress(chapter, clearStage, playType, allClearStage);
    chapter_ = chapter;
    clearStage_ = clearStage;
    if (chpaterText) chpaterText->text = std::to_string(chapter);
    if (clearStageText) clearStageText->text = std::to_string(clearStage);

    if (missions.empty()) {
        StartLevelBar();
        return;
    }
    // The counts are the account's; the panel goes on whether or not the backend takes them.
    engine::Ref<UIRewardPanel> self(this);
    // The answer may come after the panel is gone, so the callback holds a Ref and tests it
    // instead of capturing this.
    auto next = [self] {
        if (self) self->StartLevelBar();
    };
    Infos::PlayerInfo::Get().UpdateDailyMissionCount(missions, next, next);
}

void UIRewardPanel::StartLevelBar() {
    // Lets the bar start once per panel. A second start would run ItemRoutine again and send a
    // second grant.
    if (levelBarStarted_) return;
    levelBarStarted_ = true;
    StartRoutine(LevelBarRoutine(), "LevelBarRoutine");
}

void UIRewardPanel::ShowLevelPercent() {
    engine::Slider* slider = userLevelSlider.get();
    if (!slider || !levelPercentText) return;
    const float span = slider->maxValue() - slider->minValue();
    // Dividing by maxValue gives the filled share because LevelBarRoutine sets ranges that start
    // at 0. A value of 80 in a range of 150 shows 53%, the fraction being cut off; an empty range
    // shows 0% instead of dividing by zero.
    const int percent = span > 0 ? static_cast<int>(slider->value() / slider->maxValue() * 100) : 0;
    levelPercentText->text = std::to_string(percent) + "%";
}

void UIRewardPanel::ShowMaxLevel(int level) {
    if (userLevelText) userLevelText->text = std::to_string(level);
    if (engine::Slider* slider = userLevelSlider.get()) {
        // The range collapses to nothing, for which ShowLevelPercent would print 0%. The label is
        // therefore written directly here, and ShowLevelPercent must not run afterwards.
        slider->SetRange(0, 0);
        slider->SetValue(0);
    }
    if (levelPercentText) levelPercentText->text = kMaxLevelText;
}

engine::Routine UIRewardPanel::LevelBarRoutine() {
    Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
    // Read once and passed on to ItemRoutine, so the bar, the log line and the granted item all
    // use the same amount.
    const int exp = account.GetClearUserLevelExp(chapter_, clearStage_);
    int level = account.CalculationUserLevel();
    if (userLevelText) userLevelText->text = std::to_string(level);
    const Infos::User* user = account.user.get();
    // The experience reaches the account once, with the grant; the bar only shows it.
    const auto lastLevel = [&account](int at) {
        return account.GetUserLevelExp(at + 1) <= account.GetUserLevelExp(at);
    };
    // A level counts as the last one when the next threshold is not higher than its own. Leaving
    // here also keeps the span computed below above zero. The items are still listed and granted.
    if (!user || account.IsMaxLevel() || lastLevel(level)) {
        ShowMaxLevel(level);
        co_await ItemRoutine(exp);
        co_return;
    }
    const int old = user->UserLevel;
    int capped = old + exp;
    // Only the bar's target goes through this check; exp itself goes on to ItemRoutine unchanged.
    account.MaxLevelCheck(capped);
    const float low = static_cast<float>(account.GetUserLevelExp(level));
    const float high = static_cast<float>(account.GetUserLevelExp(level + 1));
    engine::Slider* slider = userLevelSlider.get();
    float maximum = high - low;
    if (slider) {
        // The slider works relative to the current level. With thresholds 100 and 250 and 180
        // experience held, the range is 0 to 150 and the bar starts at 80.
        slider->SetRange(0, maximum);
        slider->SetValue(static_cast<float>(old) - low);
    }
    ShowLevelPercent();
    co_await engine::WaitForEndOfFrame();
    float start = static_cast<float>(old) - low;
    float end = static_cast<float>(capped) - low;
    float step = 1;
    float t = 0;
    while (t <= 1) {
        t += engine::Time::unscaledDeltaTime() * step;
        const float v = engine::Mathf::Lerp(start, end, t);
        // The span is full, so the level rises and the remainder carries over. In the example
        // above, a gain of 120 makes end 200; at 150 the level goes up and 50 is left for the next
        // span. A gain that exactly fills the span leaves 0, and the new level starts empty.
        // Several levels are taken one span per pass.
        if (v >= maximum && v <= end) {
            level += 1;
            if (lastLevel(level)) {
                ShowMaxLevel(level);
                break;
            }
            // Each further level fills faster: the first span runs at a pace of one second, the
            // next at half a second, then a third.
            step += 1;
            // What is left past the filled span; taking off the frame's overshoot too would end the bar
            // short of the level reached.
            end -= maximum;
            maximum = static_cast<float>(account.GetUserLevelExp(level + 1) - account.GetUserLevelExp(level));
            if (slider) slider->SetRange(0, maximum);
            if (userLevelText) userLevelText->text = std::to_string(level);
            start = 0;
            t = 0;
        }
        if (slider) slider->SetValue(v);
        ShowLevelPercent();
        co_await engine::WaitForEndOfFrame();
    }
    co_await ItemRoutine(exp);
}

// One line a run, what the account is about to be paid: the drops by item (parts by their model).
void UIRewardPanel::LogRunResult(PlayManager* driver, int gold, int exp) const {
    // Called before ItemRoutine adds the gold and experience items, so those appear only in their
    // own fields. The map merges equal names and sorts them: use items add up their amounts, so
    // stacks of 3 and 4 are logged as 7, while other items count one each.
    std::map<std::string, int64_t> drops;
    for (const ItemPtr& item : rewardItems) {
        if (!item) continue;
        if (const auto* use = item->Get<Infos::UseItem>())
            drops[Infos::NameOf(use->ItemID)] += item->itemValue;
        else
            drops[item->itemName] += 1;
    }
    std::string listed;
    for (const auto& [name, count] : drops)
        listed += (listed.empty() ? "" : ",") + name + ":" + std::to_string(count);
    engine::Debug::Log("Run result chapter=" + std::to_string(chapter_) + " stage=" + std::to_string(clearStage_) +
                       " allClear=" + (isAllClear ? "1" : "0") +
                       " kills=" + std::to_string(driver ? driver->KillMonsterCount : 0) +
                       " gold=" + std::to_string(gold) + " exp=" + std::to_string(exp) +
                       " drops=" + listed);
}

engine::Routine UIRewardPanel::ItemRoutine(int exp) {
    Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
    PlayManager* driver = PlayManager::FindExisting();
    rewardItems.clear();
    // Takes a copy of the list, so adding gold and experience below does not change the driver's
    // own.
    if (driver && driver->ItemSetter) rewardItems = driver->ItemSetter->DropInvenItems;
    const int gold = driver ? driver->GetTotalCoin() : 0;
    LogRunResult(driver, gold, exp);
    const auto addUseItem = [&](Infos::UseItemType type, Infos::ItemID id, int64_t value) {
        Infos::UseItemInfo* info =
            account.UseitemInfos ? account.UseitemInfos->FindUseItemInfo(type) : nullptr;
        // A missing info is still handed on; only an item that could not be created is left out of
        // the list and the grant.
        if (auto item = Infos::ItemManager::UseItem_Create(false, info, id, value))
            rewardItems.push_back(std::move(item));
    };
    if (gold > 0) addUseItem(Infos::UseItemType::Gold, Infos::ItemID::Value_ACC_N_Gold, gold);
    if (exp > 0) addUseItem(Infos::UseItemType::UserLevelExp, Infos::ItemID::Value_ACC_N_EXP, exp);
    // Judged after gold and experience are added, so the empty text shows only for a run that
    // earned nothing at all.
    ui_support::SetShown(emptyText.get(), rewardItems.empty());

    engine::Ref<UIRewardPanel> self(this);
    // The loop is suspended between slots, so it walks a copy that later changes to the member
    // cannot disturb. At the default 0.3 seconds, five drops plus gold and experience take 2.1
    // seconds.
    for (const ItemPtr& item : std::vector<ItemPtr>(rewardItems)) {
        RewardSlotElement::CreateRewardSlot(rewardItemParent.get(), item, [self](const ItemPtr& tapped) {
            if (self) self->OnClickElement(tapped);
        });
        if (scrollRect) scrollRect->SetVerticalNormalizedPosition(0);
        co_await engine::WaitForSecondsRealtime(itemRetainCycle);
    }

    // Started rather than awaited, so the confirm controls unlock about a second later whether or
    // not the grant has been answered.
    StartRoutine(FillRoutine(), "FillRoutine");
    // Sends the whole list, gold and experience included, in one call after the last slot is
    // shown. The empty braces do nothing on success.
    Infos::PendingReward::SendGrant(account, rewardItems, {}, [self] {
        // Kept on the device; the next start sends it again.
        if (self)
            UIToastMessage::Create(self->transform(),
                                   UITextTool::Get().GetUIText(Infos::UIText::REWARD_RETRY), kToastSeconds,
                                   true);
    });
    // Runs as soon as the grant has been handed over, without waiting for its answer.
    if (driver) driver->SetEndGame();
}

engine::Routine UIRewardPanel::FillRoutine() {
    float t = 0;
    while (true) {
        t += engine::Time::unscaledDeltaTime();
        const float v = engine::Mathf::Lerp(0, kRankFillEnd, t);
        if (rankPercentText) rankPercentText->text = std::to_string(static_cast<int>(v * 100)) + "%";
        if (rankFillImage) rankFillImage->fillAmount = v;
        // Tested after the texts are written, so the pass that crosses one second still draws its
        // value before the routine ends.
        if (t > 1) break;
        co_await engine::WaitForEndOfFrame();
    }
    // Undoes the lock set in Init; from here on either control leads to OnClickButton.
    if (buttonImage) buttonImage->raycastTarget = true;
    ui_support::SetShown(confrimButton.get(), true);
}

void UIRewardPanel::OnClickButton() {
    Skill_Spell::ClearList();
    if (PlayManager* driver = PlayManager::FindExisting()) {
        // The pause set by Init is lifted before the battle is torn down and the lobby loads.
        // Without a driver only the load is left to do.
        driver->SetPauseTime(false);
        driver->DestoryAll();
    }
    Managers::GameManager::GetManager()->LoadLevel("LobbyScene", "");
}

void UIRewardPanel::OnClickElement(const ItemPtr& item) {
    if (!item) return;
    const auto* use = dynamic_cast<const Infos::UseItem*>(item.get());
    const Infos::UseItemInfo* useInfo = use ? use->info() : nullptr;
    // The experience entry has no detail view. Returning before the old slot is removed leaves an
    // open popup as it was.
    if (useInfo && useInfo->useItemType == Infos::UseItemType::UserLevelExp) return;
    engine::Transform* parent = itemElementParent.get();
    // Clears the slot of the previous tap so the popup shows one item. Counting down keeps the
    // remaining indices valid even if a child leaves the list at once.
    if (parent)
        for (int i = parent->childCount() - 1; i >= 0; --i)
            engine::Destroy(parent->GetChild(i)->sceneObject());
    ItemElement* slot = ItemElement::Create(parent, itemElement.get(), item, nullptr);
    if (slot) slot->sceneObject()->SetActive(true);
    ItemInfoPopup* popup = itemInfoPopup.get();
    if (!popup) return;
    // The popup reads the item from the slot just made. Items that are neither use items nor robo
    // parts get a slot but no popup text.
    if (use)
        popup->SetUpPopupUseItemInfo(slot);
    else if (item->itemType == Infos::ItemType::RoboPart)
        popup->SetUpPopupRoboPartInfo(slot, nullptr, false, true);
}
