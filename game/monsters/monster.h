#pragma once
// The base of every monster. A layout's monster record (Infos::MonsterData) is written into the monster it
// places through MonsterData::SetMonster; the monster work builds its fields and state on this base.
#include "game/combat/unit.h"

class Monster : public Unit {
    KORVANE_COMPONENT(Monster, Unit)
};
