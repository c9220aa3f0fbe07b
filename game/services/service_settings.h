#pragma once
// The identifiers the phone's services know this game by, and the developer switch of the game-services
// log: a record in the built-in resources, "ProjectSettings/ServiceSettings.json":
//
//     {"record": "ServiceSettings", "fields": {"adUnitId": "...", "pushSenderId": "...",
//         "gameServicesApplicationId": "...", "gameServicesDebugLog": false}}
//
// Without the record (tests, a stripped build) the defaults below hold.
#include <string>

#include "engine/assets/asset.h"

class ServiceSettings : public engine::DataAsset {
    KORVANE_DATA_ASSET(ServiceSettings, engine::DataAsset)

public:
    std::string adUnitId = "desktop-rewarded";     // the rewarded-ad unit
    std::string pushSenderId = "korvane-desktop";  // the push sender the game's tokens are registered for
    std::string gameServicesApplicationId = "korvane-desktop";
    bool gameServicesDebugLog = false;  // the platform client's own log; on only for developers

    static void DeclareFields(engine::FieldTable<ServiceSettings>& f) {
        f.Add("adUnitId", &ServiceSettings::adUnitId)
            .Add("pushSenderId", &ServiceSettings::pushSenderId)
            .Add("gameServicesApplicationId", &ServiceSettings::gameServicesApplicationId)
            .Add("gameServicesDebugLog", &ServiceSettings::gameServicesDebugLog);
    }

    static constexpr const char* kResourcePath = "ProjectSettings/ServiceSettings";

    // The record of the built-in resources, or the defaults when there is none.
    static const ServiceSettings& Current();
};
