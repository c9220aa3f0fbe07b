#pragma once
// Animation clips: a length, a loop flag, events that call a method by name on the animated object's
// behaviours at keyed times (those the behaviours registered with RegisterMethod), and keyframe curves on transform and component properties. Clips come with
// animator controllers, from "*.clip.json" assets, or are built at run time:
//
//     {"name": "Attack", "length": 0.5, "loop": false,
//      "events": [{"time": 0.2, "function": "Fire_Weapon"}],
//      "curves": [{"path": "Body", "component": "Transform", "property": "localEulerAngles.z",
//                  "keys": [[0, 0], [0.25, 90], [0.5, 0]]}]}
//
// Without "length" a clip is as long as its last key (0 without keys). Curves interpolate linearly
// between keys and hold their end values outside them; the "active" property of an object steps.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/fields.h"

namespace engine {

class SceneObject;
class Component;

struct AnimationEvent {
    float time = 0;
    std::string functionName;
};

struct Keyframe {
    float time = 0;
    float value = 0;
};

// A curve is sampled by linear interpolation between its keys, kept in time order.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    void AddKey(float time, float value);
    const std::vector<Keyframe>& keys() const { return keys_; }
    float Evaluate(float time) const;
    float lastTime() const { return keys_.empty() ? 0 : keys_.back().time; }

private:
    std::vector<Keyframe> keys_;
};

// Where a curve writes: the object at path below the animated one ("" for itself), the component type
// by registered name ("Transform"; "SceneObject" for the object's own "active" flag) and a property.
struct CurveBinding {
    std::string path;
    std::string component;
    std::string property;
};

// Writers of animatable properties. Transforms know localPosition, localEulerAngles and localScale (each
// with .x, .y and .z); other components register theirs (a renderer's "color.a"); any numeric field in a
// component's field table can be animated by its field name as well.
class AnimatedProperties {
public:
    using Setter = std::function<void(Component&, float)>;
    static void Register(std::string component, std::string property, Setter setter);
    // The setter for a component type (or one of its bases); nullptr when there is none.
    static const Setter* Find(const ComponentType& type, std::string_view property);
};

class AnimationClip : public Asset {
public:
    AnimationClip() = default;
    // A clip read from JSON (the form at the top); nullptr with the errors logged, naming source.
    static std::unique_ptr<AnimationClip> FromJson(const Json& json, const std::string& source);
    // A copy with the same name, length, events and curves.
    std::unique_ptr<AnimationClip> Clone() const;

    // Seconds: the set length, or else the end of the last curve.
    float length() const;
    void SetLength(float seconds) { length_ = seconds; }
    bool isLooping() const { return loop_; }
    void SetLooping(bool loop) { loop_ = loop; }

    // ---- events, in time order ----
    const std::vector<AnimationEvent>& events() const { return events_; }
    void AddEvent(AnimationEvent event);
    // The time of the first event; 0 when the clip has none.
    float firstEventTime() const { return events_.empty() ? 0 : events_.front().time; }
    std::vector<float> eventTimes() const;

    // ---- curves ----
    void SetCurve(std::string path, std::string component, std::string property, AnimationCurve curve);
    bool empty() const { return curves_.empty(); }
    // Writes every curve's value at time (clamped to the clip) into the tree below root.
    void SampleAnimation(SceneObject* root, float time) const;

private:
    struct Curve {
        CurveBinding binding;
        AnimationCurve curve;
    };
    float length_ = -1;  // below 0: from the curves
    bool loop_ = false;
    std::vector<AnimationEvent> events_;
    std::vector<Curve> curves_;
};

}  // namespace engine
