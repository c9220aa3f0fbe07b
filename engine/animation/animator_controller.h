#pragma once
// Animator controllers: the state machine an Animator runs. A controller is an asset ("*.controller.json"):
//
//     {"parameters": [{"name": "Run", "type": "Trigger"}, {"name": "AttackSpeed", "type": "Float", "default":
//     1}],
//      "clips": [{"name": "Spawn", "length": 1}, {"name": "BaseAttackRange", "length": 0.5, "loop": true,
//                 "events": [{"time": 0.25, "function": "Fire_Weapon"}]}],
//      "defaultState": "Spawn",
//      "states": [{"name": "Spawn", "clip": "Spawn", "next": "Normal"},
//                 {"name": "Normal"},
//                 {"name": "AttackRange", "clip": "BaseAttackRange", "speedParameter": "AttackSpeed"}],
//      "transitions": [{"from": "Any State", "to": "Die", "conditions": [{"parameter": "Die"}]},
//                      {"from": "AttackRange", "to": "Normal", "exitTime": 1}]}
//
// Parameters are "Trigger", "Bool", "Int" or "Float". A condition's "mode" is "If" (the default: trigger
// set or bool true), "IfNot", "Greater", "Less", "Equals" or "NotEqual" (with a "threshold"). A
// transition fires as soon as its conditions hold, or with "exitTime" (in clip lengths) when the state's
// time reaches that point and its conditions hold; a state's "next" is an exit-time transition at its
// clip's end. Transitions are instant: there is no cross-fade to show headless. A state without a clip
// lasts one second. The default state is the first one unless "defaultState" names another.
//
// An override controller plays other clips in place of the base's clips, by the base clip's name.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/core/object.h"

namespace engine {

class AnimatorControllerAsset;

enum class AnimatorParameterType : uint8_t { Trigger, Bool, Int, Float };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    float defaultValue = 0;  // bools and triggers: 0 or 1
};

enum class ConditionMode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;  // index into the controller's parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1;  // -1: from any state
    int to = -1;
    std::vector<AnimatorCondition> conditions;
    std::optional<float> exitTime;  // in clip lengths
};

struct AnimatorState {
    std::string name;
    std::string clipName;  // empty: no clip
    float speed = 1;
    int speedParameter = -1;  // a float parameter that multiplies the speed
};

class AnimatorController;

// What an Animator plays: a controller or an override of one.
class RuntimeAnimatorController {
public:
    virtual ~RuntimeAnimatorController() = default;
    // The controller whose states and parameters are played.
    virtual const AnimatorController& base() const = 0;
    // The clip played for a base clip name, after overrides; nullptr when there is none.
    virtual const AnimationClip* ResolveClip(std::string_view baseClipName) const = 0;
    // Every clip the states play, after overrides, in the base's clip order.
    std::vector<const AnimationClip*> animationClips() const;
};

class AnimatorController : public RuntimeAnimatorController {
public:
    // A controller read from its JSON; nullptr with the errors logged, naming source.
    static std::shared_ptr<const AnimatorController> FromJson(const Json& json, const std::string& source);
    // The controller of an asset, read once per asset.
    static std::shared_ptr<const AnimatorController> FromAsset(const AnimatorControllerAsset& asset);

    const AnimatorController& base() const override { return *this; }
    const AnimationClip* ResolveClip(std::string_view baseClipName) const override;

    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimatorState>& states() const { return states_; }
    const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
    const std::vector<std::unique_ptr<AnimationClip>>& clips() const { return clips_; }
    int defaultState() const { return defaultState_; }
    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;

private:
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> transitions_;
    std::vector<std::unique_ptr<AnimationClip>> clips_;
    int defaultState_ = 0;
};

class AnimatorOverrideController : public RuntimeAnimatorController {
public:
    // Built on whatever the animator plays now (a controller, or another override, whose overrides stay
    // under this one's).
    explicit AnimatorOverrideController(std::shared_ptr<const RuntimeAnimatorController> controller);

    const AnimatorController& base() const override { return inner_->base(); }
    const AnimationClip* ResolveClip(std::string_view baseClipName) const override;

    // Plays clip in place of the base clip of that name; a null clip removes the override.
    void SetClip(const std::string& baseClipName, const AnimationClip* clip);
    const AnimationClip* GetClip(const std::string& baseClipName) const;
    const RuntimeAnimatorController& runtimeAnimatorController() const { return *inner_; }

private:
    std::shared_ptr<const RuntimeAnimatorController> inner_;
    std::map<std::string, Ref<AnimationClip>, std::less<>> overrides_;
};

}  // namespace engine
