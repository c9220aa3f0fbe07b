#pragma once
// Where the game's servers are, as the build ships them in the built-in resources
// ("ProjectSettings/ServerSettings.json"):
//
//     {"record": "ServerSettings", "fields": {"backendUrl": "", "gameId": "KORVANE", ...}}
//
// An empty backendUrl runs the backend inside the game; otherwise it names a korvane-server at
// http://HOST:PORT. The command line's --backend-url replaces it.
#include <string>

#include "engine/assets/asset.h"
#include "game/framework/start_scene.h"

class ServerSettings : public engine::DataAsset {
    KORVANE_DATA_ASSET(ServerSettings, engine::DataAsset)

public:
    static constexpr const char* kResourcePath = "ProjectSettings/ServerSettings";

    std::string backendUrl;
    std::string gameId = StartScene::BootSettings().gameId;
    std::string developerGameId = StartScene::BootSettings().developerGameId;
    std::string storeUrl = StartScene::BootSettings().storeUrl;

    static void DeclareFields(engine::FieldTable<ServerSettings>& f) {
        f.Add("backendUrl", &ServerSettings::backendUrl)
            .Add("gameId", &ServerSettings::gameId)
            .Add("developerGameId", &ServerSettings::developerGameId)
            .Add("storeUrl", &ServerSettings::storeUrl);
    }

    // A backend address the game accepts: empty (inside the game) or http://HOST:PORT.
    static bool IsBackendUrl(const std::string& url);

    // Loads the built-in settings into the boot's (game ids, store page) and returns the backend address
    // to use: commandLineUrl when given, else the setting's. A missing or broken file, an empty id or a
    // backend address that is not http:// is logged and keeps the defaults (the backend inside the game).
    static std::string ApplyBuiltin(StartScene::BootSettings& boot, const std::string& commandLineUrl);
};
