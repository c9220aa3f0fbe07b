#pragma once
// The floating damage number of one hit. Units of every kind show their hits through the two static
// operations; the battle interface fills in how a number is made (CreateDamageWork and
// CreateHeadShotDamageWork). Until it does, nothing is shown.
#include <functional>

#include "engine/core/behaviour.h"
#include "game/combat/damage_info.h"

namespace engine {
class Transform;
}

class UIDamage : public engine::Behaviour {
    KORVANE_COMPONENT(UIDamage, engine::Behaviour)

public:
    // The number of one hit at target: the kind picks the text's template and wording, isPlayer the
    // player-hit colour.
    static void CreateDamage(Infos::DamageType dmgType, Infos::ElementType elementType, engine::Transform* target,
                             float damage, bool isPlayer) {
        if (CreateDamageWork) CreateDamageWork(dmgType, elementType, target, damage, isPlayer);
    }
    // The head-shot text at target.
    static void CreateHeadShotDamage(engine::Transform* target) {
        if (CreateHeadShotDamageWork) CreateHeadShotDamageWork(target);
    }

    inline static std::function<void(Infos::DamageType, Infos::ElementType, engine::Transform*, float, bool)>
        CreateDamageWork;
    inline static std::function<void(engine::Transform*)> CreateHeadShotDamageWork;
};
