#pragma once
// The base of every monster. A layout's monster record (Infos::MonsterData) is written into the monster it
// places through MonsterData::SetMonster; the monster work builds its fields and state on this base.
#include "engine/core/behaviour.h"

class Monster : public engine::Behaviour {
    KORVANE_COMPONENT(Monster, engine::Behaviour)
};
