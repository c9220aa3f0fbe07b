// A stage from its hand-out to its way on, in frames of 0.02 s on the chapter's small arena: the drops
// given to live monsters (or dropped at the centre when none is left), the wait for the last monster and
// for the pilot's skill, the end of a run after its last stage, the character after a stage, timed waves,
// and the gold event's shower and countdown.
#include "battle_fixture.h"
#include "engine/ui/graphic.h"
#include "game/battle/drop_item.h"
#include "game/data/reward_tables.h"
#include "game/framework/utility_tool.h"

namespace {

using battle_fixture::BattleTest;
using battle_fixture::DriverMonster;
using engine::Vector3;

// Tests start one of the driver's clearing routines, or its gold event, on a freshly placed arena
// and step frames up to just before and just after a deadline. SetUp swaps the driver's hooks for
// recorders, so characters and HUD texts end up in lists and a map, while fades and results are
// counted from the fixture's calls. The gate shows whether the way on is open, and clearCheck
// whether the routine still runs. Stage numbers are one ahead of indices: stage 3 is index 2, and
// the last stage is reached when stage equals maxStage.
constexpr float kStep = 0.02f;

class StageClearTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        MakeRobot();
        driver->RoboPlayer = robot;
        driver->chapter = 1;
        driver->stage = 3;  // the stage of index 2 in play
        driver->maxStage = 10;
        PlaceArena();
        // A character is noted as its type number and its z cut to a whole number, such as "2 at z
        // 8". Returning null means none is really placed, so a called character does not stand in
        // the field afterwards.
        driver->hooks.CreateNpc = [this](Npc::NpcType type, engine::Transform*, engine::Transform*, const Vector3& at) {
            npcs.push_back(std::to_string(static_cast<int>(type)) + " at z " + std::to_string(static_cast<int>(at.z)));
            return nullptr;
        };
        // A text without a value is noted as hidden. The timer's list takes a text only when it
        // differs from the last one, so a countdown written every frame still leaves one entry for
        // each second.
        driver->hooks.SetHudText = [this](const std::string& text, const std::optional<std::string>& value) {
            hud[text] = value.value_or("(hidden)");
            if (text == "timerText" && (timerShown.empty() || timerShown.back() != hud[text]))
                timerShown.push_back(hud[text]);
        };
        Frames(1);
    }
    static void Steps(int count) { Frames(count, kStep); }
    // The small arena, in place of any before it.
    void PlaceArena() {
        // The old arena goes first, so that one stage stands under the parent. The gate pointer is
        // read again below because the previous gate went with its arena.
        UtilityTool::Get().DestoryChild(driver->stageParent.get());
        const auto* arena = RoboResources::Load<engine::TemplateAsset>("Prefabs/Stage/Chapter1_BG_Stage_A_S", "stage");
        engine::SceneObject* placed = engine::Instantiate(arena->root(), driver->stageParent.get(), false);
        driver->StageSetter = placed->GetComponentInChildren<StageSetter>(true);
        gate = driver->StageSetter->gate.get();
    }
    // An inactive monster stands for one that is still spawning.
    DriverMonster* AddMonster(bool active = true) {
        engine::SceneObject* object = engine::SceneObject::Create("Monster");
        object->transform()->SetParent(driver->monsterParent.get(), false);
        object->SetActive(active);
        return object->AddComponent<DriverMonster>();
    }
    // The handle is stored in clearCheck, which tests read to see if the routine has finished. The
    // qualified name runs PlayManager's own routine even where the test driver overrides it.
    void StartStageClear(std::optional<std::vector<Infos::ItemID>> items, int stageIDX) {
        driver->clearCheck =
            driver->StartRoutine(driver->Managers::PlayManager::ClearStageRoutine(std::move(items), stageIDX));
    }
    StageGate* gate = nullptr;
    std::vector<std::string> npcs;
    std::vector<std::string> timerShown;
};

TEST_F(StageClearTest, EachDropGoesToOneLiveMonsterSpawningOnesIncluded) {
    DriverMonster* standing = AddMonster();
    DriverMonster* spawning = AddMonster(false);
    // The skill counts are looked up by stage index, so the 3 belongs to index 2, the one passed
    // below.
    driver->dropSkillCounts = {0, 0, 3};
    StartStageClear(std::vector<Infos::ItemID>{static_cast<Infos::ItemID>(12), Infos::ItemID::none_drop,
                                               static_cast<Infos::ItemID>(30)},
                    2);
    Steps(45);
    // A monster that has been given nothing has no list, which counts as 0. The sums run over both
    // monsters, since which of them gets a drop is left open.
    auto items = [](Monster* m) { return m->dropItemIDs ? static_cast<int>(m->dropItemIDs->size()) : 0; };
    EXPECT_EQ(items(standing) + items(spawning), 0) << "not before 1 s";
    Steps(10);
    EXPECT_EQ(items(standing) + items(spawning), 2) << "the empty entry is skipped";
    EXPECT_EQ(standing->dropSkillCount + spawning->dropSkillCount, 3);
    EXPECT_FALSE(gate->OpenGate());
}

// 55 frames are 1.1 s, just past the hand-out at 1 s. With the field empty, both the item and the
// skill land at x 0, z 8.
TEST_F(StageClearTest, WithNoMonsterLeftTheDropsFallAtTheStagesCentre) {
    driver->watchDrops = true;
    driver->dropSkillCounts = {0, 0, 1};
    StartStageClear(std::vector<Infos::ItemID>{static_cast<Infos::ItemID>(12)}, 2);
    Steps(55);
    EXPECT_EQ(driver->drops, (std::vector<std::string>{"item 12 at (0, 8)", "skill at (0, 8)"}));
}

TEST_F(StageClearTest, TheStageClearsOnceTheLastMonsterIsGoneAndThePilotSkillHasPlayed) {
    DriverMonster* monster = AddMonster();
    bool skillPlaying = true;
    // The hook reads the local variable by reference, so changing it below ends the skill for the
    // waiting routine.
    driver->hooks.PilotSkillPlaying = [&] { return skillPlaying; };
    StartStageClear(std::nullopt, 2);
    Steps(100);
    monster->destroyed = true;
    // Four seconds with an empty field are far more than clearing takes, so the skill alone is
    // holding the gate.
    Steps(200);
    EXPECT_FALSE(gate->OpenGate()) << "held while the pilot's skill plays";
    EXPECT_TRUE(driver->clearCheck);
    skillPlaying = false;
    // After the skill ends the waits add up to 1.5 s: 70 frames (1.4 s) are too few and 80 (1.6 s)
    // enough.
    Steps(70);  // 1 s real, then the sweep of an empty field and its 0.5 s
    EXPECT_FALSE(gate->OpenGate());
    Steps(10);
    EXPECT_TRUE(gate->OpenGate());
    EXPECT_FALSE(driver->PlayerFire);
    Steps(60);
    EXPECT_FALSE(driver->clearCheck);
}

// No monster is placed, so 1.1 s suffice. Stage 4 is reported as index 3 and time stops; the gate
// stays shut because no stage follows.
TEST_F(StageClearTest, TheLastStageEndsTheRunWithTheResultOfItsIndex) {
    driver->stage = driver->maxStage = 4;
    StartStageClear(std::nullopt, 3);
    Steps(55);
    EXPECT_TRUE(log.Contains("clear"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(Count("Fade clear"), 1);
    EXPECT_EQ(Count("Result 1 3 0 clear"), 1);
    EXPECT_FALSE(gate->OpenGate());
}

TEST_F(StageClearTest, OneCharacterAtMostComesAfterAStage) {
    auto rewards = std::make_unique<Infos::Total_Reward>();
    rewards->broker_EventRatios.push_back({1, 2, 100});
    rewards->ray_EventRatios.push_back({1, 0, 10, 100});
    // The player info gets a bare pointer to a table owned by this test, so it has to be set back
    // to null before the test returns.
    Infos::PlayerInfo::Get().Total_Reward = rewards.get();
    struct Case {
        const char* name;
        bool bossStage;
        Infos::StageType layout;
        int inField;
        int brokers;  // brokerCount left
        int rays;     // rayChapterCount
        // Type number and z of the character called, or empty for none.
        std::vector<std::string> expected;
    } cases[] = {
        {"after a boss the pick-a-slot character", true, Infos::StageType::Battle, 0, 1, 0, {"2 at z 8"}},
        {"a character's own layout calls none", false, Infos::StageType::NPC, 0, 1, 0, {}},
        {"the broker behind two in the field", false, Infos::StageType::Battle, 2, 1, 0, {"1 at z -2"}},
        {"the roulette always at the point", false, Infos::StageType::Battle, 2, 0, 0, {"4 at z 8"}},
        {"the roulette only once", false, Infos::StageType::Battle, 0, 0, 1, {}},
    };
    // The driver keeps a pointer to this one layout, so changing its type in the loop is enough
    // for each case.
    Infos::BaseStageInfo layout;
    driver->currentStageInfo = &layout;
    driver->jackieChpaterCount = 1;  // the supply character has come
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        npcs.clear();
        layout.stageType = c.layout;
        driver->brokerCount = c.brokers;
        driver->rayChapterCount = c.rays;
        // The boss stage is recognised by the state of its health bar, so the hook answers true
        // for that state alone.
        driver->hooks.SliderInState = [&c](const std::string& state) { return c.bossStage && state == "BossHP"; };
        std::vector<engine::SceneObject*> standing;
        // Characters are put under monsterParent like monsters. Two of them move the broker from z
        // 8 to z -2, while the roulette comes at z 8 regardless.
        for (int i = 0; i < c.inField; ++i) {
            standing.push_back(engine::SceneObject::Create("Standing"));
            standing.back()->transform()->SetParent(driver->monsterParent.get(), false);
            standing.back()->AddComponent<Npc>();
        }
        StartStageClear(std::nullopt, 2);
        Steps(60);
        EXPECT_EQ(npcs, c.expected);
        Steps(150);
        EXPECT_EQ(gate->OpenGate(), c.inField == 0) << "a character in the field opens the gate itself";
        // An opened gate would spoil the next case, so a new arena is placed, and one frame lets
        // the removed characters go.
        for (engine::SceneObject* npc : standing) engine::Destroy(npc);
        PlaceArena();
        Frames(1);
    }
    Infos::PlayerInfo::Get().Total_Reward = nullptr;
}

class WaveClearTest : public StageClearTest {
protected:
    // Both waves carry a ten-second timer, so any difference between them comes from their place
    // in the order. The driver points at the fixture's own layout, which lives as long as the
    // test.
    void SetUp() override {
        StageClearTest::SetUp();
        for (int i = 0; i < 2; ++i) {
            Infos::WaveInfo wave;
            wave.waveNumber = i;
            wave.waveCheck.clearType = Infos::WaveClearType::Timer;
            wave.waveCheck.values = {"10"};
            layout.waveInfos.push_back(wave);
        }
        layout.stageType = Infos::StageType::Battle;
        driver->currentStageInfo = &layout;
    }
    // The index is set first because the routine works on the driver's current wave. The three
    // empty arguments leave it nothing to drop.
    void StartWave(int index) {
        driver->waveIdx = index;
        driver->clearCheck = driver->StartRoutine(driver->Managers::PlayManager::ClearWaveRoutine({}, {}, {}));
    }
    Infos::WaveStageInfo layout;
};

// The limit is bracketed by 495 frames (9.9 s) and 505 (10.1 s), with the monster alive
// throughout. The HUD counts waves from 1, so index 0 shows as 1/2. The timer starts as an empty
// text and then shows 10 down to 0.
TEST_F(WaveClearTest, ATimedWaveGivesWayToTheNextAfterItsTimeEvenWithMonstersLeft) {
    AddMonster();
    StartWave(0);
    Steps(495);
    EXPECT_EQ(hud["waveText"], "1/2");
    EXPECT_TRUE(driver->clears.empty()) << "9.9 s";
    Steps(10);
    ASSERT_EQ(driver->clears.size(), 1u);
    EXPECT_EQ(driver->clears[0].kind, "wave");
    EXPECT_EQ(driver->waveIdx, 1);
    EXPECT_EQ(timerShown, (std::vector<std::string>{"", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
}

// Twelve seconds pass the wave's own ten without effect: the last wave ends with its monsters.
// Stage 3 of 10 is not the run's last, so the gate opens and no fade comes.
TEST_F(WaveClearTest, TheLastWaveShowsNoTimerAndWaitsForItsMonsters) {
    DriverMonster* monster = AddMonster();
    StartWave(1);
    Steps(600);
    EXPECT_EQ(hud["timerText"], "(hidden)");
    EXPECT_FALSE(gate->OpenGate());
    monster->destroyed = true;
    Steps(80);  // 1 s, the sweep and its 0.5 s
    EXPECT_TRUE(gate->OpenGate());
    EXPECT_EQ(hud["waveText"], "(hidden)");
    EXPECT_EQ(Count("Fade clear"), 0);
}

TEST_F(WaveClearTest, TheLastWaveOfTheRunsLastStageEndsTheRun) {
    driver->stage = driver->maxStage = 4;
    StartWave(1);
    Steps(60);
    EXPECT_EQ(Count("Result 1 3 0 clear"), 1);
    EXPECT_FALSE(gate->OpenGate());
}

class GoldEventTest : public StageClearTest {
protected:
    // The drop items are registered before any test starts the shower that places them. The count
    // text begins inactive, so that a test can see it being shown.
    void SetUp() override {
        StageClearTest::SetUp();
        RegisterDropItems();
        count = engine::SceneObject::Create("CountText")->AddComponent<engine::Text>();
        count->sceneObject()->SetActive(false);
        driver->countText = count;
        driver->stage = driver->maxStage = 10;
        driver->showGoldEvent = true;
    }
    // Each coin is checked while it is counted: it must know the robot but not yet follow it.
    int Coins() const {
        int coins = 0;
        for (int i = 0; i < driver->monsterParent->childCount(); ++i)
            if (auto* coin = driver->monsterParent->GetChild(i)->sceneObject()->GetComponent<DropItem>()) {
                EXPECT_EQ(coin->dropItemType, DropItemSetter::DropItemType::LastCoin);
                EXPECT_EQ(coin->player.get(), robot->transform());
                EXPECT_FALSE(coin->followPlayer);
                ++coins;
            }
        return coins;
    }
    engine::Text* count = nullptr;
};

// The coins fall after 1 s, between frames 45 and 55, and the countdown of 6 s comes after them.
// The result is therefore due at about 7 s: it is absent at 345 frames (6.9 s) and there at 365
// (7.3 s).
TEST_F(GoldEventTest, TheShowerCoversTheAreaAndTheCountdownEndsTheRun) {
    driver->ShowGoldEvent();
    EXPECT_TRUE(count->sceneObject()->activeSelf());
    EXPECT_EQ(hud["menuPanel"], "hidden");
    Steps(45);
    EXPECT_EQ(Coins(), 0);
    Steps(10);
    EXPECT_EQ(Coins(), 55) << "a coin on every point of the 2 by 2 grid";
    Steps(290);
    EXPECT_EQ(Count("Result 1 9 0 clear"), 0) << "5.8 s into the countdown";
    EXPECT_FALSE(count->text.empty());
    Steps(20);
    EXPECT_EQ(Count("Fade clear"), 1);
    EXPECT_EQ(Count("Result 1 9 0 clear"), 1);
    EXPECT_FALSE(count->sceneObject()->activeSelf());
}

TEST_F(GoldEventTest, EachShowerCoinIsHalfAGold) {
    StageGoldEvent& event = *driver->StageSetter->goldEvent;
    // Seven halves make 3.5, and the driver keeps and shows whole gold, so 3.
    for (int coin = 0; coin < 7; ++coin) event.after();
    EXPECT_EQ(driver->goldEventCoin, 3);
    EXPECT_EQ(hud["goldText"], "3");
}

// Without a shower the countdown starts at once: nothing at 290 frames (5.8 s), the result by 310
// (6.2 s), a second earlier than with coins.
TEST_F(GoldEventTest, AStageWithoutAGoldEventStillCountsDownToTheResult) {
    driver->StageSetter->goldEvent = nullptr;
    driver->ShowGoldEvent();
    Steps(290);
    EXPECT_EQ(Count("Result 1 9 0 clear"), 0);
    Steps(20);
    EXPECT_EQ(Count("Result 1 9 0 clear"), 1);
    EXPECT_TRUE(log.Contains("no gold event"));
}

}  // namespace
