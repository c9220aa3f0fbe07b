#pragma once
// A battle scene for the driver: the driver with its six parents, a camera, doubles for the robot and the
// monsters (built in their own areas), hook doubles that write down what the driver asks of screens, and
// the bundles "stage" (arenas of every size) and "chapter1" (layouts) packed in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "game/account/fresh_player_info.h"
#include "game/account/player_info.h"
#include "game/battle/play_manager.h"
#include "game/battle/stage_gate.h"
#include "game/battle/stage_gold_event.h"
#include "game/battle/stage_setter.h"
#include "game/framework/robo_resources.h"
#include "game/monsters/monster.h"
#include "game/monsters/ranged_monster.h"
#include "game/robot/robo_status.h"
#include "support/bundle_fixture.h"
#include "support/engine_fixture.h"

namespace battle_fixture {

// The robot as far as the driver sees it: its animation states are set by the test, its moves, shots,
// deaths and revives written down.
class DriverRobot : public RoboPlayer {
    KORVANE_COMPONENT(DriverRobot, RoboPlayer)

public:
    std::string state;  // the animation state the test puts it in
    // Holds triggers, deaths, revives and skill checks in the order they came. Moves, shots and
    // placements go to separate lists, so their order relative to these entries is not kept.
    std::vector<std::string> calls;
    std::vector<engine::Vector2> moves;
    std::vector<engine::Vector2> shots;
    std::vector<engine::Vector3> placed;

    bool GetAniState(const std::string& stateName) override { return state == stateName; }
    // A trigger is written down but does not change state. A test that wants the driver to see the
    // matching animation has to set state itself.
    void SetAniState(const std::string& triggerName) override { calls.push_back("Ani " + triggerName); }
    void Move(const engine::Vector2& direction) override { moves.push_back(direction); }
    // No bullet is created and the first argument is ignored; the direction is what a test can
    // check.
    void FireBullet(engine::Transform*, const engine::Vector2& direction) override { shots.push_back(direction); }
    // The state changes at once, so GetAniState("Die") is true on the very next query with no
    // animation to wait for. The destroyed flag is left as it was.
    void Die() override {
        calls.push_back("Die");
        state = "Die";
    }
    // Clears destroyed, so a test that set the flag gets a living robot back. The state stays
    // "Revive" until the test or another call changes it, as nothing here plays the animation to
    // its end.
    void Revive() override {
        calls.push_back("Revive");
        destroyed = false;
        state = "Revive";
    }
    void ResetPosition(const engine::Vector3& pos) override { placed.push_back(pos); }
    void CheckPilotSkill() override { calls.push_back("CheckPilotSkill"); }
    // std::to_string writes a float with six decimals, so a ratio of 0.5 is recorded as "cwal
    // 0.500000".
    void Option_Start_cwal_Routine(float rato) override { calls.push_back("cwal " + std::to_string(rato)); }
};

// A monster that dies the way the monster work's death routine counts: the kill on the driver, then
// MonsterDieCheck.
class DriverMonster : public Monster {
    KORVANE_COMPONENT(DriverMonster, Monster)

public:
    std::vector<std::pair<float, float>> hardRatios;
    // The ratios are noted as attack first, then HP, and are not applied, so the monster's own
    // values stay unchanged by this call.
    void SetHardModeRatios(float atkRatio, float hpRatio) override { hardRatios.push_back({atkRatio, hpRatio}); }
    // The order matters: the monster is marked destroyed and counted before MonsterDieCheck runs,
    // so the driver's check already sees both. A driver must exist, because the pointer from
    // GetManager is used without a test for null.
    void Kill() {
        destroyed = true;
        Managers::PlayManager* driver = Managers::PlayManager::GetManager();
        if (BossMonster)
            driver->KillBossCount += 1;
        else
            driver->KillMonsterCount += 1;
        driver->MonsterDieCheck(BossMonster);
    }
};

// Lets layouts contain a monster that is a RangedMonster by type. It declares no Kill of its own,
// so tests that count deaths through Kill use DriverMonster.
class DriverRangedMonster : public RangedMonster {
    KORVANE_COMPONENT(DriverRangedMonster, RangedMonster)

public:
    // The templates in these helpers give no bullet speed for this type, so the constructor
    // supplies one.
    DriverRangedMonster() { bulletSpeed = 10; }
    // Only the monster base's set-up: the driver's tests need no clip, bullet or state loop of a shooter.
    void OnStart() override { Monster::OnStart(); }
};

// An arena template of that size (x from −halfX to halfX, z from 0 to depth): floor, side walls, the
// gate in the far wall, every anchor of the stage setter and the four gold-event anchors at the corners.
inline std::string ArenaJson(const std::string& name, float halfX, float depth, const char* scale) {
    // One quad serves as the pattern for both gate numbers; the copy below differs in its name
    // alone.
    engine::Json digit = {{"name", "Digit"},
                          {"components", {{{"type", "MeshRenderer"}, {"mesh", "Quad"}, {"materials", {{{"shader", "Unlit"}}}}}}}};
    // The gate refers to its numbers by path, "Gate/Digit" and "Gate/OpenDigit", so the two
    // children need different names.
    engine::Json openDigit = digit;
    openDigit["name"] = "OpenDigit";
    // The components name their targets by child path, so renaming a child means changing the
    // reference too; "." stands for the arena object itself, which carries the StageGoldEvent.
    // With halfX 6 and depth 16 the floor box is 12 by 1 by 16 and centred at (0, -0.5, 8), which
    // puts its top at y = 0. WallLeft is one unit thick and centred at x = -6.5, so its inner face
    // lies at -6, flush with the floor's edge. The gate stands at z = 16 and the player's point at
    // z = 1.
    engine::Json arena = {
        {"name", name},
        {"components",
         {{{"type", "StageSetter"},
           {"chapter", 1},
           {"gate", "Gate"},
           {"npcPoint", "NpcPoint"},
           {"playerPoint", "PlayerPoint"},
           {"stageScale", scale},
           {"goldEvent", "."},
           {"cameraMaxX", "CameraMaxX"},
           {"cameraMaxZ", "CameraMaxZ"},
           {"cameraMinZ", "CameraMinZ"}},
          {{"type", "StageGoldEvent"}, {"positions", {"MinX", "MaxX", "MinZ", "MaxZ"}}}}},
        {"children",
         {{{"name", "Floor"},
           {"layer", "Default"},
           {"position", {0, -0.5, depth / 2}},
           {"components", {{{"type", "BoxCollider"}, {"size", {halfX * 2, 1, depth}}}}}},
          {{"name", "WallLeft"},
           {"tag", "Wall"},
           {"layer", "Wall"},
           {"position", {-halfX - 0.5f, 1, depth / 2}},
           {"components", {{{"type", "BoxCollider"}, {"size", {1, 2, depth}}}}}},
          {{"name", "Gate"},
           {"position", {0, 0, depth}},
           {"components",
            {{{"type", "StageGate"}, {"close_number1", "Gate/Digit"}, {"open_number1", "Gate/OpenDigit"}},
             {{"type", "BoxCollider"}, {"size", {2, 2, 1}}, {"isTrigger", true}}}},
           {"children", {digit, openDigit}}},
          {{"name", "NpcPoint"}, {"position", {0, 0, depth / 2}}},
          {{"name", "PlayerPoint"}, {"position", {0, 0, 1}}},
          {{"name", "CameraMaxX"}, {"position", {halfX, 0, 0}}},
          {{"name", "CameraMaxZ"}, {"position", {0, 0, depth}}},
          {{"name", "CameraMinZ"}, {"position", {0, 0, 0}}},
          {{"name", "MinX"}, {"position", {-halfX, 0, 0}}},
          {{"name", "MaxX"}, {"position", {halfX, 0, depth}}},
          {{"name", "MinZ"}, {"position", {-halfX, 0, 0}}},
          {{"name", "MaxZ"}, {"position", {halfX, 0, depth}}}}}};
    return arena.dump();
}

// Chapter 1's monsters and its operator as bundles "monster" and "npc" of doubles: each monster a body of
// 1000 HP that stands still (a boss keeps its template's full HP), so a stage's gate stays closed.
inline void UseStandInMonsters() {
    // Builds the template text for one monster. The kinds differ in name and in the component that
    // drives them; tag, HP and collider are shared.
    const auto body = [](const std::string& name, const char* component) {
        return engine::Json{{"name", name},
                            {"tag", "Monsters"},
                            {"components", {{{"type", component}, {"fullHp", 1000}}, {{"type", "CapsuleCollider"}}}}}
            .dump();
    };
    // Maps the path in the bundle to the template text. The file name and the template's own name
    // both come from kind, so they cannot drift apart.
    std::map<std::string, std::string> monsters;
    for (const char* kind : {"MeleeTracking", "MeleeRush", "MeleeBanzai", "MeleeJumping", "MeleeFly", "Boss_TvGuygun",
                             "Boss_SwordBot", "HealingHeartDrone"})
        monsters[std::string("Models/Monster/") + kind + ".template.json"] = body(kind, "DriverMonster");
    // These two kinds get the ranged double, so code that looks for a RangedMonster finds one on
    // them.
    for (const char* kind : {"RangedBasic", "RangedFixed"})
        monsters[std::string("Models/Monster/") + kind + ".template.json"] = body(kind, "DriverRangedMonster");
    // This is the bundle name SetUp already uses for Walker and Shooter, and the map here holds
    // neither of them. Layouts used with this bundle should name the kinds listed above.
    RoboResources::SetBundle("monster", korvane_test::MakeBundle(monsters, "monster"));
    RoboResources::SetBundle(
        "npc", korvane_test::MakeBundle({{"Models/Npc/Npc_Operator_1.template.json",
                                          R"({"name": "Npc_Operator_1", "components": [{"type": "Npc", "myType": 3}]})"}},
                                        "npc"));
}

// A layout record: its type, scale and stage range, with monsters (templates of the "monster" bundle).
struct Layout {
    // The defaults cover the common case: an empty stage of scale "S" stored as a BaseStageInfo.
    // Layout("a", type, 1, 5) is therefore enough for a layout without monsters that covers stages
    // 1 to 5.
    Layout(std::string layoutName, const char* stageType, int from, int to, std::vector<std::string> monsterKinds = {},
           const char* stageScale = "S", const char* recordType = "BaseStageInfo")
        : name(std::move(layoutName)), type(stageType), min(from), max(to), monsters(std::move(monsterKinds)),
          scale(stageScale), record(recordType) {}
    std::string name;
    // type, scale and record are kept as bare pointers while name and monsters are owned copies.
    // Pass string literals, or text that outlives the Layout.
    const char* type;
    int min;
    int max;
    std::vector<std::string> monsters;  // template names
    const char* scale;
    const char* record;
};

inline std::string LayoutJson(const Layout& layout) {
    // Starting from array() matters for a layout without monsters: it is written as [], where a
    // default-constructed value would be written as null.
    engine::Json infos = engine::Json::array();
    int i = 0;
    for (const std::string& monster : layout.monsters) {
        // Names and positions follow the index, so no two monsters of a list share a spot. Each
        // one stands one unit further in x and z: the first at (-2, 0, 8), the third at (0, 0,
        // 10).
        infos.push_back({{"name", "Monster_" + std::to_string(i)},
                         {"type", "Monster"},
                         {"pos", {{-2.0 + i, 0, 8.0 + i}}},
                         {"monsterOverrides", {{{"prototypeName", monster}}}}});
        ++i;
    }
    engine::Json fields = {{"stageType", layout.type},
                           {"stageScale", layout.scale},
                           {"min", layout.min},
                           {"max", layout.max}};
    // A wave record gets the same monster list twice, as waves 0 and 1, so a layout with three
    // names describes six monsters in all. Other records carry the list once, under "infos".
    if (std::string(layout.record) == "WaveStageInfo")
        fields["waveInfos"] = {{{"waveNumber", 0}, {"infos", infos}}, {{"waveNumber", 1}, {"infos", infos}}};
    else
        fields["infos"] = infos;
    return engine::Json{{"record", layout.record}, {"fields", fields}}.dump();
}

// The driver with its clear routines written down (the stage-clear work builds them).
class RecordingDriver : public Managers::PlayManager {
    KORVANE_COMPONENT(RecordingDriver, Managers::PlayManager)

public:
    // One record type serves both clear routines, and kind tells them apart. A "stage" entry fills
    // items and stageIDX and leaves the maps empty; a "wave" entry fills the three maps and leaves
    // the other two at no value and 0.
    struct ClearStart {
        std::string kind;
        // The optional is kept as it was passed, so a test can tell a clear without an item list
        // from one with an empty list.
        std::optional<std::vector<Infos::ItemID>> items;
        int stageIDX = 0;
        std::map<int, std::vector<Infos::ItemID>> waveItems;
        std::map<int, int> waveSkills;
        std::map<int, int> waveHearts;
    };
    std::vector<ClearStart> clears;
    // With watchDrops the drop entry points only write down what they were asked ("item 12 at (x, z)").
    bool watchDrops = false;
    std::vector<std::string> drops;

    void DropItem(const engine::Vector3& at, Infos::ItemID id) override {
        // The qualified call runs the driver's own drop code; an unqualified one would come
        // straight back to this override and never end. The two functions below follow the same
        // pattern.
        if (!watchDrops) return PlayManager::DropItem(at, id);
        drops.push_back("item " + std::to_string(static_cast<int>(id)) + At(at));
    }
    void DropSkill(const engine::Vector3& at) override {
        if (!watchDrops) return PlayManager::DropSkill(at);
        drops.push_back("skill" + At(at));
    }
    void DropHealingHearts(int count, const engine::Vector3& at, int hp, bool immediately) override {
        if (!watchDrops) return PlayManager::DropHealingHearts(count, at, hp, immediately);
        // The text holds the count, HP and place. The immediately flag is not recorded, so a test
        // cannot check it through this list.
        drops.push_back(std::to_string(count) + " hearts of " + std::to_string(hp) + At(at));
    }
    static std::string At(const engine::Vector3& at) {
        // The cast cuts towards zero and the height is left out: a drop at (2.7, 1, -0.5) is
        // written as " at (2, 0)". Positions less than a unit apart can therefore read the same.
        return " at (" + std::to_string(static_cast<int>(at.x)) + ", " + std::to_string(static_cast<int>(at.z)) + ")";
    }

    // The co_return makes this a coroutine that finishes without waiting for anything. It takes
    // the place of the real clear sequence, so whatever that sequence would do next does not
    // happen in these tests.
    engine::Routine ClearStageRoutine(std::optional<std::vector<Infos::ItemID>> dropItemIDs, int stageIDX) override {
        clears.push_back({"stage", dropItemIDs, stageIDX, {}, {}, {}});
        co_return;
    }
    engine::Routine ClearWaveRoutine(std::map<int, std::vector<Infos::ItemID>> items, std::map<int, int> skills,
                                     std::map<int, int> hearts) override {
        clears.push_back({"wave", std::nullopt, 0, items, skills, hearts});
        co_return;
    }
};

class BattleTest : public korvane_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Player data and loaded resources outlive a single test, so both are cleared before
        // anything new is registered.
        korvane_test::ForgetPlayerInfo();
        RoboResources::UnLoadAll();
        // A fixed seed makes draws from the game's generator repeat from run to run. A change in
        // the number or order of draws can still change what a test sees.
        engine::Random::Game().Seed(7);
        RegisterArenas({"S", "M", "L", "XL"});
        RoboResources::SetBundle(
            "monster",
            korvane_test::MakeBundle(
                {{"Models/Monster/Walker.template.json",
                  R"({"name": "Walker", "tag": "Monsters", "components": [{"type": "DriverMonster"},
                     {"type": "CapsuleCollider"}]})"},
                 {"Models/Monster/Shooter.template.json",
                  R"({"name": "Shooter", "tag": "Monsters", "components": [{"type": "DriverRangedMonster"},
                     {"type": "CapsuleCollider"}]})"}},
                "monster"));
        engine::SceneObject* camera = engine::SceneObject::Create("Main Camera");
        camera->SetTag("MainCamera");
        camera->transform()->SetLocalPosition({0, 12, -8});
        auto* lens = camera->AddComponent<engine::Camera>();
        lens->SetOrthographic(true);
        lens->SetOrthographicSize(8);
        // The names double as map keys, so the lookups below must use exactly these spellings;
        // operator[] would quietly add a null entry for any other.
        for (const char* parent : {"Stage", "Monsters", "Items", "Bullets", "BattleUI", "HpBars"})
            parents[parent] = engine::SceneObject::Create(parent)->transform();
        // The driver has to exist before InstallHookDoubles is called, since that function writes
        // through this pointer.
        driver = engine::SceneObject::Create("PlayManager")->AddComponent<RecordingDriver>();
        driver->stageParent = parents["Stage"];
        driver->monsterParent = parents["Monsters"];
        driver->itemParent = parents["Items"];
        driver->bulletParent = parents["Bullets"];
        driver->battleUIparent = parents["BattleUI"];
        driver->battleHpBarParent = parents["HpBars"];
        InstallHookDoubles();
    }

    void TearDown() override {
        // The time scale is global. A test may end while it is changed, and the next one would
        // then run at the wrong speed.
        engine::Time::SetTimeScale(1);
        EngineTest::TearDown();
        RoboResources::UnLoadAll();
        korvane_test::ForgetPlayerInfo();
    }

    // The "stage" bundle with the arenas of the given scales for chapter 1.
    void RegisterArenas(const std::vector<std::string>& scales) {
        // The pairs are half the width and the depth, so "S" is 12 wide and 16 deep, and "XL" is
        // 18 wide and 28 deep. A scale missing from this table makes at() throw below.
        const std::map<std::string, std::pair<float, float>> floors = {
            {"S", {6, 16}}, {"M", {7, 20}}, {"L", {8, 24}}, {"XL", {9, 28}}};
        std::map<std::string, std::string> files;
        for (const std::string& scale : scales) {
            const std::string name = "Chapter1_BG_Stage_A_" + scale;
            files["Prefabs/Stage/" + name + ".template.json"] =
                ArenaJson(name, floors.at(scale).first, floors.at(scale).second, scale.c_str());
        }
        // Keeps the bundle from being empty when the list of scales is empty, so a test can have a
        // valid "stage" bundle that contains no arena.
        files["Prefabs/Stage/Placeholder.template.json"] = R"({"name": "Placeholder"})";
        RoboResources::SetBundle("stage", korvane_test::MakeBundle(files, "stage"));
    }

    // The bundle "chapter1" with those layouts; a bundle lists its records by path, so the driver sees
    // them in the order of their names.
    void RegisterLayouts(const std::vector<Layout>& layouts) {
        // The map sorts by path as text, so "L10" comes before "L2"; pad numbers if the order
        // matters. Two layouts with the same name share a path, and the later one replaces the
        // earlier.
        std::map<std::string, std::string> files;
        for (const Layout& layout : layouts) files["Datas/Chapter1/" + layout.name + ".json"] = LayoutJson(layout);
        RoboResources::SetBundle("chapter1", korvane_test::MakeBundle(files, "chapter1"));
    }

    // The bundle "dropitem": every pick-up template as the game ships them, a DropItem with its trigger and
    // its jump (items and parts with a sprite), each its own template name.
    static void RegisterDropItems() {
        std::map<std::string, std::string> files;
        for (const char* name : {"RCoin", "Coin", "Skill", "Item_Drop_Healing_1", "Item_Drop_1",
                                 "Item_Drop_Parts_Normal", "Item_Drop_Parts_High", "Item_Drop_Parts_Rare",
                                 "Item_Drop_Parts_Epic", "Item_Drop_Parts_Legend", "Item_Drop_Weapon_1"}) {
            // rfind with position 0 tests for a prefix. "Item_Drop_Weapon_1" gets a sprite, "Coin"
            // does not, and the healing item is excluded by name although it has the prefix.
            const bool sprite = std::string(name).rfind("Item_Drop", 0) == 0 && std::string(name) != "Item_Drop_Healing_1";
            engine::Json components = {{{"type", "DropItem"}, {"motion", "."}},
                                       {{"type", "SphereCollider"}, {"radius", 0.5}, {"isTrigger", true}},
                                       {{"type", "Motion"}}};
            if (sprite) {
                components.push_back({{"type", "SpriteRenderer"}});
                // Index 0 is the DropItem component, so it must stay first in the list above. The
                // "." refers to the object itself, where the SpriteRenderer has just been added.
                components[0]["sprtieRenderer"] = ".";
            }
            files[std::string("Prefabs/DropItem/") + name + ".template.json"] =
                engine::Json{{"name", name}, {"components", components}}.dump();
        }
        RoboResources::SetBundle("dropitem", korvane_test::MakeBundle(files, "dropitem"));
    }

    // The robot the run creates; the test keeps its double.
    DriverRobot* MakeRobot() {
        // A test may call this before the run starts in order to prepare the robot; the
        // CreateRobot hook then returns that one. Calling it a second time creates another robot
        // and moves the pointer to it.
        robot = engine::SceneObject::Create("Robot")->AddComponent<DriverRobot>();
        // release() gives up the first owner's claim, so the shared_ptr becomes the sole owner and
        // frees the status exactly once.
        robot->Status = std::shared_ptr<RoboStatus>(RoboStatus::Create(nullptr, nullptr, nullptr).release());
        return robot;
    }

    void InstallHookDoubles() {
        // This must be a reference: the assignments below would otherwise fill a copy and leave
        // the driver's hooks untouched. The lambdas capture this, so they must not be called after
        // the fixture is gone.
        Managers::PlayManager::Hooks& h = driver->hooks;
        h.CreateRobot = [this](engine::Transform*, const engine::Vector3&) -> RoboPlayer* {
            calls.push_back("CreateRobot");
            // The request is logged each time, but an existing robot is handed out again instead
            // of being replaced.
            return robot ? robot : MakeRobot();
        };
        h.SetHudText = [this](const std::string& text, const std::optional<std::string>& value) {
            // The map holds just the latest value for each key, with "(hidden)" standing for a
            // call without a value. Earlier values are lost, unlike the entries in calls.
            hud[text] = value.value_or("(hidden)");
        };
        h.ShowHudGroup = [this](const std::string& group, bool shown) { hud[group] = shown ? "shown" : "hidden"; };
        h.SetSliderTrigger = [this](const std::string& trigger) { calls.push_back("Slider " + trigger); };
        h.CreateBattleEvent = [this](engine::Transform*, UIBattleEvent::EventType type, RoboPlayer*,
                                     Managers::PlayManager::Action after) {
            calls.push_back("Event " + std::to_string(static_cast<int>(type)));
            // The follow-up is stored and not run, so the battle stays at the event until the test
            // calls eventClose.
            eventClose = std::move(after);
        };
        h.CreateBattleFade = [this](Managers::PlayManager::Action after, bool allClear) {
            calls.push_back(std::string("Fade ") + (allClear ? "clear" : "lost"));
            // The fade takes no time: its follow-up runs inside this call, after the entry is
            // written. "Fade" therefore comes before anything the follow-up logs. An empty action
            // is skipped, as calling it would throw.
            if (after) after();
        };
        h.CreateRewardPanel = [this](int chapter, int stage, Managers::PlayType mode, bool allClear) {
            // For chapter 1, stage 5, a mode whose value is 0 and a clear, the entry reads "Result
            // 1 5 0 clear".
            calls.push_back("Result " + std::to_string(chapter) + " " + std::to_string(stage) + " " +
                            std::to_string(static_cast<int>(mode)) + (allClear ? " clear" : " lost"));
        };
        h.CreateTimerPopUp = [this](Managers::PlayManager::Action ok, Managers::PlayManager::Action cancel) {
            calls.push_back("RevivePopUp");
            // Both answers are kept, and the test plays the player by calling one of them. No
            // timer runs here, so the pop-up does not close by itself.
            popUpOk = std::move(ok);
            popUpCancel = std::move(cancel);
        };
        h.SetRayCast = [this](bool on) { calls.push_back(on ? "RayCast on" : "RayCast off"); };
        // The stick is read at the moment of the call, so a test can change its direction between
        // frames without installing the hook again.
        h.JoystickVector = [this] { return stick; };
        h.AddSkill = [this](RoboPlayer&, const std::string& name) { skills.push_back(name); };
        h.AddDropSkill = [this](RoboPlayer&, const std::string& name) { offers.push_back(name); };
        h.ReleaseSkill = [this](RoboPlayer&, const std::string& name) { calls.push_back("Release " + name); };
        h.CreateSupplyJackie = [this](engine::Transform*) { calls.push_back("SupplyPlane"); };
    }

    // Counts whole entries, not prefixes: "Fade" alone finds nothing, while "Fade lost" does.
    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

    engine::SceneObject* Arena() const {
        // Returns the first child under the stage parent, or null while there is none. at() is
        // used because operator[] on a map is not available in a const function.
        return parents.at("Stage")->childCount() > 0 ? parents.at("Stage")->GetChild(0)->sceneObject() : nullptr;
    }

    std::map<std::string, engine::Transform*> parents;
    RecordingDriver* driver = nullptr;
    DriverRobot* robot = nullptr;
    engine::Vector2 stick;
    std::vector<std::string> calls;
    std::map<std::string, std::string> hud;
    std::vector<std::string> skills;
    std::vector<std::string> offers;
    // These actions are empty until the matching hook has been called, and calling an empty
    // std::function throws, so a test should first make sure the event or pop-up was requested.
    Managers::PlayManager::Action eventClose;
    Managers::PlayManager::Action popUpOk;
    Managers::PlayManager::Action popUpCancel;
    // As a member it exists before SetUp runs, so messages logged while the scene is being built
    // can be checked too.
    engine::LogCapture log;
};

}  // namespace battle_fixture
