// The arena's own parts: the gate's digits, its trigger and the fade it starts, the fade's loading event,
// the gold-event area's grid and the stage positions drawn from it.
#include "battle_fixture.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "game/battle/fade_setter.h"

namespace {

using battle_fixture::BattleTest;
using battle_fixture::Layout;
using engine::Vector2;
using engine::Vector3;

// Each test starts in a freshly loaded arena with the counter at 1; the layout reaches to 40, so
// further loads find one too.
class StageObjectsTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        RegisterLayouts({{"Field", "Battle", 0, 40}});
        driver->LoadStage(false, std::nullopt);
        Frames(1);
        // A plain pointer into this arena: a test that loads or destroys a stage must not go on
        // using it.
        gate = driver->StageSetter->gate.get();
    }
    // The digit shown is told by the texture offset alone, so comparing offsets compares atlas
    // cells.
    static Vector2 Cell(engine::Renderer* renderer) { return renderer->material()->mainTextureOffset(); }
    StageGate* gate = nullptr;
};

// The gate shows the given number plus one: 3 gives cell 4, and 11 gives "12", with cell 2 for the
// units and cell 1 for the tens. With the boss flag the number is ignored in favour of cell 10, at
// (2 × 0.25, −2 × 0.25).
TEST_F(StageObjectsTest, TheGateShowsTheNextStageOrTheBossMark) {
    struct Case {
        int stageNumber;
        bool boss;
        Vector2 units;
        // Empty for one-digit cases and the boss mark, where the tens digit isn't checked.
        std::optional<Vector2> tens;
    };
    // Cell k of the 4 × 4 atlas sits at (k mod 4 × 0.25, −(k div 4) × 0.25); cell 10 is the boss mark.
    for (const Case& c : {Case{3, false, {0, -0.25f}, std::nullopt}, Case{7, false, {0, -0.5f}, std::nullopt},
                          Case{4, true, {0.5f, -0.5f}, std::nullopt}, Case{11, false, {0.5f, 0}, Vector2{0.25f, 0}},
                          Case{19, false, {0, 0}, Vector2{0.5f, 0}}}) {
        SCOPED_TRACE(c.stageNumber);
        gate->SetStageNumber(c.stageNumber, c.boss);
        EXPECT_EQ(Cell(gate->close_number1.get()), c.units);
        EXPECT_EQ(Cell(gate->open_number1.get()), c.units);
        if (c.tens) {
            ASSERT_TRUE(gate->close_n2);
            EXPECT_EQ(Cell(gate->close_n2.get()), *c.tens);
            EXPECT_EQ(Cell(gate->open_n2.get()), *c.tens);
        }
    }
    // The tens copies were made once: 0.8 in size, 0.18 either side of where the units digit stood.
    EXPECT_FLOAT_EQ(gate->close_number1->transform()->localScale().x, 0.8f);
    EXPECT_FLOAT_EQ(gate->close_n2->transform()->localScale().x, 0.8f);
    EXPECT_FLOAT_EQ(gate->close_number1->transform()->localPosition().x, 0.18f);
    EXPECT_FLOAT_EQ(gate->close_n2->transform()->localPosition().x, -0.18f);
    // Units and tens for the closed and the open gate make four. The copies made for 11 are reused
    // for 19; making them again would raise the count.
    EXPECT_EQ(gate->transform()->childCount(), 4);
}

TEST_F(StageObjectsTest, TheRobotWalkingIntoTheGateStartsTheLoadingFade) {
    auto* trigger = gate->GetComponent<engine::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_FALSE(trigger->enabled()) << "closed until the opening clip turns it on";
    engine::SceneObject* fade = engine::SceneObject::Create("Fade");
    driver->fadeSetter = fade->AddComponent<FadeSetter>();
    driver->fadeSetter->animator = fade->AddComponent<engine::Animator>();
    engine::SceneObject* walker = engine::SceneObject::Create("Passer");
    walker->AddComponent<engine::SphereCollider>();
    // The handler is called directly, so the disabled trigger doesn't matter. The walker has no
    // tag yet and must leave the gate active; the same call after tagging it "Player" switches the
    // gate off.
    gate->OnTriggerEnter(walker->GetComponent<engine::Collider>());
    EXPECT_TRUE(gate->sceneObject()->activeSelf()) << "only the robot passes";
    walker->SetTag("Player");
    gate->OnTriggerEnter(walker->GetComponent<engine::Collider>());
    EXPECT_FALSE(gate->sceneObject()->activeSelf());
    EXPECT_TRUE(log.Contains("LoadingFade")) << "the fade's animator has no clips here, so it names the trigger it was given";
}

// The fade's event goes through the driver and moves on by one, while LoadFadeStart ends at
// exactly the number it is given, 7 and not 8.
TEST_F(StageObjectsTest, TheFadesLoadingEventLoadsTheNextStage) {
    engine::SceneObject* fade = engine::SceneObject::Create("Fade");
    auto* setter = fade->AddComponent<FadeSetter>();
    EXPECT_EQ(driver->stage, 1);
    setter->Loading();
    EXPECT_EQ(driver->stage, 2);
    driver->LoadFadeStart(7);
    EXPECT_EQ(driver->stage, 7);
}

// Steps of 2 start from minX, so the first point is −3 + 2 = −1. After 3 the x value runs on to 5,
// outside the area; the next row steps back from there and so begins at 3 and reaches −3. Rows lie
// at z 0 and 2, as maxZ itself is left out.
TEST_F(StageObjectsTest, TheGoldEventGridZigZagsOverTheArea) {
    StageGoldEvent* area = driver->StageSetter->goldEvent.get();
    ASSERT_NE(area, nullptr);
    EXPECT_FLOAT_EQ(area->minX, -6);
    EXPECT_FLOAT_EQ(area->maxX, 6);
    EXPECT_FLOAT_EQ(area->minZ, 0);
    EXPECT_FLOAT_EQ(area->maxZ, 16);
    // A small area keeps the expected list short enough to write out in order.
    area->minX = -3;
    area->maxX = 3;
    area->minZ = 0;
    area->maxZ = 4;
    // x is not reset between rows: each row starts where the last one left the area.
    const std::vector<Vector3> expected = {{-1, 0, 0}, {1, 0, 0}, {3, 0, 0}, {3, 0, 2}, {1, 0, 2},
                                           {-1, 0, 2}, {-3, 0, 2}};
    EXPECT_EQ(area->GetTotalStagePos(2, 2), expected);
    // A step of 0 would never cross the area, so the answer is an empty list instead of an endless
    // walk.
    EXPECT_TRUE(area->GetTotalStagePos(0, 2).empty());
}

// Random positions stay inside the area at height 1, while the centre is the middle of x −6 to 6
// and z 0 to 16 at height 0.
TEST_F(StageObjectsTest, StagePositionsComeFromTheArea) {
    for (int draw = 0; draw < 50; ++draw) {
        const Vector3 at = driver->GetStageRandomPos();
        EXPECT_GE(at.x, -6);
        EXPECT_LE(at.x, 6);
        EXPECT_GE(at.z, 0);
        EXPECT_LE(at.z, 16);
        EXPECT_FLOAT_EQ(at.y, 1);
    }
    EXPECT_EQ(driver->GetStageCenterPos(), Vector3(0, 0, 8));
    driver->DestoryStage();
    // Once the arena is gone there is no area to draw from, and both calls answer with the origin.
    EXPECT_EQ(driver->GetStageCenterPos(), Vector3(0, 0, 0));
    EXPECT_EQ(driver->GetStageRandomPos(), Vector3(0, 0, 0));
}

}  // namespace
