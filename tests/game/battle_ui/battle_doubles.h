#pragma once
// Stand-ins for what the battle interface's tests need of later work: a robot that writes down its
// dashes, a skill container that takes offers as the skill work will (the skill leaves the offer list),
// and a registry of a few records.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/robot/robo_player.h"
#include "game/skills/skill_ctrl.h"
#include "game/skills/skill_data_setter.h"

namespace korvane_test {

class DashRecorder : public RoboPlayer {
    KORVANE_COMPONENT(DashRecorder, RoboPlayer)

public:
    void Dash(const engine::Vector3& dir) override { dashes.push_back(dir); }
    std::vector<engine::Vector3> dashes;
};

class OfferedSkills : public SkillCtrl {
public:
    void SelectDropSkill(const DropSkill& dropSkill) override {
        granted.push_back(dropSkill);
        std::erase_if(DropSkillList, [&](const DropSkill& d) {
            return d.DropCount == dropSkill.DropCount && d.SkillName == dropSkill.SkillName;
        });
    }
    void Offer(const std::string& name) { DropSkillList.push_back({nextCount++, name}); }
    std::vector<DropSkill> granted;
    int nextCount = 0;
};

class SkillRegistry : public SkillDataSetter {
public:
    Infos::SkillInfo* FindSkill(const std::string& name) override {
        auto found = records.find(name);
        if (found != records.end()) return &found->second;
        engine::Debug::LogError(name + " 스킬을 찾을 수 없음");
        return nullptr;
    }
    void Add(const std::string& name, const std::string& sprite) {
        Infos::SkillInfo& record = records[name];
        record.skillName = name;
        record.sprite.path = "UI/Sprites/" + sprite;
        record.sprite.bundle = "ui";
    }
    std::map<std::string, Infos::SkillInfo> records;
};

}  // namespace korvane_test
