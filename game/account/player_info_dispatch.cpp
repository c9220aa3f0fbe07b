// The account's dispatches: a pilot sent to a field for a while, the field's reward collected once the
// server's clock says the time is up. The backend stamps the start and pays the reward.
#include <algorithm>
#include <cstdio>

#include "backend/protocol/time_text.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "game/account/player_info.h"

namespace Infos {

namespace {

// Length of a dispatch before any pilot bonus, the same for every field; DispatchMinutes takes the
// bonus off it.
constexpr int kDispatchMinutes = 180;

}  // namespace

// The length is worked out from the pilot's present rank on each call and is not stored with the
// dispatch, so a rank change can move the end of one already running. A bonus of 30 gives 180 - 30
// = 150 minutes; a pilot not owned or an absent reward table gives the full 180.
int PlayerInfo::DispatchMinutes(const std::string& pilotName) const {
    const std::shared_ptr<Pilot> pilot = FindPilotFromName(pilotName);
    if (!pilot) {
        engine::Debug::LogWarning("Dispatch: the player owns no pilot \"" + pilotName + "\"; no time bonus");
        return kDispatchMinutes;
    }
    const int bonus =
        Time_Reward ? Time_Reward->GetAddPilotReward(pilotName, pilot->PilotRank, FieldAddRewardType::AddTime)
                    : 0;
    return kDispatchMinutes - bonus;
}

std::string PlayerInfo::FormatTimeLeft(std::chrono::seconds left) {
    // A negative rest counts as zero. 3725 seconds split into 3725 / 3600 = 1, 3725 / 60 % 60 = 2
    // and 3725 % 60 = 5, so the text is "01:02:05". Hours are not wrapped at 24.
    const long long total = std::max<long long>(0, left.count());
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return text;
}

// True means the reward is due, the end moment included. The text is written only while time
// remains: with no start time, or once due, it keeps what it held.
bool PlayerInfo::CalculrationTimeReward(const TimeRewardInfo& timeRewardInfo, engine::Text* timeText) {
    if (!timeRewardInfo.startTime) return false;
    const auto end =
        *timeRewardInfo.startTime + std::chrono::minutes(DispatchMinutes(timeRewardInfo.pilotName));
    if (ServerDateTime >= end) return true;
    // The cast drops fractions, so during the last partial second the text reads 00:00:00 while
    // the result is still false.
    if (timeText)
        timeText->text =
            FormatTimeLeft(std::chrono::duration_cast<std::chrono::seconds>(end - ServerDateTime));
    return false;
}

void PlayerInfo::PushTimeRewardInfo(const std::string& fieldName, const std::string& pilotName, Action after,
                                    Action failed) {
    User* record = GetUser();
    if (!record) return;
    // A field carries one dispatch at a time. UpdateTimeReward later removes entries by field name
    // alone, so it depends on this check.
    if (std::any_of(record->TimeRewardInfos.begin(), record->TimeRewardInfos.end(),
                    [&](const TimeRewardInfo& info) { return info.fieldName == fieldName; })) {
        engine::Debug::LogError("타임 보상 중복 추가!");
        if (failed) failed();
        return;
    }
    engine::Ref<PlayerInfo> self(this);
    CallFunction(
        "StartDispatch", nlohmann::ordered_json{{"FieldName", fieldName}, {"PilotName", pilotName}}, false,
        [self, fieldName, pilotName, after, failed](const backend::FunctionResult& result) {
            if (!self || !self->user) return;
            // A failed call, an answer that is no object and a time that does not parse all leave
            // the start empty, and one check below handles them.
            const auto start = result.Failed() || !result.Result.is_object()
                                   ? std::nullopt
                                   : backend::ParseUtcTime(result.Result.value("startTime", std::string()));
            if (!start) {
                engine::Debug::LogError(
                    "TimeReward Update Error! " +
                    (result.Error ? result.Error->Error + ": " + result.Error->Message : std::string()));
                if (failed) failed();
                return;
            }
            // The entry joins the list only with the backend's own start time, so
            // CalculrationTimeReward never compares the server clock with a local one.
            TimeRewardInfo started = TimeRewardInfo::Create(pilotName, fieldName);
            started.startTime = start;
            self->user->TimeRewardInfos.push_back(std::move(started));
            engine::Debug::Log("TimeReward Update Success");
            if (after) after();
        },
        [failed](const backend::BackendError& error) {
            engine::Debug::LogError("TimeReward Update Error! " + error.ErrorReport());
            if (failed) failed();
        });
}

void PlayerInfo::UpdateTimeReward(const TimeRewardInfo& timeRewardInfo, Action after, Action failed) {
    if (!GetUser()) return;
    engine::Ref<PlayerInfo> self(this);
    // Copied because the answer arrives later, and the argument may refer to an element of the
    // very list that is erased from then.
    const std::string fieldName = timeRewardInfo.fieldName;
    ClaimReward(
        "CollectDispatch", nlohmann::ordered_json{{"FieldName", fieldName}},
        [self, fieldName](const nlohmann::json& result) {
            if (!self || !self->user) return;
            auto& running = self->user->TimeRewardInfos;
            running.erase(
                std::remove_if(running.begin(), running.end(),
                               [&](const TimeRewardInfo& info) { return info.fieldName == fieldName; }),
                running.end());
            const nlohmann::json count = result.value("TimeRewardIDX", nlohmann::json());
            // A whole number from the backend wins; otherwise the local count goes up by one, say
            // from 7 to 8. The achievement check below reads the new value, so this comes first.
            self->user->TimeRewardIDX =
                count.is_number_integer() ? count.get<int>() : self->user->TimeRewardIDX + 1;
            // Counted once the dispatch is collected, not when it was asked for.
            if (self->hooks.UpdateDailyMissionCount)
                self->hooks.UpdateDailyMissionCount({{DailyMissionType::Dispatch, 1}}, {});
            self->CheckAchievements_DisPatch(self->user->TimeRewardIDX);
        },
        std::move(after),
        [failed](bool) {
            engine::Debug::LogError("TimeReward ClouldScript Error");
            if (failed) failed();
        });
}

}  // namespace Infos
