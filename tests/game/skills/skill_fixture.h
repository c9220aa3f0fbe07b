#pragma once
// The skill system on a headless engine: a battle driver holding a registry built from a table the test
// writes, and a bare battle robot whose stat model each case sets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/math/random.h"
#include "engine/ui/graphic.h"
#include "game/battle/play_manager.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"
#include "game/skills/skill_ctrl.h"
#include "game/skills/skill_data_setter.h"
#include "game/skills/skill_spell.h"
#include "game/ui/ui_popup.h"
#include "support/engine_fixture.h"

namespace korvane_test {

// A row of that class with its stacking rule and data.
inline Infos::SkillInfo SkillRow(const std::string& name, Infos::OverlapType overlap, int max,
                                 std::vector<float> data = {},
                                 Infos::SkillElementType kind = Infos::SkillElementType::None) {
    Infos::SkillInfo row;
    row.skillName = name;
    row.overlapType = overlap;
    row.maxOverlapCount = max;
    row.skillElementType = kind;
    for (float d : data) row.skill_Datas.push_back({"", d});
    return row;
}

class SkillTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Random::Game().Seed(3);
        driver = Managers::PlayManager::GetManager();
        registry = std::make_shared<SkillDataSetter>();
        driver->SkillDataSetter = registry;
        robot = MakeRobot(engine::SceneObject::Create("Robot"));
        robot->Status = RoboStatus::Create(nullptr, nullptr, robot);
        robot->Status->full_hp = 100;
        robot->Status->SetUpAbiltyStat(Infos::StatType::Full_hp);
        robot->Status->Hp = 100;
        robot->skillCtrl = SkillCtrl::Create(robot);
        ctrl = robot->skillCtrl.get();
        PushPopUp* toasts = engine::SceneObject::Create("BattlePopUp")->AddComponent<PushPopUp>();
        toasts->popUpTexts = engine::SceneObject::Create("PopUpTexts")->transform();
        toasts->textElement = engine::SceneObject::Create("Line");
        toasts->textElement->AddComponent<engine::Text>();
        driver->battlePopUp = toasts;
    }
    // The lines on the battle's toast stack, oldest first.
    std::vector<std::string> Toasts() const {
        std::vector<std::string> lines;
        engine::Transform* parent = driver->battlePopUp->popUpTexts.get();
        for (int i = 0; i < parent->childCount(); ++i)
            if (auto* text = parent->GetChild(i)->sceneObject()->GetComponentInChildren<engine::Text>())
                lines.push_back(text->text);
        return lines;
    }
    void TearDown() override {
        Skill_Spell::ClearList();
        EngineTest::TearDown();
    }

    virtual RoboPlayer* MakeRobot(engine::SceneObject* o) { return o->AddComponent<RoboPlayer>(); }

    // A row of that class with its stacking rule and data.
    static Infos::SkillInfo Row(const std::string& name, Infos::OverlapType overlap, int max,
                                std::vector<float> data = {},
                                Infos::SkillElementType kind = Infos::SkillElementType::None) {
        return SkillRow(name, overlap, max, std::move(data), kind);
    }
    // Registers the rows (in order) as the scene's table.
    void Register(std::vector<Infos::SkillInfo> rows) {
        table.infos = std::move(rows);
        registry->Init(table);
    }
    float Ratio(Infos::StatType stat) const { return robot->Status->Stat_AbiltyRatios[static_cast<int>(stat)]; }
    int Held(const std::string& name) const {
        std::shared_ptr<Skill> skill = ctrl->FindHasSkill(name);
        return skill ? skill->SkillCount : 0;
    }

    engine::LogCapture log;
    Infos::SkillInfos table;
    Managers::PlayManager* driver = nullptr;
    std::shared_ptr<SkillDataSetter> registry;
    RoboPlayer* robot = nullptr;
    SkillCtrl* ctrl = nullptr;
};

}  // namespace korvane_test
