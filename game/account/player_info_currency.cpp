// The account singleton's backend plumbing, currencies, recharge count-downs and server clock.
#include <array>
#include <limits>
#include <utility>

#include "backend/protocol/operations.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/text_format.h"
#include "game/account/lobby_operations.h"
#include "game/account/player_info.h"
#include "game/data/robo_static.h"
#include "game/framework/game_manager.h"
#include "game/lobby/lobby_hooks.h"
#include "game/services/fcm.h"
#include "game/ui/reward_panel.h"

namespace Infos {

namespace {

using nlohmann::json;

// The order in which every balance read sets the ten balances.
constexpr std::array<const char*, 10> kBalanceOrder = {"CO", "BA", "GD", "PC", "RN",
                                                       "RR", "PN", "PR", "RC", "RT"};

// The pointer leads into the given JSON and holds as long as that does. A value that is no object
// gives null instead of an exception, so nested keys can be looked up step by step.
const json* ResultKey(const json& result, const char* key) {
    if (!result.is_object()) return nullptr;
    const auto found = result.find(key);
    return found == result.end() ? nullptr : &*found;
}

backend::BackendError NoBackend() {
    return backend::BackendError{std::string(backend::ErrorCode::TransportError), "no backend client is set",
                                 0};
}

std::string Describe(const backend::FunctionResult& answer) {
    return answer.Error ? answer.Error->Error + ": " + answer.Error->Message : std::string("no error");
}

}  // namespace

// ---- RoutineSlot ----

RoutineSlot::RoutineSlot(RoutineSlot&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}

// Stops the routine this slot holds before taking the other's. Emptying the other keeps its
// destructor from stopping the routine just moved. Without the self test, assigning a slot to
// itself would stop its own routine.
RoutineSlot& RoutineSlot::operator=(RoutineSlot&& other) noexcept {
    if (this != &other) {
        Stop();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

// A routine such as ServerTimeRoutine works on the members of its owner, so it must not run on
// after the slot is gone.
RoutineSlot::~RoutineSlot() {
    Stop();
}

// A slot holds one routine at a time: starting a new one ends the one before.
void RoutineSlot::Start(engine::Routine routine, std::string name) {
    Stop();
    handle_ = engine::RoutineScheduler::Get().Start(std::move(routine), nullptr, std::move(name));
}

void RoutineSlot::Stop() {
    if (handle_.IsRunning()) engine::RoutineScheduler::Get().Stop(handle_);
    handle_ = {};
}

// ---- plumbing ----

PlayerInfo::Hooks PlayerInfo::DefaultHooks() {
    // The hooks set here capture nothing and look up the singleton or manager when they are
    // called, so they don't tie themselves to one account object.
    Hooks hooks;
    hooks.LoadLevel = [](const std::string& sceneName, const std::string& unLoadBundle) {
        Managers::GameManager::GetManager()->LoadLevel(sceneName, unLoadBundle);
    };
    hooks.UpdateDailyMissionCount = [](const std::map<DailyMissionType, int>& dailyMissions, Action after) {
        Get().UpdateDailyMissionCount(dailyMissions, std::move(after));
    };
    hooks.RegisterForPush = [] {
        if (FCM* fcm = Get().fcm.get()) fcm->RegisterForPush();
    };
    // The account's own operations built in their files.
    hooks.GetTitleContentData = [](Action after) { Get().GetTitleContentData(std::move(after)); };
    hooks.UpdateAchievements = [](AchievementsType type, Action after) { Get().UpdateAchievements(type, std::move(after)); };
    hooks.CheckAchievements_Chapter = [](int chapter, int stage, bool cleared) {
        Get().CheckAchievements_Chapter(chapter, stage, cleared);
    };
    hooks.CheckAchievements_HardChapter = [](int chapter, int stage, bool cleared) {
        Get().CheckAchievements_HardChapter(chapter, stage, cleared);
    };
    hooks.CalculrationTimeReward = [](TimeRewardInfo& slot, engine::Text* timeText) {
        return Get().CalculrationTimeReward(slot, timeText);
    };
    hooks.ShowRewards = [](const std::vector<std::shared_ptr<Item>>& items, float revealTime) {
        UIRewardSimplePanel::Create(items, false, revealTime);
    };
    hooks.RerollPart = [](const std::vector<std::shared_ptr<RoboPart>>& parts) { Infos::RerollPart(Get(), parts); };
    Lobby::InstallAccountHooks(hooks);
    return hooks;
}

// For callers that need the record: a missing one is logged and raises CreateError. Code that may
// run without a record tests the user member instead, as AchievementProgress does.
User* PlayerInfo::GetUser() {
    if (user) return user.get();
    engine::Debug::LogError("PlayerInfo: no account record is loaded");
    if (hooks.CreateError) hooks.CreateError();
    return nullptr;
}

// The way to the backend's functions. onAnswer also gets refusals, so it must test Failed()
// itself; onFailure gets a BackendError in place of an answer.
void PlayerInfo::CallFunction(const std::string& name, const std::optional<nlohmann::ordered_json>& argument,
                              bool recordEvent, AnswerHandler onAnswer, FailureHandler onFailure,
                              const std::string& requestId) {
    if (!backendClient) {
        engine::Debug::LogError("PlayerInfo: no backend client; " + name + " was not called");
        // Posted rather than called, so the caller finishes its own work before its failure
        // handler runs.
        engine::MainThreadQueue::Main().Post([onFailure = std::move(onFailure)] {
            if (onFailure) onFailure(NoBackend());
        });
        return;
    }
    backendClient->CallServerFunction(name, argument, recordEvent, std::move(onAnswer), std::move(onFailure),
                                      requestId);
}

void PlayerInfo::UpdateUserTitleData(const std::map<std::string, std::string>& data, Action resultCallBack,
                                     Action errorCallBack) {
    auto onFailure = [errorCallBack = std::move(errorCallBack)](const backend::BackendError& error) {
        if (errorCallBack) errorCallBack();
        engine::Debug::LogError("Error UpdateUserTitleData: " + error.ErrorReport());
    };
    if (!backendClient) {
        engine::Debug::LogError("PlayerInfo: no backend client; the player data was not written");
        engine::MainThreadQueue::Main().Post([onFailure = std::move(onFailure)] { onFailure(NoBackend()); });
        return;
    }
    backendClient->WritePlayerData(
        backend::StringMap(data.begin(), data.end()),
        [resultCallBack = std::move(resultCallBack)] {
            if (resultCallBack) resultCallBack();
            engine::Debug::Log("Success UpdateUserTitleData");
        },
        std::move(onFailure));
}

// ---- currencies ----

void PlayerInfo::CallPayment(const std::string& functionName, nlohmann::ordered_json argument,
                             std::function<bool(const backend::FunctionResult&)> apply, Action resultCall,
                             Action errorCall) {
    // The shared path of the payments. The record changes through apply after the backend has
    // accepted; then one of resultCall and errorCall runs, if set. errorCall is copied because
    // both handlers need it; apply and resultCall go to the first alone.
    CallFunction(
        functionName, std::move(argument), true,
        [functionName, apply = std::move(apply), resultCall = std::move(resultCall),
         errorCall](const backend::FunctionResult& answer) {
            if (answer.Failed()) {
                // Refused by the backend: nothing changed there, nothing here.
                engine::Debug::LogError(functionName + " Error " + Describe(answer));
                if (errorCall) errorCall();
                return;
            }
            // apply returns false when the record is gone or the answer can't be read. The backend
            // has already accepted by then, so errorCall alone doesn't prove that nothing was
            // paid.
            if (!apply(answer)) {
                if (errorCall) errorCall();
                return;
            }
            engine::Debug::Log(functionName + " Success");
            if (resultCall) resultCall();
        },
        [errorCall](const backend::BackendError& error) {
            engine::Debug::LogError(error.ErrorReport());
            if (errorCall) errorCall();
        });
}

// The record adds the same amount that was sent; the answer's own content isn't read. A later
// ApplyBalances sets the balance the backend holds.
void PlayerInfo::AddCurrency(const std::string& key, int num, Action resultCall, Action /*errorCall*/) {
    CallPayment(
        "GetCurrency", nlohmann::ordered_json(CurrencyArgs{key, num}),
        [self = engine::Ref<PlayerInfo>(this), key, num](const backend::FunctionResult&) {
            User* record = self ? self->GetUser() : nullptr;
            if (!record) return false;
            record->AddCurrency(key, num);
            return true;
        },
        std::move(resultCall));
}

// Doesn't test the balance first: the backend decides, and a refusal leaves the record as it was
// and runs errorCall.
void PlayerInfo::SubtractCurrency(const std::string& key, int num, Action resultCall, Action errorCall) {
    CallPayment(
        "PayCurrency", nlohmann::ordered_json(CurrencyArgs{key, num}),
        [self = engine::Ref<PlayerInfo>(this), key, num](const backend::FunctionResult&) {
            User* record = self ? self->GetUser() : nullptr;
            if (!record) return false;
            record->SubtractCurrency(key, num);
            return true;
        },
        std::move(resultCall), std::move(errorCall));
}

void PlayerInfo::SubtractGlobalBattleCost(const std::string& key, int num, Action resultCall,
                                          Action /*errorCall*/) {
    CallPayment(
        "SubtractGlobalBattleCost", nlohmann::ordered_json(GlobalBattleCostArgs{key, num}),
        [self = engine::Ref<PlayerInfo>(this), key, num](const backend::FunctionResult& answer) {
            if (!self) return false;
            const json* step = ResultKey(answer.Result, "result");
            // The step is read as 64 bits and must fit an int before it is narrowed: 2147483648 is
            // refused rather than wrapped. Refusing here leaves both the cost and the currency as
            // they were.
            if (!step || !step->is_number_integer() || step->get<int64_t>() < 0 ||
                step->get<int64_t>() > std::numeric_limits<int>::max()) {
                engine::Debug::LogError("SubtractGlobalBattleCost: the answer holds no price step");
                return false;
            }
            User* record = self->GetUser();
            if (!record) return false;
            record->RankingTicket_Cost = step->get<int>();
            record->SubtractCurrency(key, num);
            return true;
        },
        std::move(resultCall));
}

// Takes the new balance from the answer instead of counting down itself, so the record follows the
// backend's count.
void PlayerInfo::SubtractBattery(Action refreshAction, Action failure) {
    CallFunction(
        "SubtractJoinedBattery", std::nullopt, true,
        [self = engine::Ref<PlayerInfo>(this), refreshAction = std::move(refreshAction),
         failure](const backend::FunctionResult& answer) {
            if (!self) return;
            if (answer.Failed()) {
                engine::Debug::LogError("SubtractJoinedBattery: " + Describe(answer));
                // A refused entry (too few batteries on the backend) took nothing: a caller that can go on
                // hears it; without one the answer holds no balance and opens the error popup below.
                if (failure) {
                    failure();
                    return;
                }
            }
            if (!self->OnAccepctCurrency(answer.Result)) {
                if (failure) failure();
                return;
            }
            if (refreshAction) refreshAction();
            // self is tested again because refreshAction may have run anything, the end of this
            // account included. The mission count goes up after the battery balance has been
            // applied.
            if (self && self->hooks.UpdateDailyMissionCount)
                self->hooks.UpdateDailyMissionCount({{DailyMissionType::SpendBattery, 1}}, {});
        },
        [failure](const backend::BackendError& error) {
            engine::Debug::LogError(error.ErrorReport());
            if (failure) failure();
        });
}

// Expects an answer like {"result": {"VirtualCurrency": "BA", "Balance": 12}} and sets that
// balance rather than adding to it. The parts are checked before the record is touched, and both
// ways to false raise CreateError.
bool PlayerInfo::OnAccepctCurrency(const json& result) {
    const json* balance = ResultKey(result, "result");
    const json* code = balance ? ResultKey(*balance, "VirtualCurrency") : nullptr;
    const json* amount = balance ? ResultKey(*balance, "Balance") : nullptr;
    if (!code || !code->is_string() || !ParseCurrencyCode(code->get<std::string>()) || !amount ||
        !amount->is_number_integer()) {
        engine::Debug::LogError("OnAccepctCurrency: the answer holds no balance to apply");
        if (hooks.CreateError) hooks.CreateError();
        return false;
    }
    User* record = GetUser();
    if (!record) return false;
    record->SetCurrency(code->get<std::string>(), amount->get<int64_t>());
    return true;
}

// Copies one backend read into the record. A currency without a recharge time gets a zero timer,
// while one without a balance is logged and keeps its value, so a partial answer doesn't wipe
// balances.
void PlayerInfo::ApplyBalances(User& record, const std::map<std::string, int64_t>& currencies,
                               const std::map<std::string, backend::RechargeTime>& rechargeTimes,
                               const char* where) {
    const auto timer = [&](const char* code) {
        const auto found = rechargeTimes.find(code);
        const int64_t seconds = found == rechargeTimes.end() ? 0 : found->second.SecondsToRecharge;
        return engine::TimeSpan(seconds * engine::TimeSpan::kTicksPerSecond);
    };
    record.BatteryTimer = timer("BA");
    record.PaperTimer = timer("PC");
    record.RankingTicketTimer = timer("RT");
    for (const char* code : kBalanceOrder) {
        const auto found = currencies.find(code);
        if (found != currencies.end()) {
            record.SetCurrency(code, found->second);
        } else {
            engine::Debug::LogError(std::string(where) + ": the answer has no balance of \"" + code +
                                    "\"; it keeps its last value");
        }
    }
}

// Reads the balances and timers anew. refresh runs after the record has been set, so a screen it
// redraws sees the new values. When the record is missing, GetUser reports it and neither callback
// runs.
void PlayerInfo::UpdateUserCurrency(Action refresh, Action failed) {
    if (!backendClient) {
        engine::Debug::LogError("Error: no backend client is set");
        if (failed) engine::MainThreadQueue::Main().Post(std::move(failed));
        return;
    }
    backendClient->ReadInventory(
        [self = engine::Ref<PlayerInfo>(this),
         refresh = std::move(refresh)](const backend::InventoryResult& inventory) {
            if (!self) return;
            engine::Debug::Log("UpdateUserCurrency...");
            User* record = self->GetUser();
            if (!record) return;
            self->ApplyBalances(*record, inventory.Currencies, inventory.RechargeTimes, "UpdateUserCurrency");
            if (refresh) refresh();
            if (self && self->LobbyUI && self->hooks.RefreshResourcesTab)
                self->hooks.RefreshResourcesTab(self->LobbyUI);
        },
        [failed = std::move(failed)](const backend::BackendError& error) {
            engine::Debug::LogError("Error: " + error.ErrorReport());
            if (failed) failed();
        });
}

// ---- recharge count-downs ----

void PlayerInfo::TickTimer(engine::TimeSpan& timer, Action after) {
    // Each call takes off one second, so the count-down is right when it is called once a second.
    // From 2 seconds, the first call leaves 1, the second 0, and the third sends the read; after
    // is used by that third call alone.
    if (timer > engine::TimeSpan()) {
        timer = timer - engine::TimeSpan(engine::TimeSpan::kTicksPerSecond);
        return;
    }
    // The backend has recharged by now: the read brings the balance and the next recharge time.
    timer = engine::TimeSpan();
    UpdateUserCurrency(std::move(after));
}

// One tick of the battery count-down. Returns true when the battery was full before the tick, and
// also when no record is loaded.
bool PlayerInfo::CalculrationBatteryTimeCharge(std::string& timeText, Action after) {
    User* record = GetUser();
    if (!record) return true;
    // Kept from before the tick, so that the text and the return value speak of the same balance
    // even if the read changes it.
    const int64_t before = record->Battery;
    timeText =
        before < RoboStatic::batteryMaxCnt
            ? engine::Format("{0:00}:{1:00}", record->BatteryTimer.Minutes(), record->BatteryTimer.Seconds())
            : std::string("00:00");
    TickTimer(record->BatteryTimer, std::move(after));
    // With whole numbers this is the same as before >= batteryMaxCnt.
    return before > RoboStatic::batteryMaxCnt - 1;
}

// Like the battery's, without a text: true for a full stock or a missing record.
bool PlayerInfo::CalculrationPaperTimeCharge(Action after) {
    User* record = GetUser();
    if (!record) return true;
    const int before = record->PaperCount;
    TickTimer(record->PaperTimer, std::move(after));
    return before >= RoboStatic::PaperMaxCnt;
}

void PlayerInfo::CalculrationRakingTicket_TimeCharge(std::string& timeText, Action after) {
    User* record = GetUser();
    if (!record) return;
    // A reference to the record's timer, so the text must be formatted before TickTimer changes
    // it.
    const engine::TimeSpan& timer = record->RankingTicketTimer;
    timeText = engine::Format("{0:00}:{1:00}:{2:00}", timer.Hours(), timer.Minutes(), timer.Seconds());
    TickTimer(record->RankingTicketTimer, std::move(after));
}

// ---- server time ----

void PlayerInfo::GetServerTime() {
    // Without a client, or when the read fails, the clock keeps its last time and no new routine
    // is started.
    if (!backendClient) {
        engine::Debug::LogError("ServerTime Error: no backend client is set");
        return;
    }
    backendClient->ReadServerTime(
        [self = engine::Ref<PlayerInfo>(this)](std::chrono::system_clock::time_point now) {
            if (!self) return;
            self->ServerDateTime = now;
            // The next midnight in UTC: at 14:20 it is 9 hours 40 minutes ahead, and at exactly
            // midnight a full day.
            self->DailyRefreshTime = std::chrono::floor<std::chrono::days>(now) + std::chrono::days(1);
            // Start ends the routine of an earlier read, so two of them can't both advance the
            // clock.
            self->serverDateTimeRoutine.Start(self->ServerTimeRoutine(), "ServerTimeRoutine");
        },
        [](const backend::BackendError& error) {
            engine::Debug::LogError("ServerTime Error: " + error.ErrorReport());
        });
}

// Runs until its slot is stopped. It counts seconds instead of reading a clock, so a late pass
// leaves the time behind until the next GetServerTime sets it.
engine::Routine PlayerInfo::ServerTimeRoutine() {
    while (true) {
        ServerDateTime += std::chrono::seconds(1);
        co_await engine::WaitForSecondsRealtime(1.0f);
    }
}

}  // namespace Infos
