/*
 * Keeps one sign-in state for the whole process, which the static methods read and change.
 * Initialize and Activate may come in either order, but both must precede a successful
 * Authenticate, which fills in the player's id, name and secret. A non-empty player id is what
 * counts as being signed in, and auth codes are issued from the stored secret and id.
 */
#include "platform/game_services/game_services.h"

#include <optional>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/crypto/random_file.h"
#include "platform/game_services/local_auth_code.h"
#include "platform/platform_settings.h"

namespace platform {
namespace {

struct State {
    // Empty until Initialize runs, which tells a default configuration apart from none at all.
    std::optional<GameServicesConfiguration> configuration;
    bool activated = false;
    bool debugLog = false;
    std::string playerId;
    std::string playerName;
    std::string secret;
};

State& Current() {
    static State state;
    return state;
}

void DebugLog(const std::string& text) {
    if (Current().debugLog) engine::Debug::Log("GameServices: " + text);
}

// Signs the local account in; the reason it cannot, or "".
std::string SignInLocalAccount() {
    State& state = Current();
    if (!state.configuration) return "The game services are not initialised";
    if (!state.activated) return "The game services are not activated";
    if (!Settings().signInSucceeds) return Settings().signInFailureMessage;
    const auto id = engine::LoadOrCreateRandomFile(Settings().dataFolder / "game_services_player", 12);
    if (!id) return "The local game-services account cannot be read or made";
    const auto secret = LoadPlatformSecret(Settings().dataFolder);
    if (!secret) return "The game-services sign-in secret cannot be read or made";
    // Written only after both the id and the secret were obtained, so a failed attempt never
    // leaves a player half signed in.
    state.playerId = id->value;
    state.playerName = Settings().localPlayerName;
    state.secret = *secret;
    return "";
}

}  // namespace

void GameServices::Initialize(GameServicesConfiguration configuration) {
    Current().configuration = std::move(configuration);
    DebugLog("initialised");
}

void GameServices::SetDebugLog(bool enabled) {
    Current().debugLog = enabled;
}

void GameServices::Activate() {
    Current().activated = true;
    DebugLog("activated as the social platform");
}

bool GameServices::IsActivated() {
    return Current().activated;
}

bool GameServices::IsAuthenticated() {
    return !Current().playerId.empty();
}

void GameServices::Authenticate(std::function<void(bool, const std::string&)> done) {
    // A player who is already signed in gets success at once, without the settings or the stored
    // account being consulted again.
    const std::string problem = IsAuthenticated() ? "" : SignInLocalAccount();
    DebugLog(problem.empty() ? "signed in" : "sign-in failed: " + problem);
    // The result is copied into the queued task because this call returns before the callback
    // runs.
    engine::MainThreadQueue::Main().Post([done = std::move(done), problem] {
        if (done) done(problem.empty(), problem);
    });
}

std::string GameServices::GetServerAuthCode() {
    const State& state = Current();
    if (!IsAuthenticated()) return "";
    return IssueLocalAuthCode(state.secret, state.playerId, std::chrono::system_clock::now());
}

std::string GameServices::LocalUserId() {
    return Current().playerId;
}

std::string GameServices::LocalUserName() {
    return Current().playerName;
}

const GameServicesConfiguration* GameServices::Configuration() {
    const auto& configuration = Current().configuration;
    // Points into the shared state: a later Initialize changes what the caller sees, and
    // ResetForTests ends the pointer's validity.
    return configuration ? &*configuration : nullptr;
}

void GameServices::ResetForTests() {
    // Replaces the whole state, so activation and the debug log setting are cleared too.
    Current() = State{};
}

}  // namespace platform
