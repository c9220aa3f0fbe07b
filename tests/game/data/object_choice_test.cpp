// How a layout entry turns into placed objects: random and in-turn choice among templates and monster
// records, the masked stage version, traps started with every position, monster records written into
// their monster, the boss choice that avoids used names, and every miss. Templates come from real
// bundles ("stage", "monster") and the built-in resources.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "game/battle/trap.h"
#include "game/data/stage_infos.h"
#include "game/framework/robo_resources.h"
#include "game/monsters/monster.h"
#include "support/bundle_fixture.h"
#include "table_fixtures.h"

namespace korvane_test {
namespace {

using namespace Infos;

// Stands in for the trap work: notes the positions it was started with.
class RecordingTrap : public Trap {
    KORVANE_COMPONENT(RecordingTrap, Trap)

public:
    // Copies the list and replaces the one before, so a test sees only the positions of the latest
    // start.
    void StartTrap(const std::vector<engine::Vector3>& positions) override { started = positions; }
    std::vector<engine::Vector3> started;
};

// Builds the JSON by joining strings without escaping, so names must hold no quotes or
// backslashes. An empty component leaves out the "components" key: "Rock" gives {"name": "Rock"},
// while "MeleeRush" with "Monster" also gets a components list holding one entry of that type.
std::string TemplateFile(const std::string& name, const std::string& component = "") {
    return R"({"name": ")" + name + R"(")" +
           (component.empty() ? "" : R"(, "components": [{"type": ")" + component + R"("}])") + "}";
}

class ObjectChoiceTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        engine::Engine::Get().Reset();
        // Must run before SetPaths below, which replaces all three paths. The order is that of
        // SetPaths' parameters, because TearDown hands them back by index.
        saved_ = {engine::Application::persistentDataPath(), engine::Application::temporaryCachePath(),
                  engine::Application::builtinResourcesPath()};
        // The template's own name differs from the bundle's "Column", so the name of the placed
        // object tells which of the two sources it came from.
        WriteFile(folder / "resources" / "MaskStage" / "Column.template.json", TemplateFile("Column_Masked"));
        engine::Application::SetPaths(folder / "data", folder / "cache", folder / "resources");
        engine::Resources::UnloadAll();
        // Keys carry the ".template.json" ending, which the layout entries leave out of their
        // paths. Column is the one template with a MaskStage component, and nothing here is called
        // Gone or Boss_Gone, which the miss cases rely on.
        RoboResources::SetBundle(
            "stage",
            MakeBundle({{"Prefabs/Stage/Rock.template.json", TemplateFile("Rock")},
                        {"Prefabs/Stage/Crate.template.json", TemplateFile("Crate")},
                        {"Prefabs/Stage/Column.template.json", TemplateFile("Column", "MaskStage")},
                        {"Prefabs/Trap/Spikes.template.json", TemplateFile("Spikes", "RecordingTrap")},
                        {"Models/Boss/Boss_A.template.json", TemplateFile("Boss_A")},
                        {"Models/Boss/Boss_B.template.json", TemplateFile("Boss_B")}},
                       "stage"));
        // NoBrain has no Monster component, so it can be placed but offers no monster to write a
        // record into.
        RoboResources::SetBundle(
            "monster",
            MakeBundle({{"Models/Monster/MeleeRush.template.json", TemplateFile("MeleeRush", "Monster")},
                        {"Models/Monster/NoBrain.template.json", TemplateFile("NoBrain")}},
                       "monster"));
        // The hook is static and the lambda captures this fixture, so it must not outlive the
        // test; TearDown empties it. Each call adds one line, such as "MeleeRush Hp 7 ->
        // MeleeRush".
        MonsterData::SetMonsterWork = [this](const MonsterData& record, Monster& monster) {
            applied.push_back(record.prototypeName + " Hp " + std::to_string(record.Hp) + " -> " +
                              monster.name());
        };
    }
    // Undoes SetUp: the hook goes first, then the bundles and resources are dropped, and the old
    // paths return before the engine and the base fixture are reset.
    void TearDown() override {
        MonsterData::SetMonsterWork = {};
        RoboResources::UnLoadAll();
        engine::Resources::UnloadAll();
        engine::Application::SetPaths(saved_[0], saved_[1], saved_[2]);
        engine::Engine::Get().Reset();
        TableTest::TearDown();
    }

    // Members are destroyed after TearDown has run, so the application paths no longer point into
    // this folder when it goes.
    TempFolder folder;
    std::vector<std::string> applied;

private:
    // Holds the data, cache and resources paths, in that order.
    std::vector<std::filesystem::path> saved_;
};

const char* const kRock = R"({"path": "Prefabs/Stage/Rock", "bundle": "stage"})";
const char* const kCrate = R"({"path": "Prefabs/Stage/Crate", "bundle": "stage"})";
const char* const kColumn = R"({"path": "Prefabs/Stage/Column", "bundle": "stage"})";
// Well formed, but the path has no file in the "stage" bundle, so it stands for a missing
// template.
const char* const kGone = R"({"path": "Prefabs/Stage/Gone", "bundle": "stage"})";

// Both candidates and pos are raw JSON pasted into the entry; empty candidates give an empty list.
// The two monster types put their candidates under "monsterOverrides" and the other types under
// "prefabs", so a case must pass records or template paths to suit its type.
std::string Entry(const std::string& type, const std::string& candidates,
                  const std::string& pos = "[[1, 0, 2]]") {
    const bool monster = type == "Monster" || type == "BossMonster";
    return R"({"name": "Entry", "type": ")" + type + R"(", "pos": )" + pos +
           R"(, "rotation": [0, 90, 0], ")" + (monster ? "monsterOverrides" : "prefabs") + R"(": [)" +
           candidates + "]}";
}

TEST_F(ObjectChoiceTest, EveryChoiceRuleAndMiss) {
    enum class Call { Random, InOrder };
    const struct {
        const char* what;
        std::string entry;
        Call call;
        int times;
        std::string placed;  // what each call placed, "-" for nothing; sorted and unique for Random
        const char* logged;  // a fragment of the error expected, or nullptr for none
    } cases[] = {
        {"one of several, drawn", Entry("Static", std::string(kRock) + ", " + kCrate), Call::Random, 40,
         "Crate Rock", nullptr},
        {"a missing template is never drawn", Entry("Static", std::string(kGone) + ", " + kRock),
         Call::Random, 20, "Rock", nullptr},
        {"no templates", Entry("Static", ""), Call::Random, 1, "-", "EntryPrefab NULL"},
        {"only missing templates", Entry("NPC", kGone), Call::Random, 1, "-", "EntryPrefab NULL"},
        {"a masked stage object comes from the resources", Entry("Static", kColumn), Call::Random, 1,
         "Column_Masked", nullptr},
        {"only stage objects are masked", Entry("NPC", kColumn), Call::Random, 1, "Column", nullptr},
        {"in turn, starting over", Entry("Static", std::string(kRock) + ", " + kCrate + ", " + kColumn),
         Call::InOrder, 5, "Rock Crate Column Rock Crate", nullptr},
        {"in turn, a missing template places nothing", Entry("Static", std::string(kRock) + ", " + kGone),
         Call::InOrder, 3, "Rock - Rock", "Static,EntryNULL"},
        {"in turn, no templates", Entry("Static", ""), Call::InOrder, 1, "-", nullptr},
        {"without a position the object stays where its template puts it", Entry("Static", kRock, "[]"),
         Call::Random, 1, "Rock", "Rock Entry"},
        {"a monster record places its prototype",
         Entry("Monster", R"({"prototypeName": "MeleeRush", "Hp": 7})"), Call::Random, 1, "MeleeRush",
         nullptr},
        {"only present records are drawn", Entry("BossMonster", R"(null, {"prototypeName": "MeleeRush"})"),
         Call::Random, 10, "MeleeRush", nullptr},
        {"no records", Entry("Monster", "null"), Call::Random, 1, "-", "EntryPrefab NULL"},
        {"a record whose prototype is not in the bundle", Entry("Monster", R"({"prototypeName": "Ghost"})"),
         Call::Random, 1, "-", "몬스터 데이터 Prototype Null -> Ghost"},
        {"a prototype without a monster", Entry("Monster", R"({"prototypeName": "NoBrain"})"), Call::Random,
         1, "NoBrain", "has no monster"},
        {"records in turn", Entry("Monster", R"({"prototypeName": "MeleeRush"}, null)"), Call::InOrder, 3,
         "MeleeRush - MeleeRush", "Monster,EntryNULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Seeding again for each case keeps its draws independent of the cases before it, so rows
        // can be added or moved without changing the others.
        engine::Random::Game().Seed(5);
        // Cleared before the table is loaded, so errors from loading count too, and an error from
        // an earlier case can't satisfy or spoil this one. The applied list is not cleared, which
        // the check after the loop depends on.
        log.Clear();
        auto entry = LoadTable<ObjectInfo>(c.entry, c.what);
        std::vector<std::string> placed;
        std::set<std::string> drawn;
        for (int i = 0; i < c.times; ++i) {
            engine::SceneObject* object =
                c.call == Call::Random ? entry->GetRandomObject() : entry->GetInOrderObject();
            // A miss is kept as "-" so that it holds its place in the sequence: Rock followed by a
            // missing template gives "Rock - Rock" over three calls.
            placed.push_back(object ? object->name() : "-");
            drawn.insert(placed.back());
            // An entry without positions has nothing to compare with. The search relies on the
            // exact spacing that Entry writes, so a change to that text must be made here as well.
            if (object && c.entry.find("\"pos\": []") == std::string::npos) {
                EXPECT_EQ(object->transform()->localPosition(), engine::Vector3(1, 0, 2));
                EXPECT_NEAR(object->transform()->localEulerAngles().y, 90.0f, 1e-3f);
            }
        }
        std::string shown;
        // The order of random draws is not part of the expectation, so the calls are replaced by
        // the sorted set of names: 40 draws from Rock and Crate become "Crate Rock". Both must
        // turn up, and a template that should never be drawn would show as an extra name.
        if (c.call == Call::Random) placed.assign(drawn.begin(), drawn.end());
        for (const std::string& p : placed) shown += (shown.empty() ? "" : " ") + p;
        EXPECT_EQ(shown, c.placed);
        // With a fragment given, one matching error is enough and others are tolerated. Without
        // one, a single error of any kind fails the case.
        if (c.logged) {
            EXPECT_TRUE(Logged(engine::LogLevel::Error, c.logged)) << c.logged;
        } else {
            EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
        }
    }
    // The record's numbers went into the monster it placed (the monster work's part, a double here).
    ASSERT_FALSE(applied.empty());
    // The first case that places a monster is the record with Hp 7, since the rows above it use
    // only Static and NPC entries. Putting another monster case before it would change the front
    // element.
    EXPECT_EQ(applied.front(), "MeleeRush Hp 7 -> MeleeRush");
}

TEST_F(ObjectChoiceTest, ATrapIsStartedWithEveryPosition) {
    auto entry = LoadTable<ObjectInfo>(
        Entry("Trap", R"({"path": "Prefabs/Trap/Spikes", "bundle": "stage"})", "[[1, 0, 2], [3, 0, 4]]"));
    // The entry has two positions but one object is placed, at the first of them; the whole list
    // goes to the trap's StartTrap.
    engine::SceneObject* object = entry->GetRandomObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->transform()->localPosition(), engine::Vector3(1, 0, 2));
    ASSERT_NE(object->GetComponent<RecordingTrap>(), nullptr);
    EXPECT_EQ(object->GetComponent<RecordingTrap>()->started,
              (std::vector<engine::Vector3>{{1, 0, 2}, {3, 0, 4}}));
}

TEST_F(ObjectChoiceTest, TheBossChoiceAvoidsUsedNamesUntilNoneIsLeft) {
    // Boss_Gone is not in the bundle, so it must never be chosen, even when both other names are
    // used.
    auto entry = LoadTable<ObjectInfo>(Entry(
        "Static",
        R"({"path": "Models/Boss/Boss_A", "bundle": "stage"}, {"path": "Models/Boss/Boss_B", "bundle": "stage"},
                     {"path": "Models/Boss/Boss_Gone", "bundle": "stage"})"));
    // When listGiven is false the call gets a null pointer and used is ignored. A null list and an
    // empty one both leave the two bosses open to choice, but only the null one is expected to
    // raise refresh. With both names used, the choice starts over from both and refresh is raised
    // too.
    const struct {
        std::vector<std::string> used;
        bool listGiven;
        std::set<std::string> chosen;
        bool refresh;
    } cases[] = {
        {{"Boss_A"}, true, {"Boss_B"}, false},
        {{}, true, {"Boss_A", "Boss_B"}, false},
        {{"Boss_A", "Boss_B"}, true, {"Boss_A", "Boss_B"}, true},
        {{}, false, {"Boss_A", "Boss_B"}, true},
        {{"boss_a"}, true, {"Boss_A", "Boss_B"}, false},  // names compare exactly
    };
    for (const auto& c : cases) {
        std::set<std::string> chosen;
        // Declared outside the draw loop and passed by reference to each call, so the check below
        // sees what is left after the thirtieth.
        bool refresh = false;
        for (int i = 0; i < 30; ++i) {
            const engine::TemplateAsset* boss =
                entry->GetRandomPrefab_Boss(c.listGiven ? &c.used : nullptr, refresh);
            ASSERT_NE(boss, nullptr);
            chosen.insert(boss->name());
        }
        // The sets must be equal, so where two bosses are allowed both have to appear within the
        // 30 draws. For an even draw the chance of missing one is about 1 in 500 million.
        EXPECT_EQ(chosen, c.chosen) << ::testing::PrintToString(c.used);
        EXPECT_EQ(refresh, c.refresh) << ::testing::PrintToString(c.used);
    }
    // Built directly instead of from JSON, so it has no templates at all: the result is null and
    // an error is logged.
    ObjectInfo none("Boss", ObjectType::BossMonster);
    bool refresh = false;
    EXPECT_EQ(none.GetRandomPrefab_Boss(nullptr, refresh), nullptr);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "BossPrefab BOSS NULL"));
}

}  // namespace
}  // namespace korvane_test
