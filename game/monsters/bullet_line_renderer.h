#pragma once
// The line effect of ranged monsters and bosses. An aiming line starts at a point, follows a facing and
// bounces off the arena's walls; a growing draw runs from a point until it meets a wall; a drilling line
// keeps one trigger capsule on each of its segments, which runs its owner's action for what stays inside.
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/vector3.h"

namespace engine {
class CapsuleCollider;
class Collider;
class LineRenderer;
class Transform;
}  // namespace engine

class BulletLineRenderer : public engine::Behaviour {
    KORVANE_COMPONENT(BulletLineRenderer, engine::Behaviour)

public:
    // Reach of each ray of a bouncing path.
    static constexpr float maxDist = 100;
    // Reach of a growing draw's ray; a draw that meets no wall within it ends this far out.
    static constexpr float kDrawReach = 1000;
    // Units a growing draw gains per second of game time.
    static constexpr float kDrawSpeed = 20;
    static constexpr const char* path = "Prefabs/Effect/BulletLineRenderer";
    static constexpr const char* path_drill = "Prefabs/Effect/BulletLineRenderer_Drill";

    static void DeclareFields(engine::FieldTable<BulletLineRenderer>& f);

    int pointCnt = 1;  // points of the line made so far
    bool drawCollider = false;
    float colliderRadius = 2;
    engine::Ref<engine::Transform> startPoint;
    engine::Ref<engine::Transform> lineDir;
    engine::Vector3 dir;
    int boundingCnt = 0;
    std::function<bool(engine::Collider*)> triggerAction;
    float triggerCycle = 0;
    std::optional<std::vector<engine::Ref<engine::CapsuleCollider>>> colliders;

    // An aiming line under parent's child "LineRenderers", from startPoint along lineDir's facing,
    // bouncing boundingCnt times. None (logged) when the template cannot be made.
    static BulletLineRenderer* Create(engine::Transform* parent, engine::Transform* startPoint,
                                      engine::Transform* lineDir, int boundingCnt);
    // A line under parent's child "BulletLines" whose points its caller sets.
    static BulletLineRenderer* Create(engine::Transform* parent);
    // The same from the drilling template, whose capsules run triggerAction every triggerCycle seconds.
    static BulletLineRenderer* Create_Drill(engine::Transform* parent,
                                            std::function<bool(engine::Collider*)> triggerAction,
                                            float triggerCycle);

    engine::LineRenderer* LineRenderer() const { return lineRenderer_.get(); }
    bool IsDraw() const { return isDraw_; }
    void SetIsDraw(bool value) { isDraw_ = value; }

    // (Re)computes the bouncing path: point 0 at pos, then one point per bounce. With Init the points are
    // appended; without it the existing ones move.
    void Refresh(const engine::Vector3& pos, const engine::Vector3& dir, int boundingCnt, bool Init);
    // One ray of the path, owning the next point; the next ray's start and direction, both zero after a
    // miss (the rest of the path then keeps its points).
    std::pair<engine::Vector3, engine::Vector3> AddLine(const engine::Vector3& pos,
                                                        const engine::Vector3& dir, bool Init);
    // Sets the widths and starts growing the line from pos along dir until it meets a wall.
    void DrawLineRenderer(const engine::Vector3& pos, const engine::Vector3& dir, float startWidth,
                          float endWidth);
    // The "_Noise" texture's tiling: (distance from this object to point 1 x ratio, 1).
    void SetTilingNoise(float ratio);

    void OnLateUpdate() override;  // brings the segment capsules up to date

private:
    static BulletLineRenderer* Make(engine::Transform* parent, const char* group, const char* templatePath);
    engine::Routine DrawRoutine(engine::Vector3 pos, engine::Vector3 dir);
    void UpdateCapsules();

    engine::Ref<engine::LineRenderer> lineRenderer_;
    bool isDraw_ = false;
    int nextPoint_ = 1;  // the point the next AddLine owns
    engine::RoutineHandle drawRoutine_;
};
