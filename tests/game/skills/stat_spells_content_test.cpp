// The shipped skill table and texts registered as a battle scene does, and each stat or healing spell taken
// on a robot whose stat model is built from the shipped pilot and starting parts: its stats move by the
// row's own numbers.
#include <array>
#include <functional>

#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "game/account/user.h"
#include "game/battle/play_manager.h"
#include "game/content/content_fixture.h"
#include "game/data/item_manager.h"
#include "game/robot/pilot.h"
#include "game/robot/robo_part.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"
#include "game/robot/weapon.h"
#include "game/skills/skill_ctrl.h"
#include "game/skills/skill_data_setter.h"
#include "game/skills/skill_spell.h"
#include "game/skills/stat_spells.h"
#include "game/text/ui_text_tool.h"

namespace {

using namespace Infos;

// Only the length of this list is used, to check the table of cases. A spell added here without a
// case stops the test at the size assertion.
constexpr const char* kStatSpells[] = {
    "Skill_AttackBooster", "Skill_AttackBooster_S", "Skill_AttackCycleUp", "Skill_AttackCycleUp_S",
    "Skill_CriticalMaster", "Skill_CriticalMaster_S", "Skill_EvasionMaster", "Skill_HeadShot",
    "Skill_HpBooster", "Skill_MultiShot", "Skill_HealingBooster", "Skill_HealingFever",
    "Skill_HealingPack", "Skill_Concentration", "Skill_Berserker", "Skill_SteamPack"};

// Loads the shipped content, points the built-in resources at the project's own directory and
// makes the battle driver last, since the driver registers the skill table at once and the rows'
// texts must be loadable by then. The paths, the text tool and the spell lists are shared by the
// whole process, so TearDown has to put them back for the tests that follow.
class StatSpellsContentTest : public korvane_test::ContentTest {
protected:
    void SetUp() override {
        // The engine and the texts are reset before the base SetUp, so that what the base prepares
        // is not wiped again.
        engine::Engine::Get().Reset();
        UITextTool::Release();
        ContentTest::SetUp();
        // The skill texts are built-in resources.
        saved_ = {engine::Application::persistentDataPath(), engine::Application::temporaryCachePath(),
                  engine::Application::builtinResourcesPath()};
        // Only the third path changes; the first two are passed back as they were. The old values
        // must be saved before this call. Unloading afterwards makes later loads read from the new
        // directory instead of returning resources already in memory.
        engine::Application::SetPaths(saved_[0], saved_[1], KORVANE_RESOURCES_DIR);
        engine::Resources::UnloadAll();
        Player().currentPilot = Pilot::Create(Player().PilotInfos->FindPilotInfo("Juin"), 1,
                                              RoboStatic::PilotInitAbiltyPoint, PilotRank::C_Rank, std::nullopt, "");
        const char* names[] = {"Cha_AL_AssaultRifle01", "Arm_Soul", "Body_Soul", "Leg_Soul"};
        // The slot is the position in RoboParts, so the order of the names above decides which
        // part goes where.
        for (size_t slot = 0; slot < 4; ++slot)
            parts[slot] = ItemManager::RoboPart_Create(false, Player().RoboPartInfos->FindRoboPartData(names[slot]),
                                                       std::vector<ItemOption>{ItemOption::Create(ItemOptionKey::Rank, 0, "")});
        Player().user = std::make_unique<Infos::User>();  // the toasts read the player's language
        // Taking a healing spell plays an effect from this bundle, so it has to be set before any
        // spell is taken.
        RoboResources::SetBundle("effect", korvane_test::OpenShippedBundle("effect"));  // the healing effect
        // The driver registers the account's skill table as it is made.
        driver = Managers::PlayManager::GetManager();
    }
    // Undoes SetUp from the game inwards: the spell lists first, then the engine and texts, then
    // the base. Resources are unloaded before the paths return to their saved values, so nothing
    // loaded from the test's directory stays in memory.
    void TearDown() override {
        Skill_Spell::ClearList();
        engine::Engine::Get().Reset();
        UITextTool::Release();
        ContentTest::TearDown();
        engine::Resources::UnloadAll();
        engine::Application::SetPaths(saved_[0], saved_[1], saved_[2]);
    }

    // Builds a new robot with its stats made from the fixture's pilot and parts. The gun is a
    // child of the robot, so destroying the robot's object removes both. The weapon is attached
    // because Skill_MultiShot changes a value on it.
    RoboPlayer* Robot() {
        RoboPlayer* robot = engine::SceneObject::Create("Robot")->AddComponent<RoboPlayer>();
        engine::SceneObject* gun = engine::SceneObject::Create("Gun");
        gun->transform()->SetParent(robot->transform());
        robot->weapon = gun->AddComponent<Weapon>();
        robot->Status = RoboStatus::Create(Player().currentPilot, &parts, robot);
        // Half health leaves room for a heal to show; at full health the cap would hide it.
        robot->Status->Hp = robot->Status->Full_hp * 0.5f;
        robot->skillCtrl = SkillCtrl::Create(robot);
        return robot;
    }

    // The robots' stats are given the address of this member, which outlives each robot a test
    // makes.
    RoboParts parts;
    Managers::PlayManager* driver = nullptr;
    // In the order SetPaths takes them: persistent data, temporary cache, built-in resources.
    std::array<std::string, 3> saved_;
};

TEST_F(StatSpellsContentTest, EachStatSpellMovesTheRobotByItsRowsNumbers) {
    ASSERT_NE(driver->SkillDataSetter, nullptr);
    SkillDataSetter& registry = *driver->SkillDataSetter;
    // Every shipped row has its class: nothing is said and every row is registered.
    for (const engine::LogLine& line : log.Lines()) EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
    EXPECT_EQ(registry.skills.size(), Player().SkillInfos->infos.size());
    // The line above compares two counts that could shrink together, so a fixed number also
    // catches rows lost from the shipped table.
    EXPECT_EQ(registry.skills.size(), 56u);
    // Dropped so that the last check sees only what the cases log.
    log.Clear();

    using Read = std::function<float(const RoboPlayer&)>;
    auto ratio = [](StatType stat) -> Read {
        // The stat is captured by value because the returned reader is called long after this
        // lambda's argument is gone.
        return [stat](const RoboPlayer& r) { return r.Status->Stat_AbiltyRatios[static_cast<int>(stat)]; };
    };
    auto status = [](float RoboStatus::* field) -> Read { return [field](const RoboPlayer& r) { return (*r.Status).*field; }; };
    // One spell: how to read the value it changes and what that value should be afterwards. The
    // robot passed to expected has already taken the skill, while b was read before.
    struct Case {
        const char* name;
        Read read;
        // The change the row's data d should make, from the value before b and the robot.
        std::function<float(const std::vector<float>& d, float b, const RoboPlayer& r)> expected;
    };
    // Formulas that use b add to the old value; those that leave it unnamed replace it. Units
    // differ by spell: with d[0] = 0.2, Skill_AttackBooster adds 0.2, Skill_AttackCycleUp adds 20
    // and Skill_MultiShot leaves 0.8. Skill_CriticalMaster scales its number by 100 but
    // Skill_CriticalMaster_S does not, so a row's number can't be moved from one to the other
    // unchanged.
    const Case cases[] = {
        {"Skill_AttackBooster", ratio(StatType::Atk), [](auto& d, float b, auto&) { return b + d[0]; }},
        {"Skill_AttackBooster_S", ratio(StatType::Atk), [](auto& d, float b, auto&) { return b + d[0]; }},
        {"Skill_AttackCycleUp", status(&RoboStatus::atk_spd_Precent), [](auto& d, float b, auto&) { return b + d[0] * 100; }},
        {"Skill_AttackCycleUp_S", status(&RoboStatus::atk_spd_Precent), [](auto& d, float b, auto&) { return b + d[0] * 100; }},
        {"Skill_CriticalMaster", ratio(StatType::Critical), [](auto& d, float b, auto&) { return b + d[0] * 100; }},
        {"Skill_CriticalMaster_S", ratio(StatType::Critical), [](auto& d, float b, auto&) { return b + d[0]; }},
        {"Skill_EvasionMaster", ratio(StatType::Evasion), [](auto& d, float b, auto&) { return b + d[0] * 100; }},
        {"Skill_HeadShot", status(&RoboStatus::HeadShotRatio), [](auto& d, float, auto&) { return d[0] * 100; }},
        {"Skill_HpBooster", ratio(StatType::Full_hp), [](auto& d, float b, auto&) { return b + d[0]; }},
        {"Skill_MultiShot", [](const RoboPlayer& r) { return r.weapon->multishotDmgRatio; },
         [](auto& d, float, auto&) { return std::max(0.0f, 1 - d[0]); }},
        {"Skill_HealingBooster", ratio(StatType::Recovery), [](auto& d, float b, auto&) { return b + d[0] * 100; }},
        {"Skill_HealingFever", status(&RoboStatus::healingFeverRatio), [](auto& d, float, auto&) { return d[0]; }},
        {"Skill_HealingPack", status(&RoboStatus::Hp),
         [](auto& d, float b, const RoboPlayer& r) {
             const RoboStatus& s = *r.Status;
             // The heal is a share of full HP, raised by the recovery option, plus the flat
             // Recovery stat, and the result is capped at full HP. With Full_hp 1000, b 500, d[0]
             // 0.1 and no recovery of either kind, the result is 600.
             return std::min(s.Full_hp, s.Recovery + b + (1 + RoboStatic::BattleOption_Recovery) * d[0] * s.Full_hp);
         }},
        {"Skill_Concentration", status(&RoboStatus::concentrationRatio), [](auto& d, float, auto&) { return d[0]; }},
        {"Skill_Berserker", status(&RoboStatus::berserkerRatio), [](auto& d, float, auto&) { return d[0]; }},
        {"Skill_SteamPack", status(&RoboStatus::SteamPackRatio), [](auto& d, float, auto&) { return d[0]; }},
    };
    ASSERT_EQ(std::size(cases), std::size(kStatSpells));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SkillInfo* row = registry.FindSkill(c.name);
        ASSERT_NE(row, nullptr);
        EXPECT_NE(row->Name_Entity, nullptr);
        EXPECT_NE(row->Desc_Entity, nullptr);
        std::vector<float> d;
        for (const SkillData& data : row->skill_Datas) d.push_back(data.data);
        // A new robot for each case, so that no earlier spell's change is part of the value read
        // before.
        RoboPlayer* robot = Robot();
        // Must come before AddSkill, since the expected change is measured from it.
        const float before = c.read(*robot);
        robot->skillCtrl->AddSkill(c.name);
        EXPECT_NEAR(c.read(*robot), c.expected(d, before, *robot), 1e-3f);
        // The healing pack is used up when taken, so it leaves no stack; each other spell stays
        // held as one.
        EXPECT_EQ(robot->skillCtrl->GetSkillCount(), std::string(c.name) == "Skill_HealingPack" ? 0 : 1);
        // Removed at once, not at the end of a frame, because no frames run between the cases.
        engine::DestroyImmediate(robot->sceneObject());
    }
    // Every row's data is read whole, and the healing pack's effect comes from the shipped bundle: the
    // fixture fails on anything else logged.
    EXPECT_FALSE(log.Contains("_Data 없음"));
}

}  // namespace
