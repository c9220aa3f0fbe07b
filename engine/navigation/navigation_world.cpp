/*
 * Turns triangles into a walkable mesh with Recast, loads the result into Detour, and steers a
 * crowd of agents over it. Build produces the mesh, the query and the crowd together, and Free
 * drops them together, so code outside Build finds all three or none. An agent takes part only
 * while its crowdIndex_ is zero or more; byCrowdIndex leads from that slot back to the agent.
 * Update first syncs each tracked agent with its object, then steps the crowd, then tests for
 * arrival and writes positions back. placedPosition_ ties one frame to the next: an object found
 * elsewhere was moved by other code and its agent is placed again.
 */
#include "engine/navigation/navigation_world.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object_liveness.h"
#include "engine/core/time.h"
#include "engine/navigation/nav_mesh_agent.h"

namespace engine {
namespace {

// Sizes both the crowd and byCrowdIndex, so an index handed out by the crowd fits the table.
constexpr int kMaxAgents = 512;
// The crowd is set up for agents up to this radius, and ParamsFor clamps to it.
constexpr float kMaxAgentRadius = 4;
// Sizes the path buffers on the stack. A path through more polygons than this is cut off, and
// CalculatePath then reports it as partial.
constexpr int kMaxPathPolys = 256;
// Build sets this bit on walkable polygons and the filter asks for it; a polygon whose flags are 0
// is passed over by queries and agents alike.
constexpr unsigned short kWalkFlag = 1;
// How far from a point a mesh point may be found when placing agents and destinations.
constexpr float kPlacementExtents[3] = {2, 4, 2};
// A destination that moved less than this slides the end of the agent's path instead of planning anew.
constexpr float kRetargetDistance = 1.5f;

void ToFloats(const Vector3& v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
Vector3 FromFloats(const float* f) {
    return {f[0], f[1], f[2]};
}

// Recast's own objects, freed with its own functions.
struct RecastParts {
    rcHeightfield* heightfield = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polys = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    // Runs on each way out of Build, including the early failures, where some parts may still be
    // empty; Recast's free functions accept null.
    ~RecastParts() {
        rcFreeHeightField(heightfield);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

}  // namespace

struct NavigationWorld::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    // Only compared by address in Clear, never read through. It is null after Free and for a mesh
    // built without an owner.
    const void* owner = nullptr;
    // Tracked agents, in the crowd or not. The pointers are not owned, so an agent must be
    // untracked before it is freed.
    std::vector<NavMeshAgent*> agents;
    std::vector<NavMeshAgent*> byCrowdIndex = std::vector<NavMeshAgent*>(kMaxAgents, nullptr);
    // Agents move right after the per-frame hooks, so they go where this frame's hooks sent them; the
    // mesh goes when the engine is reset.
    struct NavigationSystem : System {
        std::string_view name() const override { return "Navigation"; }
        // The stage argument can be ignored because the constructor registers the system for one
        // stage only.
        void RunStage(FrameStage) override { NavigationWorld::Get().Update(Time::deltaTime()); }
        void OnReset() override { NavigationWorld::Get().Reset(); }
    } system;

    Impl() {
        filter.setIncludeFlags(kWalkFlag);
        filter.setExcludeFlags(0);
        Engine::Get().AddSystem(system, {Engine::Stage::Animation});
    }
    ~Impl() { Free(); }

    // The slots die with the crowd, so the agents' indices go back to -1 first. Destinations are
    // left alone: once another mesh is built, Place sees them and asks for the path again. The
    // crowd and the query point into the mesh and are therefore freed before it. With nothing
    // loaded this does no harm, as Detour's free functions accept null.
    void Free() {
        for (NavMeshAgent* a : agents) a->crowdIndex_ = -1;
        std::fill(byCrowdIndex.begin(), byCrowdIndex.end(), nullptr);
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        crowd = nullptr;
        query = nullptr;
        mesh = nullptr;
        owner = nullptr;
    }

    // Searches a box that reaches extents to each side of the point. Detour reports success even
    // when the box holds no polygon, leaving ref at 0, so both are tested. After false neither ref
    // nor onMesh may be used.
    bool Nearest(const Vector3& point, const float* extents, dtPolyRef& ref, Vector3& onMesh) const {
        if (!query) return false;
        float p[3], nearest[3];
        ToFloats(point, p);
        ref = 0;
        if (dtStatusFailed(query->findNearestPoly(p, extents, &filter, &ref, nearest)) || !ref) return false;
        onMesh = FromFloats(nearest);
        return true;
    }

    // ---- building ----------------------------------------------------------------------------------

    bool Build(const NavMeshGeometry& g, const NavMeshBuildSettings& s) {
        const int vertexCount = int(g.vertices.size());
        std::vector<float> verts;
        verts.reserve(g.vertices.size() * 3);
        for (const Vector3& v : g.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
        // Walkable triangles come first, so triangle t is a floor when t is below walkable.size()
        // / 3, and areas follows the same order. With 6 walkable and 3 obstacle indices, areas[0]
        // and areas[1] may become walkable while areas[2] stays null.
        std::vector<int> tris(g.walkable);
        tris.insert(tris.end(), g.obstacle.begin(), g.obstacle.end());
        const int triCount = int(tris.size() / 3);
        // Checked before anything looks up a vertex, since a bad index would read outside the
        // vertex array here and inside Recast.
        for (int i : tris)
            if (i < 0 || i >= vertexCount) {
                Debug::LogError("Navigation mesh: a triangle names a vertex that does not exist");
                return false;
            }
        if (g.walkable.size() < 3) {
            Debug::LogError("Navigation mesh: nothing to walk on");
            return false;
        }
        // Floors are walkable where they are flat enough; walls never, yet they block what is under them.
        std::vector<unsigned char> areas(triCount, RC_NULL_AREA);
        // The y part of a unit normal is the cosine of the triangle's tilt. A limit of 45 degrees
        // gives about 0.707: a floor tilted 30 degrees has 0.866 and passes, one tilted 60 degrees
        // has 0.5 and does not.
        const float cosSlope = std::cos(s.agentSlope * float(M_PI) / 180.0f);
        for (int t = 0; t < int(g.walkable.size() / 3); ++t) {
            const Vector3 a = g.vertices[tris[t * 3]], b = g.vertices[tris[t * 3 + 1]],
                          c = g.vertices[tris[t * 3 + 2]];
            const Vector3 n = Vector3::Cross(b - a, c - a);
            const float length = n.magnitude();
            // The absolute value accepts either winding order. A triangle without area has a
            // normal of length 0; it is skipped before the division and stays unwalkable.
            if (length > 0 && std::abs(n.y) / length >= cosSlope) areas[t] = RC_WALKABLE_AREA;
        }

        rcConfig cfg{};
        // Three cells per agent radius: 0.5 gives cells of about 0.167 and a walkableRadius of 3.
        // Below a radius of 0.15 the lower bound of 0.05 takes over, which keeps the grid from
        // growing without limit for tiny agents.
        cfg.cs = std::max(0.05f, s.agentRadius / 3);
        cfg.ch = 0.1f;
        cfg.walkableSlopeAngle = s.agentSlope;
        // Recast wants these sizes in cells, not world units. Height and radius round up and climb
        // rounds down, so rounding can only make the mesh stricter than the settings. The defaults
        // of 2 and 0.4 become 20 and 4 cells.
        cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
        cfg.walkableClimb = int(std::floor(s.agentClimb / cfg.ch));
        cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
        cfg.maxEdgeLen = int(12 / cfg.cs);
        cfg.maxSimplificationError = 1.3f;
        // Areas are counted in cells, so their real size follows the agent radius. At the default
        // radius 64 cells are about 1.8 square units, and an isolated patch smaller than that is
        // left out.
        cfg.minRegionArea = 8 * 8;
        cfg.mergeRegionArea = 20 * 20;
        cfg.maxVertsPerPoly = 6;
        cfg.detailSampleDist = 6 * cfg.cs;
        cfg.detailSampleMaxError = cfg.ch;
        rcCalcBounds(verts.data(), vertexCount, cfg.bmin, cfg.bmax);
        rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

        // False turns off Recast's own logging and timers, so the text given to Fail is what the
        // log shows.
        rcContext ctx(false);
        RecastParts parts;
        parts.heightfield = rcAllocHeightfield();
        parts.compact = rcAllocCompactHeightfield();
        parts.contours = rcAllocContourSet();
        parts.polys = rcAllocPolyMesh();
        parts.detail = rcAllocPolyMeshDetail();
        const bool built = rcCreateHeightfield(&ctx, *parts.heightfield, cfg.width, cfg.height, cfg.bmin,
                                               cfg.bmax, cfg.cs, cfg.ch) &&
                           rcRasterizeTriangles(&ctx, verts.data(), vertexCount, tris.data(), areas.data(),
                                                triCount, *parts.heightfield, cfg.walkableClimb);
        if (!built) return Fail("the geometry could not be rasterised");
        // The filters correct the walkable marks and must run before the heightfield is compacted.
        // This one lets agents step onto low things, even ones made of obstacle triangles, if
        // floor lies within climb height below. The next two take marks away at ledges and under
        // low ceilings, so they come after it.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *parts.heightfield);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *parts.heightfield);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *parts.heightfield);
        // Each step reads what the one before it wrote, and the || chain stops at the first
        // failure. Eroding by the agent radius has to come before the regions: it keeps the mesh
        // edge that far from walls, so that paths can treat an agent as a point.
        if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *parts.heightfield,
                                       *parts.compact) ||
            !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *parts.compact) ||
            !rcBuildDistanceField(&ctx, *parts.compact) ||
            !rcBuildRegions(&ctx, *parts.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea) ||
            !rcBuildContours(&ctx, *parts.compact, cfg.maxSimplificationError, cfg.maxEdgeLen,
                             *parts.contours) ||
            !rcBuildPolyMesh(&ctx, *parts.contours, cfg.maxVertsPerPoly, *parts.polys) ||
            !rcBuildPolyMeshDetail(&ctx, *parts.polys, *parts.compact, cfg.detailSampleDist,
                                   cfg.detailSampleMaxError, *parts.detail))
            return Fail("Recast could not build it");
        // Recast counts an empty mesh as success. A corridor narrower than twice the agent radius,
        // for example, is eroded from both sides until nothing remains.
        if (parts.polys->npolys == 0) return Fail("no area is wide and tall enough for the agents");
        // Recast leaves the flags at zero, while Detour's filter goes by flags and not by areas.
        // Without this loop no query would find a polygon.
        for (int i = 0; i < parts.polys->npolys; ++i)
            parts.polys->flags[i] = parts.polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

        dtNavMeshCreateParams params{};
        // These pointers are only borrowed. dtCreateNavMeshData copies everything into one block
        // of its own, so the Recast parts may be freed when Build returns.
        params.verts = parts.polys->verts;
        params.vertCount = parts.polys->nverts;
        params.polys = parts.polys->polys;
        params.polyAreas = parts.polys->areas;
        params.polyFlags = parts.polys->flags;
        params.polyCount = parts.polys->npolys;
        params.nvp = parts.polys->nvp;
        params.detailMeshes = parts.detail->meshes;
        params.detailVerts = parts.detail->verts;
        params.detailVertsCount = parts.detail->nverts;
        params.detailTris = parts.detail->tris;
        params.detailTriCount = parts.detail->ntris;
        // World units here, unlike the cell counts in cfg.
        params.walkableHeight = s.agentHeight;
        params.walkableRadius = s.agentRadius;
        params.walkableClimb = s.agentClimb;
        rcVcopy(params.bmin, parts.polys->bmin);
        rcVcopy(params.bmax, parts.polys->bmax);
        params.cs = cfg.cs;
        params.ch = cfg.ch;
        params.buildBvTree = true;
        unsigned char* data = nullptr;
        int dataSize = 0;
        if (!dtCreateNavMeshData(&params, &data, &dataSize)) return Fail("Detour could not pack it");

        // Up to this point a failure leaves the previous mesh and its agents as they were; from
        // here on a failure leaves no mesh at all.
        Free();
        mesh = dtAllocNavMesh();
        // With DT_TILE_FREE_DATA a mesh that was set up owns the block, so freeing the mesh in
        // Free releases it too.
        if (dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
            dtFree(data);
            Free();
            return Fail("Detour could not load it");
        }
        query = dtAllocNavMeshQuery();
        crowd = dtAllocCrowd();
        // One search may use at most 4096 nodes. A search that runs out ends at the best polygon
        // it reached, which CalculatePath reports as a partial path.
        if (dtStatusFailed(query->init(mesh, 4096)) || !crowd->init(kMaxAgents, kMaxAgentRadius, mesh)) {
            Free();
            return Fail("Detour could not make its queries");
        }
        // Agents look ahead this far to avoid each other: a middle setting, cheap enough for a full arena.
        dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
        avoidance.adaptiveDivs = 5;
        avoidance.adaptiveRings = 2;
        avoidance.adaptiveDepth = 2;
        // ParamsFor selects avoidance set 0 and filter 0 for each agent. Replacing the crowd's
        // filter as well makes agents walk the same polygons that the queries accept.
        crowd->setObstacleAvoidanceParams(0, &avoidance);
        *crowd->getEditableFilter(0) = filter;
        // Agents are not added here: the next Update finds their crowdIndex_ at -1 and places
        // them.
        return true;
    }

    static bool Fail(const char* why) {
        Debug::LogError(std::string("Navigation mesh not built: ") + why);
        return false;
    }

    // ---- agents ------------------------------------------------------------------------------------

    static dtCrowdAgentParams ParamsFor(const NavMeshAgent* a) {
        // Bad settings are clamped rather than refused: a negative speed becomes 0 and a radius of
        // 10 becomes 4.
        dtCrowdAgentParams p{};
        p.radius = std::clamp(a->radius, 0.01f, kMaxAgentRadius);
        p.height = std::max(0.01f, a->height);
        p.maxAcceleration = std::max(0.0f, a->acceleration);
        p.maxSpeed = std::max(0.0f, a->speed);
        // Both ranges grow with the agent: a radius of 0.5 considers neighbours within 6 units and
        // path shortcuts within 15.
        p.collisionQueryRange = p.radius * 12;
        p.pathOptimizationRange = p.radius * 30;
        p.separationWeight = 2;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                        DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        p.obstacleAvoidanceType = 0;
        p.queryFilterType = 0;
        return p;
    }

    // What the crowd was last told, so a change to the agent's settings is noticed.
    static void NoteParams(NavMeshAgent* a) {
        // Keeps the raw values, not the clamped ones. SyncAgent compares raw with raw; against a
        // clamped copy, a radius of 10 would look changed in each frame.
        a->appliedSpeed_ = a->speed;
        a->appliedAcceleration_ = a->acceleration;
        a->appliedRadius_ = a->radius;
        a->appliedHeight_ = a->height;
    }

    // Does nothing for an agent without a slot, so callers need not ask first.
    void RemoveFromCrowd(NavMeshAgent* a) {
        if (a->crowdIndex_ < 0) return;
        if (crowd) crowd->removeAgent(a->crowdIndex_);
        byCrowdIndex[a->crowdIndex_] = nullptr;
        a->crowdIndex_ = -1;
    }

    // Puts the agent on the mesh at the point nearest position; false when there is none near. Its object
    // is moved onto the mesh too, unless the agent follows its object (see FollowsBody).
    bool Place(NavMeshAgent* a, const Vector3& position, bool moveBody = true) {
        // Leaving the old slot first means the agent starts without its former path and speed, and
        // that it is out of the crowd if anything below fails. SyncAgent then tries again in the
        // next frame.
        RemoveFromCrowd(a);
        dtPolyRef ref;
        Vector3 onMesh;
        // The extents reach 4 units up and down: over a floor at height 0, a point at height 3.5
        // finds it and one at height 5 does not.
        if (!Nearest(position, kPlacementExtents, ref, onMesh)) {
            if (!a->warnedOffMesh_)
                Debug::LogWarning("The navigation agent of " + a->name() +
                                  " is not close enough to the navigation mesh");
            // Placement is retried each frame, so this flag limits the log to one warning until
            // the agent has been placed again.
            a->warnedOffMesh_ = true;
            return false;
        }
        float p[3];
        ToFloats(onMesh, p);
        const dtCrowdAgentParams params = ParamsFor(a);
        const int index = crowd->addAgent(p, &params);
        if (index < 0) {
            if (!a->warnedOffMesh_)
                Debug::LogWarning("Too many navigation agents; " + a->name() + " stands still");
            a->warnedOffMesh_ = true;
            return false;
        }
        a->warnedOffMesh_ = false;
        a->crowdIndex_ = index;
        byCrowdIndex[index] = a;
        NoteParams(a);
        // A dt of 0 moves the object without turning it. In the other branch the object stays put
        // and its position is noted, or the next SyncAgent would take it for a move and place the
        // agent again.
        if (moveBody)
            WriteBack(a, 0);
        else
            a->placedPosition_ = a->transform()->position();
        // A new slot has no path to slide, hence the forced replan. Agents that are stopped or
        // have arrived stay where they were put.
        if (a->hasDestination_ && !a->isStopped_ && !a->arrived_) RequestTarget(a, true);
        return true;
    }

    // The agent must hold a crowd slot. False means that no mesh lies near its destination or that
    // the crowd refused the request.
    bool RequestTarget(NavMeshAgent* a, bool replan) {
        dtPolyRef ref;
        Vector3 onMesh;
        if (!Nearest(a->destination_, kPlacementExtents, ref, onMesh)) return false;
        float p[3];
        ToFloats(onMesh, p);
        dtCrowdAgent* ag = crowd->getEditableAgent(a->crowdIndex_);
        // A destination that crept along (a chased target) slides the end of the path; a jump plans anew.
        if (!replan && ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0 &&
            dtVdist(ag->targetPos, p) < kRetargetDistance) {
            if (ag->corridor.moveTargetPosition(p, query, &filter)) {
                // The corridor slides its end along the mesh and may halt at an edge short of p,
                // so the target is read back from it instead of being copied from p.
                dtVcopy(ag->targetPos, ag->corridor.getTarget());
                ag->targetRef = ag->corridor.getLastPoly();
                return true;
            }
        }
        // This only files the request. The crowd works it out during later updates, and
        // AgentPathPending answers true until then.
        return crowd->requestMoveTarget(a->crowdIndex_, ref, p);
    }

    void SyncAgent(NavMeshAgent* a) {
        // An agent that is switched off gives up its slot, so others stop avoiding it. Once it is
        // back, its index of -1 leads to a new placement below.
        if (!crowd || !a->enabled_ || a->IsDestroying() || !IsLiveInScene(a->sceneObject())) {
            RemoveFromCrowd(a);
            return;
        }
        const Vector3 position = a->transform()->position();
        // Also covers agents that have no slot yet. The object sits baseOffset above the mesh, so
        // the offset is taken off before the search and WriteBack adds it again: an offset of 1
        // with the object at height 1 searches at height 0.
        if (a->crowdIndex_ < 0 || !(position == a->placedPosition_)) {
            // Game code moved the object: an agent on its way jumps there; one without a way follows.
            Place(a, position - Vector3(0, a->baseOffset, 0), !FollowsBody(a));
            return;
        }
        // Updating in place keeps the agent's slot and path, which a new placement would throw
        // away.
        if (a->speed != a->appliedSpeed_ || a->acceleration != a->appliedAcceleration_ ||
            a->radius != a->appliedRadius_ || a->height != a->appliedHeight_) {
            const dtCrowdAgentParams params = ParamsFor(a);
            crowd->updateAgentParameters(a->crowdIndex_, &params);
            NoteParams(a);
        }
    }

    // Straight-line corners from the agent along its corridor to its target.
    float PathLength(const dtCrowdAgent* ag) const {
        // The corridor is a chain of polygons; this pulls a string through it and adds up the
        // legs. If that fails, the direct distance to the target stands in.
        float straight[kMaxPathPolys * 3];
        int count = 0;
        const dtPathCorridor& corridor = ag->corridor;
        if (dtStatusFailed(query->findStraightPath(ag->npos, corridor.getTarget(), corridor.getPath(),
                                                   corridor.getPathCount(), straight, nullptr, nullptr,
                                                   &count, kMaxPathPolys)) ||
            count == 0)
            return dtVdist(ag->npos, ag->targetPos);
        // The first corner is normally the start and adds 0. Corners at (0,0,0), (3,0,0) and
        // (3,0,4) give 0 + 3 + 4 = 7, where the direct line would be 5.
        float length = dtVdist(ag->npos, straight);
        for (int i = 1; i < count; ++i) length += dtVdist(&straight[(i - 1) * 3], &straight[i * 3]);
        return length;
    }

    // Dropping the target alone would let the agent brake at its acceleration limit and slide on,
    // so its velocities are cleared too. The agent must hold a slot.
    void HoldStill(NavMeshAgent* a) {
        crowd->resetMoveTarget(a->crowdIndex_);
        dtCrowdAgent* ag = crowd->getEditableAgent(a->crowdIndex_);
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
    }

    // An agent that was never given a destination leaves its object where game code puts it (a monster
    // rolling along by itself, one dropping in from above): it never pulls it back or snaps it down.
    static bool FollowsBody(const NavMeshAgent* a) { return !a->hasDestination_; }

    void WriteBack(NavMeshAgent* a, float dt) {
        const dtCrowdAgent* ag = crowd->getAgent(a->crowdIndex_);
        Transform* t = a->transform();
        t->SetPosition(FromFloats(ag->npos) + Vector3(0, a->baseOffset, 0));
        // Only the horizontal part counts, so slopes do not tilt the object. The limit is on the
        // squared length, which means a speed of 0.01; below that the direction says too little to
        // turn by.
        const Vector3 flat(ag->vel[0], 0, ag->vel[2]);
        if (a->updateRotation && dt > 0 && flat.sqrMagnitude() > 1e-4f)
            t->SetRotation(Quaternion::RotateTowards(t->rotation(), Quaternion::LookRotation(flat),
                                                     a->angularSpeed * dt));
        // Read back from the transform because SyncAgent tests for exact equality: a value rounded
        // on the way in would otherwise look like a move by game code.
        a->placedPosition_ = t->position();
    }

    void Update(float dt) {
        // Runs even when dt is 0 or there is no mesh, so agents that were disabled or moved are
        // handled while time stands still.
        for (size_t i = 0; i < agents.size(); ++i) SyncAgent(agents[i]);
        if (!crowd || dt <= 0) return;
        crowd->update(dt, nullptr);
        for (NavMeshAgent* a : byCrowdIndex) {
            if (!a) continue;
            const dtCrowdAgent* ag = crowd->getAgent(a->crowdIndex_);
            // Arrival needs a valid target, as there is no path to measure while one is still
            // being worked out. The minimum of 0.01 lets an agent with a stopping distance of 0
            // arrive despite rounding.
            if (a->hasDestination_ && !a->arrived_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
                PathLength(ag) <= std::max(a->stoppingDistance, 0.01f)) {
                a->arrived_ = true;
                HoldStill(a);
            }
            // Such an agent still holds a slot, so others avoid it, but its object is not touched.
            if (FollowsBody(a)) continue;
            WriteBack(a, dt);
        }
    }
};

// ---- the public face -------------------------------------------------------------------------------

NavigationWorld& NavigationWorld::Get() {
    // Never destroyed: agents freed while the program ends still sign out safely.
    static NavigationWorld* world = new NavigationWorld();
    return *world;
}

NavigationWorld::NavigationWorld() : impl_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr needs the complete Impl to destroy it, and the header only
// declares it.
NavigationWorld::~NavigationWorld() = default;

// The agents stay tracked and are placed again after the next Build.
void NavigationWorld::Reset() {
    impl_->Free();
}

bool NavigationWorld::Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                            const void* owner) {
    if (!impl_->Build(geometry, settings)) return false;
    // Set last because Impl::Build clears the owner through Free. If the build fails before that,
    // the old mesh keeps its old owner.
    impl_->owner = owner;
    return true;
}

// An owner whose mesh has since been replaced by another's does not take the newer one down.
void NavigationWorld::Clear(const void* owner) {
    if (!owner || owner == impl_->owner) impl_->Free();
}

bool NavigationWorld::hasMesh() const {
    return impl_->mesh != nullptr;
}

void NavigationWorld::Update(float dt) {
    impl_->Update(dt);
}

bool NavigationWorld::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance) const {
    hit = {};
    if (maxDistance < 0) return false;
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref;
    Vector3 onMesh;
    if (!impl_->Nearest(source, extents, ref, onMesh)) return false;
    const float distance = Vector3::Distance(source, onMesh);
    // The search box reaches further at its corners than maxDistance: with a limit of 2, a point
    // off by 1.9 in both x and z lies in the box but about 2.69 away.
    if (distance > maxDistance) return false;
    hit.position = onMesh;
    hit.distance = distance;
    hit.hit = true;
    return true;
}

bool NavigationWorld::CalculatePath(const Vector3& source, const Vector3& target, NavMeshPath& path) const {
    // Cleared first, so a failed call leaves no corners from an earlier one.
    path = {};
    dtPolyRef from, to;
    Vector3 start, end;
    if (!impl_->Nearest(source, kPlacementExtents, from, start) ||
        !impl_->Nearest(target, kPlacementExtents, to, end))
        return false;
    float s[3], e[3];
    ToFloats(start, s);
    ToFloats(end, e);
    dtPolyRef polys[kMaxPathPolys];
    int polyCount = 0;
    const dtStatus status =
        impl_->query->findPath(from, to, s, e, &impl_->filter, polys, &polyCount, kMaxPathPolys);
    if (dtStatusFailed(status) || polyCount == 0) return false;
    // A path that stops short ends at the reachable point nearest the target.
    if (polys[polyCount - 1] != to) impl_->query->closestPointOnPoly(polys[polyCount - 1], e, e, nullptr);
    float corners[kMaxPathPolys * 3];
    int cornerCount = 0;
    // By now e lies on the last polygon of the path, whether or not that is the target's own.
    impl_->query->findStraightPath(s, e, polys, polyCount, corners, nullptr, nullptr, &cornerCount,
                                   kMaxPathPolys);
    for (int i = 0; i < cornerCount; ++i) path.corners.push_back(FromFloats(&corners[i * 3]));
    path.status =
        polys[polyCount - 1] == to ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
    return !path.corners.empty();
}

void NavigationWorld::Track(NavMeshAgent* agent) {
    impl_->agents.push_back(agent);
}

void NavigationWorld::Untrack(NavMeshAgent* agent) {
    // Comes before the erase so that byCrowdIndex keeps no pointer to an agent about to be freed.
    impl_->RemoveFromCrowd(agent);
    std::erase(impl_->agents, agent);
}

bool NavigationWorld::RequestDestination(NavMeshAgent* agent) {
    // A stopped agent counts as success without planning anything; one without a slot reports
    // false, and Place takes up its destination later.
    if (agent->crowdIndex_ < 0 || agent->isStopped_) return agent->crowdIndex_ >= 0;
    return impl_->RequestTarget(agent, false);
}

void NavigationWorld::StopMoving(NavMeshAgent* agent) {
    if (agent->crowdIndex_ >= 0) impl_->HoldStill(agent);
}

bool NavigationWorld::Warp(NavMeshAgent* agent, const Vector3& position) {
    if (!impl_->crowd) return false;
    // The position is a point on the mesh, without baseOffset. The object is moved too, even for
    // an agent that otherwise follows its object.
    return impl_->Place(agent, position);
}

Vector3 NavigationWorld::AgentVelocity(const NavMeshAgent* agent) const {
    if (agent->crowdIndex_ < 0) return Vector3::zero();
    return FromFloats(impl_->crowd->getAgent(agent->crowdIndex_)->vel);
}

void NavigationWorld::SetAgentVelocity(NavMeshAgent* agent, const Vector3& velocity) {
    if (agent->crowdIndex_ < 0) return;
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(agent->crowdIndex_);
    // Holds until the next crowd step, which steers on from this velocity within the agent's
    // acceleration limit.
    ToFloats(velocity, ag->vel);
    ToFloats(velocity, ag->nvel);
}

float NavigationWorld::RemainingDistance(const NavMeshAgent* agent) const {
    if (agent->crowdIndex_ < 0 || !agent->hasDestination_) return 0;
    const dtCrowdAgent* ag = impl_->crowd->getAgent(agent->crowdIndex_);
    // HoldStill drops the crowd's target, so for these agents there is no corridor to measure and
    // the direct distance to the destination is given.
    if (agent->arrived_ || agent->isStopped_ || ag->targetState != DT_CROWDAGENT_TARGET_VALID)
        return Vector3::Distance(FromFloats(ag->npos), agent->destination_);
    return impl_->PathLength(ag);
}

bool NavigationWorld::AgentPathPending(const NavMeshAgent* agent) const {
    if (agent->crowdIndex_ < 0) return false;
    const unsigned char state = impl_->crowd->getAgent(agent->crowdIndex_)->targetState;
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavigationWorld::AgentHasPath(const NavMeshAgent* agent) const {
    if (agent->crowdIndex_ < 0 || !agent->hasDestination_) return false;
    // Agents that arrived or were stopped have lost their target in the crowd, so its state alone
    // would deny a path they still count as having.
    return agent->arrived_ || agent->isStopped_ ||
           impl_->crowd->getAgent(agent->crowdIndex_)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

Vector3 NavigationWorld::SteeringTarget(const NavMeshAgent* agent) const {
    if (agent->crowdIndex_ < 0) return agent->transform()->position();
    const dtCrowdAgent* ag = impl_->crowd->getAgent(agent->crowdIndex_);
    // Without a corner ahead the destination itself is the answer, or the agent's own place if it
    // has none.
    if (agent->arrived_ || ag->ncorners == 0)
        return agent->hasDestination_ ? agent->destination_ : FromFloats(ag->npos);
    return FromFloats(ag->cornerVerts);
}

Vector3 NavigationWorld::AgentPosition(const NavMeshAgent* agent) const {
    if (agent->crowdIndex_ < 0) return agent->transform()->position();
    // Gives the height the object would have. For an agent that follows its object this can differ
    // from where the object really is.
    return FromFloats(impl_->crowd->getAgent(agent->crowdIndex_)->npos) + Vector3(0, agent->baseOffset, 0);
}

}  // namespace engine
