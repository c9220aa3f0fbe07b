#pragma once
// Push notifications for the account: takes the device's push token and registers it with the backend once
// per device. It sits on the account's scene object; the account start-up calls RegisterForPush.
//
// The token is a secret of the device and never reaches the log.
#include <string>

#include "engine/core/behaviour.h"
#include "platform/push/push_service.h"

class FCM : public engine::Behaviour {
    KORVANE_COMPONENT(FCM, engine::Behaviour)

public:
    // The device preference present once the registration has succeeded here.
    static constexpr const char* kRegisteredPreference = "FCM";

    std::string pushToken;  // empty until the push service delivers it

    // Subscribes to the push service's token and message events.
    void OnStart() override;
    void OnDestroyed() override;

    // With a token and no registration on this device yet: writes the profile language, then registers the
    // token with the backend (asking for a confirmation push) and notes the success in the preference.
    // A failure writes nothing, so the next run tries again.
    void RegisterForPush();

    void OnTokenReceived(const std::string& token);
    // Logs the message: its sender, its data, whether it carries a notification.
    void OnMessageReceived(const platform::PushMessage& message);

private:
    void RegisterToken();
};
