#pragma once
// The secretary's skill roulette: a horizontal reel of candidates (an extra life, a blank, skills the
// robot can still stack, healing packs) scrolls when start is pressed; the entry that stops nearest the
// arrow is won, and the spin costs one stack of a random owned skill. The reel moves in fixed ticks of
// 1/60 s of real time, so a spin runs the same, and stops on the same entry, at any frame rate.
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/math/vector3.h"
#include "engine/ui/button.h"

class AnimateUI;
class UIBattleEvent;

class Secretary_Ray : public engine::Behaviour {
    KORVANE_COMPONENT(Secretary_Ray, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<Secretary_Ray>& f);
    static constexpr float kTick = 1.0f / 60;
    static constexpr float kSpacing = 265;  // between two entries of the reel, as on the template
    static constexpr const char* kBlank = "Blank";
    static constexpr const char* kExtraLife = "Skill_ExtraLife";
    static constexpr const char* kHealSkill = "Skill_HealingPack";

    engine::Ref<UIBattleEvent> uiParent;
    std::vector<engine::Ref<engine::Transform>> elements;  // each with "TitleText" and "Icon"
    engine::Ref<engine::Transform> arrow, end;
    std::vector<std::string> elementRandomSkills;
    std::string blankSprite;
    float maxTimer = 1, speed = 0, fxSlope = 0;
    int showCount = 4;
    engine::Ref<engine::Button> button, closeButton;
    engine::Ref<engine::SceneObject> buttons, SelectItemPanel, audioSource;
    engine::Ref<engine::Transform> select_Item, lostSkill_Item;
    engine::Ref<AnimateUI> uiAnimate;
    std::vector<engine::Vector3> originPoss;

    // The candidates of the reel, in the order they were chosen.
    std::vector<std::string> candidates;
    std::string winner;     // once the spin has stopped
    std::string lostSkill;  // the stack the spin cost, if any

    void OnClickStart();
    // Where a recycled entry goes: beyond the entry farthest from the end.
    engine::Vector3 GetPos() const;

protected:
    void OnCreated() override;
    void OnStart() override;

private:
    // False when the reel stopped.
    bool MoveStep(float t);
    void RecycleStep();
    engine::Routine Spin();
    void Show(engine::Transform* entry, const std::string& name);
    bool started_ = false;
};
