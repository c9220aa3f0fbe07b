#pragma once
// The platform's game-services sign-in, as a desktop stand-in: a local account kept in the data folder that
// signs in when the setting `signInSucceeds` says the player accepts, and hands out one-time, short-lived
// server authorisation codes that the backend verifies (see local_auth_code.h).
//
// Answers arrive on the main thread (through the engine's main-thread queue), never inside the call.
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Kept as given; the desktop has a code for every signed-in player whatever the configuration asks for, so a
// later initialisation with the default configuration does not take the codes away.
struct GameServicesConfiguration {
    bool requestServerAuthCode = false;
    bool forceRefresh = false;
    std::vector<std::string> scopes;  // e.g. "profile"
};

class GameServices {
public:
    static void Initialize(GameServicesConfiguration configuration = {});
    static void SetDebugLog(bool enabled);
    // Makes the game services the device's social platform; sign-in works only once initialised and active.
    static void Activate();
    static bool IsActivated();

    static bool IsAuthenticated();
    // Signs the local user in; `done(success, message)` runs on the main thread. The message says why a
    // sign-in failed ("" on success).
    static void Authenticate(std::function<void(bool success, const std::string& message)> done);
    // A new one-time code for the signed-in player, good for a few minutes; empty when no one is signed in.
    // Never log it.
    static std::string GetServerAuthCode();

    static std::string LocalUserId();                         // empty until signed in
    static std::string LocalUserName();                       // empty until signed in
    static const GameServicesConfiguration* Configuration();  // null until initialised

    // Back to not initialised, not signed in (tests).
    static void ResetForTests();
};

}  // namespace platform
