#pragma once
// Field tables: a type declares its fields once, by name, next to the class; templates, data assets and
// copies of live objects all read that one declaration.
//
//     static void DeclareFields(FieldTable<Bullet>& f) { f.Add("speed", &Bullet::speed); }
//
// Supported field kinds: numbers, bools, strings, enums (by name when the enum has an EnumEntries
// overload, or by value), vectors, quaternions, colours, std::vector of any kind, records with their own
// DeclareFields, asset references (AssetRef, resolved by engine/assets/asset_ref.h), layer masks
// (LayerMask, a list of layer names) and references to objects or components inside the same object
// tree (Ref). A field whose change needs work is declared as a property, with its getter and setter.
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

using Json = nlohmann::json;

class SceneObject;
class Component;

// An asset named by path and bundle (empty bundle: the built-in resources). Loaded by the asset layer.
template <class T>
struct AssetRef {
    std::string path;
    std::string bundle;
    bool empty() const { return path.empty(); }
    bool operator==(const AssetRef&) const = default;
};

// Sees each asset reference a value holds (a field's, a record's, a list's): its path, its bundle and the
// reference's own type, AssetRef<the asset's type> (the asset's type may be incomplete where the field is).
// For tools that check content; loading never needs it.
using AssetRefVisitor =
    std::function<void(const std::string& path, const std::string& bundle, const std::type_info& kind)>;

// Every asset reference in a value of a field kind; kinds that hold none have no VisitRefs.
template <class M>
void VisitAssetRefs(const M& value, const AssetRefVisitor& visit);

// Collected while a tree or record is read; errors carry where they happened.
class LoadContext {
public:
    explicit LoadContext(std::string source) : source_(std::move(source)) {}

    void Error(const std::string& message);
    // An error found later (while resolving references) for a place recorded earlier.
    void ErrorAt(const std::string& where, const std::string& message);
    void Warning(const std::string& message);
    int errorCount() const { return errors_; }

    // Where in the source we are, for messages ("Bullet/Trail.TrailRenderer.time").
    void PushPath(const std::string& part) { path_.push_back(part); }
    void PopPath() { path_.pop_back(); }
    std::string Where() const;

    // References inside the tree are resolved once the whole tree exists.
    using Fixup = std::function<void(SceneObject* root, LoadContext& ctx)>;
    void AddFixup(Fixup fixup) { fixups_.push_back(std::move(fixup)); }
    void RunFixups(SceneObject* root);

private:
    std::string source_;
    std::vector<std::string> path_;
    std::vector<Fixup> fixups_;
    int errors_ = 0;
};

// Maps originals to their copies while a tree is copied, so references inside the tree follow the copy.
class CopyContext {
public:
    void Map(const Object* original, Object* copy) { map_[original] = copy; }
    Object* Find(const Object* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<const Object*, Object*> map_;
};

// Resolves "Child/Grandchild" (or "." for the root) below root; nullptr when missing.
SceneObject* FindObjectByPath(SceneObject* root, const std::string& path);
// The component of the given kind on an object, for Ref<Component> fields.
Component* FindComponentForRef(SceneObject* object, const std::function<Component*(Component*)>& cast);

template <class T, class = void>
struct FieldCodec;

// Fields whose loading keeps the field's address for later (references resolved once the tree exists):
// they cannot be properties.
template <class T>
struct KeepsFieldAddress : std::false_type {};
template <class T>
struct KeepsFieldAddress<Ref<T>> : std::true_type {};
template <class T>
struct KeepsFieldAddress<std::vector<T>> : KeepsFieldAddress<T> {};

template <class T>
class FieldTable {
public:
    struct Entry {
        std::string name;
        std::function<bool(T&, const Json&, LoadContext&)> load;
        std::function<void(const T&, T&, const CopyContext&)> copy;
        std::function<void(const T&, const AssetRefVisitor&)> refs;
    };

    template <class M>
    FieldTable& Add(std::string name, M T::*member) {
        entries_.push_back(Entry{
            std::move(name),
            [member](T& target, const Json& j, LoadContext& ctx) {
                return FieldCodec<M>::Load(j, target.*member, ctx);
            },
            [member](const T& source, T& target, const CopyContext& copies) {
                FieldCodec<M>::Copy(source.*member, target.*member, copies);
            },
            [member](const T& source, const AssetRefVisitor& visit) { VisitAssetRefs(source.*member, visit); }});
        return *this;
    }

    // A field read and written through the type's own functions (a getter returning the value and a
    // setter taking it), for fields whose change needs work: the setter runs on every load and copy.
    template <class Getter, class Setter>
    FieldTable& AddProperty(std::string name, Getter get, Setter set) {
        using V = std::remove_cvref_t<std::invoke_result_t<Getter, const T&>>;
        static_assert(!KeepsFieldAddress<V>::value, "a reference inside the tree is a plain field");
        entries_.push_back(Entry{
            std::move(name),
            [get, set](T& target, const Json& j, LoadContext& ctx) {
                V value = std::invoke(get, std::as_const(target));
                if (!FieldCodec<V>::Load(j, value, ctx)) return false;
                std::invoke(set, target, std::as_const(value));
                return true;
            },
            [get, set](const T& source, T& target, const CopyContext& copies) {
                V value = std::invoke(get, std::as_const(target));
                FieldCodec<V>::Copy(std::invoke(get, source), value, copies);
                std::invoke(set, target, std::as_const(value));
            },
            [get](const T& source, const AssetRefVisitor& visit) { VisitAssetRefs(std::invoke(get, source), visit); }});
        return *this;
    }

    const std::vector<Entry>& entries() const { return entries_; }
    const Entry* Find(std::string_view name) const {
        for (const Entry& e : entries_)
            if (e.name == name) return &e;
        return nullptr;
    }

    // Applies every key of an object; unknown keys are warned about, bad values are errors.
    bool Load(T& target, const Json& j, LoadContext& ctx, std::span<const std::string_view> ignoredKeys = {}) const {
        if (!j.is_object()) {
            ctx.Error("expected an object");
            return false;
        }
        bool ok = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool ignored = false;
            for (std::string_view k : ignoredKeys) ignored |= (k == it.key());
            if (ignored) continue;
            const Entry* entry = Find(it.key());
            if (!entry) {
                ctx.Warning("unknown field \"" + it.key() + "\"");
                continue;
            }
            ctx.PushPath(it.key());
            ok &= entry->load(target, it.value(), ctx);
            ctx.PopPath();
        }
        return ok;
    }

    void Copy(const T& source, T& target, const CopyContext& copies) const {
        for (const Entry& e : entries_) e.copy(source, target, copies);
    }
    void VisitRefs(const T& source, const AssetRefVisitor& visit) const {
        for (const Entry& e : entries_) e.refs(source, visit);
    }

private:
    std::vector<Entry> entries_;
};

template <class T>
concept HasFieldTable = requires(FieldTable<T>& table) { T::DeclareFields(table); };

// The one field table of a record or component type.
template <class T>
    requires HasFieldTable<T>
const FieldTable<T>& FieldsOf() {
    static const FieldTable<T> table = [] {
        FieldTable<T> t;
        T::DeclareFields(t);
        return t;
    }();
    return table;
}

// Reads a record from JSON through its field table.
template <class T>
    requires HasFieldTable<T>
bool LoadRecord(T& record, const Json& j, LoadContext& ctx) {
    return FieldsOf<T>().Load(record, j, ctx);
}

// ---- codecs -------------------------------------------------------------------------------------------

template <class T>
struct FieldCodecBase {
    static void Copy(const T& source, T& target, const CopyContext&) { target = source; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> : FieldCodecBase<T> {
    static bool Load(const Json& j, T& out, LoadContext& ctx) {
        if (!j.is_number()) {
            ctx.Error("expected a number");
            return false;
        }
        if constexpr (std::is_integral_v<T>) {
            // Whole numbers only, and only those the field can hold (a 300 in an 8-bit field is an error,
            // not a silent 44).
            double d = j.get<double>();
            if (d != std::floor(d)) {
                ctx.Error("expected a whole number");
                return false;
            }
            bool fits;
            if (j.is_number_unsigned())
                fits = std::in_range<T>(j.get<unsigned long long>());
            else if (j.is_number_integer())
                fits = std::in_range<T>(j.get<long long>());
            else
                fits = d >= static_cast<double>(std::numeric_limits<T>::min()) &&
                       d <= static_cast<double>(std::numeric_limits<T>::max());
            if (!fits) {
                ctx.Error("number out of range: " + j.dump());
                return false;
            }
            out = j.is_number_float() ? static_cast<T>(d) : j.get<T>();
            return true;
        }
        out = j.get<T>();
        return true;
    }
};

template <>
struct FieldCodec<bool> : FieldCodecBase<bool> {
    static bool Load(const Json& j, bool& out, LoadContext& ctx);
};

template <>
struct FieldCodec<std::string> : FieldCodecBase<std::string> {
    static bool Load(const Json& j, std::string& out, LoadContext& ctx);
};

// Enums: an enum with names declares, in its own namespace,
//     std::span<const std::pair<const char*, MyEnum>> EnumEntries(MyEnum);
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) { EnumEntries(e); };

template <class E>
    requires NamedEnum<E>
const char* EnumName(E value) {
    for (const auto& [name, v] : EnumEntries(E{}))
        if (v == value) return name;
    return nullptr;
}

template <class E>
    requires NamedEnum<E>
bool ParseEnum(std::string_view text, E& out) {
    for (const auto& [name, v] : EnumEntries(E{}))
        if (text == name) {
            out = v;
            return true;
        }
    return false;
}

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> : FieldCodecBase<E> {
    static bool Load(const Json& j, E& out, LoadContext& ctx) {
        if (j.is_number_integer()) {
            long long v = j.get<long long>();
            if constexpr (NamedEnum<E>) {
                for (const auto& entry : EnumEntries(E{}))
                    if (static_cast<long long>(entry.second) == v) {
                        out = entry.second;
                        return true;
                    }
                ctx.Error("unknown enum value " + j.dump());
                return false;
            } else {
                if (!std::in_range<std::underlying_type_t<E>>(v)) {
                    ctx.Error("enum value out of range: " + j.dump());
                    return false;
                }
                out = static_cast<E>(v);
                return true;
            }
        }
        if constexpr (NamedEnum<E>) {
            if (j.is_string() && ParseEnum(j.get<std::string>(), out)) return true;
            ctx.Error("unknown enum name " + j.dump());
        } else {
            ctx.Error("expected an enum value");
        }
        return false;
    }
};

bool LoadFloats(const Json& j, float* out, size_t count, std::span<const char* const> keys, LoadContext& ctx);

template <>
struct FieldCodec<Vector2> : FieldCodecBase<Vector2> {
    static bool Load(const Json& j, Vector2& out, LoadContext& ctx);
};
template <>
struct FieldCodec<Vector3> : FieldCodecBase<Vector3> {
    static bool Load(const Json& j, Vector3& out, LoadContext& ctx);
};
template <>
struct FieldCodec<Vector4> : FieldCodecBase<Vector4> {
    static bool Load(const Json& j, Vector4& out, LoadContext& ctx);
};
// A quaternion is written as Euler degrees [x, y, z] or as [x, y, z, w].
template <>
struct FieldCodec<Quaternion> : FieldCodecBase<Quaternion> {
    static bool Load(const Json& j, Quaternion& out, LoadContext& ctx);
};
// A colour is "#RRGGBB", "#RRGGBBAA", a name, or [r, g, b(, a)] in 0..1.
template <>
struct FieldCodec<Color> : FieldCodecBase<Color> {
    static bool Load(const Json& j, Color& out, LoadContext& ctx);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool Load(const Json& j, std::vector<T>& out, LoadContext& ctx) {
        if (!j.is_array()) {
            ctx.Error("expected a list");
            return false;
        }
        out.clear();
        out.resize(j.size());
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.PushPath("[" + std::to_string(i) + "]");
            ok &= FieldCodec<T>::Load(j[i], out[i], ctx);
            ctx.PopPath();
        }
        return ok;
    }
    static void Copy(const std::vector<T>& source, std::vector<T>& target, const CopyContext& copies) {
        target.resize(source.size());
        for (size_t i = 0; i < source.size(); ++i) FieldCodec<T>::Copy(source[i], target[i], copies);
    }
    static void VisitRefs(const std::vector<T>& source, const AssetRefVisitor& visit) {
        for (const T& element : source) VisitAssetRefs(element, visit);
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<HasFieldTable<T> && !std::is_base_of_v<Object, T>>> {
    static bool Load(const Json& j, T& out, LoadContext& ctx) { return FieldsOf<T>().Load(out, j, ctx); }
    static void Copy(const T& source, T& target, const CopyContext& copies) {
        FieldsOf<T>().Copy(source, target, copies);
    }
    static void VisitRefs(const T& source, const AssetRefVisitor& visit) { FieldsOf<T>().VisitRefs(source, visit); }
};

template <class T>
struct FieldCodec<AssetRef<T>> : FieldCodecBase<AssetRef<T>> {
    static bool Load(const Json& j, AssetRef<T>& out, LoadContext& ctx) {
        if (j.is_null()) {
            out = {};
            return true;
        }
        if (j.is_string()) {
            out = {j.get<std::string>(), ""};
            return true;
        }
        if (j.is_object() && j.contains("path") && j["path"].is_string() &&
            (!j.contains("bundle") || j["bundle"].is_string())) {
            out = {j["path"].get<std::string>(), j.value("bundle", std::string())};
            return true;
        }
        ctx.Error("expected an asset reference {\"path\": ..., \"bundle\": ...}");
        return false;
    }
    static void VisitRefs(const AssetRef<T>& ref, const AssetRefVisitor& visit) {
        if (!ref.empty()) visit(ref.path, ref.bundle, typeid(AssetRef<T>));
    }
};

// A layer mask is written as the list of its layers' names, ["Wall", "Wall_Pass"]; a name that is no
// layer is an error.
template <>
struct FieldCodec<LayerMask> : FieldCodecBase<LayerMask> {
    static bool Load(const Json& j, LayerMask& out, LoadContext& ctx);
};

// A reference inside the tree is written as the path from the tree's root: "." is the root itself,
// "Body/Muzzle" a descendant; null for none.
template <class T>
struct FieldCodec<Ref<T>> {
    static bool Load(const Json& j, Ref<T>& out, LoadContext& ctx) {
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!j.is_string()) {
            ctx.Error("expected a reference path");
            return false;
        }
        std::string path = j.get<std::string>();
        std::string where = ctx.Where();
        ctx.AddFixup([&out, path, where](SceneObject* root, LoadContext& fixCtx) {
            SceneObject* object = FindObjectByPath(root, path);
            if (!object) {
                fixCtx.ErrorAt(where, "no object at \"" + path + "\"");
                return;
            }
            if constexpr (std::is_same_v<T, SceneObject>) {
                out = object;
            } else {
                Component* c = FindComponentForRef(object, [](Component* c) -> Component* {
                    return dynamic_cast<T*>(c) ? c : nullptr;
                });
                if (!c) {
                    fixCtx.ErrorAt(where, "no matching component on \"" + path + "\"");
                    return;
                }
                out = dynamic_cast<T*>(c);
            }
        });
        return true;
    }
    static void Copy(const Ref<T>& source, Ref<T>& target, const CopyContext& copies) {
        T* original = source.get();
        if (!original) {
            target = nullptr;
            return;
        }
        Object* copy = copies.Find(original);
        target = copy ? static_cast<T*>(copy) : original;
    }
};

template <class M>
void VisitAssetRefs(const M& value, const AssetRefVisitor& visit) {
    if constexpr (requires { FieldCodec<M>::VisitRefs(value, visit); }) FieldCodec<M>::VisitRefs(value, visit);
}

}  // namespace engine
