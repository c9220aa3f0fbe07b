#pragma once
// The container in which the in-battle event panels open (skill choice, characters, start roulette). It
// lives until its panel closes it, and its destruction runs the driver's after-action, which resumes
// play. The battle is paused while it is open, so its waits and delayed closes count real time.
#include <functional>
#include <string>
#include <string_view>

#include "game/ui/ui_base.h"

class RoboPlayer;

class UIBattleEvent : public UIBase {
    KORVANE_COMPONENT(UIBattleEvent, UIBase)

public:
    enum class EventType : int {
        SelectSkill = 0,
        Operator = 1,
        Management = 2,
        Secretary = 3,
        Broker = 4,
        Reinforce = 5,
        BattleRoulette = 6,
        Supply = 7,
        End = 8,
    };
    static void DeclareFields(engine::FieldTable<UIBattleEvent>& f);
    static constexpr std::string_view path = "UI/UIBattleEvent";

    engine::Ref<engine::SceneObject> selectSkillPanel, operatorPanel, managementPanel, secretaryPanel,
        brokerPanel, battleRoulette, supplyPanel;
    engine::Ref<engine::SceneObject> tooltip;
    engine::Ref<engine::Text> tooltiptext;
    engine::Ref<RoboPlayer> player;
    Action afterAction;  // runs once, when the container is destroyed

    // Stretched over parent, with the panel of the kind open; the battle's current popup. None, logged,
    // when the template does not load.
    static UIBattleEvent* Create(engine::Transform* parent, EventType type, RoboPlayer* player, Action after);
    // Opens the panel of the kind; Reinforce closes the container at once.
    void Init(EventType type);
    // Shows the tooltip afresh with the text.
    void SetUpToolTip(const std::string& text);
    void OnClickButton() {}

    // The delay counts real time; a close without delay also ends a delayed one still waiting.
    void Close() override;
    void Close(float delay) override;

protected:
    void OnCreated() override;
    void OnStart() override;
    void OnDestroyed() override;

private:
    engine::Routine CloseAfter(float delay);
    engine::SceneObject* PanelOf(EventType type) const;
    engine::RoutineHandle delayedClose_;
};
