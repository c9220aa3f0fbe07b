#pragma once
// The animation state machine of an object: it plays a controller's states on game time (or real time),
// takes its transitions, sends its clips' events to the object's behaviours and writes its clips' curves.
// The animation world updates every animator once a frame, after the per-frame hooks.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/assets/asset_slot.h"
#include "engine/core/component.h"

namespace engine {

enum class AnimatorUpdateMode : uint8_t { Normal, UnscaledTime };
std::span<const std::pair<const char*, AnimatorUpdateMode>> EnumEntries(AnimatorUpdateMode);

// The current state, as read by the game.
struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;  // state time in clip lengths: 1.5 is halfway through the second loop
    float length = 0;          // the clip's length in seconds (1 without a clip)
    float speed = 1;           // the state's speed with its speed parameter
    bool loop = false;
    // The state's name, alone or as "Base Layer.Name".
    bool IsName(std::string_view stateName) const;
};

// The "controller" field of an Animator: the asset named in a template, and what plays once resolved
// (copies share it, so a copy plays the same override controller).
struct AnimatorControllerField {
    AssetSlot<AnimatorControllerAsset> asset;
    std::shared_ptr<const RuntimeAnimatorController> runtime;
};
template <>
struct FieldCodec<AnimatorControllerField> {
    static bool Load(const Json& j, AnimatorControllerField& out, LoadContext& ctx) {
        out.runtime = nullptr;
        return FieldCodec<AssetSlot<AnimatorControllerAsset>>::Load(j, out.asset, ctx);
    }
    static void Copy(const AnimatorControllerField& source, AnimatorControllerField& target,
                     const CopyContext&) {
        target = source;
    }
    static void VisitRefs(const AnimatorControllerField& field, const AssetRefVisitor& visit) {
        VisitAssetRefs(field.asset, visit);
    }
};

class Animator : public Component {
    KORVANE_COMPONENT(Animator, Component)

public:
    Animator();
    ~Animator() override;
    static void DeclareFields(FieldTable<Animator>& f);

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    // Multiplies every state's speed; 0 freezes the animator (its condition transitions still happen).
    float speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed < 0 ? 0 : speed; }
    AnimatorUpdateMode updateMode() const { return updateMode_; }
    void SetUpdateMode(AnimatorUpdateMode mode) { updateMode_ = mode; }

    // ---- controller ----
    const std::shared_ptr<const RuntimeAnimatorController>& runtimeAnimatorController();
    // A new controller starts from its default state with its parameters at their defaults.
    void SetRuntimeAnimatorController(std::shared_ptr<const RuntimeAnimatorController> controller);
    // The clips the controller plays, after overrides.
    std::vector<const AnimationClip*> animationClips();

    // ---- parameters (an unknown name, or one of another type, is logged and ignored) ----
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name);
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name);
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name);

    // ---- state (layer 0 is the only layer) ----
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0);

    // Advances by seconds of its clock (before speed): transitions, events, curves. The animation world
    // calls it once a frame; tests and tools may call it directly.
    void Update(float seconds);

private:
    struct Point {
        double time;
        const AnimatorTransition* transition;
    };
    bool EnsureController();
    void Restart();
    int Parameter(std::string_view name, AnimatorParameterType type, const char* action);
    bool ConditionsHold(const AnimatorTransition& t) const;
    void Take(const AnimatorTransition& t);
    bool TakeConditionTransition();
    const AnimationClip* StateClip() const;
    double StateLength() const;
    double StateRate() const;
    bool StateLoops() const;
    bool FindExitPoint(double t0, double t1, bool includeStart, Point& found) const;
    void SendEvents(double t0, double t1, bool includeStart);

    bool enabled_ = true;
    float speed_ = 1;
    AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;
    AnimatorControllerField controller_;
    bool resolved_ = false;
    std::shared_ptr<const RuntimeAnimatorController> playing_;  // what the state below belongs to
    std::vector<float> values_;
    int state_ = -1;
    double time_ = 0;       // clip seconds since the state was entered
    bool entering_ = true;  // no time has passed in this state yet
};

}  // namespace engine
