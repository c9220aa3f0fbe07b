#pragma once
// Push notifications, as a desktop stand-in: the device's registration token (made once for the data folder,
// like a phone keeps its token) and the messages that arrive. Nothing reaches the desktop from outside, so
// messages arrive only through Deliver() (tests and developer tools).
//
// Both events run on the main thread (through the engine's main-thread queue), never inside the call.
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace platform {

struct PushNotification {
    std::string title;
    std::string body;
};

struct PushMessage {
    std::string from;  // the sender
    std::map<std::string, std::string> data;
    std::optional<PushNotification> notification;
};

class PushService {
public:
    // Subscribes to the token and message events, replacing earlier handlers; the token follows at once. The
    // token is a secret of the device: never log it.
    static void Subscribe(std::function<void(const std::string& token)> onTokenReceived,
                          std::function<void(const PushMessage& message)> onMessageReceived);
    static void Unsubscribe();
    // A message arrives (to the handler subscribed when it is delivered; none: dropped).
    static void Deliver(PushMessage message);
};

}  // namespace platform
