/*
 * Turns JSON values into typed field values and reports bad input with the place it was found.
 * Each codec checks the JSON's shape first, and on a mismatch logs through the LoadContext and
 * returns false, so a load can carry on and count its errors. The vector, quaternion and colour
 * codecs share LoadFloats, working on a local copy of the current value. Work put off during
 * loading is kept as fixups, which RunFixups calls later with the root object.
 */
#include "engine/core/fields.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {

// Joins the source and path parts with dots, except before an index part or when nothing precedes
// it: source "a" with parts "objects", "[2]", "name" gives "a.objects[2].name".
std::string LoadContext::Where() const {
    std::string where = source_;
    for (const std::string& part : path_) {
        where += where.empty() || part.starts_with('[') ? "" : ".";
        where += part;
    }
    return where;
}

void LoadContext::Error(const std::string& message) {
    ++errors_;
    Debug::LogError(Where() + ": " + message);
}

// Takes the location from the caller instead of the current path, but counts towards the same
// error total.
void LoadContext::ErrorAt(const std::string& where, const std::string& message) {
    ++errors_;
    Debug::LogError(where + ": " + message);
}

void LoadContext::Warning(const std::string& message) { Debug::LogWarning(Where() + ": " + message); }

void LoadContext::RunFixups(SceneObject* root) {
    // The list is moved out before the loop, so a fixup that registers another cannot disturb the
    // iteration; the new one waits for the next call.
    auto fixups = std::move(fixups_);
    fixups_.clear();
    for (auto& fixup : fixups) fixup(root, *this);
}

SceneObject* FindObjectByPath(SceneObject* root, const std::string& path) {
    if (!root) return nullptr;
    if (path.empty() || path == ".") return root;
    Transform* t = root->transform()->Find(path);
    return t ? t->sceneObject() : nullptr;
}

// The first component, in the object's own order, for which the cast gives non-null wins.
Component* FindComponentForRef(SceneObject* object, const std::function<Component*(Component*)>& cast) {
    for (const auto& c : object->components())
        if (Component* found = cast(c.get())) return found;
    return nullptr;
}

bool FieldCodec<bool>::Load(const Json& j, bool& out, LoadContext& ctx) {
    if (!j.is_boolean()) {
        ctx.Error("expected true or false");
        return false;
    }
    out = j.get<bool>();
    return true;
}

bool FieldCodec<LayerMask>::Load(const Json& j, LayerMask& out, LoadContext& ctx) {
    if (!j.is_array()) {
        ctx.Error("expected a list of layer names");
        return false;
    }
    int mask = 0;
    for (const Json& name : j) {
        // A non-string entry becomes -1 and so shares the unknown-layer error.
        int layer = name.is_string() ? LayerMask::NameToLayer(name.get<std::string>()) : -1;
        if (layer < 0) {
            ctx.Error("unknown layer " + name.dump());
            return false;
        }
        // Layers 0 and 3 give 1 | 8 = 9; repeated names change nothing, and an empty list gives
        // mask 0.
        mask |= 1 << layer;
    }
    out = LayerMask(mask);
    return true;
}

bool FieldCodec<std::string>::Load(const Json& j, std::string& out, LoadContext& ctx) {
    if (!j.is_string()) {
        ctx.Error("expected a string");
        return false;
    }
    out = j.get<std::string>();
    return true;
}

// Numbers as a list [x, y, ...] or an object {"x": .., "y": ..}; missing object keys stay as they were.
bool LoadFloats(const Json& j, float* out, size_t count, std::span<const char* const> keys, LoadContext& ctx) {
    if (j.is_array()) {
        if (j.size() != count) {
            ctx.Error("expected a list of " + std::to_string(count) + " numbers");
            return false;
        }
        // All elements are checked before any is written, so a bad list leaves the output
        // untouched.
        for (size_t i = 0; i < count; ++i) {
            if (!j[i].is_number()) {
                ctx.Error("expected a list of numbers");
                return false;
            }
        }
        for (size_t i = 0; i < count; ++i) out[i] = j[i].get<float>();
        return true;
    }
    if (j.is_object()) {
        // Values are written as they are read, so a bad later key leaves earlier ones changed;
        // callers pass a temporary array and copy it back only on success. Unknown keys are
        // ignored.
        for (size_t i = 0; i < count; ++i) {
            if (!j.contains(keys[i])) continue;
            if (!j[keys[i]].is_number()) {
                ctx.Error(std::string("expected a number for ") + keys[i]);
                return false;
            }
            out[i] = j[keys[i]].get<float>();
        }
        return true;
    }
    ctx.Error("expected a list of " + std::to_string(count) + " numbers");
    return false;
}

namespace {
// Shared by the two-, three- and four-number types, which read only the first count names.
constexpr const char* kXyzw[] = {"x", "y", "z", "w"};
constexpr const char* kRgba[] = {"r", "g", "b", "a"};
}  // namespace

bool FieldCodec<Vector2>::Load(const Json& j, Vector2& out, LoadContext& ctx) {
    float v[2] = {out.x, out.y};
    if (!LoadFloats(j, v, 2, kXyzw, ctx)) return false;
    out = Vector2(v[0], v[1]);
    return true;
}

bool FieldCodec<Vector3>::Load(const Json& j, Vector3& out, LoadContext& ctx) {
    float v[3] = {out.x, out.y, out.z};
    if (!LoadFloats(j, v, 3, kXyzw, ctx)) return false;
    out = Vector3(v[0], v[1], v[2]);
    return true;
}

bool FieldCodec<Vector4>::Load(const Json& j, Vector4& out, LoadContext& ctx) {
    float v[4] = {out.x, out.y, out.z, out.w};
    if (!LoadFloats(j, v, 4, kXyzw, ctx)) return false;
    out = Vector4(v[0], v[1], v[2], v[3]);
    return true;
}

bool FieldCodec<Quaternion>::Load(const Json& j, Quaternion& out, LoadContext& ctx) {
    // Three numbers are Euler angles; any other list must hold four components.
    if (j.is_array() && j.size() == 3) {
        float e[3];
        if (!LoadFloats(j, e, 3, kXyzw, ctx)) return false;
        out = Quaternion::Euler(e[0], e[1], e[2]);
        return true;
    }
    float q[4] = {out.x, out.y, out.z, out.w};
    if (!LoadFloats(j, q, 4, kXyzw, ctx)) return false;
    // Normalizing keeps the result a unit rotation: [0, 0, 0, 2] becomes (0, 0, 0, 1).
    out = Quaternion(q[0], q[1], q[2], q[3]).normalized();
    return true;
}

bool FieldCodec<Color>::Load(const Json& j, Color& out, LoadContext& ctx) {
    if (j.is_string()) {
        if (ParseHtmlColor(j.get<std::string>(), out)) return true;
        ctx.Error("bad colour " + j.dump());
        return false;
    }
    if (j.is_array() && j.size() == 3) {
        float c[3];
        if (!LoadFloats(j, c, 3, kRgba, ctx)) return false;
        // A three-number list sets alpha to 1, whereas an object without "a" keeps the current
        // alpha.
        out = Color(c[0], c[1], c[2], 1);
        return true;
    }
    float c[4] = {out.r, out.g, out.b, out.a};
    if (!LoadFloats(j, c, 4, kRgba, ctx)) return false;
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
}

}  // namespace engine
