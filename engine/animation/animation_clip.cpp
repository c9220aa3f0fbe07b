/*
 * Builds clips from JSON or by calls, and writes their curves into a tree of scene objects at a
 * given time. Keys and events are put in time order as they are added, which the searches in
 * Evaluate and the event playback depend on. SampleAnimation clamps the time, finds each curve's
 * target by path, evaluates the curve and writes the value through one of four routes: the active
 * flag, a transform axis, a registered setter or a component field. The registered setters are one
 * table shared by all clips.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>
#include <map>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

struct PropertyKey {
    std::string component;
    std::string property;
    bool operator<(const PropertyKey& o) const {
        return component != o.component ? component < o.component : property < o.property;
    }
};

// The table is created on first use, so a setter can be registered during static initialization,
// whatever order the source files start in.
std::map<PropertyKey, AnimatedProperties::Setter, std::less<>>& Setters() {
    static std::map<PropertyKey, AnimatedProperties::Setter, std::less<>> setters;
    return setters;
}

// Transform properties: a vector property name and the component index of its ".x", ".y" or ".z".
bool SetTransformProperty(Transform& t, std::string_view property, float value) {
    // Exactly one character must follow the last dot. In "localScale.y" the dot is at 10 and the
    // size is 12, so the axis is 'y' and the index 1.
    const size_t dot = property.rfind('.');
    if (dot == std::string_view::npos || dot + 2 != property.size()) return false;
    const char axis = property[dot + 1];
    if (axis < 'x' || axis > 'z') return false;
    const int index = axis - 'x';
    const std::string_view name = property.substr(0, dot);
    // Changes one axis of the current vector and keeps the other two, so separate curves can drive
    // x, y and z.
    auto with = [&](Vector3 v) {
        (index == 0 ? v.x : index == 1 ? v.y : v.z) = value;
        return v;
    };
    if (name == "localPosition") {
        t.SetLocalPosition(with(t.localPosition()));
    } else if (name == "localEulerAngles") {
        t.SetLocalEulerAngles(with(t.localEulerAngles()));
    } else if (name == "localScale") {
        t.SetLocalScale(with(t.localScale()));
    } else {
        return false;
    }
    return true;
}

// Accepts the same names as SetTransformProperty, which lets the caller choose the route before
// writing; a property added to one must be added to the other.
bool IsTransformProperty(std::string_view property) {
    for (std::string_view name : {"localPosition.", "localEulerAngles.", "localScale."})
        if (property.size() == name.size() + 1 && property.substr(0, name.size()) == name &&
            property.back() >= 'x' && property.back() <= 'z')
            return true;
    return false;
}

}  // namespace

// ---- curves ---------------------------------------------------------------------------------------------

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // The stable sort keeps keys of equal time in the order given, and Evaluate's result at a jump
    // depends on that order.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void AnimationCurve::AddKey(float time, float value) {
    // A key goes after those already at its time, matching the constructor's order.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    keys_.insert(at, Keyframe{time, value});
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The two checks above put time strictly between the first and last key, so next is neither
    // begin() nor end(). For keys (0, 0), (0.25, 90), (0.5, 0) and time 0.1 the result is 90 * 0.1
    // / 0.25 = 36. Where two inner keys share a time, the curve runs up to the first one's value
    // and takes the second's at that moment.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    if (b.time <= a.time) return b.value;
    return a.value + (b.value - a.value) * ((time - a.time) / (b.time - a.time));
}

// ---- property writers -------------------------------------------------------------------------------------

void AnimatedProperties::Register(std::string component, std::string property, Setter setter) {
    // Registering the same pair again replaces the earlier setter.
    Setters()[PropertyKey{std::move(component), std::move(property)}] = std::move(setter);
}

const AnimatedProperties::Setter* AnimatedProperties::Find(const ComponentType& type,
                                                           std::string_view property) {
    // Starts at the type itself and goes up through its bases, so a setter registered for a
    // derived type wins over its base's. The returned pointer stays valid when more setters are
    // registered, because map entries do not move.
    for (const ComponentType* t = &type; t; t = t->base) {
        auto it = Setters().find(PropertyKey{t->name, std::string(property)});
        if (it != Setters().end()) return &it->second;
    }
    return nullptr;
}

// ---- clips ----------------------------------------------------------------------------------------------

std::unique_ptr<AnimationClip> AnimationClip::FromJson(const Json& json, const std::string& source) {
    // The first error ends the reading, and the partly filled clip is dropped with its unique_ptr.
    auto fail = [&](const std::string& message) -> std::unique_ptr<AnimationClip> {
        Debug::LogError("Broken animation clip " + source + ": " + message);
        return nullptr;
    };
    if (!json.is_object()) return fail("expected an object");
    auto clip = std::make_unique<AnimationClip>();
    if (json.contains("name")) {
        if (!json["name"].is_string()) return fail("\"name\" must be a text");
        clip->SetName(json["name"].get<std::string>());
    }
    // Without this entry length_ stays at -1 and the curves decide; an explicit 0 is kept as a
    // length of 0.
    if (json.contains("length")) {
        if (!json["length"].is_number() || json["length"].get<double>() < 0)
            return fail("\"length\" must be a number of seconds, 0 or more");
        clip->length_ = json["length"].get<float>();
    }
    if (json.contains("loop")) {
        if (!json["loop"].is_boolean()) return fail("\"loop\" must be true or false");
        clip->loop_ = json["loop"].get<bool>();
    }
    if (json.contains("events")) {
        if (!json["events"].is_array()) return fail("\"events\" must be a list");
        for (const Json& e : json["events"]) {
            if (!e.is_object() || !e.contains("time") || !e["time"].is_number() || !e.contains("function") ||
                !e["function"].is_string() || e["function"].get<std::string>().empty())
                return fail("an event needs a \"time\" and a \"function\" name");
            clip->AddEvent({e["time"].get<float>(), e["function"].get<std::string>()});
        }
    }
    if (json.contains("curves")) {
        if (!json["curves"].is_array()) return fail("\"curves\" must be a list");
        for (const Json& c : json["curves"]) {
            if (!c.is_object() || !c.contains("property") || !c["property"].is_string() ||
                !c.contains("keys") || !c["keys"].is_array())
                return fail("a curve needs a \"property\" and its \"keys\"");
            std::vector<Keyframe> keys;
            for (const Json& k : c["keys"]) {
                if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
                    return fail("a key is [time, value]");
                keys.push_back({k[0].get<float>(), k[1].get<float>()});
            }
            std::string path = c.value("path", std::string());
            std::string component = c.value("component", std::string("Transform"));
            // SetCurve replaces on an equal binding, so of two entries for the same path,
            // component and property the later one counts.
            clip->SetCurve(std::move(path), std::move(component), c["property"].get<std::string>(),
                           AnimationCurve(std::move(keys)));
        }
    }
    return clip;
}

std::unique_ptr<AnimationClip> AnimationClip::Clone() const {
    auto copy = std::make_unique<AnimationClip>();
    copy->SetName(name());
    // Copies the raw field, not length(), so a copy whose length comes from its curves still
    // follows them when they change.
    copy->length_ = length_;
    copy->loop_ = loop_;
    copy->events_ = events_;
    copy->curves_ = curves_;
    return copy;
}

float AnimationClip::length() const {
    if (length_ >= 0) return length_;
    // Only curves count here: events do not lengthen a clip, and one with events but no curves and
    // no set length is 0 seconds long.
    float end = 0;
    for (const Curve& c : curves_) end = std::max(end, c.curve.lastTime());
    return end;
}

void AnimationClip::AddEvent(AnimationEvent event) {
    // An event goes after those already at its time, so events sharing a time are sent in the
    // order they were added.
    auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events_.insert(at, std::move(event));
}

std::vector<float> AnimationClip::eventTimes() const {
    std::vector<float> times;
    times.reserve(events_.size());
    for (const AnimationEvent& e : events_) times.push_back(e.time);
    return times;
}

void AnimationClip::SetCurve(std::string path, std::string component, std::string property,
                             AnimationCurve curve) {
    // Keeps one curve per binding; with two, both would write the same property and the later in
    // the list would win.
    for (Curve& c : curves_)
        if (c.binding.path == path && c.binding.component == component && c.binding.property == property) {
            c.curve = std::move(curve);
            return;
        }
    curves_.push_back({{std::move(path), std::move(component), std::move(property)}, std::move(curve)});
}

void AnimationClip::SampleAnimation(SceneObject* root, float time) const {
    if (!root || curves_.empty()) return;
    // length() is never below 0, so the bounds given to clamp are in order.
    time = std::clamp(time, 0.0f, length());
    for (const Curve& c : curves_) {
        SceneObject* target = FindObjectByPath(root, c.binding.path);
        if (!target) continue;  // a missing path animates nothing, as a missing bone would
        const float value = c.curve.Evaluate(time);
        if (c.binding.component == "SceneObject") {
            if (c.binding.property == "active") target->SetActive(value > 0.5f);
            continue;
        }
        // Other property names on a Transform go on to the setter and field lookup below.
        if (c.binding.component == "Transform" && IsTransformProperty(c.binding.property)) {
            SetTransformProperty(*target->transform(), c.binding.property, value);
            continue;
        }
        const ComponentType* type = TypeRegistry::Get().Find(c.binding.component, Component::StaticType());
        if (!type) continue;
        // Only the first component of this type or a derived one is written; the break ends the
        // search even when it has no such property.
        for (const auto& component : target->components()) {
            if (!component->type().IsA(*type)) continue;
            // The lookup uses the component's actual type, so setters of derived types are found,
            // and a setter takes precedence over a field of the same name.
            if (const AnimatedProperties::Setter* set =
                    AnimatedProperties::Find(component->type(), c.binding.property)) {
                (*set)(*component, value);
            } else if (const auto* field = component->type().FindField(c.binding.property)) {
                LoadContext ignored("animation " + name());
                field->load(*component, Json(value), ignored);
            }
            break;
        }
    }
}

}  // namespace engine
