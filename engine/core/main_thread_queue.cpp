/*
 * Collects callbacks from any thread under a mutex and runs them, in posting order, on the thread
 * that drains the queue.
 */
#include "engine/core/main_thread_queue.h"

#include <exception>
#include <string>

#include "engine/core/log.h"

namespace engine {

MainThreadQueue& MainThreadQueue::Main() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::Post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
    }
    posted_.notify_all();
}

int MainThreadQueue::RunPending() {
    return WaitAndRunPending(std::chrono::milliseconds(0));
}

int MainThreadQueue::WaitAndRunPending(std::chrono::milliseconds timeout) {
    std::vector<std::function<void()>> batch;
    {
        std::unique_lock lock(mutex_);
        if (timeout > std::chrono::milliseconds(0))
            posted_.wait_for(lock, timeout, [this] { return !pending_.empty(); });
        // Taking the whole batch lets callbacks run unlocked, so they can call Post without
        // deadlock.
        batch.swap(pending_);
    }
    for (auto& work : batch) {
        try {
            work();
        } catch (const std::exception& e) {
            // Logged here so that the rest of the batch still runs.
            Debug::LogError(std::string("Exception in main-thread callback: ") + e.what());
        }
    }
    return static_cast<int>(batch.size());
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

}  // namespace engine
