#pragma once
// Work handed to the main thread from other threads (HTTP and backend answers). The frame loop drains it
// once per frame, before the per-frame hooks, so every result is delivered on the main thread and never
// inside the call that started the work.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    // The queue the frame loop drains.
    static MainThreadQueue& Main();

    void Post(std::function<void()> work);
    // Runs everything posted so far (work posted while running waits for the next call). Returns the count.
    int RunPending();
    // As RunPending, but when nothing is pending it first sleeps until work is posted or `timeout` passes:
    // a loop that only waits for answers (a tool, a benchmark) then leaves the processor to the threads
    // that make them.
    int WaitAndRunPending(std::chrono::milliseconds timeout);
    bool Empty() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace engine
