/*
 * Wraps the platform's game-services client: creation configures and activates it, and a login
 * call authenticates through it.
 */
#include "game/services/google_play_manager.h"

#include "engine/core/log.h"
#include "game/services/service_settings.h"
#include "platform/game_services/game_services.h"

void GooglePlayManager::OnCreated() {
    engine::DontDestroyOnLoad(sceneObject());
    const ServiceSettings& settings = ServiceSettings::Current();
    engine::Debug::Log("Game services: application " + settings.gameServicesApplicationId);
    // The client is initialised before its debug log is set and before it is activated; keep these
    // steps in this order.
    platform::GameServices::Initialize();
    platform::GameServices::SetDebugLog(settings.gameServicesDebugLog);
    platform::GameServices::Activate();
}

void GooglePlayManager::OnLogin() {
    // Returns without a log line when a player is already signed in.
    if (platform::GameServices::IsAuthenticated()) return;
    platform::GameServices::Authenticate([](bool success, const std::string&) {
        if (success)
            engine::Debug::Log("Success : " + platform::GameServices::LocalUserName());
        else
            engine::Debug::Log("Fall");
    });
}
