#pragma once
// What the characters' event panels share: the robot's skills, a skill shown as icon and name, the
// container's close, and a rewarded ad that counts for the daily missions.
#include <functional>
#include <string>

#include "engine/ui/graphic.h"

class SkillCtrl;
class UIBattleEvent;

namespace battle_ui {

// The skills of the container's robot; none without a robot or skills.
SkillCtrl* RobotSkills(const UIBattleEvent* container);
// Shows the registered skill's sprite and localised name; false for a name not registered (its name
// text is still shown when the texts have one).
bool ShowSkill(const std::string& name, engine::Image* icon, engine::Text* label);
// Closes the container (play resumes) after the real seconds given.
void CloseContainer(UIBattleEvent* container, float delay = 0);
// A rewarded ad counted for the daily missions: reward runs when it was earned, close otherwise (also at
// once when there is no ad service).
void ShowRewardedAd(std::function<void()> reward, std::function<void()> close);

}  // namespace battle_ui
