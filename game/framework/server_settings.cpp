/*
 * Merges the shipped settings asset into the boot settings and picks the backend address. Each
 * value is judged separately, so one bad field does not discard the others, and an empty address
 * stands for the backend inside the game.
 */
#include "game/framework/server_settings.h"

#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "game/framework/base_scene.h"

bool ServerSettings::IsBackendUrl(const std::string& url) {
    return url.empty() || (url.rfind("http://", 0) == 0 && url.size() > 7);
}

std::string ServerSettings::ApplyBuiltin(StartScene::BootSettings& boot, const std::string& commandLineUrl) {
    const std::string file = std::string(kResourcePath) + ".json";
    std::string backendUrl;
    if (const ServerSettings* settings = engine::Resources::Load<ServerSettings>(kResourcePath)) {
        // An empty value leaves the target as it was, so boot must already hold its defaults when
        // this is called.
        const auto take = [&](const std::string& value, std::string& into, const char* field) {
            if (value.empty())
                engine::Debug::LogError(file + ": " + field + " is empty; \"" + into + "\" is used");
            else
                into = value;
        };
        take(settings->gameId, boot.gameId, "gameId");
        take(settings->developerGameId, boot.developerGameId, "developerGameId");
        take(settings->storeUrl, boot.storeUrl, "storeUrl");
        if (IsBackendUrl(settings->backendUrl))
            backendUrl = settings->backendUrl;
        else
            engine::Debug::LogError(file + ": backendUrl \"" + settings->backendUrl +
                                    "\" is not an http://HOST:PORT address; the backend inside the game is used");
    } else {
        engine::Debug::LogWarning("No usable server settings (" + file + ", missing or broken) in the built-in " +
                                  "resources at " + engine::Application::builtinResourcesPath().string() +
                                  "; the backend inside the game and the default ids are used");
    }
    // Placed after both branches, so the store address is set from the default when no file was
    // loaded.
    Base::Scene::storeAddress = boot.storeUrl;
    return commandLineUrl.empty() ? backendUrl : commandLineUrl;
}
