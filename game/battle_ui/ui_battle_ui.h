#pragma once
// The battle scene's heads-up display: the widgets the battle driver and the fighting units write to
// (stage, wave, timer, level bar, gold, the ranked-mode texts, the pilot skill gauge on the chosen side)
// and the parent of the damage numbers. Every widget is set on the scene's object.
#include <memory>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/rect_transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/ui/ui_base.h"

class Skill;

class UIBattleUI : public UIBase {
    KORVANE_COMPONENT(UIBattleUI, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UIBattleUI>& f);

    engine::Ref<engine::SceneObject> uiSkillGage_Right, uiSkillGage_Left;
    engine::Ref<engine::Transform> globalSkill_Grid;
    engine::Ref<engine::SceneObject> globalSkill_Icon;
    engine::Ref<engine::SceneObject> globalBattleUI;
    engine::Ref<engine::SceneObject> globalBattleTimeIcon, globalBattleTimeLimitIcon;
    engine::Ref<engine::Text> globalGoldText, globalWaveCurText, globalWaveMaxText, globalRcoinText,
        globalScoreText, globalStageText, globalTimerText;
    engine::Ref<engine::SceneObject> rCoinAnimUI;
    engine::Ref<engine::RectTransform> rCoinTransform;
    engine::Ref<engine::SceneObject> chapterBattleUI;
    engine::Ref<engine::SceneObject> goldPanel;
    engine::Ref<engine::Text> goldText;
    engine::Ref<engine::SceneObject> sliderPanel;
    engine::Ref<engine::Animator> sliderAnimator;  // triggers "BossHP" and "LevelUP"
    engine::Ref<engine::Slider> levelBarSlider;
    engine::Ref<engine::Text> levelBarText;
    engine::Ref<engine::Text> stageText, stageMaxText;
    engine::Ref<engine::Text> timerText, waveText;
    engine::Ref<engine::SceneObject> menuPanel;
    engine::Ref<engine::SceneObject> coinAnimUI;
    engine::Ref<engine::RectTransform> coinTransform;
    engine::Ref<engine::Transform> popUpParent;  // parent of the damage numbers

    // The ranked mode's owned-skill icons, rebuilt in list order: the icon, and "x" and the count for a
    // counting skill.
    void Refresh_GlobalBattle_SkillInfos(const std::vector<std::shared_ptr<Skill>>& skills);

protected:
    void OnStart() override;
};
