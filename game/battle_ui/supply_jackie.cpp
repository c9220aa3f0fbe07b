/*
 * Offers a rewarded ad and records its reward on the PlayManager before closing the container; the
 * close button leaves without setting the flag.
 */
#include "game/battle_ui/supply_jackie.h"

#include "game/battle/play_manager.h"
#include "game/battle_ui/event_panel_support.h"
#include "game/battle_ui/ui_battle_event.h"

void Supply_Jackie::DeclareFields(engine::FieldTable<Supply_Jackie>& f) {
    f.Add("uiBattleEvent", &Supply_Jackie::uiBattleEvent)
        .Add("button", &Supply_Jackie::button)
        .Add("closeButton", &Supply_Jackie::closeButton);
}

void Supply_Jackie::OnCreated() {
    if (button) button->onClick.AddListener([this] { OnClickButton(); });
    if (closeButton)
        closeButton->onClick.AddListener([this] { battle_ui::CloseContainer(uiBattleEvent.get()); });
}

void Supply_Jackie::OnClickButton() {
    if (isClicked) return;
    // Set before the ad starts, so presses while it runs cannot ask for a second.
    isClicked = true;
    // The callbacks hold this reference instead of the panel, which may be gone when the ad ends.
    engine::Ref<UIBattleEvent> container = uiBattleEvent;
    battle_ui::ShowRewardedAd(
        [container] {
            if (Managers::PlayManager* driver = Managers::PlayManager::FindExisting())
                driver->Supply_Jackie = true;
            battle_ui::CloseContainer(container.get());
        },
        [container] { battle_ui::CloseContainer(container.get()); });
}
