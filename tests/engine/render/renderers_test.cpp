// Renderers, materials, particles and lines: materials read from templates and shared by copies until a
// renderer takes its own, properties by name and id, skinned bones rebound to a skeleton by name,
// particle systems over their lifetime, and line points.
#include <gtest/gtest.h>

#include "engine/animation/animation_clip.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;

using RenderersTest = korvane_test::EngineTest;

// Builds scene objects from inline JSON or by hand, changes them through their components, and
// reads the results back directly or after stepping frames of a fixed length. Nothing is drawn:
// the checks look at material pointers, bone lists, particle counts and line points. Bad input is
// tested by opening a LogCapture before the call and then looking for the error. In this first
// test the order matters, because the first call to material() ends the sharing that the earlier
// checks rely on.
TEST_F(RenderersTest, TemplateMaterialsAreSharedByCopiesUntilARendererTakesItsOwn) {
    auto crate = Template::FromJson(Json::parse(R"({"name": "Crate", "scale": [2, 1, 1], "components": [
        {"type": "MeshRenderer", "mesh": "Capsule", "sortingOrder": 3,
         "materials": [{"shader": "Standard", "colors": [{"name": "_Color", "value": "#FF0000"}],
                        "floats": [{"name": "_Amount", "value": 0.25}],
                        "textures": [{"name": "_Noise", "scale": [4, 1]}], "keywords": ["FRAME"]}]}]})"),
                                    "crate");
    ASSERT_TRUE(crate);
    SceneObject* a = Instantiate(*crate);
    SceneObject* b = Instantiate(*crate);
    auto* ra = a->GetComponent<MeshRenderer>();
    auto* rb = b->GetComponent<MeshRenderer>();
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->mesh(), PrimitiveType::Capsule);
    EXPECT_EQ(ra->sortingOrder(), 3);
    EXPECT_EQ(ra->sharedMaterial(), rb->sharedMaterial());
    // Read before material() is called: from then on ra's shared material is its own copy, and
    // this one belongs to rb alone.
    const Material& shared = *ra->sharedMaterial();
    EXPECT_EQ(shared.color(), Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(shared.GetFloat(Shader::PropertyToID("_Amount")), 0.25f);
    EXPECT_EQ(shared.GetTextureScale("_Noise"), Vector2(4, 1));
    EXPECT_TRUE(shared.IsKeywordEnabled("FRAME"));
    EXPECT_EQ(shared.GetVector("_Target"), Vector4::zero()) << "unset properties read their defaults";
    EXPECT_EQ(shared.GetColor("_Tint"), Color::white());

    ra->material()->SetColor(Color(0, 0, 1, 1));
    EXPECT_NE(ra->sharedMaterial(), rb->sharedMaterial()) << "material() gives the renderer its own copy";
    EXPECT_EQ(rb->sharedMaterial()->color(), Color(1, 0, 0, 1));
    // The copy is made once. Later calls return the same object, so changes made through it add
    // up.
    EXPECT_EQ(ra->material(), ra->material());

    const Bounds box = ra->bounds();
    // The instance takes the template's scale of (2, 1, 1), so the capsule's 1 × 2 × 1 box becomes
    // 2 × 2 × 1.
    EXPECT_EQ(box.size(), Vector3(2, 2, 1)) << "a capsule 1 across and 2 high, stretched twice along x";

    auto clip = AnimationClip::FromJson(Json::parse(R"({"curves": [
        {"component": "MeshRenderer", "property": "material.color.a", "keys": [[0, 1], [1, 0]]}]})"),
                                        "fade");
    // Alpha runs from 1 at second 0 to 0 at second 1, so sampling at 0.5 gives 0.5.
    clip->SampleAnimation(a, 0.5f);
    EXPECT_FLOAT_EQ(ra->material()->color().a, 0.5f) << "clips fade a renderer's own material";

    LogCapture log;
    // An unknown mesh name fails the whole template rather than leaving the renderer with a
    // substitute, and the error names the mesh.
    EXPECT_FALSE(Template::FromJson(Json::parse(R"({"name": "X", "components": [
        {"type": "MeshRenderer", "mesh": "Teapot"}]})"),
                                    "bad"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Teapot"));
}

TEST_F(RenderersTest, SkinnedBonesAreReboundToASkeletonByName) {
    // Returns the bones in the order of their names, without the parent that holds them, so the
    // indices used below match the lists passed in.
    auto makeBones = [](const char* root, std::vector<const char*> names) {
        SceneObject* parent = SceneObject::Create(root);
        std::vector<Transform*> bones;
        for (const char* n : names) {
            SceneObject* bone = SceneObject::Create(n);
            bone->transform()->SetParent(parent->transform());
            bones.push_back(bone->transform());
        }
        return bones;
    };
    const auto skeleton = makeBones("Skeleton", {"Hips", "Spine", "Arm_L", "Arm_R", "Spine"});
    const auto ownBones = makeBones("Part", {"Spine", "Arm_R", "Tail"});
    auto* skin = SceneObject::Create("ArmModel")->AddComponent<SkinnedMeshRenderer>();
    skin->SetBones(ownBones);
    // "Spine" stands at indices 1 and 4 of the skeleton and takes 1, "Arm_R" takes 3, and "Tail"
    // has no match. The list shrinks from three bones to two instead of keeping a null entry.
    skin->RebindBones(skeleton);
    EXPECT_EQ(skin->bones(), (std::vector<Transform*>{skeleton[1], skeleton[3]}))
        << "the first namesake wins and a bone without one is left out";
}

TEST_F(RenderersTest, ParticleSystemsEmitOverTheirDurationAndPlayOnUntilTheLastParticleIsGone) {
    SceneObject* effect = SceneObject::Create("Hit");
    auto* burst = effect->AddComponent<ParticleSystem>();
    burst->SetLoop(false);
    burst->SetDuration(1);
    burst->SetStartLifetime(0.5f);
    // At 8 particles a second, a frame of 0.25 seconds emits 2, and a lifetime of 0.5 seconds
    // spans two such frames.
    burst->emission().rateOverTime = 8;
    Frames(1, 0.25f);
    EXPECT_TRUE(burst->isPlaying()) << "plays on awake";
    EXPECT_EQ(burst->particleCount(), 2);
    Frames(3, 0.25f);
    // Four frames have emitted 8 particles over the full second, but only the 4 from the last two
    // frames are still alive.
    EXPECT_EQ(burst->particleCount(), 4) << "each lives half a second";
    EXPECT_FALSE(burst->isEmitting()) << "a second of emission";
    // Emission and playing end at different times: the system counts as playing until its last
    // particle dies, two frames later.
    EXPECT_TRUE(burst->isPlaying());
    Frames(2, 0.25f);
    EXPECT_EQ(burst->particleCount(), 0);
    EXPECT_FALSE(burst->isPlaying());
    EXPECT_TRUE(burst->isStopped());

    // A looping parent with a child: play, pause and clear reach both.
    SceneObject* child = SceneObject::Create("Sparks");
    // The child has to be attached before the calls on the parent, since those pass down the
    // hierarchy.
    child->transform()->SetParent(effect->transform());
    auto* sparks = child->AddComponent<ParticleSystem>();
    burst->SetLoop(true);
    burst->Play();
    Frames(2, 0.25f);
    EXPECT_TRUE(sparks->isPlaying());
    Time::SetTimeScale(0);
    Frames(2, 0.25f);
    // The count would hold at 4 in a running loop too, as two particles are born and two die each
    // frame; here neither happens.
    EXPECT_EQ(burst->particleCount(), 4) << "game time stands still";
    // Time must run again before the pause is tested, or the standstill could come from the time
    // scale instead of Pause().
    Time::SetTimeScale(1);
    burst->Pause();
    Frames(2, 0.25f);
    EXPECT_TRUE(sparks->isPaused());
    EXPECT_EQ(burst->particleCount(), 4);
    burst->Play();
    EXPECT_FALSE(sparks->isPaused());
    burst->Stop();
    EXPECT_FALSE(burst->isEmitting());
    // Stop() ends emission only. The live particles would still play out, so the system counts as
    // stopped only once Clear() removes them.
    EXPECT_FALSE(burst->isStopped()) << "stopped systems keep their live particles";
    burst->Clear();
    EXPECT_TRUE(burst->isStopped());
    EXPECT_EQ(sparks->particleCount(), 0);
}

TEST_F(RenderersTest, LinePointsAndAnIndexOutsideTheLine) {
    auto* line = SceneObject::Create("Aim")->AddComponent<LineRenderer>();
    // New points start at the origin. Point 0 is never set, and the last check still finds it at
    // (0, 0, 0).
    line->SetPositionCount(3);
    line->SetPosition(1, {0, 0, 5});
    line->SetPosition(2, {5, 0, 5});
    line->SetStartWidth(0.2f);
    line->SetEndWidth(1);
    EXPECT_EQ(line->GetPosition(2), Vector3(5, 0, 5));
    LogCapture log;
    // With 3 points the valid indices are 0 to 2. Index 3 logs an error and changes nothing; it
    // does not lengthen the line.
    line->SetPosition(3, {1, 1, 1});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "point 3 is outside its 3 points"));
    EXPECT_EQ(line->positionCount(), 3);
    // Shrinking drops points from the end and keeps the rest as they were, so (5, 0, 5) goes.
    line->SetPositionCount(2);
    EXPECT_EQ(line->positions(), (std::vector<Vector3>{{0, 0, 0}, {0, 0, 5}}));
}

}  // namespace
