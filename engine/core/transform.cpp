/*
 * Derives world poses from local ones and edits the object tree. World setters convert into the
 * parent's space and store only local values, which marks the cached values of the subtree stale;
 * readers rebuild them from the nearest ancestor that is still current. The matrix has one stale
 * flag, and rotation with scale has another, so each is refreshed without the other. Tree edits
 * move the owning pointer between sibling lists, and SetParent also renews the parent link, the
 * stale marks and the scene pointers before it restores a world pose.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

// An axis scaled by zero has lost its value, so it gives 0 instead of infinity or NaN: (4, 6, 5)
// by (2, 3, 0) is (2, 2, 0).
Vector3 DivideScale(const Vector3& v, const Vector3& s) {
    return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}

// Null means the object is a root; callers then use the scene's roots_.
std::vector<std::unique_ptr<SceneObject>>* SiblingList(SceneObject* object) {
    if (object->parent()) return const_cast<std::vector<std::unique_ptr<SceneObject>>*>(&object->parent()->children());
    return nullptr;
}

// parent * local for transform matrices (bottom row 0, 0, 0, 1), at a fraction of a full product.
Matrix4x4 ComposeAffine(const Matrix4x4& parent, Matrix4x4 local) {
    // These columns are axes, which the parent turns and scales but must not shift. Only the
    // translation, at m[12], is transformed as a point.
    for (int column = 0; column < 3; ++column) {
        float* c = &local.m[column * 4];
        const Vector3 v = parent.MultiplyVector({c[0], c[1], c[2]});
        c[0] = v.x, c[1] = v.y, c[2] = v.z;
    }
    float* t = &local.m[12];
    const Vector3 p = parent.MultiplyPoint3x4({t[0], t[1], t[2]});
    t[0] = p.x, t[1] = p.y, t[2] = p.z;
    return local;
}

}  // namespace

const Matrix4x4& Transform::WorldMatrix() const {
    if (!matrixStale_) return worldMatrix_;
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    const Transform* p = parent();
    // Recurses up to the first ancestor with a current matrix, so only the stale part of the chain
    // is rebuilt.
    worldMatrix_ = p ? ComposeAffine(p->WorldMatrix(), local) : local;
    matrixStale_ = false;
    return worldMatrix_;
}

void Transform::UpdateWorldRotationAndScale() const {
    if (!rotationStale_) return;
    if (const Transform* p = parent()) {
        p->UpdateWorldRotationAndScale();
        worldRotation_ = p->worldRotation_ * localRotation_;
        // Scales multiply per axis without regard to rotation. A rotated child of an unevenly
        // scaled parent is skewed, which the matrix holds but this value cannot express.
        lossyScale_ = Vector3::Scale(localScale_, p->lossyScale_);
    } else {
        worldRotation_ = localRotation_;
        lossyScale_ = localScale_;
    }
    rotationStale_ = false;
}

void Transform::MarkTreeChanged() {
    matrixStale_ = true;
    rotationStale_ = true;
    // A branch with both flags already set is skipped here. With only one set it is still walked,
    // as the other value may be current further down.
    for (const auto& child : sceneObject()->children()) child->transform()->MarkWorldChanged();
}

Vector3 Transform::localEulerAngles() const { return localRotation_.eulerAngles(); }
void Transform::SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

Transform* Transform::parent() const {
    SceneObject* p = sceneObject()->parent();
    return p ? p->transform() : nullptr;
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return WorldMatrix().MultiplyPoint3x4(p); }

// Undoes the ancestors first, from the root down, then this transform's translation, rotation and
// scale in that order. With no parent or rotation, local position (10, 0, 0) and scale 2, world
// (14, 0, 0) becomes (2, 0, 0).
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    Vector3 q = parent() ? parent()->InverseTransformPoint(p) : p;
    return DivideScale(Quaternion::Inverse(localRotation_) * (q - localPosition_), localScale_);
}

Vector3 Transform::TransformVector(const Vector3& v) const { return WorldMatrix().MultiplyVector(v); }

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    Vector3 q = parent() ? parent()->InverseTransformVector(v) : v;
    return DivideScale(Quaternion::Inverse(localRotation_) * q, localScale_);
}

Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }

Vector3 Transform::position() const {
    const Transform* p = parent();
    // The local position is a point in the parent's space, so this transform's own matrix can stay
    // stale.
    return p ? p->WorldMatrix().MultiplyPoint3x4(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vector3& p) {
    const Transform* parentTransform = parent();
    SetLocalPosition(parentTransform ? parentTransform->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
    UpdateWorldRotationAndScale();
    return worldRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    const Transform* p = parent();
    // World rotation is parent * local, so the parent's inverse has to stand on the left.
    SetLocalRotation(p ? Quaternion::Inverse(p->rotation()) * q : q);
}

Vector3 Transform::eulerAngles() const { return rotation().eulerAngles(); }
void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }

Vector3 Transform::lossyScale() const {
    UpdateWorldRotationAndScale();
    return lossyScale_;
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::forward() const { return rotation() * Vector3::forward(); }
Vector3 Transform::right() const { return rotation() * Vector3::right(); }
Vector3 Transform::up() const { return rotation() * Vector3::up(); }
void Transform::SetForward(const Vector3& direction) { SetRotation(Quaternion::LookRotation(direction, Vector3::up())); }

Matrix4x4 Transform::localToWorldMatrix() const { return WorldMatrix(); }

Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

// Without worldSpace the delta follows the object's own axes but not its scale: 3 along forward is
// 3 world units even at scale 2.
void Transform::Translate(const Vector3& delta, bool worldSpace) {
    if (worldSpace)
        SetPosition(position() + delta);
    else
        SetPosition(position() + TransformDirection(delta));
}

// The side of the product picks the axes: r on the left turns about the world's, r on the right
// about the object's own.
void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
    Quaternion r = Quaternion::Euler(eulerDegrees);
    if (worldSpace)
        SetRotation(r * rotation());
    else
        SetLocalRotation(localRotation_ * r);
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion r = Quaternion::AngleAxis(degrees, axis);
    // The offset from the pivot and the object's rotation turn by the same r, so the object keeps
    // the same side towards the pivot.
    SetPosition(point + r * (position() - point));
    SetRotation(r * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 direction = target - position();
    // Closer than a millionth of a unit (1e-6 squared is 1e-12) there is no usable direction, so
    // the rotation is left alone.
    if (direction.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(direction, worldUp));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) { LookAt(target.position(), worldUp); }

// ---- hierarchy ----

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent()) t = t->parent();
    return const_cast<Transform*>(t);
}

int Transform::childCount() const { return static_cast<int>(sceneObject()->children().size()); }

Transform* Transform::GetChild(int index) const {
    const auto& children = sceneObject()->children();
    if (index < 0 || index >= static_cast<int>(children.size())) {
        Debug::LogError("Transform child out of bounds: " + std::to_string(index) + " on " + name());
        return nullptr;
    }
    return children[index]->transform();
}

int Transform::GetSiblingIndex() const {
    SceneObject* self = sceneObject();
    const std::vector<std::unique_ptr<SceneObject>>* list =
        self->parent() ? &self->parent()->children() : (self->scene() ? &self->scene()->roots_ : nullptr);
    // 0 is also the answer for an object with neither parent nor scene, so it does not prove a
    // first place in a list.
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == self) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    SceneObject* self = sceneObject();
    std::vector<std::unique_ptr<SceneObject>>* list =
        self->parent() ? SiblingList(self) : (self->scene() ? &self->scene()->roots_ : nullptr);
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [&](const auto& o) { return o.get() == self; });
    if (it == list->end()) return;
    std::unique_ptr<SceneObject> moving = std::move(*it);
    list->erase(it);
    // Clamped after the removal, so the index counts places among the remaining siblings: in A, B,
    // C, moving A to 1 gives B, A, C. An index past the end appends, which SetAsLastSibling relies
    // on.
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, std::move(moving));
}

void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// A transform counts as a child of itself, which lets SetParent refuse an object as its own parent
// with this one test.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

// Takes the first child matching each part and does not go back: with two children named "a",
// "a/b" gives null if only the second has a "b". One trailing slash makes no difference.
Transform* Transform::Find(std::string_view nameOrPath) const {
    const Transform* current = this;
    while (current && !nameOrPath.empty()) {
        size_t slash = nameOrPath.find('/');
        std::string_view part = nameOrPath.substr(0, slash);
        const Transform* next = nullptr;
        for (const auto& child : current->sceneObject()->children())
            if (child->name() == part) {
                next = child->transform();
                break;
            }
        current = next;
        nameOrPath = slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
    }
    // An empty path never leaves this transform and counts as not found.
    return const_cast<Transform*>(current == this ? nullptr : current);
}

// Searches a child's whole subtree before its next sibling, so a deep match in an earlier branch
// wins over a direct child further on.
Transform* Transform::FindDeep(std::string_view name) const {
    for (const auto& child : sceneObject()->children()) {
        if (child->name() == name) return child->transform();
        if (Transform* found = child->transform()->FindDeep(name)) return found;
    }
    return nullptr;
}

void Transform::DetachChildren() {
    while (childCount() > 0) GetChild(0)->SetParent(nullptr, true);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    SceneObject* self = sceneObject();
    if (newParent == parent()) return;
    if (newParent && newParent->IsChildOf(this)) {
        Debug::LogError("Cannot make " + name() + " a child of its own descendant " + newParent->name());
        return;
    }
    if (!self->parent() && self->isDormant()) {
        Debug::LogError("A dormant root is attached with SceneObject::Attach (" + name() + ")");
        return;
    }
    if (newParent && newParent->sceneObject()->isDormant() != self->isDormant()) {
        Debug::LogError("Cannot move " + name() + " between a template and a scene; instantiate it instead");
        return;
    }
    if (!newParent && self->isDormant()) {
        Debug::LogError("Cannot detach " + name() + " from its template");
        return;
    }
    // Read while the old parent is still linked, since world values are worked out through it.
    Vector3 worldPosition = position();
    Quaternion worldRotation = rotation();
    Vector3 worldScale = lossyScale();

    // Take it out of its current list.
    std::vector<std::unique_ptr<SceneObject>>* from = self->parent() ? SiblingList(self) : &self->scene()->roots_;
    auto it = std::find_if(from->begin(), from->end(), [&](const auto& o) { return o.get() == self; });
    std::unique_ptr<SceneObject> moving = std::move(*it);
    from->erase(it);

    Scene* scene = self->scene();
    if (newParent) {
        SceneObject* parentObject = newParent->sceneObject();
        self->parent_ = parentObject;
        scene = parentObject->scene();
        parentObject->children_.push_back(std::move(moving));
    } else {
        self->parent_ = nullptr;
        scene->roots_.push_back(std::move(moving));
    }
    // The caches may still hold values from the old parent, so this has to follow the change of
    // parent_ and precede any read of world values.
    MarkWorldChanged();
    if (RectTransform* rect = self->rectTransform()) rect->MarkRectStale();
    std::vector<SceneObject*> stack{self};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->scene_ = scene;
        for (const auto& c : o->children()) stack.push_back(c.get());
    }
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        Vector3 parentScale = newParent ? newParent->lossyScale() : Vector3::one();
        // World scale 4 under a parent scale of 2 gives local 2. Where the parent's scale is 0 the
        // local scale becomes 0 too, and the old one is lost.
        SetLocalScale(DivideScale(worldScale, parentScale));
    }
    // Comes last, when the parent, scene and pose are already in place.
    if (!self->isDormant()) Engine::Get().RefreshActive(self);
}

}  // namespace engine
