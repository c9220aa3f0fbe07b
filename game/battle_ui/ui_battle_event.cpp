/*
 * Hosts one event panel at a time and reports back when it is over. Create stores the player and
 * the after-action, then Init shows the panel for the event type; the panel finds its robot
 * through player and ends the event by calling Close. The after-action hangs on destruction, not
 * on Close, so it runs however the container goes away.
 */
#include "game/battle_ui/ui_battle_event.h"

#include "engine/core/log.h"
#include "game/robot/robo_player.h"

void UIBattleEvent::DeclareFields(engine::FieldTable<UIBattleEvent>& f) {
    f.Add("selectSkillPanel", &UIBattleEvent::selectSkillPanel)
        .Add("operatorPanel", &UIBattleEvent::operatorPanel)
        .Add("managementPanel", &UIBattleEvent::managementPanel)
        .Add("secretaryPanel", &UIBattleEvent::secretaryPanel)
        .Add("brokerPanel", &UIBattleEvent::brokerPanel)
        .Add("battleRoulette", &UIBattleEvent::battleRoulette)
        .Add("supplyPanel", &UIBattleEvent::supplyPanel)
        .Add("tooltip", &UIBattleEvent::tooltip)
        .Add("tooltiptext", &UIBattleEvent::tooltiptext);
}

UIBattleEvent* UIBattleEvent::Create(engine::Transform* parent, EventType type, RoboPlayer* player,
                                     Action after) {
    UIBattleEvent* event = CreateStretched<UIBattleEvent>(path, parent, false);
    if (!event) {
        // Nothing opened, so nothing will resume the battle but this.
        if (after) after();
        return nullptr;
    }
    event->player = player;
    // In place before Init, because a Reinforce event closes the container there and its
    // after-action must still run.
    event->afterAction = std::move(after);
    event->Init(type);
    battlePopup = event;
    return event;
}

engine::SceneObject* UIBattleEvent::PanelOf(EventType type) const {
    switch (type) {
        case EventType::SelectSkill:
            return selectSkillPanel.get();
        case EventType::Operator:
            return operatorPanel.get();
        case EventType::Management:
            return managementPanel.get();
        case EventType::Secretary:
            return secretaryPanel.get();
        case EventType::Broker:
            return brokerPanel.get();
        case EventType::BattleRoulette:
            return battleRoulette.get();
        case EventType::Supply:
            return supplyPanel.get();
        // Reinforce and End have no panel.
        default:
            return nullptr;
    }
}

void UIBattleEvent::Init(EventType type) {
    if (type == EventType::Reinforce) {
        Close();
        return;
    }
    if (engine::SceneObject* panel = PanelOf(type)) panel->SetActive(true);
}

void UIBattleEvent::SetUpToolTip(const std::string& text) {
    engine::SceneObject* shown = tooltip.get();
    if (!shown) return;
    if (shown->activeSelf()) shown->SetActive(false);  // so that its appearance starts again
    shown->SetActive(true);
    if (tooltiptext) tooltiptext->text = text;
}

void UIBattleEvent::OnCreated() {
    // Must run before Init, or the panel opened there would be hidden again.
    for (EventType type :
         {EventType::SelectSkill, EventType::Operator, EventType::Management, EventType::Secretary,
          EventType::Broker, EventType::BattleRoulette, EventType::Supply})
        ui_support::SetShown(PanelOf(type), false);
}

void UIBattleEvent::OnStart() {
    ui_support::SetShown(tooltip.get(), false);
}

void UIBattleEvent::OnDestroyed() {
    // Moved into a local, so the action itself outlives the member while it runs.
    if (Action after = std::move(afterAction)) after();
}

void UIBattleEvent::Close() {
    // Otherwise the waiting routine would still come to its own close later.
    StopRoutine(delayedClose_);
    UIBase::Close(0);
}

void UIBattleEvent::Close(float delay) {
    if (delay <= 0) {
        Close();
        return;
    }
    // The first delayed request stands: after Close(3), a Close(0.5f) changes nothing, while
    // Close(0) still closes at once.
    if (isClosed() || delayedClose_.IsRunning()) return;
    delayedClose_ = StartRoutine(CloseAfter(delay), "CloseAfter");
}

engine::Routine UIBattleEvent::CloseAfter(float delay) {
    co_await engine::WaitForSecondsRealtime(delay);
    // Calls the base directly, since Close() would stop the very routine that is running here.
    UIBase::Close(0);
}
