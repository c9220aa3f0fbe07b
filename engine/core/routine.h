#pragma once
// Resumable routines (C++20 coroutines). A routine is started on a behaviour, runs at once up to its
// first wait, and is resumed by the frame loop when its wait is over:
//
//     Routine Blink() {
//         co_await WaitForSeconds(0.5f);   // game time
//         co_await WaitForFrame();
//         co_await OtherRoutine();         // runs nested, as part of this routine
//     }
//     StartRoutine(Blink());
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Behaviour;

// Something that finishes later (a scene load, a download, a request). Routines can wait on it.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : progress_; }
    void SetProgress(float progress) { progress_ = progress; }
    // Marks it done and runs the completion actions once.
    void Complete();
    // Runs at completion (at once when already done).
    void OnCompleted(std::function<void()> action);

private:
    bool done_ = false;
    float progress_ = 0;
    std::vector<std::function<void()>> completed_;
};

// Identifies a started routine; tests false once the routine has ended.
struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind : uint8_t { None, Frame, GameSeconds, RealSeconds, Condition, Operation, EndOfFrame, PhysicsStep, Routine };

class Routine {
public:
    struct promise_type {
        uint32_t slot = UINT32_MAX;
        Behaviour* owner = nullptr;
        std::string name;
        WaitKind wait = WaitKind::None;
        int64_t resumeFrame = 0;
        double resumeAt = 0;
        std::function<bool()> condition;
        std::shared_ptr<AsyncOperation> operation;
        RoutineHandle parent;  // the routine running this one nested, resumed when this one ends
        RoutineHandle child;   // the nested routine this one waits on
        std::vector<RoutineHandle> waiters;
        std::exception_ptr exception;         // thrown here and not caught
        std::exception_ptr childException;    // thrown by a nested routine, rethrown here
        bool running = false;
        bool stopRequested = false;
        bool dying = false;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it nested: it starts at once and the caller goes on when it ends; stopping
    // the caller stops it too.
    struct NestedAwaiter {
        Handle child;
        promise_type* callerPromise = nullptr;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(Handle caller);
        void await_resume();
    };
    NestedAwaiter operator co_await() && { return NestedAwaiter{Release()}; }

private:
    Handle handle_;
};

// ---- waits ---------------------------------------------------------------------------------------------

struct WaitAwaiter {
    WaitKind kind = WaitKind::None;
    double seconds = 0;
    std::function<bool()> condition;
    std::shared_ptr<AsyncOperation> operation;
    RoutineHandle target;

    bool await_ready() const;
    void await_suspend(Routine::Handle routine);
    void await_resume();
};

inline WaitAwaiter MakeWait(WaitKind kind, double seconds = 0) {
    WaitAwaiter wait{};
    wait.kind = kind;
    wait.seconds = seconds;
    return wait;
}

// Resumes after the per-frame hooks of the next frame.
inline WaitAwaiter WaitForFrame() { return MakeWait(WaitKind::Frame); }
// Game seconds: scaled by the time scale; stands still at time scale 0.
inline WaitAwaiter WaitForSeconds(float seconds) { return MakeWait(WaitKind::GameSeconds, seconds); }
// Real seconds: not scaled.
inline WaitAwaiter WaitForSecondsRealtime(float seconds) { return MakeWait(WaitKind::RealSeconds, seconds); }
// At the end of this frame, after drawing.
inline WaitAwaiter WaitForEndOfFrame() { return MakeWait(WaitKind::EndOfFrame); }
// Inside the next physics step, after the physics-step hooks; stands still while the time scale is 0.
inline WaitAwaiter WaitForPhysicsStep() { return MakeWait(WaitKind::PhysicsStep); }
// Checked at once and then once a frame after the per-frame hooks.
inline WaitAwaiter WaitUntil(std::function<bool()> condition) {
    WaitAwaiter wait = MakeWait(WaitKind::Condition);
    wait.condition = std::move(condition);
    return wait;
}
inline WaitAwaiter WaitWhile(std::function<bool()> condition) {
    return WaitUntil([c = std::move(condition)] { return !c(); });
}
inline WaitAwaiter WaitFor(std::shared_ptr<AsyncOperation> operation) {
    WaitAwaiter wait = MakeWait(WaitKind::Operation);
    wait.operation = std::move(operation);
    return wait;
}
// Waits for another started routine to end (finished, stopped or failed).
inline WaitAwaiter WaitFor(RoutineHandle routine) {
    WaitAwaiter wait = MakeWait(WaitKind::Routine);
    wait.target = routine;
    return wait;
}

inline WaitAwaiter operator co_await(std::shared_ptr<AsyncOperation> operation) { return WaitFor(std::move(operation)); }
inline WaitAwaiter operator co_await(RoutineHandle routine) { return WaitFor(routine); }

// ---- the scheduler -------------------------------------------------------------------------------------

class RoutineScheduler {
public:
    // Never destroyed, like the object registry, so objects freed at exit can still stop their routines.
    static RoutineScheduler& Get() {
        static RoutineScheduler* scheduler = new RoutineScheduler();
        return *scheduler;
    }

    RoutineHandle Start(Routine routine, Behaviour* owner, std::string name);
    void Stop(RoutineHandle handle);
    // Stops several at once without letting any of them resume another in between.
    void StopMany(const std::vector<RoutineHandle>& handles);
    bool IsRunning(RoutineHandle handle) const { return Lookup(handle) != nullptr; }
    const std::string* NameOf(RoutineHandle handle) const;

    // Called by the frame loop.
    void RunAfterUpdate();
    void RunEndOfFrame();
    void RunPhysicsStep();
    // Ends every routine (engine reset).
    void Clear();

    size_t runningCount() const { return live_; }

    // Used by the awaiters.
    Routine::promise_type* Lookup(RoutineHandle handle) const {
        if (handle.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[handle.index];
        return s.generation == handle.generation ? s.promise : nullptr;
    }
    RoutineHandle HandleOf(const Routine::promise_type& p) const { return {p.slot, slots_[p.slot].generation}; }
    RoutineHandle Adopt(Routine::Handle coroutine, Behaviour* owner, std::string name);
    void Resume(Routine::promise_type& p);
    void Wait(Routine::promise_type& p, const WaitAwaiter& wait);

private:
    struct Slot {
        Routine::promise_type* promise = nullptr;
        uint32_t generation = 1;
    };
    void Finish(Routine::promise_type& p);
    void Destroy(Routine::promise_type& p);
    void ReleaseSlot(Routine::promise_type& p);
    bool Ready(const Routine::promise_type& p) const;
    void ResumeWaiters(std::vector<RoutineHandle> waiters);

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    std::vector<RoutineHandle> afterUpdate_;
    std::vector<RoutineHandle> endOfFrame_;
    std::vector<RoutineHandle> physicsStep_;
    size_t live_ = 0;
};

}  // namespace engine
