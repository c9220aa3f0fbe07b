#pragma once
// Monsters against the robot a battle builds (robot_content_fixture.h), in play under a battle driver that
// writes down the drops, with the shipped bundles "monster", "stage" and "chapter1": monsters come from
// chapter 1's layouts, placed by the layout's own entry in the walled arena of the layout's size, as the
// stage loader places them.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/template.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "game/data/stage_infos.h"
#include "game/monsters/monster.h"
#include "game/monsters/monster_fixture.h"
#include "game/robot/robo_status.h"
#include "game/robot/robot_content_fixture.h"

namespace korvane_test {

class FightSceneTest : public RobotContentTest {
protected:
    Managers::PlayManager* MakeDriver() override {
        battle = engine::SceneObject::Create(Managers::PlayManager::StaticType().name)->AddComponent<DropBattle>();
        return battle;
    }
    void SetUp() override {
        RobotContentTest::SetUp();
        for (const char* bundle : {"monster", "stage", "chapter1"})
            RoboResources::SetBundle(bundle, OpenShippedBundle(bundle));
        battle->battleUIparent = engine::SceneObject::Create("BattleUIParent")->transform();
        battle->bulletParent = engine::SceneObject::Create("BulletParent")->transform();
        battle->monsterParent = engine::SceneObject::Create("MonsterParent")->transform();
        robot = RoboPlayer::Create(nullptr, nullptr);
        ASSERT_NE(robot, nullptr);
        robot->play = true;
        robot->Status->Evasion = 0;  // every hit lands
        battle->RoboPlayer = robot;
        ForgetSkillRowsNotBuilt();
        engine::Random::Game().Seed(40);
        Frames(60);  // the robot's spawn
    }
    void TearDown() override {
        if (arena_) engine::Destroy(arena_.get());
        RobotContentTest::TearDown();
    }

    // The first entry of chapter 1's layouts (or of the named one) that places `prototype` and nothing
    // else, placed by the entry in the arena of its layout's size; the robot stands at `robotAt`.
    Monster* PlaceFromChapterOne(const std::string& prototype, const engine::Vector3& robotAt,
                                 const std::string& layout = "") {
        for (Infos::StageInfo* stage : RoboResources::LoadAll<Infos::StageInfo>("Datas/Chapter1", "chapter1")) {
            if (!layout.empty() && stage->name() != layout) continue;
            std::vector<Infos::ObjectInfo*> entries;
            if (auto* base = stage->Get<Infos::BaseStageInfo>())
                for (Infos::ObjectInfo& o : base->infos) entries.push_back(&o);
            if (auto* waves = stage->Get<Infos::WaveStageInfo>())
                for (Infos::WaveInfo& w : waves->waveInfos)
                    for (Infos::ObjectInfo& o : w.infos) entries.push_back(&o);
            for (Infos::ObjectInfo* entry : entries) {
                bool only = !entry->monsterOverrides.empty();
                for (const auto& record : entry->monsterOverrides)
                    only = only && record && record->prototypeName == prototype;
                if (!only) continue;
                if (!Arena(*stage)) return nullptr;
                robot->transform()->SetPosition(robotAt);
                engine::SceneObject* placed = entry->GetInOrderObject();
                return placed ? placed->GetComponent<Monster>() : nullptr;
            }
        }
        ADD_FAILURE() << "no layout of chapter 1 places " << prototype << " alone";
        return nullptr;
    }
    // A kind's shipped template at a point, under the battle's monster parent, before its first frame.
    template <class Kind>
    Kind* FromTemplate(const std::string& kind, const engine::Vector3& at) {
        auto* prototype = RoboResources::Load<engine::TemplateAsset>("Models/Monster/" + kind, "monster");
        EXPECT_NE(prototype, nullptr) << kind;
        if (!prototype) return nullptr;
        engine::SceneObject* o = engine::Instantiate(prototype->get(), battle->monsterParent.get());
        o->transform()->SetPosition(at);
        return o->GetComponent<Kind>();
    }
    // Hits the monster as the robot's bullets do until it dies; whether it did within the hits.
    static bool KillByHits(engine::Ref<Monster> monster, float damage = 100, int maxHits = 200) {
        for (int i = 0; i < maxHits && monster && !monster->destroyed; ++i) {
            monster->SetHit(MonsterTest::Record(damage, Infos::ObjectType::Player));
            Frames(2);
        }
        return monster && monster->destroyed;
    }
    static float RunUntil(const std::function<bool()>& done, float maxSeconds) {
        return MonsterTest::RunUntil(done, maxSeconds);
    }

    DropBattle* battle = nullptr;
    RoboPlayer* robot = nullptr;

    // Chapter 1's walled arena of a size ("S", "M", "L", ...), in place of the one before.
    bool Arena(const std::string& scale) {
        auto* arena =
            RoboResources::Load<engine::TemplateAsset>("Prefabs/Stage/Chapter1_BG_Stage_A_" + scale, "stage");
        EXPECT_NE(arena, nullptr) << scale;
        if (!arena) return false;
        if (arena_) engine::Destroy(arena_.get());
        arena_ = engine::Instantiate(arena->get());
        Frames(1);
        return true;
    }

private:
    bool Arena(const Infos::StageInfo& stage) { return Arena(std::string(Infos::NameOf(stage.stageScale))); }
    engine::Ref<engine::SceneObject> arena_;
};

}  // namespace korvane_test
