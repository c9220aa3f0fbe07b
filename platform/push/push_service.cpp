/*
 * Hands the device token and incoming messages to one set of handlers through the main-thread
 * queue. Subscribe installs the handlers before it queues the token, while Deliver looks for
 * handlers only when its queued work runs.
 */
#include "platform/push/push_service.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/crypto/random_file.h"
#include "platform/platform_settings.h"

namespace platform {
namespace {

struct Handlers {
    std::function<void(const std::string&)> onToken;
    std::function<void(const PushMessage&)> onMessage;
};

// Handlers live in a shared block so a delivery queued before Unsubscribe() finds them gone.
std::shared_ptr<Handlers>& Current() {
    static std::shared_ptr<Handlers> handlers;
    return handlers;
}

}  // namespace

void PushService::Subscribe(std::function<void(const std::string&)> onTokenReceived,
                            std::function<void(const PushMessage&)> onMessageReceived) {
    auto handlers =
        std::make_shared<Handlers>(Handlers{std::move(onTokenReceived), std::move(onMessageReceived)});
    Current() = handlers;
    const auto token = engine::LoadOrCreateRandomFile(Settings().dataFolder / "push_token", 32);
    if (!token) {
        engine::Debug::LogError("Push: no registration token, so this device gets no push messages");
        return;
    }
    // Held weakly, so once Unsubscribe() or another Subscribe() drops the block, lock() fails and
    // the old handler gets no token.
    std::weak_ptr<Handlers> target = handlers;
    engine::MainThreadQueue::Main().Post([target, token = "desktop-" + token->value] {
        if (auto handlers = target.lock(); handlers && handlers->onToken) handlers->onToken(token);
    });
}

void PushService::Unsubscribe() {
    Current().reset();
}

void PushService::Deliver(PushMessage message) {
    engine::MainThreadQueue::Main().Post([message = std::move(message)] {
        // The local copy of the pointer keeps the handlers alive while onMessage runs, even if it
        // unsubscribes.
        if (auto handlers = Current(); handlers && handlers->onMessage) handlers->onMessage(message);
    });
}

}  // namespace platform
