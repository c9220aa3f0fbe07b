/*
 * Turns each collider's settings and its object's world scale into a Bullet shape. The physics
 * world drives this: on a sync it asks SizeFor for four floats, compares them with those of the
 * shape it holds, and calls MakeShape only when they differ. So whatever MakeShape depends on must
 * show in those numbers, or the old shape stays in use. Setters touch no Bullet object; they note
 * a change, and the next query or step syncs.
 */
#include "engine/physics/collider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

float LargestAbs(float a, float b) {
    return std::max(std::abs(a), std::abs(b));
}

}  // namespace

// Runs before the derived part exists, so Track may only store the pointer and hand out an id;
// calling SizeFor or MakeShape from here would hit a pure virtual.
Collider::Collider() {
    PhysicsWorld::Get().Track(this);
}

// Only raises a flag, so several settings changed in a row cost one sync.
void Collider::NoteChange() {
    PhysicsWorld::Get().NoteChange();
}
// The members go after this body has run, so Bullet lets go of the shape and object before they
// are freed.
Collider::~Collider() {
    PhysicsWorld::Get().Untrack(this);
}

void Collider::DeclareFields(FieldTable<Collider>& f) {
    f.Add("enabled", &Collider::enabled_)
        .Add("isTrigger", &Collider::isTrigger_)
        .Add("center", &Collider::center_);
}

// Searches the hierarchy at each call, so it can differ from body_, which holds what the last sync
// found.
Rigidbody* Collider::attachedRigidbody() const {
    return GetComponentInParent<Rigidbody>();
}

Bounds Collider::bounds() const {
    if (!object_ || !shape_)
        return Bounds(transform() ? transform()->position() : Vector3::zero(), Vector3::zero());
    // Uses the pose of the last sync or step; a move made since then does not show yet.
    btVector3 lo, hi;
    shape_->getAabb(object_->getWorldTransform(), lo, hi);
    const Vector3 min = FromBullet(lo), max = FromBullet(hi);
    // Corners at 1 and 3 on an axis give centre 2 and size 2.
    return Bounds((min + max) * 0.5f, max - min);
}

// ---- box -----------------------------------------------------------------------------------------------

void BoxCollider::DeclareFields(FieldTable<BoxCollider>& f) {
    f.Add("size", &BoxCollider::size_);
}

// Absolute values keep a mirrored object's box solid: size 2 at scale -3 gives 6.
Collider::ShapeSize BoxCollider::SizeFor(const Vector3& scale) const {
    return {std::abs(size_.x * scale.x), std::abs(size_.y * scale.y), std::abs(size_.z * scale.z), 0};
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const ShapeSize& size) {
    // Bullet keeps a box's margin inside its faces, so the box is exactly this size.
    return std::make_unique<btBoxShape>(btVector3(size[0] / 2, size[1] / 2, size[2] / 2));
}

// ---- sphere --------------------------------------------------------------------------------------------

void SphereCollider::DeclareFields(FieldTable<SphereCollider>& f) {
    f.Add("radius", &SphereCollider::radius_);
}

// A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, -4, 2) gives 2.
Collider::ShapeSize SphereCollider::SizeFor(const Vector3& scale) const {
    return {std::abs(radius_) * std::max(LargestAbs(scale.x, scale.y), std::abs(scale.z)), 0, 0, 0};
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const ShapeSize& size) {
    return std::make_unique<btSphereShape>(size[0]);
}

// ---- capsule -------------------------------------------------------------------------------------------

void CapsuleCollider::DeclareFields(FieldTable<CapsuleCollider>& f) {
    f.Add("radius", &CapsuleCollider::radius_)
        .Add("height", &CapsuleCollider::height_)
        .Add("direction", &CapsuleCollider::direction_);
}

// Radius 0.5 and height 2 along y at scale (1, 1, 3) give radius 1.5 and height max(2, 3) = 3,
// which MakeShape turns into a sphere.
Collider::ShapeSize CapsuleCollider::SizeFor(const Vector3& scale) const {
    const int axis = std::clamp(direction_, 0, 2);
    const float along = std::abs(scale[axis]);
    const float across = LargestAbs(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    const float radius = std::abs(radius_) * across;
    // The height counts both caps and is never less than one sphere.
    const float height = std::max(std::abs(height_) * along, 2 * radius);
    // The axis is part of the sizes so that a new direction alone also rebuilds the shape.
    return {radius, height, float(axis), 0};
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const ShapeSize& size) {
    // Bullet measures a capsule between the centres of its caps: height 2 with radius 0.5 leaves
    // 1.
    const float radius = size[0], between = size[1] - 2 * size[0];
    // No taller than it is wide: a sphere, which Bullet tests faster.
    if (between <= 1e-6f) return std::make_unique<btSphereShape>(radius);
    switch (int(size[2])) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(radius, between);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(radius, between);
        default:
            return std::make_unique<btCapsuleShape>(radius, between);
    }
}

// ---- mesh ----------------------------------------------------------------------------------------------

// Out of the world before the triangle arrays its shape reads go.
MeshCollider::MeshCollider() = default;
// The base destructor signs out again; by then the pointers are null and there is nothing left to
// remove.
MeshCollider::~MeshCollider() {
    PhysicsWorld::Get().Untrack(this);
}

void MeshCollider::DeclareFields(FieldTable<MeshCollider>& f) {
    f.Add("vertices", &MeshCollider::vertices_).Add("indices", &MeshCollider::indices_);
}

void MeshCollider::SetTriangles(std::vector<Vector3> vertices, std::vector<int> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    ++version_;
    // The shape in use still points at the old indices, so the world has to rebuild it before its
    // next step or query.
    NoteChange();
}

// The version makes new triangles count as a new size at the same scale. The scale keeps its sign,
// so a mirrored object gets a mirrored mesh.
Collider::ShapeSize MeshCollider::SizeFor(const Vector3& scale) const {
    return {float(version_), scale.x, scale.y, scale.z};
}

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(const ShapeSize& size) {
    // Bullet reads this array and indices_ in place rather than copying them, so both are members
    // and must not be resized while the shape is in use.
    scaledVertices_.clear();
    for (const Vector3& v : vertices_) {
        scaledVertices_.push_back(v.x * size[1]);
        scaledVertices_.push_back(v.y * size[2]);
        scaledVertices_.push_back(v.z * size[3]);
    }
    // Bullet does not check indices itself. Seven of them fail here (7 % 3 is 1), as does index 4
    // with four vertices.
    bool valid = indices_.size() >= 3 && indices_.size() % 3 == 0;
    for (int i : indices_) valid = valid && i >= 0 && size_t(i) < vertices_.size();
    if (!valid) {
        // A mesh with no data yet is no error. The empty shape returned below is kept like any
        // other, so a bad list is logged once per rebuild, not at every sync.
        if (!indices_.empty() || !vertices_.empty())
            Debug::LogError("MeshCollider on " + name() +
                            ": the triangle list is not whole triples of vertex numbers");
        triangles_.reset();
        return std::make_unique<btEmptyShape>();
    }
    btIndexedMesh mesh;
    mesh.m_numTriangles = int(indices_.size() / 3);
    mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices_.data());
    mesh.m_triangleIndexStride = 3 * sizeof(int);
    mesh.m_numVertices = int(vertices_.size());
    mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(scaledVertices_.data());
    mesh.m_vertexStride = 3 * sizeof(float);
    mesh.m_indexType = PHY_INTEGER;
    mesh.m_vertexType = PHY_FLOAT;
    triangles_ = std::make_unique<btTriangleIndexVertexArray>();
    triangles_->addIndexedMesh(mesh, PHY_INTEGER);
    // The constructor builds its search tree from the triangles at once, so the arrays must be
    // filled by now.
    return std::make_unique<btBvhTriangleMeshShape>(triangles_.get(), true);
}

}  // namespace engine
