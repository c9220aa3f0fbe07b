#pragma once
// Colliders: the shapes objects touch with. A collider belongs to the nearest Rigidbody on its object or
// an ancestor; without one it is static. Its object's layer decides what it touches, its trigger flag
// whether it blocks or only reports overlaps.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/bounds.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

class btCollisionObject;
class btCollisionShape;
class btTriangleIndexVertexArray;

namespace engine {

class Rigidbody;
class PhysicsWorld;

class Collider : public Component {
    KORVANE_COMPONENT(Collider, Component)

public:
    ~Collider() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { Change(enabled_, enabled); }
    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger) { Change(isTrigger_, trigger); }
    // Offset of the shape from the object's origin, in the object's own axes.
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& center) { Change(center_, center); }

    // The body this collider moves with: the object's own, or the nearest ancestor's.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape (empty at the object's position for a collider not in the world).
    Bounds bounds() const;

    static void DeclareFields(FieldTable<Collider>& f);

    // The world looks again at the next query or step whenever the collider's life changes.
    void OnLive() override { NoteChange(); }
    void OnNotLive() override { NoteChange(); }
    void OnLayerChanged(int) override { NoteChange(); }
    void OnFieldsLoaded() override { NoteChange(); }

protected:
    Collider();

    // Shape sizes after the object's world scale; the shape is rebuilt whenever these change.
    using ShapeSize = std::array<float, 4>;
    virtual ShapeSize SizeFor(const Vector3& scale) const = 0;
    virtual std::unique_ptr<btCollisionShape> MakeShape(const ShapeSize& size) = 0;
    // Sets a setting and tells the world, so the next query sees it.
    template <class T>
    void Change(T& field, const T& value) {
        field = value;
        NoteChange();
    }
    static void NoteChange();

    // Shapes that Bullet cannot move (triangle meshes): their body counts as kinematic.
    virtual bool StandsStill() const { return false; }

private:
    friend class PhysicsWorld;

    bool enabled_ = true;
    bool isTrigger_ = false;
    Vector3 center_;

    // Kept by the physics world.
    uint32_t id_ = 0;
    std::unique_ptr<btCollisionShape> shape_;
    ShapeSize shapeSize_{-1, -1, -1, -1};
    std::unique_ptr<btCollisionObject> ownObject_;  // when not the primary shape of a body
    btCollisionObject* object_ = nullptr;           // in the world: ownObject_ or the body
    Rigidbody* body_ = nullptr;                     // attached body while in the world
    int layer_ = 0;
    bool trigger_ = false;
    Vector3 placedPosition_;
    Quaternion placedRotation_;
};

class BoxCollider : public Collider {
    KORVANE_COMPONENT(BoxCollider, Collider)

public:
    const Vector3& size() const { return size_; }
    void SetSize(const Vector3& size) { Change(size_, size); }
    static void DeclareFields(FieldTable<BoxCollider>& f);

protected:
    ShapeSize SizeFor(const Vector3& scale) const override;
    std::unique_ptr<btCollisionShape> MakeShape(const ShapeSize& size) override;

private:
    Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
    KORVANE_COMPONENT(SphereCollider, Collider)

public:
    float radius() const { return radius_; }
    void SetRadius(float radius) { Change(radius_, radius); }
    static void DeclareFields(FieldTable<SphereCollider>& f);

protected:
    ShapeSize SizeFor(const Vector3& scale) const override;
    std::unique_ptr<btCollisionShape> MakeShape(const ShapeSize& size) override;

private:
    float radius_ = 0.5f;
};

// A capsule along one of the object's axes (0 = x, 1 = y, 2 = z); height counts both caps.
class CapsuleCollider : public Collider {
    KORVANE_COMPONENT(CapsuleCollider, Collider)

public:
    float radius() const { return radius_; }
    void SetRadius(float radius) { Change(radius_, radius); }
    float height() const { return height_; }
    void SetHeight(float height) { Change(height_, height); }
    int direction() const { return direction_; }
    void SetDirection(int axis) { Change(direction_, axis); }
    static void DeclareFields(FieldTable<CapsuleCollider>& f);

protected:
    ShapeSize SizeFor(const Vector3& scale) const override;
    std::unique_ptr<btCollisionShape> MakeShape(const ShapeSize& size) override;

private:
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

// A static triangle mesh (floors, walls, arena shapes). On a moving body it still only stands still.
class MeshCollider : public Collider {
    KORVANE_COMPONENT(MeshCollider, Collider)

public:
    MeshCollider();
    ~MeshCollider() override;
    // Vertices in the object's own axes; three indices a triangle.
    void SetTriangles(std::vector<Vector3> vertices, std::vector<int> indices);
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    static void DeclareFields(FieldTable<MeshCollider>& f);

protected:
    ShapeSize SizeFor(const Vector3& scale) const override;
    std::unique_ptr<btCollisionShape> MakeShape(const ShapeSize& size) override;
    bool StandsStill() const override { return true; }

private:
    std::vector<Vector3> vertices_;
    std::vector<int> indices_;
    int version_ = 0;  // changes with every SetTriangles so the shape is rebuilt
    std::vector<float> scaledVertices_;
    std::unique_ptr<btTriangleIndexVertexArray> triangles_;
};

}  // namespace engine
