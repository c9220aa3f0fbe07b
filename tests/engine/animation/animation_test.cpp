// Keyframe clips and the simple clip player: a clip built at run time, curves on transform properties,
// the active flag and component fields, a real-time player while the game is paused, and clip files.
#include <gtest/gtest.h>

#include "engine/animation/animation.h"
#include "engine/animation/animation_world.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "support/engine_fixture.h"
#include "support/test_files.h"

namespace {

using namespace engine;

// The curve test's clip names this component and its field as the strings "Glow" and "amount", so
// the field has to be declared here for a curve to reach it.
class Glow : public Behaviour {
    KORVANE_COMPONENT(Glow, Behaviour)

public:
    float amount = 0;
    static void DeclareFields(FieldTable<Glow>& f) { f.Add("amount", &Glow::amount); }
};

using AnimationTest = korvane_test::EngineTest;

// The settle motion of a wheel: z angle keys at 0, 0.1, 0.24, 0.3 and 0.4 s around where it stopped.
std::unique_ptr<AnimationClip> SettleClip(float z) {
    auto clip = std::make_unique<AnimationClip>();
    clip->SetName("TimeSlot");
    // The empty path points at the object the player sits on. No length is set, so the clip's
    // length comes from its last key, at 0.4 s.
    clip->SetCurve("", "Transform", "localEulerAngles.z",
                   AnimationCurve({{0, z}, {0.1f, z - 4}, {0.24f, z + 1.5f}, {0.3f, z - 1}, {0.4f, z}}));
    return clip;
}

TEST_F(AnimationTest, ClipBuiltAtRunTimePlaysOnRealTimeWhileTheGameIsPaused) {
    SceneObject* wheel = SceneObject::Create("Wheel");
    auto* player = wheel->AddComponent<Animation>();
    player->SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
    auto clip = SettleClip(30);
    const AnimationClip* settle = clip.get();
    EXPECT_FLOAT_EQ(settle->length(), 0.4f) << "a clip without a set length lasts to its last key";
    player->AddClip(std::move(clip), "TimeSlot");
    ASSERT_TRUE(player->Play("TimeSlot"));

    // From here game time stands still, and it is the unscaled update mode that lets the clip move
    // on.
    Time::SetTimeScale(0);
    struct Sample {
        // Counted from Play, not from the row before.
        int frames;  // of 0.05 s
        float z;
    };
    int done = 0;
    // Values run straight between keys. One frame, 0.05 s, is half way from 30 to 26 and gives 28;
    // two frames hit the key at 26; six hit the key at 29; seven, 0.35 s, are half way from 29
    // back to 30.
    for (const Sample& s : {Sample{1, 28}, Sample{2, 26}, Sample{6, 29}, Sample{7, 29.5f}}) {
        // Runs the frames still missing since the last row: 1, 1, 4 and 1.
        Frames(s.frames - done, 0.05f);
        done = s.frames;
        EXPECT_NEAR(wheel->transform()->localEulerAngles().z, s.z, 1e-3) << "after " << s.frames << " frames";
    }
    EXPECT_TRUE(player->isPlaying());
    // Nine frames make 0.45 s, clearly past the end at 0.4 s, so rounding in the summed frame
    // times cannot decide the result.
    Frames(2, 0.05f);
    EXPECT_FALSE(player->isPlaying()) << "a clip that does not loop stops at its end";
    EXPECT_NEAR(wheel->transform()->localEulerAngles().z, 30, 1e-3);

    // Put back to the first frame.
    (*player)["TimeSlot"]->time = 0.1f;
    // Play has to drop the 0.1 s set above; sampled there, the angle would be 26, the value of
    // that key.
    player->Play("TimeSlot");
    EXPECT_NEAR(wheel->transform()->localEulerAngles().z, 30, 1e-3) << "playing starts from time 0";
    EXPECT_FALSE(player->Play("Missing"));
}

TEST_F(AnimationTest, GameTimePlayerHoldsWhilePausedAndAtSpeedZero) {
    SceneObject* door = SceneObject::Create("Door");
    auto* player = door->AddComponent<Animation>();
    auto clip = std::make_unique<AnimationClip>();
    clip->SetName("Open");
    clip->SetLooping(true);
    clip->SetCurve("", "Transform", "localPosition.y", AnimationCurve({{0, 0}, {1, 2}}));
    // The pointer must be taken before the move in the next line, which leaves clip empty. This
    // clip is the one that Play without a name starts.
    player->SetClip(clip.get());
    player->AddClip(std::move(clip), "Open");
    player->Play();
    // Half a second on a line from 0 to 2 over one second gives 1. The same value must hold
    // through the pause and the stopped clip below.
    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(door->transform()->localPosition().y, 1);
    Time::SetTimeScale(0);
    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(door->transform()->localPosition().y, 1);
    // The time scale goes back to 1 first, so that the clip's own speed of 0 is what holds the
    // door.
    Time::SetTimeScale(1);
    (*player)["Open"]->speed = 0;
    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(door->transform()->localPosition().y, 1);
    (*player)["Open"]->speed = 1;
    // The clip goes on from 0.5 s: 0.75 s more makes 1.25 s, which wraps to 0.25 s in the next
    // loop, where y is 0.5.
    Frames(3, 0.25f);
    EXPECT_FLOAT_EQ(door->transform()->localPosition().y, 0.5f) << "a looping clip starts again";
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(AnimationTest, CurvesWriteChildrenTheActiveFlagAndComponentFields) {
    // The two localScale curves name no component and act on the transform. "Nowhere" matches no
    // child of the lamp, and sampling has to pass over that curve and still write the others.
    auto clip = AnimationClip::FromJson(Json::parse(R"({
        "name": "Flash", "length": 1,
        "curves": [{"path": "Light", "component": "SceneObject", "property": "active", "keys": [[0, 0], [0.5, 1]]},
                   {"path": "Light", "component": "Glow", "property": "amount", "keys": [[0, 0], [1, 10]]},
                   {"path": "Light", "property": "localScale.x", "keys": [[0, 1], [1, 3]]},
                   {"path": "Nowhere", "property": "localScale.x", "keys": [[0, 1], [1, 3]]}]})"),
                                        "flash");
    ASSERT_TRUE(clip);
    SceneObject* lamp = SceneObject::Create("Lamp");
    SceneObject* light = SceneObject::Create("Light");
    light->transform()->SetParent(lamp->transform());
    auto* glow = light->AddComponent<Glow>();

    // Between its keys at 0 and 0.5 s the active flag still reads as off. The other curves are
    // written to the inactive child all the same: amount is 10 * 0.25 = 2.5 and the scale is 1 + 2
    // * 0.25 = 1.5.
    clip->SampleAnimation(lamp, 0.25f);
    EXPECT_FALSE(light->activeSelf());
    EXPECT_FLOAT_EQ(glow->amount, 2.5f);
    EXPECT_FLOAT_EQ(light->transform()->localScale().x, 1.5f);
    // Past its last key at 0.5 s the active curve keeps the value 1, while amount still climbs to
    // 7.5.
    clip->SampleAnimation(lamp, 0.75f);
    EXPECT_TRUE(light->activeSelf());
    EXPECT_FLOAT_EQ(glow->amount, 7.5f);
    clip->SampleAnimation(lamp, 5);
    EXPECT_FLOAT_EQ(glow->amount, 10) << "time is clamped to the clip";
}

TEST_F(AnimationTest, ClipEventsAreReadInTimeOrder) {
    auto clip = AnimationClip::FromJson(Json::parse(R"({"name": "Attack", "length": 1.5,
        "events": [{"time": 1.1, "function": "Fire"}, {"time": 0.3, "function": "Fire"}, {"time": 0.5, "function": "Fire"}]})"),
                                        "attack");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->firstEventTime(), 0.3f);
    EXPECT_EQ(clip->eventTimes(), (std::vector<float>{0.3f, 0.5f, 1.1f}));
    AnimationClip none;
    // A clip without events also answers 0, so a caller that must tell this from an event at 0 has
    // to look at eventTimes.
    EXPECT_EQ(none.firstEventTime(), 0);
    EXPECT_TRUE(none.eventTimes().empty());

    LogCapture log;
    // A key with a time but no value makes the whole clip fail to load, not just its curve.
    EXPECT_EQ(
        AnimationClip::FromJson(Json::parse(R"({"curves": [{"property": "x", "keys": [[0]]}]})"), "bad"),
        nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "a key is [time, value]"));
}

TEST_F(AnimationTest, TemplatesNameBuiltInControllersAndClips) {
    korvane_test::TempFolder folder;
    korvane_test::ApplicationFoldersIn folders(folder.path());
    // Clears what was loaded before, so that the "Anim/..." paths are read from the folder made
    // here; the call at the end drops these assets again.
    Resources::UnloadAll();
    korvane_test::WriteFile(folder / "resources/Anim/Trap.controller.json", R"({
        "clips": [{"name": "Spawn", "length": 0.25}], "states": [{"name": "Spawn", "clip": "Spawn", "next": "Normal"},
                                                                 {"name": "Normal"}]})");
    korvane_test::WriteFile(folder / "resources/Anim/Blink.clip.json",
                            R"({"curves": [{"property": "localScale.y", "keys": [[0, 1], [0.5, 0]]}]})");
    // The paths carry no extension. The component decides the kind of file: Animator finds
    // Trap.controller.json and Animation finds Blink.clip.json.
    auto trap = Template::FromJson(Json::parse(R"({"name": "Trap", "components": [
        {"type": "Animator", "controller": "Anim/Trap"},
        {"type": "Animation", "clip": "Anim/Blink", "updateMode": "UnscaledTime"}]})"),
                                   "trap");
    ASSERT_TRUE(trap);
    SceneObject* made = Instantiate(*trap);
    auto* animator = made->GetComponent<Animator>();
    auto* blink = made->GetComponent<Animation>();
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Spawn");
    ASSERT_TRUE(blink->Play());
    // Two frames make 0.25 s. That is the whole length of Spawn, so its "next" state follows, and
    // half of the blink, so y is half way from 1 to 0.
    Frames(2, 0.125f);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Normal");
    EXPECT_FLOAT_EQ(made->transform()->localScale().y, 0.5f);

    auto broken = Template::FromJson(
        Json::parse(
            R"({"name": "Broken", "components": [{"type": "Animator", "controller": "Anim/Missing"}]})"),
        "broken");
    // Capturing starts after the template is read, so the error below comes from making the
    // object. The object and its Animator still exist, with an empty state name.
    LogCapture log;
    EXPECT_EQ(Instantiate(*broken)->GetComponent<Animator>()->GetCurrentAnimatorStateInfo().name, "");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no asset \"Anim/Missing\""));
    Resources::UnloadAll();
}

}  // namespace
