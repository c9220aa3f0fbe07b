#pragma once
// Position, rotation and scale of an object, relative to its parent, and the object tree itself.
// World values (matrix, rotation, scale and what follows from them) are cached: a change of a local pose
// or of a parent marks the transform and everything below it, and a transform recomputes its world
// values from its parent's when they are next read.
#include <string_view>

#include "engine/core/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

class Transform : public Component {
    KORVANE_COMPONENT(Transform, Component)

public:
    bool IsBuiltIn() const override { return true; }

    // ---- local pose ----
    const Vector3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p) {
        localPosition_ = p;
        MarkWorldChanged();
    }
    const Quaternion& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q) {
        localRotation_ = q;
        MarkWorldChanged();
    }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s) {
        localScale_ = s;
        MarkWorldChanged();
    }
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);

    // ---- world pose ----
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);
    Vector3 lossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;
    void SetForward(const Vector3& direction);

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, bool worldSpace = false);
    void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& target, const Vector3& worldUp = Vector3(0, 1, 0));
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3(0, 1, 0));

    // ---- hierarchy ----
    Transform* parent() const;
    // With worldPositionStays the world pose is kept; otherwise the local pose is.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const;
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view nameOrPath) const;
    // The first descendant of that name, depth first.
    Transform* FindDeep(std::string_view name) const;
    void DetachChildren();

private:
    friend class SceneObject;

    // Up to date after the call. The matrix and the rotation (with the scale) are kept apart: reading a
    // position needs only the parent's matrix, reading a rotation no matrix at all.
    const Matrix4x4& WorldMatrix() const;
    void UpdateWorldRotationAndScale() const;
    // Its world values, and those of everything below it, are to be recomputed. A stale value has only
    // stale ones below it, so marking stops where both already are.
    void MarkWorldChanged() {
        if (!matrixStale_ || !rotationStale_) MarkTreeChanged();
    }
    void MarkTreeChanged();

    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{0, 0, 0, 1};
    Vector3 localScale_{1, 1, 1};
    mutable Matrix4x4 worldMatrix_;
    mutable Quaternion worldRotation_;
    mutable Vector3 lossyScale_;
    mutable bool matrixStale_ = true;
    mutable bool rotationStale_ = true;
};

}  // namespace engine
