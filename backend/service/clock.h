#pragma once
// The service's time source. Tests set a TestClock to move time (recharge timers, session expiry).
#include <atomic>
#include <chrono>

namespace backend {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point Now() const = 0;
};

class SystemClock : public Clock {
public:
    std::chrono::system_clock::time_point Now() const override { return std::chrono::system_clock::now(); }
};

// Stands still until set or advanced; safe to move from a test while requests run.
class TestClock : public Clock {
public:
    explicit TestClock(std::chrono::system_clock::time_point start) : now_(start) {}
    std::chrono::system_clock::time_point Now() const override { return now_.load(); }
    void Set(std::chrono::system_clock::time_point time) { now_.store(time); }
    void Advance(std::chrono::system_clock::duration step) { now_.store(now_.load() + step); }

private:
    std::atomic<std::chrono::system_clock::time_point> now_;
};

}  // namespace backend
