// The interrupted run: its stored text and its one reader, what the battle scene stores when the game goes
// to the background (and when it stores nothing), the clearing when the menu closes, and the resume.
#include "battle_fixture.h"
#include "game/account/user.h"
#include "game/battle/battle_scene.h"
#include "game/battle/quit_game_info.h"
#include "game/battle/quit_game_writer.h"
#include "game/services/google_admob.h"
#include "game/skills/skill_ctrl.h"
#include "game/ui/ui_base.h"

namespace {

using battle_fixture::BattleTest;

TEST(QuitGameInfoTest, TheRecordRoundTripsWithTheModeAsItsNumber) {
    QuitGameInfo run;
    run.PlayType = Managers::PlayType::BasicHardMode;
    run.Chapter = 2;
    run.Stage = 4;
    run.Level = 3;
    // The same name twice stands for two stacks, so the reader must keep duplicates and their
    // order.
    run.Skills = {"Skill_A", "Skill_A"};
    run.DropSkills = {"Skill_B"};
    run.Exp = 57;
    const std::string text = run.ToJson();
    const engine::Json stored = engine::Json::parse(text);
    EXPECT_EQ(stored.size(), 7u);
    // The mode is stored as the enum's number, so renumbering Managers::PlayType would change the
    // meaning of records already stored.
    EXPECT_EQ(stored["PlayType"], 1);
    const std::optional<QuitGameInfo> read = QuitGameInfo::Read(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->PlayType, run.PlayType);
    EXPECT_EQ(read->Skills, run.Skills);
    EXPECT_EQ(read->DropSkills, run.DropSkills);
    EXPECT_EQ(std::tie(read->Chapter, read->Stage, read->Level, read->Exp), std::tie(run.Chapter, run.Stage, run.Level, run.Exp));
    // Members are read by name, in any order.
    ASSERT_TRUE(QuitGameInfo::Read(
        R"({"Exp": 1, "DropSkills": [], "Skills": [], "Level": 2, "Stage": 3, "Chapter": 4, "PlayType": 0})"));
}

// A record is taken whole or not at all: Read gives an empty optional and logs an error, so a
// caller never receives a partly filled run.
TEST(QuitGameInfoTest, ABadRecordIsLoggedAndGivesNone) {
    const char* good = R"({"PlayType": 0, "Chapter": 1, "Stage": 2, "Level": 3, "Skills": ["A"], "DropSkills": [], "Exp": 4})";
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"not JSON", "{\"PlayType\": 0,"},
        {"not an object", "[1, 2]"},
        {"a member missing", R"({"PlayType": 0, "Chapter": 1, "Stage": 2, "Level": 3, "Skills": [], "DropSkills": []})"},
        {"a number as text", std::string(good).replace(std::string(good).find("\"Chapter\": 1"), 12, "\"Chapter\": \"1\"")},
        {"the mode by name", std::string(good).replace(0, 15, "{\"PlayType\": \"BasicNormalMode\"")},
        {"the ranked mode", std::string(good).replace(0, 15, "{\"PlayType\": 2")},
        {"a skill that is no name", std::string(good).replace(std::string(good).find("[\"A\"]"), 5, "[7]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture is made anew for each case, so an error logged by an earlier case cannot
        // satisfy this one.
        engine::LogCapture log;
        EXPECT_FALSE(QuitGameInfo::Read(c.text));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "QuitGame"));
    }
}

// Every test starts from a run in play: chapter 2, stage 5 of 10, level 4 with 123 experience,
// outside the tutorial. The tests call the scene's pause handler directly and read the outcome
// from the writer and from the recorded hook calls.
class InterruptedRunTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Infos::PlayerInfo::Get().user = std::make_unique<Infos::User>();
        Infos::PlayerInfo::Get().user->IsTutorial = false;
        MakeRobot();
        robot->skillCtrl = SkillCtrl::Create(robot);
        driver->RoboPlayer = robot;
        driver->chapter = 2;
        driver->stage = 5;
        driver->maxStage = 10;
        driver->PlayerExp = 123;
        robot->BattleLevel = 4;
        // No menu is built. The hook notes the request and keeps the action meant for the menu's
        // closing, so a test closes the menu by calling menuClose.
        driver->hooks.CreateBattleOption = [this](int, Managers::PlayManager::Action after) -> UIBattleOption* {
            calls.push_back("Menu");
            menuClose = std::move(after);
            return nullptr;
        };
        const auto* arena = RoboResources::Load<engine::TemplateAsset>("Prefabs/Stage/Chapter1_BG_Stage_A_S", "stage");
        // The stage is placed from a real template because the record depends on its gate: the
        // driver reaches the gate through the StageSetter found in the placed object.
        engine::SceneObject* placed = engine::Instantiate(arena->root(), driver->stageParent.get(), false);
        driver->StageSetter = placed->GetComponentInChildren<StageSetter>(true);
        scene = engine::SceneObject::Create("BattleScene")->AddComponent<BattleScene>();
        Frames(1);
    }
    // The smallest skill a test can hold. Clone copies the whole object, so a clone keeps its name
    // and stack count.
    struct HeldSkill : Skill {
        std::shared_ptr<Skill> Clone() const override { return std::make_shared<HeldSkill>(*this); }
    };
    // Puts a skill straight into the robot's map under its family, without going through the
    // driver. The stacks are one entry with a count, not repeated entries; turning the count into
    // repeated names is left to BuildRecord.
    void Hold(SkillType family, const std::string& name, int stacks) {
        auto skill = std::make_shared<HeldSkill>();
        skill->SkillName = name;
        skill->SkillCount = stacks;
        robot->skillCtrl->skillMap[family].push_back(skill);
    }
    // What the writer was last asked to store; "(nothing)" when it was never asked.
    static std::string Stored() {
        // FindExisting leaves three outcomes to tell apart: no writer at all, an empty text for a
        // record that was cleared, and the JSON of a stored run.
        QuitGameWriter* writer = QuitGameWriter::FindExisting();
        return writer ? writer->Newest() : "(nothing)";
    }
    BattleScene* scene = nullptr;
    Managers::PlayManager::Action menuClose;
};

TEST_F(InterruptedRunTest, TheStoredStageReplaysAnUnfinishedStageAndPassesACleared) {
    Infos::BaseStageInfo layout;
    // The driver reads the layout through this pointer, so changing layout.stageType in the loop
    // changes the kind of the current stage.
    driver->currentStageInfo = &layout;
    struct Case {
        bool gateOpen;
        Infos::StageType type;
        int stage;
    } cases[] = {
        {false, Infos::StageType::Battle, 4},
        {true, Infos::StageType::Battle, 5},
        {false, Infos::StageType::NPC, 5},
        {true, Infos::StageType::NPC, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gateOpen ? "open" : "closed") + (c.type == Infos::StageType::NPC ? " NPC" : ""));
        layout.stageType = c.type;
        if (c.gateOpen) driver->StageSetter->gate->SetOpen();
        // The stored number is the last stage that counts as passed. On stage 5 an unfinished
        // battle gives 4, so the resume plays 5 again, while a battle with its gate open gives 5.
        // A character stage has nothing to win and gives 5 as well.
        const std::optional<QuitGameInfo> record = BattleScene::BuildRecord(*driver);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->Stage, c.stage);
    }
}

TEST_F(InterruptedRunTest, TheRecordHoldsEachSkillOncePerStackAndTheOffers) {
    Hold(SkillType::BulletTransform, "Skill_A", 3);
    Hold(SkillType::Spell, "Skill_B", 1);
    // Each offer is held with a number beside its name; the record keeps the names alone, in the
    // same order.
    robot->skillCtrl->DropSkillList = {{1, "Skill_C"}, {2, "Skill_D"}};
    const std::optional<QuitGameInfo> record = BattleScene::BuildRecord(*driver);
    ASSERT_TRUE(record);
    // Skill_A with a count of 3 becomes three entries, followed by the single Skill_B of the next
    // family.
    EXPECT_EQ(record->Skills, (std::vector<std::string>{"Skill_A", "Skill_A", "Skill_A", "Skill_B"}));
    EXPECT_EQ(record->DropSkills, (std::vector<std::string>{"Skill_C", "Skill_D"}));
    EXPECT_EQ(std::tie(record->Chapter, record->Level, record->Exp), std::make_tuple(2, 4, 123));
}

TEST_F(InterruptedRunTest, GoingToTheBackgroundOpensTheMenuAndStoresTheRunUnlessItCannotResume) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool stored;
    } cases[] = {
        {"a run in play", [] {}, true},
        {"the tutorial", [] { Infos::PlayerInfo::Get().user->IsTutorial = true; }, false},
        {"before the first stage", [this] { driver->stage = 0; }, false},
        {"after the end of the run", [this] { driver->SetEndGame(); }, false},
        {"after the robot's death", [this] { robot->destroyed = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A writer left by an earlier case would still hold that case's text and make Stored()
        // report a run. The frame after it lets the destruction take effect before the case
        // begins.
        if (QuitGameWriter* writer = QuitGameWriter::FindExisting()) engine::Destroy(writer->sceneObject());
        Frames(1);
        calls.clear();
        c.arrange();
        scene->OnApplicationPause(true);
        EXPECT_EQ(Count("Menu"), 1) << "the menu opens either way";
        EXPECT_EQ(Stored() != "(nothing)", c.stored) << Stored();
        if (c.stored) {
            // The fixture's run is on stage 5 with the gate still closed, so the record names
            // stage 4.
            EXPECT_EQ(QuitGameInfo::Read(Stored())->Stage, 4);
        }
        // The cases share one driver, robot and account, so everything that arrange or the pause
        // may have changed is put back. Without this, a later case could be refused for an earlier
        // case's reason.
        Infos::PlayerInfo::Get().user->IsTutorial = false;
        driver->stage = 5;
        driver->EndGame = false;
        driver->recordStored = false;
        robot->destroyed = false;
    }
}

TEST_F(InterruptedRunTest, TheRankedModeAndAnAdInPlayStoreNothingAndOpenNothing) {
    driver->CurrentPlayType = Managers::PlayType::GlobalBattle;
    scene->OnApplicationPause(true);
    // The mode goes back to a normal one before the ad is tried, so that the second pause can be
    // refused for the ad alone. The checks at the end cover both pauses together.
    driver->CurrentPlayType = Managers::PlayType::BasicNormalMode;
    GoogleAdmob* ads = Infos::PlayerInfo::Get().googleAdmob.get();
    ASSERT_NE(ads, nullptr);
    ads->IsAdmob = true;
    scene->OnApplicationPause(true);
    ads->IsAdmob = false;
    EXPECT_EQ(Count("Menu"), 0);
    EXPECT_EQ(Stored(), "(nothing)");
}

TEST_F(InterruptedRunTest, ClosingTheMenuOrPopupAfterReturningClearsTheRecord) {
    // The account starts with a record of its own, so the test can see that closing the menu
    // removes it there as well as in the writer.
    Infos::PlayerInfo::Get().user->QuitGame = QuitGameInfo{};
    scene->OnApplicationPause(true);
    scene->OnApplicationPause(false);
    // Coming back to the foreground does not clear anything by itself. The record stays until the
    // menu is closed, so a game that ends while the menu is open can still be resumed.
    EXPECT_NE(Stored(), "");
    ASSERT_TRUE(menuClose);
    menuClose();
    EXPECT_EQ(Stored(), "");
    EXPECT_FALSE(Infos::PlayerInfo::Get().user->QuitGame);

    UIBase* popup = engine::SceneObject::Create("Popup")->AddComponent<UIBase>();
    // With a popup already open, no menu is made. The clearing is attached to the popup's
    // baseCloseAction instead, and the test runs that action itself.
    UIBase::battlePopup = popup;
    // The first pause already noted a Menu call, which would spoil the count of zero below.
    calls.clear();
    scene->OnApplicationPause(true);
    EXPECT_EQ(Count("Menu"), 0) << "the open popup takes the clearing";
    ASSERT_TRUE(popup->baseCloseAction);
    popup->baseCloseAction();
    EXPECT_EQ(Stored(), "");
    // battlePopup is static and would carry this popup into later tests.
    UIBase::battlePopup = nullptr;
}

TEST_F(InterruptedRunTest, TheEndOfTheRunClearsTheRecordItStored) {
    scene->OnApplicationPause(true);
    EXPECT_NE(Stored(), "");
    // Ending the run overwrites the stored text with an empty one, so a finished run is not
    // offered again.
    driver->SetEndGame();
    EXPECT_EQ(Stored(), "");
}

TEST_F(InterruptedRunTest, AResumeSkipsUnknownSkillsAndKeepsTheLevelInItsRange) {
    // The table knows only Skill_A, which makes Skill_Gone a skill that a record can name but the
    // game no longer has.
    auto table = std::make_unique<Infos::SkillInfos>();
    table->infos.emplace_back();
    table->infos.back().skillName = "Skill_A";
    Infos::PlayerInfo::Get().SkillInfos = table.get();
    driver->chapter = 1;
    struct Case {
        int storedLevel;
        // The stored level is brought into the range 1 to 11: 40 becomes 11, 0 becomes 1, and 6
        // stays as it is.
        int level;
    } cases[] = {{40, 11}, {0, 1}, {6, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedLevel);
        skills.clear();
        offers.clear();
        QuitGameInfo record;
        record.Stage = 4;
        record.Level = c.storedLevel;
        record.Skills = {"Skill_A", "Skill_Gone", "Skill_A"};
        record.DropSkills = {"Skill_Gone", "Skill_A"};
        // The driver is shared by the cases, so each one starts again from stage 3 before the
        // record is applied.
        driver->stage = 3;
        driver->LoadStage(false, record);
        // The unknown name between the two is passed over without ending the list, and both stacks
        // of Skill_A are still granted.
        EXPECT_EQ(skills, (std::vector<std::string>{"Skill_A", "Skill_A"}));
        EXPECT_EQ(offers, (std::vector<std::string>{"Skill_A"}));
        EXPECT_EQ(robot->BattleLevel, c.level);
        EXPECT_TRUE(log.Contains("Skill_Gone"));
        Frames(1);
    }
    // The table is a local of this test, so the account must let go of it before it is destroyed.
    Infos::PlayerInfo::Get().SkillInfos = nullptr;
}

}  // namespace
