/*
 * Builds line objects from templates and moves their points. The Create functions share Make,
 * which finds or adds the component and ties it to its LineRenderer. Refresh walks a bouncing path
 * by feeding the end and reflected direction of one ray into the next, while DrawLineRenderer
 * starts a routine that stretches point 1 toward a wall found beforehand. Apart from both, the
 * late update fits trigger capsules to whatever points the line has at that time. Rays of either
 * kind look for the "Wall" layer alone.
 */
#include "game/monsters/bullet_line_renderer.h"

#include <string>

#include "engine/assets/asset.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "game/combat/collider_check.h"
#include "game/framework/robo_resources.h"

using engine::Transform;
using engine::Vector3;

namespace {

constexpr const char* kEffectBundle = "effect";

// Layer 8 gives 256, for instance. An unknown layer comes back negative and must not be shifted
// by; the empty mask makes the casts miss instead.
int WallMask() {
    const int layer = engine::LayerMask::NameToLayer("Wall");
    return layer < 0 ? 0 : 1 << layer;
}

// The first wall along the ray within reach. The ray starts a hair along its way, so a path that bounces
// off a wall does not meet that same wall again at its own start.
bool CastAtWall(const Vector3& from, const Vector3& dir, float reach, engine::RaycastHit& hit) {
    constexpr float kLift = 1e-3f;
    if (!engine::Physics::Raycast(from + dir * kLift, dir, hit, reach, WallMask())) return false;
    // Gives the distance from the caller's point again: a wall 5 units away is met after 4.999 and
    // reported as 5. This relies on dir having unit length.
    hit.distance += kLift;
    return true;
}

// The child of parent with that name, made at its local origin when missing.
Transform* Group(Transform* parent, const char* name) {
    if (parent)
        if (Transform* found = parent->Find(name)) return found;
    // Without a parent there is nothing to search, so each such call makes a new root object.
    engine::SceneObject* group = engine::SceneObject::Create(name);
    if (parent) group->transform()->SetParent(parent, false);
    return group->transform();
}

}  // namespace

void BulletLineRenderer::DeclareFields(engine::FieldTable<BulletLineRenderer>& f) {
    f.Add("drawCollider", &BulletLineRenderer::drawCollider)
        .Add("colliderRadius", &BulletLineRenderer::colliderRadius);
}

BulletLineRenderer* BulletLineRenderer::Make(Transform* parent, const char* group, const char* templatePath) {
    auto* prototype = RoboResources::Load<engine::TemplateAsset>(templatePath, kEffectBundle);
    if (!prototype) {
        engine::Debug::LogError(std::string("no line template \"") + templatePath +
                                "\" in the bundle effect");
        return nullptr;
    }
    engine::SceneObject* object = engine::Instantiate(prototype->get(), Group(parent, group));
    object->transform()->SetLocalScale({1, 1, 1});
    auto* line = object->GetComponent<BulletLineRenderer>();
    // A component added here starts with the defaults of the class, so it makes no capsules until
    // drawCollider is set.
    if (!line) line = object->AddComponent<BulletLineRenderer>();
    line->lineRenderer_ = object->GetComponent<engine::LineRenderer>();
    if (!line->lineRenderer_) {
        engine::Debug::LogError(std::string("the line template \"") + templatePath +
                                "\" has no LineRenderer");
        // The instance already stands in the scene, so it must be removed before giving up, or it
        // would stay with nobody holding it.
        engine::Destroy(object);
        return nullptr;
    }
    return line;
}

BulletLineRenderer* BulletLineRenderer::Create(Transform* parent, Transform* startPoint, Transform* lineDir,
                                               int boundingCnt) {
    BulletLineRenderer* line = Make(parent, "LineRenderers", path);
    if (!line) return nullptr;
    // A missing start point means the world origin and a missing facing means +z, so the line is
    // made either way.
    const Vector3 from = startPoint ? startPoint->position() : Vector3::zero();
    const Vector3 facing = lineDir ? lineDir->forward().normalized() : Vector3(0, 0, 1);
    // Init makes the points: a new line counts one, so 3 bounces leave it with 4. The two
    // transforms are stored afterwards and play no part in this call.
    line->Refresh(from, facing, boundingCnt, true);
    line->startPoint = startPoint;
    line->lineDir = lineDir;
    line->boundingCnt = boundingCnt;
    return line;
}

BulletLineRenderer* BulletLineRenderer::Create(Transform* parent) {
    return Make(parent, "BulletLines", path);
}

BulletLineRenderer* BulletLineRenderer::Create_Drill(Transform* parent,
                                                     std::function<bool(engine::Collider*)> triggerAction,
                                                     float triggerCycle) {
    BulletLineRenderer* line = Make(parent, "BulletLines", path_drill);
    if (!line) return nullptr;
    line->triggerAction = std::move(triggerAction);
    line->triggerCycle = triggerCycle;
    return line;
}

// ---- the bouncing path ---------------------------------------------------------------------------------

void BulletLineRenderer::Refresh(const Vector3& pos, const Vector3& direction, int bounces, bool Init) {
    lineRenderer_ = GetComponent<engine::LineRenderer>();
    if (!lineRenderer_) return;
    // Point 0 must exist before it can be set; a template may come with an empty line.
    if (lineRenderer_->positionCount() < 1) lineRenderer_->SetPositionCount(1);
    lineRenderer_->SetPosition(0, pos);
    // Numbering starts over on each refresh, so the first ray moves point 1 again.
    nextPoint_ = 1;
    std::pair<Vector3, Vector3> ray{pos, direction};
    // With 2 bounces, point 1 is the first wall met and point 2 the wall met after one reflection.
    // With 0, point 0 alone is set.
    for (int k = 1; k <= bounces; ++k) ray = AddLine(ray.first, ray.second, Init);
}

std::pair<Vector3, Vector3> BulletLineRenderer::AddLine(const Vector3& pos, const Vector3& direction,
                                                        bool Init) {
    // Taken before the early returns, so a ray that misses still uses up its number and points
    // stay matched to their rays.
    const int point = nextPoint_++;
    if (Init && lineRenderer_) {
        // The point is added before the cast, so the line reaches its full count even when the
        // path ends early.
        pointCnt += 1;
        lineRenderer_->SetPositionCount(pointCnt);
    }
    // After a miss the path has nowhere to go on from: its later points stay where they were.
    if (direction == Vector3::zero()) return {Vector3::zero(), Vector3::zero()};
    engine::RaycastHit hit;
    if (!CastAtWall(pos, direction, maxDist, hit)) return {Vector3::zero(), Vector3::zero()};
    // Without Init the line may have fewer points than there are bounces; the surplus rays are
    // still followed but not drawn.
    if (lineRenderer_ && point < lineRenderer_->positionCount()) lineRenderer_->SetPosition(point, hit.point);
    // Reflection turns round the part of the direction that faces the wall: (1, 0, -1) against a
    // normal of (0, 0, 1) goes on as (1, 0, 1).
    return {hit.point, Vector3::Reflect(direction, hit.normal)};
}

// ---- the growing draw ----------------------------------------------------------------------------------

void BulletLineRenderer::DrawLineRenderer(const Vector3& pos, const Vector3& direction, float startWidth,
                                          float endWidth) {
    if (!lineRenderer_) lineRenderer_ = GetComponent<engine::LineRenderer>();
    if (!lineRenderer_) return;
    lineRenderer_->SetStartWidth(startWidth);
    lineRenderer_->SetEndWidth(endWidth);
    // Two draws at once would both write points 0 and 1, so the earlier one is stopped first.
    if (drawRoutine_) StopRoutine(drawRoutine_);
    drawRoutine_ = StartRoutine(DrawRoutine(pos, direction), "DrawLineRenderer");
}

engine::Routine BulletLineRenderer::DrawRoutine(Vector3 pos, Vector3 direction) {
    engine::RaycastHit hit;
    // Arenas are closed, but a draw that finds no wall must still end: at the ray's reach.
    const Vector3 end =
        CastAtWall(pos, direction, kDrawReach, hit) ? hit.point : pos + direction * kDrawReach;
    if (lineRenderer_->positionCount() < 2) lineRenderer_->SetPositionCount(2);
    // Distance grown so far, counted along direction, which must have unit length for kDrawSpeed
    // to mean units a second.
    float dist = 0;
    while (true) {
        const Vector3 p = pos + direction * dist;
        // The renderer can go while the routine waits, so it is tested again on each pass.
        if (!lineRenderer_) co_return;
        // Within one unit the tip jumps to the exact end. For a wall 10 units away and frames of
        // 0.02 seconds, dist grows by 0.4 a pass, and at 9.2 the gap of 0.8 ends the draw.
        if (Vector3::Distance(p, end) < 1) {
            lineRenderer_->SetPosition(1, end);
            co_return;
        }
        lineRenderer_->SetPosition(0, pos);
        lineRenderer_->SetPosition(1, p);
        dist += engine::Time::deltaTime() * kDrawSpeed;
        co_await engine::WaitForEndOfFrame();
    }
}

void BulletLineRenderer::SetTilingNoise(float ratio) {
    if (!lineRenderer_ || lineRenderer_->positionCount() < 2) return;
    // The tiling follows the length, so the noise keeps its scale as the line grows: at ratio 0.2,
    // 10 units give 2 repeats and 20 give 4.
    const float length = Vector3::Distance(transform()->position(), lineRenderer_->GetPosition(1));
    if (engine::Material* material = lineRenderer_->material())
        material->SetTextureScale("_Noise", {length * ratio, 1});
}

// ---- segment capsules ----------------------------------------------------------------------------------

void BulletLineRenderer::OnLateUpdate() {
    // Switching drawCollider off stops the updates but leaves existing capsules where they are.
    if (drawCollider) UpdateCapsules();
}

void BulletLineRenderer::UpdateCapsules() {
    if (!colliders) colliders.emplace();
    if (!lineRenderer_) return;
    std::vector<engine::Ref<engine::CapsuleCollider>>& list = *colliders;
    // Capsules destroyed elsewhere go first, since the loops below count the entries and use them
    // without testing.
    std::erase_if(list, [](const engine::Ref<engine::CapsuleCollider>& c) { return !c; });
    // Three points make two segments; an empty line would give -1, hence the floor of 0.
    const int segments = std::max(0, lineRenderer_->positionCount() - 1);
    // Looked up once, on the first call, and shared by all lines. If the layer is unknown, new
    // capsules keep the layer they were created with.
    static const int kLayer = engine::LayerMask::NameToLayer("MonsterBullet");
    while (static_cast<int>(list.size()) < segments) {
        engine::SceneObject* object = engine::SceneObject::Create("CapsuleCollider");
        object->transform()->SetParent(transform(), false);
        object->transform()->SetLocalPosition(Vector3::zero());
        object->transform()->SetLocalScale({1, 1, 1});
        if (kLayer >= 0) object->SetLayer(kLayer);
        auto* relay = object->AddComponent<ColliderCheck>();
        // Handed over when the capsule is made, so triggerAction and triggerCycle have to be set
        // before the first update; a later change reaches new capsules only.
        relay->stayTriggerAction = triggerAction;
        relay->stayTriggerCycle = triggerCycle;
        auto* capsule = object->AddComponent<engine::CapsuleCollider>();
        capsule->SetTrigger(true);
        capsule->SetDirection(2);  // along the local forward axis
        capsule->SetRadius(colliderRadius);
        list.emplace_back(capsule);
    }
    while (static_cast<int>(list.size()) > segments) {
        // Destroys the whole child object, relay included, while the entry still leads to it.
        engine::Destroy(list.back()->sceneObject());
        list.pop_back();
    }
    for (int k = 0; k < segments; ++k) {
        const Vector3 a = lineRenderer_->GetPosition(k);
        const Vector3 b = lineRenderer_->GetPosition(k + 1);
        Transform* capsule = list[k]->transform();
        // The capsule sits at the middle and spans the segment: from (0, 0, 0) to (0, 0, 6) it is
        // centred at (0, 0, 3) with height 6.
        capsule->SetPosition((a + b) * 0.5f);
        // Two equal points give no direction to look in, so the capsule keeps its last rotation.
        if (a != b) capsule->LookAt(a);
        list[k]->SetHeight(Vector3::Distance(a, b));
    }
}
