#pragma once
// Melee monsters against the stand-in robot that writes down its hits (melee_fixture.h), with chapter 1's
// layouts: a layout's monster placed as the stage loader places it (with its record through
// MonsterData::SetMonster) in the walled arena of the layout's size.
#include <string>

#include "game/data/stage_infos.h"
#include "game/monsters/melee_fixture.h"

namespace korvane_test {

class MeleeLayoutTest : public MeleeTest {
public:
    void SetUp() override {
        MeleeTest::SetUp();
        RoboResources::SetBundle("chapter1", OpenShippedBundle("chapter1"));
    }

    // The arena of the layout's size, and the layout's first entry that places only `prototype`, placed as
    // the stage loader places it.
    Monster* PlaceFromLayout(const std::string& layout, const std::string& prototype) {
        auto* stage = RoboResources::Load<Infos::BaseStageInfo>("Datas/Chapter1/" + layout, "chapter1");
        EXPECT_NE(stage, nullptr) << layout;
        if (!stage) return nullptr;
        auto* arena = RoboResources::Load<engine::TemplateAsset>(
            std::string("Prefabs/Stage/Chapter1_BG_Stage_A_") + Infos::NameOf(stage->stageScale), "stage");
        EXPECT_NE(arena, nullptr);
        if (!arena) return nullptr;
        arena_ = engine::Instantiate(arena->get());
        Frames(1);
        for (Infos::ObjectInfo& entry : stage->infos) {
            if (entry.monsterOverrides.empty()) continue;
            bool only = true;
            for (const auto& record : entry.monsterOverrides)
                only = only && record && record->prototypeName == prototype;
            if (!only) continue;
            engine::SceneObject* placed = entry.GetInOrderObject();
            return placed ? placed->GetComponent<Monster>() : nullptr;
        }
        ADD_FAILURE() << layout << " places no " << prototype << " alone";
        return nullptr;
    }
    void ClearArena() {
        if (arena_) engine::Destroy(arena_.get());
        Frames(1);
    }

private:
    engine::Ref<engine::SceneObject> arena_;
};

}  // namespace korvane_test
