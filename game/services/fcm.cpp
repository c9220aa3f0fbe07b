/*
 * Receives the device's push token and messages and registers the token with the backend. The push
 * service's callbacks only store the token or log the message; registration starts when
 * RegisterForPush is called, so a token that arrives later waits for the next call. From there two
 * backend requests run in sequence, the profile language and then the token, and success is kept
 * in the device preferences.
 */
#include "game/services/fcm.h"

#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "game/account/player_info.h"
#include "game/framework/utility_tool.h"

void FCM::OnStart() {
    engine::Ref<FCM> self(this);
    platform::PushService::Subscribe(
        [self](const std::string& token) {
            if (self) self->OnTokenReceived(token);
        },
        [self](const platform::PushMessage& message) {
            if (self) self->OnMessageReceived(message);
        });
}

void FCM::OnDestroyed() {
    platform::PushService::Unsubscribe();
}

void FCM::OnTokenReceived(const std::string& token) {
    pushToken = token;
}

void FCM::OnMessageReceived(const platform::PushMessage& message) {
    engine::Debug::Log("Received a new message from: " + message.from);
    if (!message.data.empty()) {
        engine::Debug::Log("Message data:");
        for (const auto& [key, value] : message.data) engine::Debug::Log(key + "," + value);
    }
    if (message.notification) engine::Debug::Log("Received a notification");
}

void FCM::RegisterForPush() {
    if (pushToken.empty() || engine::Preferences::HasKey(kRegisteredPreference)) return;
    auto client = Infos::PlayerInfo::Get().backendClient;
    if (!client) {
        engine::Debug::LogError("Push registration: no backend");
        return;
    }
    // The registration follows the language write's answer, whatever it was, so the two are done in order.
    engine::Ref<FCM> self(this);
    client->WriteProfileLanguage(
        UtilityTool::Get().GetLocalCode(),
        [self] {
            engine::Debug::Log("Update Local Code");
            if (self) self->RegisterToken();
        },
        [self](const backend::BackendError&) {
            engine::Debug::LogError("Not Find System Local Code!");
            if (self) self->RegisterToken();
        });
}

void FCM::RegisterToken() {
    auto client = Infos::PlayerInfo::Get().backendClient;
    // Checked again because this runs from the answer to the language write, and the client or the
    // token may have changed since RegisterForPush looked.
    if (!client || pushToken.empty()) return;
    client->RegisterPush(
        pushToken, true, "Push notifications registered successfully",
        [] {
            engine::Debug::Log("Push registration succeeded");
            // RegisterForPush tests only that the key exists, so the stored 0 still counts as
            // registered.
            engine::Preferences::SetInt(kRegisteredPreference, 0);
            engine::Preferences::Save();
        },
        [](const backend::BackendError& error) { engine::Debug::LogError(error.ErrorReport()); });
}
