#pragma once
// The battle menu. The battle interface builds it; the driver keeps the open one.
#include "engine/core/behaviour.h"

class UIBattleOption : public engine::Behaviour {
    KORVANE_COMPONENT(UIBattleOption, engine::Behaviour)
};
