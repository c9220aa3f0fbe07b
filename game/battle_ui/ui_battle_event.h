#pragma once
// The container every in-battle event panel opens in. The battle interface builds it; the driver names
// the panel by its kind.
#include "engine/core/behaviour.h"

class UIBattleEvent : public engine::Behaviour {
    KORVANE_COMPONENT(UIBattleEvent, engine::Behaviour)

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
};
