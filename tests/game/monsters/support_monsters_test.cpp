// The support monsters from their shipped templates: the buff antenna's line, folding while either end is
// untargetable, going at once when it is killed after its creator's action, and kept through stuns; the
// cross beam's beams hitting on their own and together, its hidden bar and its drops.
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/line_renderer.h"
#include "game/monsters/buff_monster.h"
#include "game/monsters/melee_fixture.h"
#include "game/monsters/mon_cross_beam.h"

namespace {

using engine::Vector3;
using korvane_test::MeleeTest;

// Monsters are built from their templates, given a target or a hit, and advanced with Frames or
// RunUntil before their state is read. The antenna tests share Antenna and Draws and look at the
// two points of its line. The cross beam tests read what reached the inherited target and battle,
// which keep adding to their lists until a test clears them.
class SupportMonstersTest : public MeleeTest {
public:
    // The antenna buffing a stand-in boss.
    BuffMonster* Antenna(Monster* boss, std::function<void()> after = nullptr) {
        // The callback captures boss and after by reference, so it has to run before this method
        // returns.
        return FromTemplate<BuffMonster>("BuffMonster_Antenna", {-3, 0, 2}, [&](BuffMonster& k) {
            k.BuffTarget = boss;
            k.After = std::move(after);
            k.fullHp = 500;
        });
    }
    // A folded line still has two points, both at the origin, so Draws(line, {}, {}) is the test
    // for folding. The order counts: point 0 is the antenna's end.
    static bool Draws(const engine::LineRenderer& line, const Vector3& from, const Vector3& to) {
        return line.positionCount() == 2 && Vector3::Distance(line.GetPosition(0), from) < 1e-4f &&
               Vector3::Distance(line.GetPosition(1), to) < 1e-4f;
    }
};

TEST_F(SupportMonstersTest, TheBuffLineFoldsToTheOriginWhileTheBossIsUntargetable) {
    auto* boss = ByHand<MeleeMonster>({4, 0, 6});
    BuffMonster* antenna = Antenna(boss);
    ASSERT_TRUE(antenna && antenna->lineRenderer);
    const engine::LineRenderer& line = *antenna->lineRenderer;
    // Both ends are read once, so the checks in the loop hold only while neither monster moves.
    const Vector3 from = antenna->transform()->position();
    const Vector3 to = boss->transform()->position();
    EXPECT_LT(RunUntil([&] { return Draws(line, from, to); }, 2), 2);
    EXPECT_FLOAT_EQ(line.startWidth(), antenna->startWidth);
    // Folding, unfolding and folding again shows that the flag works both ways, each time within a
    // single frame.
    for (const bool untargetable : {true, false, true}) {
        SCOPED_TRACE(untargetable);
        boss->ignoreTarget = untargetable;
        Frames(1);
        EXPECT_TRUE(untargetable ? Draws(line, {}, {}) : Draws(line, from, to));
    }
    // The last pass left the flag true. It is cleared so that the fold below can come only from
    // the boss being destroyed.
    boss->ignoreTarget = false;
    engine::Destroy(boss->sceneObject());
    Frames(2);
    EXPECT_TRUE(Draws(line, {}, {})) << "the buffed monster gone, the line folds for good";
}

TEST_F(SupportMonstersTest, KillingTheAntennaRunsItsActionFirstAndTakesTheLineAtOnce) {
    auto* boss = ByHand<MeleeMonster>({4, 0, 6});
    std::vector<std::string> order;
    engine::Ref<BuffMonster> antenna;
    // The action reads antenna through a reference, which is why the variable is declared before
    // this assignment and filled by the time of the kill.
    antenna = Antenna(boss, [&] {
        order.push_back(antenna->animator->GetCurrentAnimatorStateInfo(0).IsName("Die") ? "action in Die"
                                                                                        : "action");
        order.push_back(antenna->lineRenderer ? "line still there" : "line gone");
    });
    Frames(40);
    ASSERT_TRUE(antenna->lineRenderer);
    // The object is kept by pointer because the antenna's own reference to the renderer is empty
    // after the kill.
    engine::SceneObject* lineObject = antenna->lineRenderer->sceneObject();
    antenna->SetHit(Record(1e6f, Infos::ObjectType::Player));
    EXPECT_FALSE(antenna->lineRenderer) << "gone in the frame of the kill";
    Frames(1);
    EXPECT_EQ(lineObject->GetComponent<engine::LineRenderer>(), nullptr);
    antenna->Die_Immediate();  // a second death does not run the action again
    // Plain "action" means the animator had not reached Die yet. A second run would add two more
    // entries and fail the comparison.
    EXPECT_EQ(order, (std::vector<std::string>{"action", "line still there"}));
    RunUntil([&] { return !antenna; }, 4);
    EXPECT_FALSE(antenna);
}

TEST_F(SupportMonstersTest, TheLineStaysDrawnThroughTwoStuns) {
    auto* boss = ByHand<MeleeMonster>({4, 0, 6});
    BuffMonster* antenna = Antenna(boss);
    const engine::LineRenderer& line = *antenna->lineRenderer;
    const Vector3 from = antenna->transform()->position();
    for (int stun = 0; stun < 2; ++stun) {
        antenna->SetStun(0.3f);
        Frames(2);
        EXPECT_FALSE(antenna->isDrawLine) << "a pause asks for the line again";
        RunUntil([&] { return antenna->isDrawLine; }, 3);
    }
    // The new end differs from the old one at {4, 0, 6}, so a line left over from before the stuns
    // cannot pass.
    boss->transform()->SetPosition({5, 0, 9});
    Frames(2);
    EXPECT_TRUE(Draws(line, from, {5, 0, 9})) << "the line follows the boss after the stuns";
}

TEST_F(SupportMonstersTest, EachBeamHitsOnItsOwnAndACrossingHitsOncePerBeam) {
    const struct {
        const char* what;
        Vector3 at;
        int beamsOff;  // the last beams switched off
        size_t hits;
    } cases[] = {
        {"where all three beams cross", {0, 0, 0}, 0, 3},
        {"where two beams cross", {0, 0, 0}, 1, 2},
        {"on one beam alone", {0, 0, 4.5f}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        target->hits.clear();
        // The target waits far off while the monster is built, so the first contact is the entry
        // counted below.
        target->transform()->SetPosition({0, 0, -20});
        engine::Ref<Mon_CrossBeam> m = FromTemplate<Mon_CrossBeam>("Mon_CrossBeam", {});
        ASSERT_TRUE(m);
        ASSERT_EQ(m->colliderChecks.size(), 3u);
        m->SetStun(30);  // the sweep held where the template puts the beams
        // Its body would push the robot off the crossing.
        m->GetComponent<engine::CapsuleCollider>()->SetEnabled(false);
        // Beams go off from the end: beamsOff 1 disables only colliderChecks[2], leaving two to
        // hit.
        for (int i = 0; i < c.beamsOff; ++i)
            m->colliderChecks[2 - i]->GetComponent<engine::Collider>()->SetEnabled(false);
        Frames(2);
        // Hits add up over both entries, so three crossing beams give 3 and then 6. Standing
        // inside for three frames must not add more.
        for (int entry = 1; entry <= 2; ++entry) {
            target->transform()->SetPosition(c.at);
            Frames(3);
            EXPECT_EQ(target->hits.size(), c.hits * entry) << "entry " << entry;
            target->transform()->SetPosition({0, 0, -20});
            Frames(3);
        }
        for (float hit : target->hits) EXPECT_FLOAT_EQ(hit, m->damage);
        engine::Destroy(m->sceneObject());
        Frames(1);
    }
}

TEST_F(SupportMonstersTest, TheCrossBeamShowsNoBarInAnyModeAndDiesWithItsDrops) {
    for (const auto mode : {Managers::PlayType::BasicNormalMode, Managers::PlayType::GlobalBattle}) {
        SCOPED_TRACE(static_cast<int>(mode));
        battle->CurrentPlayType = mode;
        battle->drops.clear();
        engine::Ref<Mon_CrossBeam> m = FromTemplate<Mon_CrossBeam>("Mon_CrossBeam", {0, 0, 5});
        // The bar has to exist, since hidden here means an inactive object and not a missing one.
        ASSERT_TRUE(m && m->hpBar);
        EXPECT_FALSE(m->hpBar->sceneObject()->activeSelf());
        Frames(90);
        EXPECT_EQ(m->state, Monster::MonsterState::AttackRange) << "after its spawn it stays in AttackRange";
        EXPECT_FALSE(m->hpBar->sceneObject()->activeSelf());
        m->SetHit(Record(1e6f, Infos::ObjectType::Player));
        RunUntil([&] { return !m; }, 5);
        EXPECT_FALSE(m);
        // The order is compared too: the drop comes before the death notice.
        EXPECT_EQ(battle->drops, (std::vector<std::string>{"coins 15 gold 15 exp 1 later", "monster died"}));
    }
    battle->CurrentPlayType = Managers::PlayType::BasicNormalMode;
}

}  // namespace
