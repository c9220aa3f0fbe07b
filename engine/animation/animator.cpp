/*
 * Runs a controller's state machine for one object. EnsureController settles which controller
 * plays and resets the state when it changes; parameter calls write into values_, which the
 * transition tests read. Update takes at most one condition transition, then spends the frame's
 * seconds span by span, sending events and following exit-time transitions, and finally samples
 * the clip of the state it ended in. The private state helpers index the controller with state_
 * unchecked, so EnsureController must have returned true first.
 */
#include "engine/animation/animator.h"

#include <cmath>

#include "engine/animation/animation_world.h"
#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

// Enough for a chain of short states inside one long frame, and a bound on a controller that loops
// through zero-length states.
constexpr int kMaxTransitionsPerUpdate = 8;
// A state without a clip counts as one second long, so its exit times and normalized time read as
// plain seconds.
constexpr double kNoClipLength = 1.0;

const char* TypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Trigger:
            return "trigger";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Float:
            return "float";
    }
    return "?";
}

}  // namespace

// The argument only selects the overload for this enum. The table is static, so the returned span
// stays valid after the call.
std::span<const std::pair<const char*, AnimatorUpdateMode>> EnumEntries(AnimatorUpdateMode) {
    static constexpr std::pair<const char*, AnimatorUpdateMode> entries[] = {
        {"Normal", AnimatorUpdateMode::Normal}, {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}};
    return entries;
}

// A default info has an empty name and matches nothing, not even an empty query or the bare layer
// prefix.
bool AnimatorStateInfo::IsName(std::string_view stateName) const {
    constexpr std::string_view layer = "Base Layer.";
    if (stateName.substr(0, layer.size()) == layer) stateName.remove_prefix(layer.size());
    return !name.empty() && stateName == name;
}

Animator::Animator() {
    AnimationWorld::Get().Add(this);
}
Animator::~Animator() {
    AnimationWorld::Get().Remove(this);
}

void Animator::DeclareFields(FieldTable<Animator>& f) {
    f.Add("controller", &Animator::controller_)
        .Add("speed", &Animator::speed_)
        .Add("updateMode", &Animator::updateMode_);
}

// ---- controller -----------------------------------------------------------------------------------------

bool Animator::EnsureController() {
    if (!resolved_) {
        // Set before the asset is read, so a missing or broken controller is tried once and not
        // again on each later call.
        resolved_ = true;
        if (!controller_.runtime)
            if (const AnimatorControllerAsset* asset = controller_.asset.Get("Animator of " + name()))
                controller_.runtime = AnimatorController::FromAsset(*asset);
    }
    // Also catches a runtime that was replaced through the field itself, such as by a copy; the
    // old state and values index a different controller and cannot be kept.
    if (playing_ != controller_.runtime) Restart();
    return playing_ && state_ >= 0;
}

// Rebuilds values_ in the order of the controller's parameters, so one index serves both lists.
// state_ stays -1 with no controller or no states, which is what makes EnsureController return
// false.
void Animator::Restart() {
    playing_ = controller_.runtime;
    values_.clear();
    state_ = -1;
    time_ = 0;
    entering_ = true;
    if (!playing_) return;
    const AnimatorController& base = playing_->base();
    for (const AnimatorParameter& p : base.parameters()) values_.push_back(p.defaultValue);
    if (!base.states().empty()) state_ = base.defaultState();
}

const std::shared_ptr<const RuntimeAnimatorController>& Animator::runtimeAnimatorController() {
    EnsureController();
    return controller_.runtime;
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<const RuntimeAnimatorController> controller) {
    resolved_ = true;
    controller_.runtime = std::move(controller);
    Restart();
}

std::vector<const AnimationClip*> Animator::animationClips() {
    EnsureController();
    return playing_ ? playing_->animationClips() : std::vector<const AnimationClip*>{};
}

// ---- parameters -----------------------------------------------------------------------------------------

int Animator::Parameter(std::string_view name, AnimatorParameterType type, const char* action) {
    EnsureController();
    const int index = playing_ ? playing_->base().FindParameter(name) : -1;
    if (index < 0) {
        Debug::LogWarning(std::string(action) + ": parameter '" + std::string(name) +
                          "' does not exist on the animator of " + this->name());
        return -1;
    }
    const AnimatorParameterType actual = playing_->base().parameters()[index].type;
    if (actual != type) {
        Debug::LogWarning(std::string(action) + ": parameter '" + std::string(name) + "' is a " +
                          TypeName(actual) + ", not a " + TypeName(type));
        return -1;
    }
    return index;
}

// The trigger stays set across updates until a transition that tests it is taken or ResetTrigger
// clears it.
void Animator::SetTrigger(std::string_view name) {
    if (int i = Parameter(name, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0) values_[i] = 1;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = Parameter(name, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0) values_[i] = 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Parameter(name, AnimatorParameterType::Bool, "SetBool"); i >= 0)
        values_[i] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) {
    int i = Parameter(name, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && values_[i] != 0;
}
// Kept as a float like the other parameters, which is exact for whole numbers up to 16777216 in
// size.
void Animator::SetInteger(std::string_view name, int value) {
    if (int i = Parameter(name, AnimatorParameterType::Int, "SetInteger"); i >= 0)
        values_[i] = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view name) {
    int i = Parameter(name, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? static_cast<int>(values_[i]) : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (int i = Parameter(name, AnimatorParameterType::Float, "SetFloat"); i >= 0) values_[i] = value;
}
float Animator::GetFloat(std::string_view name) {
    int i = Parameter(name, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? values_[i] : 0;
}

// ---- the current state ----------------------------------------------------------------------------------

const AnimationClip* Animator::StateClip() const {
    const AnimatorState& s = playing_->base().states()[state_];
    return s.clipName.empty() ? nullptr : playing_->ResolveClip(s.clipName);
}

double Animator::StateLength() const {
    const AnimationClip* clip = StateClip();
    return clip ? clip->length() : kNoClipLength;
}

// The length test keeps zero out of the divisions by length in FindExitPoint and SendEvents and
// out of the fmod in Update.
bool Animator::StateLoops() const {
    const AnimationClip* clip = StateClip();
    return clip && clip->isLooping() && clip->length() > 0;
}

double Animator::StateRate() const {
    const AnimatorState& s = playing_->base().states()[state_];
    double rate = s.speed;
    if (s.speedParameter >= 0) rate *= values_[s.speedParameter];
    // States never run backwards: speed 2 with a parameter of -0.5 gives -1, which becomes 0 and
    // holds the state still.
    return rate > 0 ? rate : 0;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) {
    AnimatorStateInfo info;
    if (layer != 0 || !EnsureController()) return info;
    info.name = playing_->base().states()[state_].name;
    const double length = StateLength();
    info.length = static_cast<float>(length);
    // Not wrapped or clamped: 3 seconds into a 2 second clip reads 1.5 whether or not it loops. A
    // clip of zero length counts as finished.
    info.normalizedTime = length > 0 ? static_cast<float>(time_ / length) : 1.0f;
    info.speed = static_cast<float>(StateRate());
    info.loop = StateLoops();
    return info;
}

// ---- transitions ----------------------------------------------------------------------------------------

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const float v = values_[c.parameter];
        bool holds = false;
        switch (c.mode) {
            case ConditionMode::If:
                holds = v != 0;
                break;
            case ConditionMode::IfNot:
                holds = v == 0;
                break;
            case ConditionMode::Greater:
                holds = v > c.threshold;
                break;
            case ConditionMode::Less:
                holds = v < c.threshold;
                break;
            case ConditionMode::Equals:
                holds = v == c.threshold;
                break;
            case ConditionMode::NotEqual:
                holds = v != c.threshold;
                break;
        }
        if (!holds) return false;
    }
    return true;
}

void Animator::Take(const AnimatorTransition& t) {
    const auto& parameters = playing_->base().parameters();
    // Uses up just the triggers this transition tests; others stay set for a later one.
    for (const AnimatorCondition& c : t.conditions)
        if (parameters[c.parameter].type == AnimatorParameterType::Trigger) values_[c.parameter] = 0;
    state_ = t.to;
    time_ = 0;
    // Makes the next span include its start, so events and exit points at time 0 of the new state
    // are not lost. It applies to a transition back into the same state too.
    entering_ = true;
}

// Transitions on conditions alone: from any state first (never into the state playing), then the state's.
bool Animator::TakeConditionTransition() {
    const auto& transitions = playing_->base().transitions();
    for (int pass = 0; pass < 2; ++pass)
        for (const AnimatorTransition& t : transitions) {
            if (t.exitTime) continue;
            // Pass 0 takes transitions with from below 0, pass 1 those of the current state.
            // Within a pass the list order decides. A state may lead to itself only in pass 1;
            // from any state that would restart it on every update while a bool stays true.
            if (pass == 0 ? (t.from >= 0 || t.to == state_) : t.from != state_) continue;
            if (!ConditionsHold(t)) continue;
            Take(t);
            return true;
        }
    return false;
}

// The earliest exit-time transition of the state whose exit point lies in (t0, t1] ([t0, t1] on entry)
// and whose conditions hold. A looping state reaches an exit time below 1 at every loop; one of 1 or more
// once, and then at the same fraction of each later loop. A state that does not loop, once past its exit
// time, leaves as soon as the conditions hold.
bool Animator::FindExitPoint(double t0, double t1, bool includeStart, Point& found) const {
    const double length = StateLength();
    const bool loops = StateLoops();
    bool any = false;
    for (const AnimatorTransition& t : playing_->base().transitions()) {
        if (!t.exitTime || t.from != state_) continue;
        const double exit = *t.exitTime * length;
        double point;
        if (!loops) {
            // An exit already passed becomes the start of the span, so a transition whose
            // conditions were late leaves at once.
            point = exit < t0 ? t0 : exit;
        } else {
            // Splits the exit time into whole loops to wait for and a place inside the loop. With
            // a 2 second clip, 1.25 gives whole 1 and fraction 0.5 seconds, so from t0 = 0 the
            // first point is 2.5; from t0 = 3, k becomes 2 and the point is 4.5.
            const double whole = std::floor(*t.exitTime);
            const double fraction = (*t.exitTime - whole) * length;
            // The first point (k + fraction) * length, k >= whole, at or after t0.
            double k = std::max(whole, std::ceil((t0 - fraction) / length));
            point = k * length + fraction;
            // Rounding in the division can leave the point just before t0. A point exactly at t0
            // belonged to the previous span unless the state was just entered.
            if (point < t0) point += length;
            if (point == t0 && !includeStart) point += length;
        }
        if (point < t0 || point > t1 || (point == t0 && !includeStart && loops)) continue;
        if (!ConditionsHold(t)) continue;
        // The strict comparison lets the transition listed first win when two exit points
        // coincide.
        if (!any || point < found.time) found = {point, &t};
        any = true;
    }
    return any;
}

void Animator::SendEvents(double t0, double t1, bool includeStart) {
    const AnimationClip* clip = StateClip();
    if (!clip || clip->events().empty() || !sceneObject()) return;
    // Handles: a handler may destroy this animator or switch its controller.
    Ref<Animator> self(this);
    // Open at the start and closed at the end, so an event on the border of two spans is sent
    // once. On entry the start is included for events at time 0.
    auto inRange = [&](double t) { return (t > t0 || (includeStart && t == t0)) && t <= t1; };
    const auto& events = clip->events();
    if (!StateLoops()) {
        for (size_t i = 0; i < events.size(); ++i)
            if (inRange(events[i].time)) {
                time_ = events[i].time;  // handlers read the state at the event's own time
                SendMethod(sceneObject(), events[i].functionName);
                if (!self || playing_ != controller_.runtime) return;
            }
        return;
    }
    const double length = clip->length();
    // Starts at the loop holding t0 and covers each loop the span touches. With a 1 second clip
    // and a span from 0.9 to 2.1, an event at 0.5 is sent once, at 1.5, and an event at 0 twice,
    // at 1 and 2.
    for (double k = std::floor(t0 / length); k * length <= t1; k += 1)
        for (size_t i = 0; i < events.size(); ++i)
            if (inRange(k * length + events[i].time)) {
                time_ = k * length + events[i].time;
                SendMethod(sceneObject(), events[i].functionName);
                if (!self || playing_ != controller_.runtime) return;
            }
}

void Animator::Update(float seconds) {
    if (!EnsureController()) return;
    Ref<Animator> self(this);
    // This copy keeps the controller alive while its states are walked, even if a handler switches
    // to another one, and is what playing_ is compared with afterwards.
    const auto controller = playing_;
    TakeConditionTransition();
    // Seconds left in this frame after the animator's own speed but before the state's, since each
    // state passed through may have a different rate.
    double remaining = std::max(0.0, static_cast<double>(seconds) * speed_);
    for (int taken = 0; remaining > 0; ++taken) {
        const double rate = StateRate();
        const double t0 = time_;
        const double t1 = t0 + remaining * rate;
        // entering_ is left as it is, so a state entered at speed 0 still sends its events at time
        // 0 once it starts to move.
        if (t1 <= t0) break;  // a state at speed 0 stands still
        Point exit{};
        // Once the limit is reached, exit points are ignored and the rest of the frame is played
        // in the current state.
        if (taken < kMaxTransitionsPerUpdate && FindExitPoint(t0, t1, entering_, exit)) {
            SendEvents(t0, exit.time, entering_);
            if (!self || playing_ != controller) return;
            // Converts clip time back to frame time. At rate 2 with 0.5 seconds left, an exit at
            // 0.6 costs 0.3 and leaves 0.2 for the next state.
            remaining -= (exit.time - t0) / rate;
            Take(*exit.transition);
            continue;
        }
        SendEvents(t0, t1, entering_);
        if (!self || playing_ != controller) return;
        // Set again after the events, because SendEvents moves time_ to each event it sends.
        time_ = t1;
        entering_ = false;
        break;
    }
    if (const AnimationClip* clip = StateClip(); clip && !clip->empty() && sceneObject()) {
        const double length = clip->length();
        // At 5 seconds a 2 second clip is sampled at 1 if it loops and held at its end, 2, if not.
        // This also runs when no time has passed, so a frozen animator still shows the pose of a
        // state it just entered.
        const double at = StateLoops() ? std::fmod(time_, length) : std::min(time_, length);
        clip->SampleAnimation(sceneObject(), static_cast<float>(at));
    }
}

}  // namespace engine
