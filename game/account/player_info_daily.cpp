// The account's daily content: the game-wide achievement and mission tables, the attendance calendar, mail,
// the daily shop's counters, daily-mission points and point rewards, and account deletion. The rewards are
// paid by the backend from its own rows (PlayerInfo::ClaimReward); the screens only show them.
#include <algorithm>
#include <charconv>

#include "backend/protocol/operations.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "game/account/pending_reward.h"
#include "game/account/player_info.h"

namespace Infos {

namespace {

using nlohmann::json;

// A failed read of the content tables is sent again this often before it is given up.
constexpr int kContentReadRetries = 3;
// Bounds the slot index in UpdateDailyShopCount, so both count arrays must have at least this many
// entries.
constexpr int kDailyShopSlots = 6;

// May be empty: UpdateDailyMissionPoint also uses it for an answer that didn't fail but holds no
// object.
std::string ErrorText(const backend::FunctionResult& result) {
    return result.Error ? result.Error->Error + ": " + result.Error->Message : std::string();
}

// The rows of a JSON list text; none, logged, for a key that is missing or no list.
std::optional<json> ContentRows(const backend::StringMap& data, const std::string& key) {
    const auto found = data.find(key);
    if (found == data.end()) {
        engine::Debug::LogError("Content data: \"" + key + "\" is missing; its table stays empty");
        return std::nullopt;
    }
    // Parsing runs without exceptions: broken text gives a discarded value, which is no array, so
    // the one test below covers both broken text and a wrong type.
    json rows = json::parse(found->second, nullptr, false);
    if (!rows.is_array()) {
        engine::Debug::LogError("Content data: \"" + key + "\" is no JSON list; its table stays empty");
        return std::nullopt;
    }
    return rows;
}

}  // namespace

// ---- content tables ----

void PlayerInfo::GetTitleContentData(Action after, Action failed) {
    ReadTitleContent(0, std::move(after), std::move(failed));
}

// A failed read is sent again at once, without a pause: attempts 0 to 2 lead to another and
// attempt 3 gives up, so there are at most four reads. An answer with unreadable rows isn't asked
// for again. Without a client, failed runs inside the call.
void PlayerInfo::ReadTitleContent(int attempt, Action after, Action failed) {
    engine::Ref<PlayerInfo> self(this);
    if (!backendClient) {
        engine::Debug::LogError("Achievements Error: no backend client");
        if (failed) failed();
        return;
    }
    backendClient->ReadGameData(
        {"Achievements_0.1", "DailyMission", "DailyMission_Datas", "DailyMissionDayCount"},
        [self, after](const backend::StringMap& data) {
            if (!self) return;
            // Cleared once an answer is here, so a failed read leaves the old tables in place. A
            // key missing from the answer does leave its table empty.
            self->AchievementsDatas.clear();
            self->DailyMissionInfos.clear();
            self->DailyMissionDatas.clear();
            if (auto rows = ContentRows(data, "Achievements_0.1")) {
                for (const json& row : *rows) {
                    AchievementsData read;
                    AchievementsType type{};
                    engine::LoadContext context("Achievements_0.1");
                    // The enum is parsed after the record has been read, since that fills
                    // read.Type. A bad row is logged and skipped, and a second row of the same
                    // type replaces the first.
                    if (engine::LoadRecord(read, row, context) && engine::ParseEnum(read.Type, type))
                        self->AchievementsDatas[type] = std::move(read);
                    else
                        engine::Debug::LogError("Content data: an \"Achievements_0.1\" row does not read: " +
                                                row.dump());
                }
            }
            if (auto rows = ContentRows(data, "DailyMission")) {
                for (const json& row : *rows) {
                    DailyMission read;
                    engine::LoadContext context("DailyMission");
                    if (engine::LoadRecord(read, row, context))
                        self->DailyMissionInfos[read.idx] = std::move(read);
                    else
                        engine::Debug::LogError("Content data: a \"DailyMission\" row does not read: " +
                                                row.dump());
                }
            }
            if (auto rows = ContentRows(data, "DailyMission_Datas")) {
                // Keeps the list's order and any duplicates; entries that aren't whole numbers are
                // logged and left out.
                for (const json& idx : *rows) {
                    if (idx.is_number_integer())
                        self->DailyMissionDatas.push_back(idx.get<int>());
                    else
                        engine::Debug::LogError("Content data: \"DailyMission_Datas\" holds " + idx.dump());
                }
            }
            const auto dayCount = data.find("DailyMissionDayCount");
            int period = 0;
            const char* end =
                dayCount == data.end() ? nullptr : dayCount->second.data() + dayCount->second.size();
            // The number must take up the whole text: "12" is read, "12a" stops before the a and
            // is refused. Empty text needs its own test, because parsing nothing ends at end too.
            if (dayCount != data.end() && !dayCount->second.empty() &&
                std::from_chars(dayCount->second.data(), end, period).ptr == end) {
                // UpdateDailyMissionPoint and DailyMissionReward send this value with their
                // requests, so it should be read before they are called.
                if (self->user) self->user->DailyMissionDayCount = period;
            } else {
                engine::Debug::LogError(
                    "Content data: \"DailyMissionDayCount\" is missing or no whole number");
            }
            engine::Debug::Log("Content data: " + std::to_string(self->AchievementsDatas.size()) +
                               " achievements, " + std::to_string(self->DailyMissionInfos.size()) +
                               " missions, " + std::to_string(self->DailyMissionDatas.size()) + " today");
            // Runs even if tables stayed empty; failed is for a read that brought no answer.
            if (after) after();
        },
        [self, attempt, after, failed](const backend::BackendError& error) {
            if (self && attempt < kContentReadRetries) {
                engine::Debug::LogWarning("The content data read failed (" + error.ErrorReport() +
                                          "); reading again");
                self->ReadTitleContent(attempt + 1, after, failed);
                return;
            }
            engine::Debug::LogError("Achievements Error: " + error.ErrorReport());
            if (failed) failed();
        });
}

// ---- the attendance calendar and mail ----

void PlayerInfo::UpdateDailyReward(Action after, Action failed) {
    // The day is marked as received when the backend's result arrives, not when the claim is sent,
    // so a failed claim leaves the flag as it was.
    engine::Ref<PlayerInfo> self(this);
    ClaimReward(
        "ReceiveDailyReward", std::nullopt,
        [self](const json&) {
            if (self && self->user) self->user->IsTodayReceive = true;
        },
        std::move(after),
        [failed](bool) {
            engine::Debug::LogError("ReceiveDailyReward Error");
            if (failed) failed();
        });
}

void PlayerInfo::ReceiveMail(const UIMail::MailData& mailData,
                             std::optional<std::vector<std::shared_ptr<Item>>> rewardItems, Action after,
                             Action failed) {
    engine::Ref<PlayerInfo> self(this);
    // Shared by the two handlers below: the result handler sets it, and the next one shows the
    // rewards if it is set. This relies on ClaimReward calling them in that order. Both may run
    // after this method has returned, so a local variable wouldn't do.
    auto paid = std::make_shared<bool>(false);
    ClaimReward(
        "ReceiveMailReward", nlohmann::ordered_json(ReceiveMailArgs{mailData.mailIdx}),
        [paid, after](const json& result) {
            *paid = result.is_object() && result.value("result", json()) == json(true);
            // Any value but JSON true counts as unpaid, a missing key included; then neither after
            // nor the reward display runs.
            if (*paid && after) after();
        },
        [self, paid, rewardItems] {
            if (self && *paid && rewardItems && !rewardItems->empty() && self->hooks.ShowRewards)
                self->hooks.ShowRewards(*rewardItems, 0);
        },
        [failed](bool) {
            engine::Debug::LogError("ReceiveMailReward Error");
            if (failed) failed();
        });
}

// ---- the daily shop ----

void PlayerInfo::UpdateDailyShopCount(bool isAdmob, int idx, Action after, Action failed) {
    User* record = GetUser();
    if (!record) return;
    // Tested before the count is touched, because idx is used directly as an array index. Here
    // failed runs inside the call.
    if (idx < 0 || idx >= kDailyShopSlots) {
        engine::Debug::LogError("UpdateDailyShopCount: no daily-shop slot " + std::to_string(idx));
        if (failed) failed();
        return;
    }
    // Counted at once, so a second purchase in flight writes both; a write that fails takes its count
    // back, so the record counts only what the backend has.
    const auto slot = static_cast<size_t>(idx);
    ++(isAdmob ? record->DailyShopInfo.count_admobs : record->DailyShopInfo.count_cores)[slot];
    engine::Ref<PlayerInfo> self(this);
    // The whole DailyShopInfo goes out as one text, both lists of counters included, so the last
    // write to arrive decides them all.
    UpdateUserTitleData({{"DailyShopInfo", ToJsonText(record->DailyShopInfo)}}, std::move(after),
                        [self, isAdmob, slot, failed] {
                            if (self && self->user) {
                                int& count = (isAdmob ? self->user->DailyShopInfo.count_admobs
                                                      : self->user->DailyShopInfo.count_cores)[slot];
                                // A count of 2 raised to 3 goes back to 2. The floor of 0 covers a
                                // record that was reset or loaded anew while the write was under
                                // way: 0 stays 0 instead of becoming -1.
                                count = std::max(0, count - 1);
                            }
                            if (failed) failed();
                        });
}

// ---- daily missions ----

void PlayerInfo::UpdateDailyMissionPoint(int missionIdx, Action after, Action notDay, Action failed) {
    // An answer ends in one of three callbacks: after with the new total, notDay when it carries
    // resultDay, failed for the rest. The record changes in the first case alone.
    User* record = GetUser();
    if (!record) return;
    engine::Ref<PlayerInfo> self(this);
    CallFunction(
        "UpdateDailyMissionPoint",
        nlohmann::ordered_json(DailyMissionPointArgs{missionIdx, record->DailyMissionDayCount}), false,
        [self, missionIdx, after, notDay, failed](const backend::FunctionResult& result) {
            if (!self) return;
            if (result.Failed() || !result.Result.is_object()) {
                engine::Debug::LogError("UpdateDailyMissionPoint Error " + ErrorText(result));
                if (failed) failed();
                return;
            }
            if (result.Result.contains("resultDay")) {
                if (notDay) notDay();
                return;
            }
            // A missing result becomes null and so fails the number test.
            const json point = result.Result.value("result", json());
            if (!point.is_number_integer() || !self->user) {
                engine::Debug::LogError("UpdateDailyMissionPoint Error: the answer holds no point total");
                if (failed) failed();
                return;
            }
            // The backend sends the total, so it replaces the old points instead of being added.
            // The mission joins the progress list at the same time, so points and list stay in
            // step.
            self->user->DailyMissionPoint = point.get<int>();
            self->user->DailyMissionProgressInfos.push_back(missionIdx);
            if (after) after();
        },
        [failed](const backend::BackendError& error) {
            engine::Debug::LogError("UpdateDailyMissionPoint Error " + error.ErrorReport());
            if (failed) failed();
        });
}

void PlayerInfo::DailyMissionReward(int endPoint, int userBattlePass, bool viewAdmob, Action after,
                                    Action notDay, Action failed) {
    User* record = GetUser();
    if (!record) return;
    engine::Ref<PlayerInfo> self(this);
    const DailyMissionRewardArgs argument{endPoint, userBattlePass, record->DailyMissionDayCount,
                                          viewAdmob ? 1 : 0};
    // Set when the reward list has been taken over, so that after stays silent for a resultDay, a
    // result other than true or an unreadable list. Needs ClaimReward to run the result handler
    // first.
    auto taken = std::make_shared<bool>(false);
    ClaimReward(
        "DailyMissionReward", nlohmann::ordered_json(argument),
        [self, taken, notDay](const json& result) {
            if (!self || !result.is_object()) return;
            if (result.contains("resultDay")) {
                if (notDay) notDay();
                return;
            }
            if (result.value("result", json()) != json(true)) return;
            // resultJson is JSON text inside the JSON answer and is parsed a second time. If the
            // key is missing, it counts as an empty list.
            const json list = json::parse(result.value("resultJson", std::string("[]")), nullptr, false);
            if (!list.is_array() || !self->user) {
                engine::Debug::LogError("DailyMissionReward Error: \"resultJson\" is no list");
                return;
            }
            // The new list replaces the old one as a whole. Clearing waits until the new one has
            // parsed; otherwise a bad answer would lose the old entries. Entries that aren't text
            // are left out.
            self->user->DailyMissionReceiveRewards.clear();
            for (const json& entry : list)
                if (entry.is_string())
                    self->user->DailyMissionReceiveRewards.push_back(entry.get<std::string>());
            *taken = true;
        },
        [taken, after] {
            if (*taken && after) after();
        },
        [failed](bool) {
            engine::Debug::LogError("DailyMissionReward Error");
            if (failed) failed();
        });
}

// ---- account deletion ----

void PlayerInfo::DeleteCurrentAccount(Action after, Action failed) {
    engine::Ref<PlayerInfo> self(this);
    // Shared by the two ways a deletion counts as done: an answer without error, and an error
    // saying that the account or session is already gone.
    const auto deleted = [self, after] {
        if (!self) return;
        // What the device kept of this account's runs goes with it.
        PendingReward::Store(self->GetAccountID(), PendingReward{});
        if (after) after();
    };
    CallFunction(
        "DeleteAccount", std::nullopt, false,
        [deleted, failed](const backend::FunctionResult& result) {
            if (result.Failed()) {
                engine::Debug::LogError("계정 삭제 에러! " + ErrorText(result));
                if (failed) failed();
                return;
            }
            deleted();
        },
        [deleted, failed](const backend::BackendError& error) {
            // The answer of a deletion that went through was lost: its retry finds nothing left to delete.
            if (error.Error == backend::ErrorCode::AccountNotFound ||
                error.Error == backend::ErrorCode::InvalidSession) {
                engine::Debug::Log("DeleteAccount: the account is already gone (" + error.Error + ")");
                deleted();
                return;
            }
            // Any other failure leaves the stored pending reward in place, as the account may
            // still exist.
            engine::Debug::LogError(error.ErrorReport());
            if (failed) failed();
        });
}

}  // namespace Infos
