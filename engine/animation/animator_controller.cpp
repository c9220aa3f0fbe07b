/*
 * Reads animator controllers from JSON and lets clips be swapped by name. FromJson turns the names
 * in the data into indices, checking each one, so that the animator can index parameters and
 * states without tests of its own. FromAsset keeps one result per asset, which animators share as
 * a constant object. An override controller wraps another controller and changes only the answer
 * to ResolveClip, so states keep naming the base clips whatever is actually played.
 */
#include "engine/animation/animator_controller.h"

#include <unordered_map>

#include "engine/assets/asset.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Reserved in the data: no state may take this name, and a transition from it is stored with from
// = -1.
constexpr std::string_view kAnyState = "Any State";

// Matches the exact spelling, case included, and leaves out untouched when nothing matches.
bool ParseParameterType(std::string_view text, AnimatorParameterType& out) {
    static constexpr std::pair<std::string_view, AnimatorParameterType> names[] = {
        {"Trigger", AnimatorParameterType::Trigger},
        {"Bool", AnimatorParameterType::Bool},
        {"Int", AnimatorParameterType::Int},
        {"Float", AnimatorParameterType::Float}};
    for (const auto& [name, type] : names)
        if (text == name) {
            out = type;
            return true;
        }
    return false;
}

bool ParseConditionMode(std::string_view text, ConditionMode& out) {
    static constexpr std::pair<std::string_view, ConditionMode> names[] = {
        {"If", ConditionMode::If},           {"IfNot", ConditionMode::IfNot},
        {"Greater", ConditionMode::Greater}, {"Less", ConditionMode::Less},
        {"Equals", ConditionMode::Equals},   {"NotEqual", ConditionMode::NotEqual}};
    for (const auto& [name, mode] : names)
        if (text == name) {
            out = mode;
            return true;
        }
    return false;
}

}  // namespace

std::vector<const AnimationClip*> RuntimeAnimatorController::animationClips() const {
    std::vector<const AnimationClip*> clips;
    // Walks the base clips but lists what each resolves to, so a clip that overrides two base
    // clips appears twice.
    for (const auto& clip : base().clips())
        if (const AnimationClip* played = ResolveClip(clip->name())) clips.push_back(played);
    return clips;
}

// The index is also the parameter's place in each animator's values, so the order of parameters_
// must not change once loaded.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

const AnimationClip* AnimatorController::ResolveClip(std::string_view baseClipName) const {
    for (const auto& clip : clips_)
        if (clip->name() == baseClipName) return clip.get();
    return nullptr;
}

// Reads in dependency order: parameters and clips first, then the states that name them, then the
// transitions that name states and parameters. The first error gives up the whole controller and
// returns null, so a half-read one never gets out.
std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const Json& json,
                                                                       const std::string& source) {
    auto fail = [&](const std::string& message) -> std::shared_ptr<const AnimatorController> {
        Debug::LogError("Broken animator controller " + source + ": " + message);
        return nullptr;
    };
    if (!json.is_object()) return fail("expected an object");
    auto controller = std::make_shared<AnimatorController>();
    AnimatorController& c = *controller;

    for (const Json& p : json.value("parameters", Json::array())) {
        AnimatorParameter parameter;
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || !p.contains("type") ||
            !p["type"].is_string() || !ParseParameterType(p["type"].get<std::string>(), parameter.type))
            return fail("a parameter needs a \"name\" and a \"type\" (Trigger, Bool, Int or Float)");
        parameter.name = p["name"].get<std::string>();
        // Tested before the parameter is added, so it cannot find itself. Later lookups by name
        // then have one answer.
        if (c.FindParameter(parameter.name) >= 0) return fail("parameter \"" + parameter.name + "\" twice");
        if (p.contains("default")) {
            const Json& d = p["default"];
            // Each default is stored as a float whatever the declared type; true becomes 1 and
            // false 0, as SetBool writes them.
            if (d.is_boolean())
                parameter.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
            else if (d.is_number())
                parameter.defaultValue = d.get<float>();
            else
                return fail("the default of \"" + parameter.name + "\" must be a number or true/false");
        }
        c.parameters_.push_back(std::move(parameter));
    }

    for (const Json& clipJson : json.value("clips", Json::array())) {
        auto clip = AnimationClip::FromJson(clipJson, source);
        if (!clip) return nullptr;
        if (clip->name().empty()) return fail("a clip needs a \"name\"");
        if (c.ResolveClip(clip->name())) return fail("clip \"" + clip->name() + "\" twice");
        c.clips_.push_back(std::move(clip));
    }

    const Json& states = json.value("states", Json::array());
    if (!states.is_array() || states.empty()) return fail("a controller needs at least one state");
    // Each entry pairs a state's index with the name in its "next". The names are looked up only
    // after all states are read, since a state may name one further down.
    std::vector<std::pair<int, std::string>> nextStates;
    for (const Json& s : states) {
        AnimatorState state;
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
            return fail("a state needs a \"name\"");
        state.name = s["name"].get<std::string>();
        if (state.name == kAnyState || c.FindState(state.name) >= 0)
            return fail("state name \"" + state.name + "\" is taken");
        if (s.contains("clip")) {
            if (!s["clip"].is_string() || !c.ResolveClip(s["clip"].get<std::string>()))
                return fail("state \"" + state.name + "\" plays a clip the controller does not have");
            state.clipName = s["clip"].get<std::string>();
        }
        if (s.contains("speed")) {
            if (!s["speed"].is_number()) return fail("the speed of \"" + state.name + "\" must be a number");
            state.speed = s["speed"].get<float>();
        }
        if (s.contains("speedParameter")) {
            // A value that is not a string becomes -1 and fails with the same message as an
            // unknown name.
            int p = s["speedParameter"].is_string() ? c.FindParameter(s["speedParameter"].get<std::string>())
                                                    : -1;
            if (p < 0 || c.parameters_[p].type != AnimatorParameterType::Float)
                return fail("the speed parameter of \"" + state.name + "\" must be a float parameter");
            state.speedParameter = p;
        }
        if (s.contains("next")) {
            if (!s["next"].is_string())
                return fail("the next state of \"" + state.name + "\" must be a name");
            // The state is not added yet, so the current size is the index it will get: 2 for the
            // third state.
            nextStates.emplace_back(static_cast<int>(c.states_.size()), s["next"].get<std::string>());
        }
        c.states_.push_back(std::move(state));
    }

    for (const Json& t : json.value("transitions", Json::array())) {
        AnimatorTransition transition;
        if (!t.is_object() || !t.contains("from") || !t["from"].is_string() || !t.contains("to") ||
            !t["to"].is_string())
            return fail("a transition needs \"from\" and \"to\" state names");
        const std::string from = t["from"].get<std::string>(), to = t["to"].get<std::string>();
        transition.from = from == kAnyState ? -1 : c.FindState(from);
        transition.to = c.FindState(to);
        // -1 means both "any state" and "not found" in from, so the name itself has to tell them
        // apart.
        if ((transition.from < 0 && from != kAnyState) || transition.to < 0)
            return fail("transition from \"" + from + "\" to \"" + to +
                        "\" names a state that does not exist");
        if (t.contains("exitTime")) {
            if (!t["exitTime"].is_number() || t["exitTime"].get<double>() < 0)
                return fail("the exit time from \"" + from + "\" must be a number, 0 or more");
            // The animator looks for exit points only among transitions whose from is the current
            // state, and skips those with an exit time when it tests conditions alone, so such a
            // transition would never be taken.
            if (transition.from < 0) return fail("a transition from any state has no exit time");
            transition.exitTime = t["exitTime"].get<float>();
        }
        for (const Json& k : t.value("conditions", Json::array())) {
            AnimatorCondition condition;
            if (!k.is_object() || !k.contains("parameter") || !k["parameter"].is_string())
                return fail("a condition needs a \"parameter\"");
            const std::string name = k["parameter"].get<std::string>();
            condition.parameter = c.FindParameter(name);
            if (condition.parameter < 0)
                return fail("a condition names the unknown parameter \"" + name + "\"");
            if (k.contains("mode") &&
                (!k["mode"].is_string() || !ParseConditionMode(k["mode"].get<std::string>(), condition.mode)))
                return fail("unknown condition mode on \"" + name + "\"");
            if (k.contains("threshold")) {
                if (!k["threshold"].is_number())
                    return fail("the threshold on \"" + name + "\" must be a number");
                condition.threshold = k["threshold"].get<float>();
            }
            const AnimatorParameterType type = c.parameters_[condition.parameter].type;
            const bool flag = type == AnimatorParameterType::Trigger || type == AnimatorParameterType::Bool;
            const bool flagMode =
                condition.mode == ConditionMode::If || condition.mode == ConditionMode::IfNot;
            // Flags go with If and IfNot, numbers with the comparisons: a Bool with Greater and an
            // Int with If are both refused. A trigger takes If alone. A condition that gives no
            // mode is held to the same rule with its initial mode.
            if (flag != flagMode ||
                (type == AnimatorParameterType::Trigger && condition.mode != ConditionMode::If))
                return fail("condition mode does not suit the parameter \"" + name + "\"");
            transition.conditions.push_back(condition);
        }
        // An empty condition list holds at all times, so without an exit time the transition would
        // be taken on the first update that reached it.
        if (!transition.exitTime && transition.conditions.empty())
            return fail("transition from \"" + from + "\" to \"" + to +
                        "\" needs a condition or an exit time");
        c.transitions_.push_back(std::move(transition));
    }
    for (const auto& [state, next] : nextStates) {
        const int to = c.FindState(next);
        if (to < 0) return fail("the next state \"" + next + "\" does not exist");
        // "next" is shorthand for an unconditional transition at exit time 1: the end of the clip,
        // the end of its first loop, or one second of state time without a clip. Being added last,
        // it loses to a written transition with the same exit point.
        c.transitions_.push_back(AnimatorTransition{state, to, {}, 1.0f});
    }

    if (json.contains("defaultState")) {
        // Anything but a string counts as not found. Without the key, defaultState_ keeps its
        // initial value.
        c.defaultState_ =
            json["defaultState"].is_string() ? c.FindState(json["defaultState"].get<std::string>()) : -1;
        if (c.defaultState_ < 0) return fail("the default state does not exist");
    }
    return controller;
}

std::shared_ptr<const AnimatorController> AnimatorController::FromAsset(
    const AnimatorControllerAsset& asset) {
    // One reading per asset; an entry whose asset went away is replaced when its slot is reused.
    struct Cached {
        // Slots are reused, so the index alone does not prove that the entry belongs to this
        // asset; the handle is compared as well.
        Ref<Object> asset;
        std::shared_ptr<const AnimatorController> controller;
    };
    static std::unordered_map<uint32_t, Cached> cache;
    Cached& entry = cache[asset.slotIndex()];
    if (entry.asset.get() != &asset) {
        entry.asset = const_cast<AnimatorControllerAsset*>(&asset);
        // A failed reading is stored as null too, so a broken asset is parsed and reported once
        // rather than for each animator using it. Replacing an entry does not disturb animators
        // that still share the old controller.
        entry.controller = FromJson(asset.json(), "controller " + asset.name());
    }
    return entry.controller;
}

// ---- overrides ------------------------------------------------------------------------------------------

AnimatorOverrideController::AnimatorOverrideController(
    std::shared_ptr<const RuntimeAnimatorController> controller)
    : inner_(std::move(controller)) {
    // Over nothing, it overrides an empty controller: no states, no clips.
    static const auto empty = std::make_shared<const AnimatorController>();
    // With no states in the empty controller, an animator given this one has no current state and
    // its Update returns early.
    if (!inner_) inner_ = empty;
}

// An override whose clip is gone falls back to the wrapped controller instead of leaving the state
// without a clip. When overrides are nested, the outermost is asked first and the base name is
// passed inwards unchanged.
const AnimationClip* AnimatorOverrideController::ResolveClip(std::string_view baseClipName) const {
    auto it = overrides_.find(baseClipName);
    if (it != overrides_.end())
        if (const AnimationClip* clip = it->second.get()) return clip;
    return inner_->ResolveClip(baseClipName);
}

// Null removes the override, which brings the wrapped controller's clip back. The name is not
// checked against the base clips; an entry for a name that no state uses has no effect on what
// plays.
void AnimatorOverrideController::SetClip(const std::string& baseClipName, const AnimationClip* clip) {
    if (!clip) {
        overrides_.erase(baseClipName);
        return;
    }
    overrides_[baseClipName] = const_cast<AnimationClip*>(clip);
}

// Reports only this controller's own override: null when there is none or its clip is gone, even
// though ResolveClip would still find the wrapped controller's clip.
const AnimationClip* AnimatorOverrideController::GetClip(const std::string& baseClipName) const {
    auto it = overrides_.find(baseClipName);
    return it != overrides_.end() ? it->second.get() : nullptr;
}

}  // namespace engine
