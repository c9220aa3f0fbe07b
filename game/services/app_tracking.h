#pragma once
// The place of the platform's app-tracking consent. The desktop asks for none, so nothing raises its event;
// listeners may still subscribe and leave.
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"

class AppTracking : public engine::Behaviour {
    KORVANE_COMPONENT(AppTracking, engine::Behaviour)

public:
    // A list of actions; Add returns the key that Remove takes.
    class Event {
    public:
        int Add(std::function<void()> action) {
            listeners_.emplace_back(++lastKey_, std::move(action));
            return lastKey_;
        }
        void Remove(int key) {
            std::erase_if(listeners_, [key](const auto& entry) { return entry.first == key; });
        }
        size_t Count() const { return listeners_.size(); }

    private:
        int lastKey_ = 0;
        std::vector<std::pair<int, std::function<void()>>> listeners_;
    };

    Event trackingRequest;

    void OnStart() override {}
};
