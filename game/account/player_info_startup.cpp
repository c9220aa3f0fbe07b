// The account start-up after sign-in: the combined read, the existing account's data, inventory and
// current part set, and the new account's creation behind the nickname screen.
//
// The backend's answers are outside input: a key the account must have but lacks, or one that does not
// read, keeps the record's default with a warning naming the key, so a damaged account still starts.
#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

#include "backend/protocol/operations.h"
#include "backend/protocol/time_text.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "game/account/account_keys.h"
#include "game/account/pending_reward.h"
#include "game/account/player_info.h"
#include "game/data/robo_static.h"
#include "game/data/table_support.h"
#include "game/framework/utility_tool.h"
#include "game/robot/custom_data.h"
#include "platform/device/device.h"

namespace Infos {

namespace {

using nlohmann::json;

// Accepts a text only when the whole of it is one number. "12" and "-3" are read; "", "+5", " 5",
// "12a" and a number too big for 64 bits give none.
std::optional<int64_t> ParseWhole(std::string_view text) {
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Reads the keys of one backend key-value answer (player data or read-only data) into the record.
class KeyReader {
public:
    // Keeps a reference to the map, not a copy, so a reader must not outlive the answer it was
    // made for. The kind opens each warning and tells which answer the key came from.
    KeyReader(const backend::StringMap& data, const char* kind) : data_(data), kind_(kind) {}

    bool Has(const std::string& key) const { return data_.contains(key); }
    // For keys where an empty text means "not set". Asking this first avoids a warning about text
    // that is not JSON.
    bool HasText(const std::string& key) const { return Has(key) && !data_.at(key).empty(); }

    // A key every account has: missing, it keeps the default with a warning.
    const std::string* MustExist(const std::string& key) const {
        // The result points into the map. A null can go straight into Whole, Flag, Json or Record,
        // which return on it without a word, so a missing key is warned about just once.
        const auto found = data_.find(key);
        if (found != data_.end()) return &found->second;
        engine::Debug::LogWarning(std::string(kind_) + " \"" + key +
                                  "\" is missing from the account; its default is kept");
        return nullptr;
    }
    // The quiet counterpart of MustExist, for keys an account may rightly lack.
    const std::string* IfPresent(const std::string& key) const {
        const auto found = data_.find(key);
        return found == data_.end() ? nullptr : &found->second;
    }

    // A decimal within [least, most]; anything else keeps value, with a warning.
    template <class T>
    void Whole(const std::string* text, const std::string& key, T& value,
               int64_t least = std::numeric_limits<T>::min(),
               int64_t most = std::numeric_limits<T>::max()) const {
        if (!text) return;
        // The number is read at 64 bits and compared with the bounds before the cast, so it cannot
        // wrap in a smaller type. For an int, "3000000000" parses but is above the maximum, and
        // the old value stays.
        const std::optional<int64_t> read = ParseWhole(*text);
        if (!read || *read < least || *read > most) {
            engine::Debug::LogWarning(std::string(kind_) + " \"" + key + "\" holds \"" + Clip(*text) +
                                      "\", not a whole number from " + std::to_string(least) + " to " +
                                      std::to_string(most) + "; " + std::to_string(value) + " is kept");
            return;
        }
        value = static_cast<T>(*read);
    }
    template <class T>
    void MustWhole(const std::string& key, T& value, int64_t least = std::numeric_limits<T>::min(),
                   int64_t most = std::numeric_limits<T>::max()) const {
        // Missing and malformed values both leave value untouched, so the caller's default has to
        // be in place before the call.
        Whole(MustExist(key), key, value, least, most);
    }
    template <class T>
    void OptionalWhole(const std::string& key, T& value) const {
        Whole(IfPresent(key), key, value);
    }
    // "0" or "1" style flags: value becomes (the number == match); a value that is no number is kept.
    void Flag(const std::string* text, const std::string& key, bool& value, int match) const {
        // The match argument lets a key be stored in either sense. With match 0 a stored "0" gives
        // true and "1" gives false; with match 1 it is the other way round.
        int read = 0;
        if (!text) return;
        const std::optional<int64_t> parsed = ParseWhole(*text);
        if (!parsed) {
            engine::Debug::LogWarning(std::string(kind_) + " \"" + key + "\" holds \"" + Clip(*text) +
                                      "\", not a number; the flag keeps its value");
            return;
        }
        read = static_cast<int>(*parsed);
        value = read == match;
    }
    // The JSON text of a key; none (warned) when it does not parse.
    std::optional<json> Json(const std::string* text, const std::string& key) const {
        if (!text) return std::nullopt;
        // Parsing without exceptions marks broken text as discarded. The text "null" is valid JSON
        // and comes back as a null value, so callers still have to check the type they need.
        json parsed = json::parse(*text, nullptr, false);
        if (parsed.is_discarded()) {
            engine::Debug::LogWarning(std::string(kind_) + " \"" + key + "\" is not JSON (\"" + Clip(*text) +
                                      "\"); its default is kept");
            return std::nullopt;
        }
        return parsed;
    }
    // Reads a record's JSON with its from_json; one that does not fit keeps the default, warned.
    template <class T>
    void Record(const std::string* text, const std::string& key, T& value) const {
        std::optional<json> parsed = Json(text, key);
        if (!parsed) return;
        try {
            // The record is built in full before it is assigned. If from_json throws halfway,
            // value still holds what it had and is never a mix of old and new.
            value = parsed->get<T>();
        } catch (const json::exception& e) {
            engine::Debug::LogWarning(std::string(kind_) + " \"" + key + "\" does not fit its record (" +
                                      e.what() + "); its default is kept");
        }
    }
    void Warn(const std::string& key, const std::string& why) const {
        engine::Debug::LogWarning(std::string(kind_) + " \"" + key + "\" " + why);
    }

private:
    // Keeps a damaged or huge value from flooding the log: a text of 200 characters is shown as
    // its first 80 and three dots.
    static std::string Clip(const std::string& text) {
        return text.size() > 80 ? text.substr(0, 80) + "..." : text;
    }
    const backend::StringMap& data_;
    const char* kind_;
};

// A text member of a stored row; empty when it is missing or not a text.
std::string TextOf(const json& row, const char* key) {
    // Lets one bad member of a row pass as empty text, so the rest of the row can still be used.
    const auto found = row.find(key);
    return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The achievement list of "UserAchievements" and of the answer of "InitNewUser": [{"type", "progressIDX"}].
void ReadAchievements(const json& list, std::map<AchievementsType, int>& into, const std::string& where) {
    // Adds to the map and does not clear it: achievements the list leaves out keep their entry,
    // and of two rows with the same type the later one counts.
    if (!list.is_array()) {
        engine::Debug::LogWarning(where + " is not a list of achievements; none read");
        return;
    }
    for (const json& row : list) {
        // A row that is no object gets default iterators, which must not be compared. The
        // condition below therefore has to test is_object first, so that it stops before it
        // reaches them.
        const auto type = row.is_object() ? row.find("type") : json::const_iterator();
        const auto progress = row.is_object() ? row.find("progressIDX") : json::const_iterator();
        AchievementsType parsed{};
        if (!row.is_object() || type == row.end() || !type->is_string() || progress == row.end() ||
            !progress->is_number_integer() || !engine::ParseEnum(type->get<std::string>(), parsed)) {
            engine::Debug::LogWarning(where + ": the row " + row.dump() + " is no achievement; skipped");
            continue;
        }
        into[parsed] = progress->get<int>();
    }
}

// Gives a missing backend the same error type as a failed request, so one handler serves both.
backend::BackendError NoBackend() {
    return backend::BackendError{std::string(backend::ErrorCode::TransportError), "no backend client is set",
                                 0};
}

// A start-up step's failure handler: logs message and the backend's report, then reports with a retry of
// the step. Without a backend it reports on the main thread at once and answers none.
template <class Step>
std::function<void(const backend::BackendError&)> StepFailure(PlayerInfo& player, std::string message,
                                                              PlayerInfo::Action after,
                                                              PlayerInfo::StartUpFailure onFailure,
                                                              Step step) {
    // Step is a member function that takes the same after and onFailure. A retry therefore repeats
    // just the step that failed, with its original continuations, and not the whole start-up.
    engine::Ref<PlayerInfo> self(&player);
    std::function<void(const backend::BackendError&)> failed = [self, message, after, onFailure,
                                                                step](const backend::BackendError& error) {
        engine::Debug::LogError(message + " " + error.ErrorReport());
        if (self && onFailure)
            onFailure([self, after, onFailure, step] {
                // Checked again because the retry may be run long after the failure, when the
                // player may be gone.
                if (self) (self.get()->*step)(after, onFailure);
            });
    };
    if (!player.backendClient) {
        // The report is posted, not called, so onFailure does not run while the step that asked is
        // still on the stack. The null answer tells that step to stop, and each caller must test
        // for it.
        engine::MainThreadQueue::Main().Post([failed] { failed(NoBackend()); });
        return nullptr;
    }
    return failed;
}

}  // namespace

// Sets up what the whole start-up relies on, then begins the reads. A retry of ReadAccount does
// not come back through here, so it goes on with the same account id and the same User record.
void PlayerInfo::UpdateUserData(const std::string& accountId, Action after, StartUpFailure onFailure) {
    engine::Debug::Log("UpdateUserData Init.....");
    accountID = accountId;
    // An unknown region counts as "KR", the same fallback InitNewUser uses for its event.
    countryCode = platform::Device::Region().value_or("KR");
    if (hooks.RegisterForPush) hooks.RegisterForPush();
    // Must exist before ReadAccount, since the answers are written into it. Starting with a fresh
    // record also means that keys which are missing later fall back to the defaults, not to values
    // of an earlier account.
    user = std::make_unique<User>();
    ReadAccount(std::move(after), std::move(onFailure));
}

void PlayerInfo::ReadAccount(Action after, StartUpFailure onFailure) {
    engine::Ref<PlayerInfo> self(this);
    // Made before the request because it also tells, by being null, that there is no backend to
    // ask. The failure is then already on its way to onFailure.
    auto failed =
        StepFailure(*this, "Got error retrieving user data:", after, onFailure, &PlayerInfo::ReadAccount);
    if (!failed) return;
    backend::CombinedInfoRequest request;
    request.PlayerId = accountID;
    backendClient->ReadCombined(
        request,
        [self, after, onFailure](const backend::CombinedInfo& info) {
            if (!self) return;
            engine::Debug::Log("GetPlayerCombinedInfo...");
            // Sent for new and existing accounts alike, and not waited for: the tables may arrive
            // before or after the account's own data.
            self->ReadStartUpGameData();
            User* record = self->GetUser();
            if (!record) return;
            self->ApplyBalances(*record, info.Currencies, info.RechargeTimes, "GetPlayerCombinedInfo");
            // An account without any player data is taken as new. This is the fork between
            // LoadExistingAccount and the nickname screen.
            if (!info.PlayerData.empty()) {
                // The content read follows the caller's action.
                Action afterAll = [self, after] {
                    // What an earlier run's result could not grant goes out before anything else.
                    if (self) PendingReward::Retry(*self);
                    if (after) after();
                    if (self && self->hooks.GetTitleContentData) self->hooks.GetTitleContentData({});
                };
                // The failure handler goes along because LoadExistingAccount sends a further read
                // that can fail and be retried by itself.
                self->LoadExistingAccount(info, std::move(afterAll), onFailure);
                return;
            }
            // A new account: the nickname screen, then "InitNewUser"; the lobby and the content read
            // only once the backend holds every key of the account, so no later start meets a half-made one.
            record->Language = static_cast<uint8_t>(UtilityTool::GetSystemIdx(platform::Device::Language()));
            // Runs when the nickname screen is done. InitNewUser takes the nickname and the
            // language from the same record that is handed to the screen here.
            Action createAccount = [self, after, onFailure] {
                if (self) self->InitNewUser(after, onFailure);
            };
            if (self->hooks.SelectNickName) {
                self->hooks.SelectNickName(record, std::move(createAccount));
            } else {
                engine::Debug::LogError(
                    "UpdateUserData: a new account needs the nickname screen, which is missing");
            }
        },
        failed);
}

// Loads the reward tables and the patch note number that are the same for each account. A failure
// is only logged and has no retry, so the start-up goes on without them.
void PlayerInfo::ReadStartUpGameData() {
    engine::Ref<PlayerInfo> self(this);
    if (!backendClient) return;
    backendClient->ReadGameData(
        {"DailyReward", "PatchNoteIdx", "DailyMission_Reward"},
        [self](const backend::StringMap& data) {
            if (!self) return;
            const KeyReader keys(data, "Game data");
            if (std::optional<json> rows = keys.Json(keys.MustExist("DailyReward"), "DailyReward")) {
                // Valid JSON that is no list is treated as an empty one, so the loop has nothing
                // to do.
                for (const json& row : rows->is_array() ? *rows : json::array()) {
                    DailyRewardFromJson read;
                    engine::LoadContext context("DailyReward");
                    if (!engine::LoadRecord(read, row, context)) continue;
                    const ItemID id = ItemTool::GetItemID(read.rewardKey1);
                    // A day with an unknown item is kept in the list with none_drop. Dropping it
                    // would leave a gap in the days.
                    if (id == ItemID::none_drop)
                        keys.Warn("DailyReward", "day " + std::to_string(read.day) + " names no item (\"" +
                                                     read.rewardKey1 + "\"); that day gives nothing");
                    self->CloudData.DailyRewards.push_back(DailyReward{read.day, id, read.rewardValue1});
                }
            }
            if (std::optional<json> rows =
                    keys.Json(keys.MustExist("DailyMission_Reward"), "DailyMission_Reward")) {
                // Cleared after the text has parsed, not before, so broken JSON leaves the earlier
                // table in place while a repeated read does not list rewards twice.
                self->DailyMission_Rewards.clear();
                for (const json& row : rows->is_array() ? *rows : json::array()) {
                    DailyMission_Reward read;
                    engine::LoadContext context("DailyMission_Reward");
                    if (engine::LoadRecord(read, row, context))
                        self->DailyMission_Rewards.push_back(std::move(read));
                }
            }
            // This is the game's own number, stored in RoboStatic. The player data has a key of
            // the same name, which goes into the account's record.
            keys.MustWhole("PatchNoteIdx", RoboStatic::PatchNoteIdx);
        },
        [](const backend::BackendError& error) {
            engine::Debug::LogError("ErrorTitleData: " + error.ErrorReport());
        });
}

// Fills the record from the player data key by key. Each key stands alone, so one that is damaged
// does not stop those after it; MustExist warns about an absence and IfPresent does not.
void ReadPlayerDataKeys(const backend::StringMap& data, User& record) {
    const KeyReader keys(data, "Player data");
    if (const std::string* nickname = keys.MustExist("Nickname")) record.Nickname = *nickname;
    keys.MustWhole("UserLevel", record.UserLevel);
    // Values from 0 to 18 are taken; "19" or "-1" leaves the language the record already has.
    keys.MustWhole("Language", record.Language, 0, 18);
    keys.Record(keys.MustExist("ClearInfo"), "ClearInfo", record.ClearInfo);
    keys.MustWhole("LastClickChapter", record.LastClickChapter);
    keys.MustWhole("LastClickChapterMode", record.LastClickChapterMode);
    keys.MustWhole("GlobalBattleScore", record.GlobalBattleScore);
    keys.MustWhole("GlobalBattleStage", record.GlobalBattleStage);
    keys.MustWhole("TimeRewardIDX", record.TimeRewardIDX);
    keys.MustWhole("DailyAdmobBattery", record.DailyAdmobBattery);
    // Stored the other way round from its name: "0" makes IsTutorial true, and another number
    // makes it false.
    keys.Flag(keys.MustExist("IsTutorial"), "IsTutorial", record.IsTutorial, 0);

    keys.Flag(keys.IfPresent("IsShowPopup"), "IsShowPopup", record.IsShowPopup, 0);
    // The battle's own reader: the same rules as when the battle stored it.
    if (keys.HasText("QuitGame")) record.QuitGame = ::QuitGameInfo::Read(*keys.IfPresent("QuitGame"));
    keys.OptionalWhole("PatchNoteIdx", record.PatchNoteIdx);
    // An empty text stands for no shop info and is passed over without a warning; a text that is
    // there but does not fit gives one.
    if (keys.HasText("DailyShopInfo"))
        keys.Record(keys.IfPresent("DailyShopInfo"), "DailyShopInfo", record.DailyShopInfo);

    keys.Record(keys.MustExist("PartSetList"), "PartSetList", record.PartSetList);
    if (std::optional<json> list = keys.Json(keys.MustExist("UserAchievements"), "UserAchievements"))
        ReadAchievements(*list, record.AchievementsInfos, "Player data \"UserAchievements\"");
    if (std::optional<json> list = keys.Json(keys.IfPresent("TimeRewardInfos"), "TimeRewardInfos")) {
        // Collected in a list of its own and moved in at the end, so the record's entries are
        // replaced, not added to. Valid JSON that is no list leaves the record with none.
        std::vector<TimeRewardInfo> read;
        for (const json& row : list->is_array() ? *list : json::array()) {
            if (!row.is_object()) continue;
            TimeRewardInfo entry;
            entry.pilotName = TextOf(row, "pilotName");
            entry.fieldName = TextOf(row, "fieldName");
            const json start = row.value("startTime", json());
            // A start time that is missing or no text leaves the entry's default, and the entry is
            // still kept.
            if (start.is_string()) entry.startTime = backend::ParseUtcTime(start.get<std::string>());
            read.push_back(std::move(entry));
        }
        record.TimeRewardInfos = std::move(read);
    }
}

void PlayerInfo::LoadExistingAccount(const backend::CombinedInfo& info, Action after,
                                     StartUpFailure onFailure) {
    // Has to come before the read-only answer is handled, because BuildCurrentPartSet needs the
    // PartSetList that is read here.
    ReadPlayerDataKeys(info.PlayerData, *user);

    // The read-only read goes out first: the backend answers it while the inventory is turned into items
    // here, and its answer is taken only after that, from the queue.
    const bool unnamed = info.DisplayName.empty();
    // The flag is set after the caller's action, so that action still sees the old value. The
    // display name is noted beforehand because info itself is not kept.
    Action afterNamed = [self = engine::Ref<PlayerInfo>(this), after, unnamed] {
        if (after) after();
        if (self && self->user && unnamed) self->user->IsReName = true;
    };
    ReadStartUpReadOnlyData(std::move(afterNamed), std::move(onFailure));
    LoadInventory(info.Inventory);

    // A Legend part with an option that never got its value is rolled again.
    std::vector<std::shared_ptr<RoboPart>> unrolled;
    // Runs after LoadInventory, since it searches the items made there. Parts without any option
    // list are passed over: they have nothing that could be blank.
    for (const std::shared_ptr<Item>& item : hasItemList) {
        auto part = std::dynamic_pointer_cast<RoboPart>(item);
        if (!part || part->GetRoboPartRarity() != RoboPartRarity::Legend || !part->itemOptions) continue;
        // One blank option is enough. Value 0 with an empty ValueStr is blank, while Value 0 with
        // some text, or Value 5 without, is a real option.
        const bool blank =
            std::any_of(part->itemOptions->begin(), part->itemOptions->end(),
                        [](const ItemOption& o) { return o.Value == 0 && o.ValueStr.empty(); });
        if (blank) unrolled.push_back(std::move(part));
    }
    // The parts go to the hook in a single call, so it can treat them as one batch.
    if (!unrolled.empty() && hooks.RerollPart) hooks.RerollPart(unrolled);
}

// Rebuilds the owned items from the backend's list. The old lists are emptied first, so loading
// again does not double them.
void PlayerInfo::LoadInventory(const std::vector<backend::ItemInstance>& inventory) {
    hasItemList.clear();
    hasPilotList.clear();
    hasPackageList.clear();
    // The current sets and pilot refer to items of the old inventory and are reset with it.
    // BuildCurrentPartSet applies the sets again once the read-only data is there.
    currentPartSets = {};
    currentPilot = nullptr;
    basicKitIds_.clear();
    for (const backend::ItemInstance& instance : inventory) AddOwnedInstance(instance);
}

// The last read of an existing account's start: when its answer has been taken in, the caller's
// action runs. It is a step of its own, so a failure here does not repeat the combined read or the
// inventory.
void PlayerInfo::ReadStartUpReadOnlyData(Action after, StartUpFailure onFailure) {
    engine::Ref<PlayerInfo> self(this);
    auto failed =
        StepFailure(*this, "got error readOnlyData:", after, onFailure, &PlayerInfo::ReadStartUpReadOnlyData);
    if (!failed) return;
    backendClient->ReadReadOnlyData(
        accountID, std::nullopt,
        [self, after](const backend::StringMap& data) {
            if (!self || !self->user) return;
            // The order matters: the keys bring CurrentpartsetIDX, the part set is built from it,
            // and only then may after run and find a complete robot.
            ReadReadOnlyKeys(data, *self->user);
            self->BuildCurrentPartSet();
            if (after) after();
        },
        failed);
}

// Fills the record from the data the client cannot write itself. As with the player data, a bad
// key costs just its own value.
void ReadReadOnlyKeys(const backend::StringMap& data, User& record) {
    const KeyReader keys(data, "Read-only data");
    keys.MustWhole("UserDaily", record.DailyToday);
    // Stored in the plain sense, unlike IsTutorial: "1" means that today's reward has been
    // received.
    keys.Flag(keys.MustExist("IsReceive"), "IsReceive", record.IsTodayReceive, 1);
    keys.MustWhole("CurrentpartsetIDX", record.CurrentpartsetIDX);

    keys.OptionalWhole("RankingTicket_Cost", record.RankingTicket_Cost);
    keys.OptionalWhole("PartAdmob", record.RoboPart_Admob);
    keys.OptionalWhole("PilotAdmob", record.Pilot_Admob);
    keys.OptionalWhole("GlobalBattlePosition", record.GlobalBattlePosition);
    keys.OptionalWhole("RankLocationPosition", record.RankLocationPosition);
    if (const std::string* location = keys.IfPresent("GlobalBattleLocation")) {
        // Parsed into a local first, so an unknown name leaves the record's location as it was.
        LeaderBoardCountry country{};
        if (engine::ParseEnum(*location, country))
            record.GlobalBattleLocation = country;
        else
            keys.Warn("GlobalBattleLocation", "names no leaderboard region; none is kept");
    }
    keys.OptionalWhole("RankTier_Cur", record.RankTier_Cur);
    keys.OptionalWhole("RankTier_Pre", record.RankTier_Pre);
    keys.Flag(keys.IfPresent("RankTier_Changed"), "RankTier_Changed", record.RankTier_Changed, 1);
    keys.OptionalWhole("HeroCoin_Gold", record.HeroCoin_Gold);
    keys.OptionalWhole("HeroCoin_Silver", record.HeroCoin_Silver);
    keys.OptionalWhole("HeroCoin_Bronze", record.HeroCoin_Bronze);
    if (std::optional<json> list = keys.Json(keys.IfPresent("GlobalBattleRecord"), "GlobalBattleRecord")) {
        // The seasons are gathered apart and then replace the record's list in one move. A row
        // that is no object is left out.
        std::vector<SeasonRecordData> seasons;
        for (const json& row : list->is_array() ? *list : json::array()) {
            if (!row.is_object()) continue;
            SeasonRecordData season;
            // A member that is missing or no whole number counts as 0, so a season with one bad
            // number is still listed.
            const auto number = [&](const char* key) {
                const json value = row.value(key, json());
                return value.is_number_integer() ? value.get<int>() : 0;
            };
            season.Nickname = TextOf(row, "Nickname");
            season.Season = number("Season");
            season.Score = number("Score");
            season.Stage = number("Stage");
            season.Tier = number("Tier");
            season.Location = TextOf(row, "Location");
            seasons.push_back(std::move(season));
        }
        record.GlobalRecordDatas = std::move(seasons);
    }

    if (keys.HasText("DailyMissionInfos")) {
        std::optional<json> counts = keys.Json(keys.IfPresent("DailyMissionInfos"), "DailyMissionInfos");
        // Text that does not parse or is no object becomes an empty object, and the loop below
        // then does nothing.
        if (!counts || !counts->is_object()) counts = json::object();
        for (const auto& [name, count] : counts->items()) {
            DailyMissionType type{};
            // The name must be a known mission and the count a whole number. An entry that fails
            // either test is skipped with a warning, and the others are still taken.
            if (engine::ParseEnum(name, type) && count.is_number_integer())
                record.DailyMissionInfos[type] = count.get<int>();
            else
                keys.Warn("DailyMissionInfos", "holds \"" + name + "\", which is no daily mission; skipped");
        }
    }
    if (keys.HasText("DailyMissionProgressInfos")) {
        std::optional<json> list =
            keys.Json(keys.IfPresent("DailyMissionProgressInfos"), "DailyMissionProgressInfos");
        // The test for a value comes first, so the list is looked into only when the text parsed.
        // Entries that are no whole number are passed over without a warning.
        for (const json& entry : list && list->is_array() ? *list : json::array())
            if (entry.is_number_integer()) record.DailyMissionProgressInfos.push_back(entry.get<int>());
    }
    if (keys.HasText("DailyMissionReceiveRewards")) {
        std::optional<json> list =
            keys.Json(keys.IfPresent("DailyMissionReceiveRewards"), "DailyMissionReceiveRewards");
        for (const json& entry : list && list->is_array() ? *list : json::array())
            if (entry.is_string()) record.DailyMissionReceiveRewards.push_back(entry.get<std::string>());
    }
    keys.OptionalWhole("DailyMissionPoint", record.DailyMissionPoint);
}

// Puts on the part set the account had last. It expects a user record, the PartSetList from the
// player data, the index from the read-only data and a loaded inventory; ReadStartUpReadOnlyData
// calls it once these are there.
void PlayerInfo::BuildCurrentPartSet() {
    User& record = *user;
    // Must come before the index check: with no set at all, falling back to set 0 would point at
    // nothing.
    if (record.PartSetList.empty()) {
        engine::Debug::LogWarning("Player data \"PartSetList\" holds no part set; the robot has no parts");
        return;
    }
    const auto sets = static_cast<int>(record.PartSetList.size());
    // The two values come from different backend answers and may disagree. With 3 sets the indexes
    // 0 to 2 are valid, and an index of 3 or -1 becomes 0.
    if (record.CurrentpartsetIDX < 0 || record.CurrentpartsetIDX >= sets) {
        engine::Debug::LogWarning("Read-only data \"CurrentpartsetIDX\" is " +
                                  std::to_string(record.CurrentpartsetIDX) + ", not a set of the " +
                                  std::to_string(sets) + " in \"PartSetList\"; set 0 is used");
        // Corrected in the record too, so later code that reads the index finds one within the
        // list. Nothing is sent to the backend here.
        record.CurrentpartsetIDX = 0;
    }
    ApplyPartSet(record.CurrentpartsetIDX);
}

// Has the backend create the account from the name, language and part sets in the record, and runs
// the caller's action only when that has worked.
void PlayerInfo::InitNewUser(Action after, StartUpFailure onFailure) {
    User* record = GetUser();
    if (!record) return;
    engine::Ref<PlayerInfo> self(this);
    // Calls the whole method again, so the arguments are built anew from the record as it is at
    // that time.
    const Action retry = [self, after, onFailure] {
        if (self) self->InitNewUser(after, onFailure);
    };
    // The part sets travel as JSON text inside the arguments, not as a nested list.
    InitNewUserArgs args{record->Nickname, record->Language,
                         nlohmann::ordered_json(record->PartSetList).dump()};
    CallFunction(
        "InitNewUser", nlohmann::ordered_json(args), false,
        [self, after, onFailure, retry](const backend::FunctionResult& answer) {
            if (!self || !self->user) return;
            // A call can fail in two ways: the function ran and answered with an error, handled
            // here, or the request itself failed, handled by the last handler. Both offer the same
            // retry.
            if (answer.Failed()) {
                engine::Debug::LogError("InitNewUser Error: " + answer.Error->Error + ": " +
                                        answer.Error->Message);
                if (onFailure) onFailure(retry);
                return;
            }
            json result = answer.Result.is_object() ? answer.Result.value("result", json()) : json();
            // The result may come as a list or as text that holds one. Text that does not parse
            // becomes a value that is no list, which ReadAchievements warns about, and the
            // start-up goes on.
            if (result.is_string()) result = json::parse(result.get<std::string>(), nullptr, false);
            // Read before the hook below is called, so that START_GAME is counted on top of the
            // progress the backend has just created.
            ReadAchievements(result, self->user->AchievementsInfos, "InitNewUser \"result\"");
            if (self->hooks.UpdateAchievements)
                self->hooks.UpdateAchievements(AchievementsType::START_GAME, {});
            if (self->backendClient)
                self->backendClient->WritePlayerEvent(
                    "NewAccount", json{{"Subject", "NewAccount"}, {"Body", self->countryCode.value_or("KR")}},
                    [self] {
                        // Runs once the event has been written. If writing fails, the error is
                        // ignored and this follow-up is left out, but the new account is not
                        // affected.
                        if (self) self->AfterNewAccount();
                    },
                    [](const backend::BackendError&) {});
            engine::Debug::Log("InitNewUser Success");
            // Does not wait for the event above. As for an existing account, the content read
            // follows the caller's action.
            if (after) after();
            if (self->hooks.GetTitleContentData) self->hooks.GetTitleContentData({});
        },
        [onFailure, retry](const backend::BackendError& error) {
            engine::Debug::LogError("InitNewUser Error: " + error.ErrorReport());
            if (onFailure) onFailure(retry);
        });
}

// Follow-up work for a new account: the mail check, when there is a lobby to show it, and the
// counters of ad draws.
void PlayerInfo::AfterNewAccount() {
    if (LobbyUI && hooks.CheckNoticeMail) hooks.CheckNoticeMail();
    engine::Ref<PlayerInfo> self(this);
    if (!backendClient) return;
    backendClient->ReadReadOnlyData(
        accountID, std::vector<std::string>{"PartAdmob", "PilotAdmob"},
        [self](const backend::StringMap& data) {
            if (!self || !self->user) return;
            const KeyReader keys(data, "Read-only data");
            // If the backend has no counter yet, the record's default stays and no warning is
            // logged.
            keys.OptionalWhole("PartAdmob", self->user->RoboPart_Admob);
            keys.OptionalWhole("PilotAdmob", self->user->Pilot_Admob);
        },
        [](const backend::BackendError& error) {
            engine::Debug::LogError("got error readOnlyData: " + error.ErrorReport());
        });
}

}  // namespace Infos
