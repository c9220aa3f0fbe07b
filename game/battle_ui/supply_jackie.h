#pragma once
// The supply character's panel: a rewarded ad buys a supply drop that a supply plane brings on a later
// stage (the driver's Supply_Jackie flag). One press; rewarded or not, the container closes.
#include "engine/core/behaviour.h"
#include "engine/ui/button.h"

class UIBattleEvent;

class Supply_Jackie : public engine::Behaviour {
    KORVANE_COMPONENT(Supply_Jackie, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<Supply_Jackie>& f);

    engine::Ref<UIBattleEvent> uiBattleEvent;
    engine::Ref<engine::Button> button;       // calls OnClickButton
    engine::Ref<engine::Button> closeButton;  // declines: closes the container
    bool isClicked = false;

    void OnClickButton();

protected:
    void OnCreated() override;
};
