#pragma once
// The start-of-battle roulette, a panel of the event container: a wheel of distinct battle options drawn
// from the roulette table, stake toggles, and a start button that spins the wheel on real time, lets it
// settle, names the option whose slot stopped nearest the pin and applies it to the run with the stake in
// percent. The result panel's button closes the container, which resumes play.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/core/behaviour.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/toggle.h"
#include "game/ui/animate_ui.h"

class UIBattleEvent;
namespace Infos {
struct BattleOption;
}

class BattleRoulette : public engine::Behaviour {
    KORVANE_COMPONENT(BattleRoulette, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<BattleRoulette>& f);
    // The wheel turns in ticks of this much real time, so that it spins the same at any frame rate.
    static constexpr float kSpinTick = 1.0f / 60.0f;
    static constexpr float kResultDelay = 1;  // real seconds between the settle and the result

    engine::Ref<UIBattleEvent> uiParent;
    engine::Ref<engine::Transform> elementsParent;  // one child per slot: an image whose child is a text
    engine::Ref<engine::Transform> backBoard;       // the wheel
    engine::Ref<engine::Transform> pin;
    engine::Ref<engine::Transform> image_Select;  // the highlight on the winning slot
    float image_SelectOffset = 0;
    std::vector<engine::Ref<engine::Toggle>> selectToggles;
    std::vector<int> toggleValues;  // each toggle's stake in whole percent
    engine::Ref<engine::Button> startButton, closeButton;
    engine::Ref<engine::SceneObject> resultPanel;
    engine::Ref<engine::Button> resultCloseButton;
    engine::Ref<engine::Text> txt_optionName, txt_optionValue;
    engine::Ref<engine::Animation> timeSlotAnim;
    engine::Ref<AnimateUI> timeSlotAnimUI;
    engine::Ref<engine::SceneObject> roulette;  // the spin sound; it plays while shown
    float angleSpd = 3;   // peak turn per tick in degrees
    float timeRatio = 1;  // speed-up of the spin's clock
    float fxSlope = 2;    // shape of the speed curve
    int optionValue = 0;  // the chosen stake

    void OnClickToggle(int value) { optionValue = value; }
    // Locks the stake and the buttons and spins; a second press does nothing.
    void OnClickStart();

    // The turn of one tick at spin time t (0 to 1): 0 at both ends, angleSpd in the middle by default.
    static float SpinSpeed(float t, float fxSlope, float angleSpd);
    // Fills every slot with an option not drawn yet; slots the table cannot fill are hidden. False (and
    // logged) when not one slot could be filled.
    bool FillSlots();

    // The option each shown slot holds, in slot order.
    struct Slot {
        engine::Ref<engine::Transform> slot;
        std::string optionName;
        std::string displayName;
    };
    const std::vector<Slot>& slots() const { return slots_; }
    // The slot that won ("" until the wheel has settled).
    const std::string& winner() const { return winner_; }
    bool spinning() const { return spinStarted_; }
    // The wheel's z angle the spin has reached.
    float spinAngle() const { return spinAngle_; }

protected:
    void OnCreated() override;
    void OnStart() override;

private:
    engine::Routine Spin();
    void Settle();
    const Slot* NearestToPin() const;
    void ShowResult(const Slot& won);
    void CloseContainer();

    std::vector<Slot> slots_;
    std::string winner_;
    bool spinStarted_ = false;
    float spinAngle_ = 0;
    std::unique_ptr<engine::AnimationClip> timeSlotClip_;
};
