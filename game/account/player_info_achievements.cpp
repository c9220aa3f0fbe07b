// The account's achievements: progress open (0) -> reached (1) -> claimed (2), stored by the backend's
// functions, and the ladders the game's events climb.
#include <algorithm>

#include "backend/protocol/records.h"
#include "engine/core/log.h"
#include "game/account/player_info.h"

namespace Infos {

namespace {

using nlohmann::json;

// The ladders below find their achievements by arithmetic on the enum's numeric values, and
// nothing here checks the range. Renumbering the enum would move the rungs, so its values and the
// bases in this file must change together.
AchievementsType TypeAt(int value) {
    return static_cast<AchievementsType>(value);
}

// The pilots with achievements, with the value of their first level rung (each has eleven, 5 to 55).
struct PilotLadder {
    const char* name;
    AchievementsType get;
    int firstLevelRung;
};
constexpr PilotLadder kPilots[] = {
    {"Juin", AchievementsType::GET_PILOT_JUIN, 19},     {"Katie", AchievementsType::GET_PILOT_KATIE, 30},
    {"Braken", AchievementsType::GET_PILOT_BRAKEN, 41}, {"Lean", AchievementsType::GET_PILOT_LEAN, 52},
    {"Rabbit", AchievementsType::GET_PILOT_RABBIT, 63}, {"Nana", AchievementsType::GET_PILOT_NANA, 74}};

// Returns null for a pilot without achievements, which both pilot checks take as nothing to do.
// The pointer leads into the static table, so the caller owns nothing.
const PilotLadder* LadderOf(const std::string& pilotName) {
    const auto found = std::find_if(std::begin(kPilots), std::end(kPilots),
                                    [&](const PilotLadder& p) { return pilotName == p.name; });
    return found == std::end(kPilots) ? nullptr : found;
}

// The first value of each mode's stage rungs (chapter 1, stage 10) and chapter rungs (chapter 1).
constexpr int kStageRungs[] = {300, 335};
// The blocks are packed: normal stage rungs fill 300 to 327 (seven chapters of four), normal
// chapter rungs 328 to 334, hard stage rungs 335 to 362 and hard chapter rungs 363 to 369.
constexpr int kChapterRungs[] = {328, 363};
// An eighth chapter would not fit these blocks: its first normal stage rung would be 300 + 7 * 4 =
// 328, already the chapter rung of chapter 1.
constexpr int kLastChapter = 7;

// The chapter ladders of one mode (0 normal, 1 hard): a cleared chapter reaches its open stage rungs and
// the lowest open chapter rung up to its own; a stage clear in a chapter not cleared yet reaches the open
// rungs of the tens it has passed. All in one write.
void ClimbChapterLadder(PlayerInfo& account, int mode, int chapter, int stage, bool isClearChapter,
                        int clearedChapter) {
    if (chapter < 1 || chapter > kLastChapter) return;
    std::vector<AchievementsType> reached;
    const auto reachIfOpen = [&](int value) {
        if (account.AchievementProgress(TypeAt(value)) != backend::kAchievementOpen) return false;
        reached.push_back(TypeAt(value));
        return true;
    };
    // For hard chapter 3 this is 335 + 2 * 4 = 343, so its stage rungs are 343 to 346.
    const int firstStageRung = kStageRungs[mode] + (chapter - 1) * 4;
    if (isClearChapter) {
        for (int rung = 0; rung < 4; ++rung) reachIfOpen(firstStageRung + rung);
        // Ends at the first open rung, so one call adds at most one chapter rung. With chapter 3
        // cleared and rung 328 already reached, it adds 329 and leaves 330 for a later call.
        for (int c = 1; c <= chapter && !reachIfOpen(kChapterRungs[mode] + c - 1); ++c) {
        }
    } else if (stage >= 10 && clearedChapter < chapter) {
        // Stage 25 passes 10 and 20, so two rungs are tried and the loop stops at 30. A chapter
        // the record already counts as cleared is skipped here.
        for (int rung = 0; rung < 4 && stage >= (rung + 1) * 10; ++rung) reachIfOpen(firstStageRung + rung);
    }
    if (!reached.empty()) account.UpdateAchievements(reached);
}

}  // namespace

// A missing record and a missing entry both read as open, so the map need hold just the
// achievements that have moved.
int PlayerInfo::AchievementProgress(AchievementsType type) const {
    if (!user) return backend::kAchievementOpen;
    const auto found = user->AchievementsInfos.find(type);
    return found == user->AchievementsInfos.end() ? backend::kAchievementOpen : found->second;
}

// Sends one achievement if it is still open; otherwise it returns without calling either callback.
// After a success it also checks the current pilot's own achievement. That nested call ends by
// itself, because the type it sends is then no longer open.
void PlayerInfo::UpdateAchievements(AchievementsType type, Action after, Action failed) {
    if (!user || AchievementProgress(type) != backend::kAchievementOpen) return;
    engine::Ref<PlayerInfo> self(this);
    UpdateAchievements(
        std::vector<AchievementsType>{type},
        [self, after] {
            if (after) after();
            if (self && self->currentPilot) self->CheckAchievements_GetPilot(self->currentPilot->PilotName());
        },
        std::move(failed));
}

// Marks the types reached before the backend answers, so a check that runs meanwhile finds them
// taken and moves on. Both failure paths put them back. Progress isn't tested here: callers pass
// open types, since a claimed one would fall back to reached.
void PlayerInfo::UpdateAchievements(const std::vector<AchievementsType>& types, Action after, Action failed) {
    User* record = GetUser();
    if (!record || types.empty()) return;
    json names = json::array();
    for (AchievementsType type : types) {
        record->AchievementsInfos[type] = backend::kAchievementReached;
        names.push_back(NameOf(type));
    }
    engine::Ref<PlayerInfo> self(this);
    // Undoes only what this call set: a type another change has moved on since keeps its value.
    const auto undo = [self, types] {
        if (!self || !self->user) return;
        for (AchievementsType type : types) {
            auto found = self->user->AchievementsInfos.find(type);
            if (found != self->user->AchievementsInfos.end() && found->second == backend::kAchievementReached)
                found->second = backend::kAchievementOpen;
        }
    };
    CallFunction(
        "UpdateAchievements", nlohmann::ordered_json{{"Types", names}}, false,
        [undo, after, failed](const backend::FunctionResult& result) {
            if (result.Failed()) {
                engine::Debug::LogError("UpdateAchievements Error " + result.Error->Error + ": " +
                                        result.Error->Message);
                undo();
                if (failed) failed();
                return;
            }
            if (after) after();
        },
        [undo, failed](const backend::BackendError& error) {
            engine::Debug::LogError("UpdateAchievements Error " + error.ErrorReport());
            undo();
            if (failed) failed();
        });
}

// Takes a reached achievement to claimed before the request goes out, so a second claim in flight
// stops at the progress test. When the claim fails, the entry returns to reached, provided it is
// still claimed.
void PlayerInfo::RewardAchievement(AchievementsType type, Action after, Action failed) {
    User* record = GetUser();
    if (!record || AchievementProgress(type) != backend::kAchievementReached) return;
    record->AchievementsInfos[type] = backend::kAchievementClaimed;
    engine::Ref<PlayerInfo> self(this);
    ClaimReward("RewardAchievement", nlohmann::ordered_json{{"Type", NameOf(type)}}, nullptr,
                std::move(after), [self, type, failed](bool) {
                    engine::Debug::LogError("RewardAchievement Error");
                    if (self && self->user) {
                        auto found = self->user->AchievementsInfos.find(type);
                        if (found != self->user->AchievementsInfos.end() && found->second == backend::kAchievementClaimed)
                            found->second = backend::kAchievementReached;
                    }
                    if (failed) failed();
                });
}

// ---- the ladders ----

void PlayerInfo::CheckAchievements_PartLevelUps(int level) {
    // PART_LEVELUP_1 always, then PART_LEVELUP_5 .. _55 (values 2 .. 12) at levels 5 .. 55.
    for (int value = 1; value <= 12; ++value) {
        const int needed = value == 1 ? 0 : (value - 1) * 5;
        if (level >= needed && AchievementProgress(TypeAt(value)) == backend::kAchievementOpen) {
            // One rung a call: at level 12 with value 1 reached, this sends value 2 and leaves
            // value 3, which needs level 10, to the next call.
            UpdateAchievements(TypeAt(value));
            return;
        }
    }
}

void PlayerInfo::CheckAchievements_GetPilot(const std::string& pilotName) {
    const PilotLadder* ladder = LadderOf(pilotName);
    if (ladder && AchievementProgress(ladder->get) == backend::kAchievementOpen) UpdateAchievements(ladder->get);
}

void PlayerInfo::CheckAchievements_LevelUpPilot(const std::string& pilotName, int level) {
    const PilotLadder* ladder = LadderOf(pilotName);
    if (!ladder) return;
    for (int rung = 0; rung < 11; ++rung) {
        // Juin's rung 2 is 19 + 2 = 21 and needs level 15.
        const AchievementsType type = TypeAt(ladder->firstLevelRung + rung);
        if (level >= (rung + 1) * 5 && AchievementProgress(type) == backend::kAchievementOpen) {
            UpdateAchievements(type);
            return;
        }
    }
}

void PlayerInfo::CheckAchievements_DisPatch(int count) {
    // FIRST_DISPATCH (85) past 0, then DISPATCH_5 .. _50 (86 .. 95) past 5 .. 50.
    for (int rung = 0; rung <= 10; ++rung) {
        const AchievementsType type = TypeAt(85 + rung);
        // The comparison is strict: a count of 1 reaches 85, while 86 needs a count of 6, not 5.
        if (count > rung * 5 && AchievementProgress(type) == backend::kAchievementOpen) {
            UpdateAchievements(type);
            return;
        }
    }
}

void PlayerInfo::CheckAchievements_GlobalStage(int stage) {
    for (int rung = 1; rung <= 10; ++rung) {
        // Values 370 to 379, directly after the hard chapter rungs. Rung 1 needs stage 2, because
        // the stage must be past the rung.
        const AchievementsType type = TypeAt(369 + rung);
        if (stage > rung && AchievementProgress(type) == backend::kAchievementOpen) {
            UpdateAchievements(type);
            return;
        }
    }
}

void PlayerInfo::CheckAchievements_Chapter(int chapter, int stage, bool isClearChapter) {
    if (user)
        ClimbChapterLadder(*this, 0, chapter, stage, isClearChapter, user->ClearInfo.ClearNormalChapter);
}

void PlayerInfo::CheckAchievements_HardChapter(int chapter, int stage, bool isClearChapter) {
    if (user) ClimbChapterLadder(*this, 1, chapter, stage, isClearChapter, user->ClearInfo.ClearHardChapter);
}

}  // namespace Infos
