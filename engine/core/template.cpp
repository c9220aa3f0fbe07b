/*
 * Turns JSON into dormant object trees and copies such trees into scenes. Reading goes object by
 * object into a LoadContext that gathers errors; references are resolved by fixups once their tree
 * exists, then OnFieldsLoaded runs, and a single error means no template. Copying takes two
 * passes: the first builds the structure and maps each original to its copy, the second copies
 * fields with that map at hand. The copy stays dormant until Attach places it, so its pose and
 * fields are set before scene hooks run.
 */
#include "engine/core/template.h"

#include <array>

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Every component of the tree, after its fields (and the tree's references) were set.
void NotifyFieldsLoaded(SceneObject* object) {
    for (const auto& c : object->components()) c->OnFieldsLoaded();
    for (const auto& child : object->children()) NotifyFieldsLoaded(child.get());
}

// Keys of a component entry that are handled apart from the type's fields. The field loop skips
// them, so they are not reported as unknown.
constexpr std::array<std::string_view, 2> kComponentKeys = {"type", "enabled"};

// An object whose component list names "RectTransform" is made with one.
TransformKind KindOf(const Json& j) {
    // The kind must be known before the object is made, because an object keeps its first
    // transform. Malformed lists and entries are passed over here, as ReadObjectBody reports them.
    if (j.contains("components") && j["components"].is_array())
        for (const Json& c : j["components"])
            if (c.is_object() && c.contains("type") && c["type"] == "RectTransform") return TransformKind::Rect;
    return TransformKind::Plain;
}

// Declared ahead because the two functions call each other to walk nested children.
void ReadObjectBody(SceneObject* object, const Json& j, LoadContext& ctx);

// A dormant object; with a parent it is attached before its fields are read, so fields that depend on
// the parent (a rect transform's anchored position) see it.
std::unique_ptr<SceneObject> ReadObject(const Json& j, LoadContext& ctx, Transform* parent = nullptr) {
    if (!j.is_object()) {
        ctx.Error("an object template must be a JSON object");
        return nullptr;
    }
    std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "Object";
    ctx.PushPath(name);
    auto made = SceneObject::CreateDormant(name, KindOf(j));
    SceneObject* object = made.get();
    // Attach empties made, so with a parent this function returns null although the object was
    // read and now belongs to that parent. The raw pointer taken above stays valid for the steps
    // below.
    if (parent) SceneObject::Attach(std::move(made), parent, false);
    ReadObjectBody(object, j, ctx);
    ctx.PopPath();
    return made;
}

// Reads the object's own keys, then its components, then its children. A bad value is recorded in
// ctx and reading goes on, so one load can report several errors; the callers check the error
// count at the end.
void ReadObjectBody(SceneObject* object, const Json& j, LoadContext& ctx) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        if (key == "name" || key == "components" || key == "children") continue;
        if (key == "tag") {
            if (v.is_string())
                object->SetTag(v.get<std::string>());
            else
                ctx.Error("tag must be a string");
        } else if (key == "layer") {
            // -1 means no usable value, so a wrong type fails the same range test as a bad number.
            // Layers run from 0 to 31: 31 is accepted, while 32 is rejected, and so is 2.5, which
            // leaves layer at -1.
            int layer = -1;
            if (v.is_number_integer()) layer = v.get<int>();
            if (v.is_string()) layer = LayerMask::NameToLayer(v.get<std::string>());
            if (layer < 0 || layer >= 32)
                ctx.Error("unknown layer " + v.dump());
            else
                object->SetLayer(layer);
        } else if (key == "active") {
            if (v.is_boolean())
                object->SetActive(v.get<bool>());
            else
                ctx.Error("active must be true or false");
        } else if (key == "position") {
            Vector3 p;
            if (FieldCodec<Vector3>::Load(v, p, ctx)) object->transform()->SetLocalPosition(p);
        } else if (key == "rotation") {
            Quaternion q;
            if (FieldCodec<Quaternion>::Load(v, q, ctx)) object->transform()->SetLocalRotation(q);
        } else if (key == "scale") {
            Vector3 s;
            if (FieldCodec<Vector3>::Load(v, s, ctx)) object->transform()->SetLocalScale(s);
        } else {
            ctx.Warning("unknown object key \"" + key + "\"");
        }
    }
    if (j.contains("components")) {
        const Json& list = j["components"];
        if (!list.is_array()) ctx.Error("components must be a list");
        for (size_t i = 0; list.is_array() && i < list.size(); ++i) {
            const Json& cj = list[i];
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                ctx.Error("component " + std::to_string(i) + " needs a \"type\"");
                continue;
            }
            std::string typeName = cj["type"].get<std::string>();
            ctx.PushPath(typeName);
            const ComponentType* type = TypeRegistry::Get().Find(typeName, Component::StaticType());
            Component* component = nullptr;
            if (!type) {
                // The second lookup, without the base type, tells a registered type that is no
                // component from a name that is not registered.
                ctx.Error(TypeRegistry::Get().Find(typeName) ? "not a component type" : "unknown component type");
            } else if (type->IsA(Transform::StaticType())) {
                // The object's own transform: its fields are set, none is added.
                component = object->transform();
                // An entry naming Transform also fits a rect transform, since IsA accepts base
                // types. An entry naming a type the object's transform does not derive from is
                // refused.
                if (!component->type().IsA(*type)) {
                    ctx.Error("the object's transform is no " + typeName);
                    component = nullptr;
                }
            } else {
                component = object->AddComponent(*type);
                if (!component) ctx.Error("component type cannot be created");
            }
            if (component) {
                if (cj.contains("enabled")) {
                    // Behaviours and the components with their own switch (colliders, agents) take it.
                    auto* b = dynamic_cast<Behaviour*>(component);
                    // A Behaviour is switched through SetEnabled, so own stays null for it. Other
                    // components need a registered field named "enabled"; with neither, or with a
                    // value that is not a boolean, an error is recorded.
                    const auto* own = b ? nullptr : type->FindField("enabled");
                    if (b && cj["enabled"].is_boolean())
                        b->SetEnabled(cj["enabled"].get<bool>());
                    else if (own && cj["enabled"].is_boolean())
                        own->load(*component, cj["enabled"], ctx);
                    else
                        ctx.Error("enabled must be true or false, on a component that can be switched off");
                }
                // For a transform entry these fields load after the object's position, rotation
                // and scale keys, so where both set the same value the entry wins.
                for (auto it = cj.begin(); it != cj.end(); ++it) {
                    if (it.key() == kComponentKeys[0] || it.key() == kComponentKeys[1]) continue;
                    const auto* field = type->FindField(it.key());
                    if (!field) {
                        ctx.Warning("unknown field \"" + it.key() + "\"");
                        continue;
                    }
                    ctx.PushPath(it.key());
                    field->load(*component, it.value(), ctx);
                    ctx.PopPath();
                }
            }
            ctx.PopPath();
        }
    }
    if (j.contains("children")) {
        const Json& list = j["children"];
        if (!list.is_array()) ctx.Error("children must be a list");
        for (size_t i = 0; list.is_array() && i < list.size(); ++i) ReadObject(list[i], ctx, object->transform());
    }
}

// Pass 1 of a copy: the same tree of objects and components, with no fields yet.
std::unique_ptr<SceneObject> CopyStructure(const SceneObject* original, CopyContext& copies,
                                           std::vector<std::pair<const Component*, Component*>>& pairs) {
    const RectTransform* fromRect = original->rectTransform();
    auto copy = SceneObject::CreateDormant(original->name(), fromRect ? TransformKind::Rect : TransformKind::Plain);
    // The map has to cover the whole tree before any field is copied, because a field may refer to
    // an object or component that is reached later in the walk.
    copies.Map(original, copy.get());
    copy->SetTag(original->tag());
    copy->SetLayer(original->layer());
    copy->SetActive(original->activeSelf());
    Transform* from = original->transform();
    Transform* to = copy->transform();
    to->SetLocalPosition(from->localPosition());
    to->SetLocalRotation(from->localRotation());
    to->SetLocalScale(from->localScale());
    if (fromRect) copy->rectTransform()->CopyGeometryFrom(*fromRect);
    copies.Map(from, to);
    for (const auto& c : original->components()) {
        // CreateDormant already made the transform and its values were copied above; AddComponent
        // would refuse a second one.
        if (c.get() == from) continue;
        if (c->IsDestroying()) continue;
        Component* made = copy->AddComponent(c->type());
        if (!made) {
            Debug::LogError("Cannot copy component " + c->type().name + " of " + original->name());
            continue;
        }
        // The cast holds because made was created from the same component type.
        if (auto* b = dynamic_cast<const Behaviour*>(c.get())) static_cast<Behaviour*>(made)->SetEnabled(b->enabled());
        copies.Map(c.get(), made);
        // Only paired components get CopyFields and OnFieldsLoaded in CopyDormant.
        pairs.push_back({c.get(), made});
    }
    for (const auto& child : original->children()) {
        if (child->IsDestroying()) continue;
        // The copied pose is already relative to the parent, so it must not be taken as a world
        // pose. A child at local (1,0,0) under an unrotated, unscaled root at (10,0,0) keeps
        // (1,0,0); passing true would turn it into (-9,0,0).
        SceneObject::Attach(CopyStructure(child.get(), copies, pairs), copy->transform(), false);
    }
    return copy;
}

}  // namespace

std::unique_ptr<Template> Template::FromJson(const Json& json, const std::string& source) {
    LoadContext ctx(source);
    auto root = ReadObject(json, ctx);
    // Runs once the whole tree is read, since a reference may point to an object further on. It
    // also comes before the error check, so errors recorded by fixups stop the template too.
    if (root) ctx.RunFixups(root.get());
    if (!root || ctx.errorCount() > 0) return nullptr;
    NotifyFieldsLoaded(root.get());
    return FromObject(std::move(root), source);
}

std::unique_ptr<Template> Template::FromSceneJson(const Json& json, const std::string& source) {
    LoadContext ctx(source);
    if (!json.is_object() || !json.contains("objects") || !json["objects"].is_array()) {
        ctx.Error("a scene template needs an \"objects\" list");
        return nullptr;
    }
    auto root = SceneObject::CreateDormant(source);
    // Each object's references are paths from that object, so they are resolved as soon as it is read.
    for (const Json& j : json["objects"]) {
        auto child = ReadObject(j, ctx);
        // ReadObject has already recorded the error. The loop goes on to gather further ones, and
        // the count below refuses the template.
        if (!child) continue;
        ctx.RunFixups(child.get());
        SceneObject::Attach(std::move(child), root->transform(), false);
    }
    if (ctx.errorCount() > 0) return nullptr;
    NotifyFieldsLoaded(root.get());
    return FromObject(std::move(root), source);
}

// Takes ownership of a finished tree. It resolves no references and calls no OnFieldsLoaded, so
// callers must do both first.
std::unique_ptr<Template> Template::FromObject(std::unique_ptr<SceneObject> root, std::string name) {
    auto t = std::unique_ptr<Template>(new Template());
    t->root_ = std::move(root);
    t->name_ = std::move(name);
    return t;
}

std::unique_ptr<SceneObject> CopyDormant(const SceneObject* original, CopyContext& copies) {
    if (!original) return nullptr;
    std::vector<std::pair<const Component*, Component*>> pairs;
    auto copy = CopyStructure(original, copies, pairs);
    // Two separate loops, so that an OnFieldsLoaded that looks at another component of the copy
    // finds its fields already set.
    for (auto& [from, to] : pairs) from->type().CopyFields(*from, *to, copies);
    for (auto& [from, to] : pairs) to->OnFieldsLoaded();
    return copy;
}

std::unique_ptr<SceneObject> CopyDormant(const SceneObject* original) {
    CopyContext copies;
    return CopyDormant(original, copies);
}

SceneObject* Instantiate(const SceneObject* original, Transform* parent, bool worldPositionStays,
                         CopyContext& copies) {
    if (!original) {
        Debug::LogError("The object you want to instantiate is null.");
        return nullptr;
    }
    auto copy = CopyDormant(original, copies);
    // A copy placed at the root, or kept where the original is, starts at the original's world pose
    // (which is its local pose only when it has no parent).
    if (!parent || worldPositionStays) {
        // An original at local (1,0,0) under an unrotated, unscaled parent at (10,0,0) gives the
        // copy (11,0,0). With a new parent and worldPositionStays false this block is skipped, and
        // the copy sits at local (1,0,0) under that parent.
        copy->transform()->SetLocalPosition(original->transform()->position());
        copy->transform()->SetLocalRotation(original->transform()->rotation());
    }
    return SceneObject::Attach(std::move(copy), parent, worldPositionStays);
}

// The map is dropped on return. Callers that need the copy of a certain part pass their own
// CopyContext instead.
SceneObject* Instantiate(const SceneObject* original, Transform* parent, bool worldPositionStays) {
    CopyContext copies;
    return Instantiate(original, parent, worldPositionStays, copies);
}

// Copies the whole object that holds the component, children included, then finds the component's
// counterpart in the map. A null original returns null without a log entry.
Component* InstantiateComponent(const Component* original, Transform* parent) {
    if (!original) return nullptr;
    CopyContext copies;
    if (!Instantiate(original->sceneObject(), parent, false, copies)) return nullptr;
    return static_cast<Component*>(copies.Find(original));
}

SceneObject* Instantiate(const SceneObject* original, const Vector3& position, const Quaternion& rotation,
                         Transform* parent) {
    if (!original) {
        Debug::LogError("The object you want to instantiate is null.");
        return nullptr;
    }
    auto copy = CopyDormant(original);
    // Position and rotation are world values: set them on the free copy and keep them through the attach.
    copy->transform()->SetLocalPosition(position);
    copy->transform()->SetLocalRotation(rotation);
    // The pose is set before this call because hooks run inside it and would otherwise see the
    // original's place. With an unrotated, unscaled parent at (10,0,0) and position (12,0,0), the
    // copy ends at local (2,0,0).
    return SceneObject::Attach(std::move(copy), parent, true);
}

}  // namespace engine
