// The account singleton's level, experience, chapter progress, language and new-mark operations.
#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "game/account/player_info.h"
#include "game/data/robo_static.h"
#include "game/data/table_support.h"

namespace Infos {

namespace {

using nlohmann::json;

// Has to stay in step with the text columns and with the range written out in SetUpLanguage's
// message.
constexpr int kLanguageCount = 19;

// The chapter and stage fields of a play type's progress: 0 normal, 1 hard; none for any other.
std::optional<std::pair<int*, int*>> ModeProgress(ClearInfo& info, int playType) {
    // The pointers lead into the given record, so writing through them changes the progress
    // itself. They are not kept across a request; the failure handlers ask for them again.
    if (playType == 0) return std::pair{&info.ClearNormalChapter, &info.ClearNormalStage};
    if (playType == 1) return std::pair{&info.ClearHardChapter, &info.ClearHardStage};
    return std::nullopt;
}

}  // namespace

// ---- account level ----

int PlayerInfo::CalculationUserLevel() {
    // The record's UserLevel holds the total experience, not the level; the overload turns that
    // total into a level. Without a record the level is 1.
    const User* record = GetUser();
    return record ? CalculationUserLevel(record->UserLevel) : 1;
}

std::optional<int> PlayerInfo::MaxLevelExp() const {
    if (!UserLevelInfos || UserLevelInfos->Entities_NeedExp.empty()) return std::nullopt;
    // The last row counts as the maximum, which needs the table to be sorted by rising experience.
    return UserLevelInfos->Entities_NeedExp.back().need_exp;
}

bool PlayerInfo::IsMaxLevel() {
    const User* record = GetUser();
    const std::optional<int> maximum = MaxLevelExp();
    // Without a loaded table there is no known maximum, so the answer is false and experience
    // keeps being added.
    return record && maximum && record->UserLevel >= *maximum;
}

void PlayerInfo::UpdateUserLevelExp(int chapter, int stage) {
    const User* record = GetUser();
    if (!record) return;
    // At the maximum the stage adds nothing, but the total is still sent.
    int total = record->UserLevel + (IsMaxLevel() ? 0 : GetClearUserLevelExp(chapter, stage));
    MaxLevelCheck(total);
    UpdateUserTitleData({{std::string(PlayerDataKey::UserLevel), std::to_string(total)}},
                        [self = engine::Ref<PlayerInfo>(this), total] {
                            User* saved = self ? self->GetUser() : nullptr;
                            if (!saved) return;
                            // Has to come before the new total is stored, because it compares the
                            // old experience with the new.
                            self->LevelUpCheck(saved->UserLevel, total);
                            saved->UserLevel = total;
                        });
}

void PlayerInfo::LevelUpCheck(int beforeExp, int afterExp) {
    const int before = CalculationUserLevel(beforeExp);
    const int after = CalculationUserLevel(afterExp);
    // A check without a level-up leaves a reward that is still due (reached in battle, say) due.
    if (before >= after) return;
    // While an earlier reward is still due, the levels add up: one gained in battle and two more
    // later give 3. Once nothing is due, the old count is stale and is replaced.
    levelUpCount = IsShowUIUserLevelPopUp ? levelUpCount + (after - before) : after - before;
    IsShowUIUserLevelPopUp = true;
    // Without a lobby screen the flag and the count stay set, and a later AfterLevelUp pays for
    // all the levels together.
    if (LobbyUI) AfterLevelUp(LobbyUI, afterExp);
}

void PlayerInfo::AfterLevelUp(UILobby* uiLobby, int afterExp) {
    // The flag lets a due reward be paid once; a second call finds it cleared and returns.
    if (!IsShowUIUserLevelPopUp) return;
    // A negative value asks for the experience the record holds now. LevelUpCheck passes the new
    // total itself, since its callers store it afterwards.
    if (afterExp < 0) {
        const User* record = GetUser();
        if (!record) return;
        afterExp = record->UserLevel;
    }
    const int end = CalculationUserLevel(afterExp);
    // The core of each level gained: retain rows by position, level 2 at position 0.
    int ruby = 0;
    if (UserLevelInfos) {
        // Level n sits at position n - 2. Reaching level 5 with 2 levels gained reads positions 2
        // and 3, the rows of levels 4 and 5.
        for (int position = end - levelUpCount - 1; position <= end - 2; ++position) {
            const UserLevel_Retain* row = RowAt(UserLevelInfos->Entities_UserRetain, position,
                                                "C_User_00_UserLevel.Entities_UserRetain");
            // A position outside the table adds nothing, and the other levels still pay.
            if (row) ruby += row->ruby;
        }
    } else {
        engine::Debug::LogError("C_User_00_UserLevel is not loaded; a level-up gives no core");
    }
    // A sum of 0 skips the currency, but the popup still announces the level.
    if (ruby > 0) AddCurrency("CO", ruby);
    if (hooks.CreateUserLevelPopUp) hooks.CreateUserLevelPopUp(ruby, uiLobby);
    if (hooks.RefreshGlobalBattleIcon) hooks.RefreshGlobalBattleIcon(uiLobby);
    // Clearing the flag is enough: the next level-up then overwrites levelUpCount.
    IsShowUIUserLevelPopUp = false;
}

void PlayerInfo::UpdateUserInfo(int exp, int gold, int paperCount, UILobby* uiLobby, Action after) {
    const User* record = GetUser();
    // With no paper left nothing is sent, and after does not run.
    if (!record || record->PaperCount <= 0) return;
    int added = 0;
    if (!IsMaxLevel()) {
        added = exp;
        // Experience is cut at the maximum: at 990 of 1000, a gain of 30 adds 10. Without the
        // table the full amount goes through.
        if (const std::optional<int> maximum = MaxLevelExp())
            added = std::min(added, *maximum - record->UserLevel);
    }
    const PushPaperDataArgs args{std::string(RoboStatic::ItemCatalogVersion), added, gold, paperCount};
    CallFunction(
        "PushPaperData", nlohmann::ordered_json(args), false,
        [self = engine::Ref<PlayerInfo>(this), added, gold, paperCount, uiLobby,
         after = std::move(after)](const backend::FunctionResult& answer) {
            if (!self) return;
            // A failure can arrive in the answer or through the error callback below. Both are
            // logged, and neither runs after.
            if (answer.Failed()) {
                engine::Debug::LogError("PushPaperData Error: " + answer.Error->Error + ": " +
                                        answer.Error->Message);
                return;
            }
            User* spent = self->GetUser();
            if (!spent) return;
            // Compares before the next line raises the experience, and hands over the new total
            // because the record does not hold it yet.
            self->LevelUpCheck(spent->UserLevel, spent->UserLevel + added);
            spent->UserLevel += added;
            // Differences are added to the present values, so changes made while waiting are kept.
            // The paper count below stops at 0.
            spent->Gold += gold;
            spent->PaperCount = std::max(0, spent->PaperCount - paperCount);
            if (uiLobby && self && self->hooks.RefreshResourcesTab) self->hooks.RefreshResourcesTab(uiLobby);
            if (after) after();
        },
        [](const backend::BackendError& error) {
            engine::Debug::LogError("PushPaperData Error: " + error.ErrorReport());
        });
}

// ---- chapter progress ----

void PlayerInfo::UpdateLastClickChapter(int lastClickChapter, int playType) {
    // Chapter and mode are saved in one update and copied to the record only once it succeeds, so
    // a failure leaves the old pair in place.
    UpdateUserTitleData({{std::string(PlayerDataKey::LastClickChapter), std::to_string(lastClickChapter)},
                         {std::string(PlayerDataKey::LastClickChapterMode), std::to_string(playType)}},
                        [self = engine::Ref<PlayerInfo>(this), lastClickChapter, playType] {
                            User* record = self ? self->GetUser() : nullptr;
                            if (!record) return;
                            record->LastClickChapter = lastClickChapter;
                            record->LastClickChapterMode = playType;
                        });
}

void PlayerInfo::UpdateClearChapter(int clearChapter, int playType, Action saved, Action failed) {
    // Other play types have no progress fields. They send an empty update, and neither saved nor
    // failed is called.
    if (playType != 0 && playType != 1) {
        UpdateUserTitleData({});
        return;
    }
    User* record = GetUser();
    if (!record) return;
    const auto progress = ModeProgress(record->ClearInfo, playType);
    // The old pair is remembered for the failure handler. The record has to change before sending,
    // because the request carries the text of the whole ClearInfo: from chapter 3, stage 7,
    // clearing 4 sends 4 and 0, and a failure brings back 3 and 7.
    const int previousChapter = *progress->first;
    const int previousStage = *progress->second;
    *progress->first = clearChapter;
    *progress->second = 0;
    UpdateUserTitleData(
        {{std::string(PlayerDataKey::ClearInfo), ToJsonText(record->ClearInfo)},
         {std::string(PlayerDataKey::LastClickChapter), std::to_string(clearChapter)},
         {std::string(PlayerDataKey::LastClickChapterMode), std::to_string(playType)}},
        [self = engine::Ref<PlayerInfo>(this), clearChapter, playType, saved] {
            // Runs before the test of the account, so the caller hears of the save even when the
            // account is gone.
            if (saved) saved();
            User* record = self ? self->GetUser() : nullptr;
            if (!record) return;
            const Hooks& hooks = self->hooks;
            record->LastClickChapter = clearChapter;
            record->LastClickChapterMode = playType;
            if (playType == 0) {
                if (hooks.CheckAchievements_Chapter) hooks.CheckAchievements_Chapter(clearChapter, 0, true);
                return;
            }
            if (hooks.CheckAchievements_HardChapter)
                hooks.CheckAchievements_HardChapter(clearChapter, 0, true);
            // The five missions have to follow one another in the enum: chapter 3 is
            // HardChapterClear_1 plus 2. Chapters outside 1 to 5 have no mission of this kind.
            if (clearChapter >= 1 && clearChapter <= 5 && hooks.UpdateDailyMissionCount) {
                const auto mission = static_cast<DailyMissionType>(
                    static_cast<int>(DailyMissionType::HardChapterClear_1) + clearChapter - 1);
                hooks.UpdateDailyMissionCount({{mission, 1}}, {});
            }
        },
        [self = engine::Ref<PlayerInfo>(this), playType, clearChapter, previousChapter, previousStage, failed] {
            if (failed) failed();
            // Another clear written since (and perhaps saved) is newer than what this call remembered.
            User* record = self ? self->user.get() : nullptr;
            const auto restore = record ? ModeProgress(record->ClearInfo, playType) : std::nullopt;
            // Both fields must still hold what this call wrote. Chapter 4 with stage 2 already
            // belongs to later progress and stays.
            if (!restore || *restore->first != clearChapter || *restore->second != 0) return;
            *restore->first = previousChapter;
            *restore->second = previousStage;
        });
}

void PlayerInfo::UpdateClearStage(int chapter, int clearStage, int playType, Action saved, Action failed) {
    if (playType != 0 && playType != 1) {
        UpdateUserTitleData({});
        return;
    }
    User* record = GetUser();
    if (!record) return;
    const auto progress = ModeProgress(record->ClearInfo, playType);
    // Only the stage field is written and restored; chapter is just passed on to the achievement
    // check.
    const int previousStage = *progress->second;
    *progress->second = clearStage;
    UpdateUserTitleData(
        {{std::string(PlayerDataKey::ClearInfo), ToJsonText(record->ClearInfo)}},
        [self = engine::Ref<PlayerInfo>(this), chapter, clearStage, playType, saved] {
            if (saved) saved();
            if (!self) return;
            // A reference to the hook chosen by play type, so one call serves both modes.
            const auto& check = playType == 0 ? self->hooks.CheckAchievements_Chapter
                                              : self->hooks.CheckAchievements_HardChapter;
            if (check) check(chapter, clearStage, false);
        },
        [self = engine::Ref<PlayerInfo>(this), playType, clearStage, previousStage, failed] {
            if (failed) failed();
            // Another clear written since (and perhaps saved) is newer than what this call remembered.
            User* record = self ? self->user.get() : nullptr;
            const auto restore = record ? ModeProgress(record->ClearInfo, playType) : std::nullopt;
            // Going from stage 5 to 6 and failing gives 5 again, while a 7 written since then
            // stays.
            if (restore && *restore->second == clearStage) *restore->second = previousStage;
        });
}

// ---- daily missions ----

void PlayerInfo::UpdateDailyMissionCount(const std::map<DailyMissionType, int>& dailyMissions, Action after,
                                         Action failed) {
    // The counts are keyed by name and sent as JSON text inside the argument, which is why they
    // are dumped to a string below.
    nlohmann::ordered_json counts = nlohmann::ordered_json::object();
    for (const auto& [type, count] : dailyMissions) counts[NameOf(type)] = count;
    // Shared by both ways of failing, so each one logs and then tells the caller.
    auto fail = [failed](const std::string& why) {
        engine::Debug::LogError("UpdateDailyMissionCount Error " + why);
        if (failed) failed();
    };
    CallFunction(
        "UpdateDailyMissionCount", nlohmann::ordered_json(DailyMissionCountArgs{counts.dump()}), true,
        [self = engine::Ref<PlayerInfo>(this), dailyMissions, after, fail](const backend::FunctionResult& answer) {
            if (answer.Failed()) {
                fail(answer.Error->Error + ": " + answer.Error->Message);
                return;
            }
            engine::Debug::Log("UpdateDailyMissionCount");
            // The counts are increments, added to the record only after the backend has taken
            // them. The caller's after runs even if the account is gone.
            if (User* record = self ? self->user.get() : nullptr)
                for (const auto& [type, count] : dailyMissions) record->DailyMissionInfos[type] += count;
            if (after) after();
        },
        [fail](const backend::BackendError& error) { fail(error.ErrorReport()); });
}

void PlayerInfo::SetUpLanguage(uint8_t idx) {
    // A stored index past the text columns would break every text at the next start.
    if (idx >= kLanguageCount) {
        engine::Debug::LogError("SetUpLanguage: " + std::to_string(idx) +
                                " is no language index (0 to 18); nothing saved");
        return;
    }
    UpdateUserTitleData({{std::string(PlayerDataKey::Language), std::to_string(idx)}},
                        [self = engine::Ref<PlayerInfo>(this), idx] {
                            User* record = self ? self->GetUser() : nullptr;
                            if (!record) return;
                            record->Language = idx;
                            // The lobby is loaded again after the save and after the record has
                            // the new index, so it does not start with the old language in the
                            // record.
                            if (self->hooks.LoadLevel) self->hooks.LoadLevel("LobbyScene", "");
                        });
}

// ---- new-marks ----

bool PlayerInfo::CheckMarkItem(const std::shared_ptr<Item>& item) {
    if (!item) return true;
    // The mark goes at once and comes back if the save fails. A null item has no mark, and the
    // result is true in both cases.
    item->isMark = false;
    // A weak pointer keeps the request from holding on to an item that has been released in the
    // meantime; the failure handler then does nothing.
    std::weak_ptr<Item> shown = item;
    SendItemCustomData(item->instanceID, {{std::string(ItemDataKey::IsMark), "False"}}, [shown] {
        if (const auto again = shown.lock()) again->isMark = true;
    });
    return true;
}

void PlayerInfo::UpdateUserInventoryItemCustomData(const std::string& itemInstanceId,
                                                   const std::map<std::string, std::string>& data) {
    // No failure callback is given, so a failed save is logged and the caller is not told.
    SendItemCustomData(itemInstanceId, data, {});
}

void PlayerInfo::SendItemCustomData(const std::string& itemInstanceId,
                                    const std::map<std::string, std::string>& data, Action onFailure) {
    // The caller hears of failures only: onFailure, if set, runs after the log entry for a refused
    // answer as well as for a failed call. A success passes without notice.
    CallFunction(
        "UpdateItemMark", nlohmann::ordered_json(UpdateItemMarkArgs{itemInstanceId, data}), false,
        [onFailure](const backend::FunctionResult& answer) {
            if (!answer.Failed()) return;
            engine::Debug::LogError("UpdateItemCustomError: " + answer.Error->Error + ": " +
                                    answer.Error->Message);
            if (onFailure) onFailure();
        },
        [onFailure](const backend::BackendError& error) {
            engine::Debug::LogError("UpdateItemCustomError: " + error.ErrorReport());
            if (onFailure) onFailure();
        });
}

}  // namespace Infos
