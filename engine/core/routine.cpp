/*
 * Runs coroutines step by step between their waits. Start takes over a frame, gives it a slot and
 * runs it to its first wait; Wait records what it waits for and queues its handle, and the Run
 * methods later resume it. When a routine ends, Finish or Destroy frees the frame, then lets the
 * caller that awaited it go on, then the other waiters. Queues and links between routines hold
 * handles that are looked up again before use, because resumed code may stop other routines.
 */
#include "engine/core/routine.h"

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace engine {

// ---- AsyncOperation ------------------------------------------------------------------------------------

void AsyncOperation::Complete() {
    if (done_) return;
    // Set, with the list moved out, before the actions run, so an action may call OnCompleted,
    // which then runs its argument at once, or Complete again, which returns.
    done_ = true;
    progress_ = 1;
    auto actions = std::move(completed_);
    for (auto& action : actions) action();
}

void AsyncOperation::OnCompleted(std::function<void()> action) {
    if (done_)
        action();
    else
        completed_.push_back(std::move(action));
}

bool RoutineHandle::IsRunning() const { return RoutineScheduler::Get().IsRunning(*this); }

// ---- Routine -------------------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();  // never started
}

bool Routine::NestedAwaiter::await_suspend(Handle caller) {
    RoutineScheduler& scheduler = RoutineScheduler::Get();
    promise_type& parent = caller.promise();
    callerPromise = &parent;
    // The child gets the caller's owner and name, but the owner is not told to track it: stopping
    // the caller reaches it through parent.child.
    RoutineHandle childHandle = scheduler.Adopt(child, parent.owner, parent.name);
    promise_type& nested = child.promise();
    child = {};
    nested.parent = scheduler.HandleOf(parent);
    parent.child = childHandle;
    // Set before the child runs. If the child ends in this first step, Finish puts wait back to
    // None and does not resume the caller, which is still running; returning false then keeps the
    // caller from suspending.
    parent.wait = WaitKind::Routine;
    scheduler.Resume(nested);
    // When the nested routine ended at once, the caller goes straight on.
    return parent.wait == WaitKind::Routine;
}

void Routine::NestedAwaiter::await_resume() {
    if (callerPromise && callerPromise->childException)
        std::rethrow_exception(std::exchange(callerPromise->childException, nullptr));
}

// ---- waits ---------------------------------------------------------------------------------------------

bool WaitAwaiter::await_ready() const {
    // True skips the suspension. Frame and time waits give false, so even a wait of 0 seconds
    // suspends.
    switch (kind) {
        case WaitKind::Condition: return condition && condition();
        case WaitKind::Operation: return !operation || operation->isDone();
        case WaitKind::Routine: return !target.IsRunning();
        default: return false;
    }
}

void WaitAwaiter::await_suspend(Routine::Handle routine) { RoutineScheduler::Get().Wait(routine.promise(), *this); }

void WaitAwaiter::await_resume() {}

// ---- scheduler -----------------------------------------------------------------------------------------

namespace {

std::string Describe(const Routine::promise_type& p) {
    std::string text = "routine";
    if (!p.name.empty()) text += " '" + p.name + "'";
    if (p.owner) text += " on " + p.owner->name() + " (" + p.owner->type().name + ")";
    return text;
}

void LogException(const Routine::promise_type& p, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Debug::LogError("Exception in " + Describe(p) + ": " + e.what());
    } catch (...) {
        Debug::LogError("Exception in " + Describe(p));
    }
}

}  // namespace

RoutineHandle RoutineScheduler::Adopt(Routine::Handle coroutine, Behaviour* owner, std::string name) {
    Routine::promise_type& p = coroutine.promise();
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].promise = &p;
    p.slot = index;
    p.owner = owner;
    p.name = std::move(name);
    ++live_;
    return {index, slots_[index].generation};
}

RoutineHandle RoutineScheduler::Start(Routine routine, Behaviour* owner, std::string name) {
    Routine::Handle coroutine = routine.Release();
    if (!coroutine) return {};
    RoutineHandle handle = Adopt(coroutine, owner, std::move(name));
    // Tracked before the first step, since the routine's code runs inside this call. It may have
    // ended by the time Start returns, which leaves the handle stale.
    if (owner) owner->TrackRoutine(handle);
    Resume(coroutine.promise());
    return handle;
}

void RoutineScheduler::Resume(Routine::promise_type& p) {
    RoutineHandle self = HandleOf(p);
    p.wait = WaitKind::None;
    p.running = true;
    auto coroutine = Routine::Handle::from_promise(p);
    coroutine.resume();
    if (!Lookup(self)) return;  // cannot happen while running, but stay safe
    p.running = false;
    // A routine that ran to its end counts as finished even when a stop was asked for; otherwise
    // the stop takes effect now that it is suspended.
    if (coroutine.done())
        Finish(p);
    else if (p.stopRequested)
        Destroy(p);
}

void RoutineScheduler::Wait(Routine::promise_type& p, const WaitAwaiter& wait) {
    RoutineHandle self = HandleOf(p);
    p.wait = wait.kind;
    // A frame or time wait begun in frame 10 cannot end before frame 11, however short.
    p.resumeFrame = Time::frameCount() + 1;
    switch (wait.kind) {
        case WaitKind::GameSeconds: p.resumeAt = Time::timeAsDouble() + wait.seconds; break;
        case WaitKind::RealSeconds: p.resumeAt = Time::realtimeAsDouble() + wait.seconds; break;
        case WaitKind::Condition: p.condition = wait.condition; break;
        case WaitKind::Operation: p.operation = wait.operation; break;
        default: break;
    }
    switch (wait.kind) {
        case WaitKind::EndOfFrame: endOfFrame_.push_back(self); break;
        case WaitKind::PhysicsStep: physicsStep_.push_back(self); break;
        // Sits on no list: ResumeWaiters wakes it when the target ends.
        case WaitKind::Routine:
            if (Routine::promise_type* target = Lookup(wait.target)) target->waiters.push_back(self);
            break;
        default: afterUpdate_.push_back(self); break;
    }
}

bool RoutineScheduler::Ready(const Routine::promise_type& p) const {
    switch (p.wait) {
        case WaitKind::Frame: return Time::frameCount() >= p.resumeFrame;
        case WaitKind::GameSeconds: return Time::frameCount() >= p.resumeFrame && Time::timeAsDouble() >= p.resumeAt;
        case WaitKind::RealSeconds:
            return Time::frameCount() >= p.resumeFrame && Time::realtimeAsDouble() >= p.resumeAt;
        case WaitKind::Condition: return p.condition();
        case WaitKind::Operation: return !p.operation || p.operation->isDone();
        default: return false;
    }
}

void RoutineScheduler::RunAfterUpdate() {
    std::vector<RoutineHandle> list;
    // Swapped out so that waits begun by resumed routines land on the fresh list and are looked at
    // in the next run. Handles of ended routines fail the lookup and drop out.
    list.swap(afterUpdate_);
    afterUpdate_.reserve(list.size());
    for (RoutineHandle h : list) {
        Routine::promise_type* p = Lookup(h);
        if (!p || p->running) continue;
        bool ready;
        // The condition is the routine's own code. If it throws, the error is logged and the
        // routine destroyed; nothing is rethrown, and a caller goes on as after a stop.
        try {
            ready = Ready(*p);
        } catch (...) {
            p->exception = std::current_exception();
            LogException(*p, p->exception);
            p->exception = nullptr;
            Destroy(*p);
            continue;
        }
        if (!ready) {
            afterUpdate_.push_back(h);
            continue;
        }
        p->condition = nullptr;
        p->operation.reset();
        Resume(*p);
    }
}

// There is no readiness test: one run of the list ends the wait. A routine that waits again is
// queued for the next run.
void RoutineScheduler::RunEndOfFrame() {
    std::vector<RoutineHandle> list;
    list.swap(endOfFrame_);
    for (RoutineHandle h : list)
        if (Routine::promise_type* p = Lookup(h); p && !p->running) Resume(*p);
}

void RoutineScheduler::RunPhysicsStep() {
    std::vector<RoutineHandle> list;
    list.swap(physicsStep_);
    for (RoutineHandle h : list)
        if (Routine::promise_type* p = Lookup(h); p && !p->running) Resume(*p);
}

// Must come before the frame is destroyed, as p lives in it. The raised generation makes existing
// handles stale, so destructors in the frame already see the routine as gone.
void RoutineScheduler::ReleaseSlot(Routine::promise_type& p) {
    Slot& s = slots_[p.slot];
    s.promise = nullptr;
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(p.slot);
    --live_;
}

void RoutineScheduler::Finish(Routine::promise_type& p) {
    // What is needed later is taken out of p before its frame goes. An error is logged here only
    // when there is no caller to rethrow it in.
    RoutineHandle parentHandle = p.parent;
    std::exception_ptr error = p.exception;
    auto waiters = std::move(p.waiters);
    Routine::promise_type* parent = Lookup(parentHandle);
    if (error && !parent) LogException(p, error);
    ReleaseSlot(p);
    Routine::Handle::from_promise(p).destroy();
    if (parent) {
        // The caller goes on; a failure of the nested routine is rethrown in the caller.
        parent->child = {};
        parent->wait = WaitKind::None;
        parent->childException = error;
        // A running caller is still inside await_suspend for this routine and goes on by itself.
        if (!parent->running && !parent->dying) Resume(*parent);
    }
    ResumeWaiters(std::move(waiters));
}

void RoutineScheduler::Destroy(Routine::promise_type& p) {
    // This mark and the cut parent link below keep the child's end from resuming p. A running
    // child cannot be destroyed while it executes, so it is asked to stop instead.
    p.dying = true;
    if (Routine::promise_type* child = Lookup(p.child)) {
        child->parent = {};
        if (child->running)
            child->stopRequested = true;
        else
            Destroy(*child);
    }
    Routine::promise_type* parent = Lookup(p.parent);
    auto waiters = std::move(p.waiters);
    ReleaseSlot(p);
    Routine::Handle::from_promise(p).destroy();
    if (parent) {
        // Stopped while running nested: its caller goes on as if it had ended.
        parent->child = {};
        parent->wait = WaitKind::None;
        if (!parent->running && !parent->dying) Resume(*parent);
    }
    ResumeWaiters(std::move(waiters));
}

void RoutineScheduler::ResumeWaiters(std::vector<RoutineHandle> waiters) {
    for (RoutineHandle h : waiters) {
        // Looked up one at a time, because a waiter resumed earlier in the loop may have stopped
        // this one.
        Routine::promise_type* w = Lookup(h);
        if (w && !w->dying && !w->running && w->wait == WaitKind::Routine) Resume(*w);
    }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    Routine::promise_type* p = Lookup(handle);
    if (!p) return;
    if (p->running) {
        p->stopRequested = true;  // ends at its next wait
        return;
    }
    Destroy(*p);
}

void RoutineScheduler::StopMany(const std::vector<RoutineHandle>& handles) {
    // A first pass marks the whole batch so that destroying one does not resume another: if A
    // awaits nested B and B is destroyed first, A is already dying and stays suspended until its
    // own turn.
    for (RoutineHandle h : handles)
        if (Routine::promise_type* p = Lookup(h)) p->dying = true;
    for (RoutineHandle h : handles) {
        Routine::promise_type* p = Lookup(h);
        if (!p) continue;
        if (p->running)
            p->stopRequested = true;
        else
            Destroy(*p);
    }
}

const std::string* RoutineScheduler::NameOf(RoutineHandle handle) const {
    const Routine::promise_type* p = Lookup(handle);
    return p ? &p->name : nullptr;
}

// Frees the frames directly, so no caller or waiter is resumed. No routine may be running, since
// only a suspended coroutine can be destroyed.
void RoutineScheduler::Clear() {
    for (Slot& s : slots_) {
        if (!s.promise) continue;
        Routine::promise_type* p = s.promise;
        ReleaseSlot(*p);
        Routine::Handle::from_promise(*p).destroy();
    }
    afterUpdate_.clear();
    endOfFrame_.clear();
    physicsStep_.clear();
}

}  // namespace engine
