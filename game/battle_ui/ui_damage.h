#pragma once
// The floating number of one hit, made from one of four templates of the bundle "ui" by damage kind.
// Units of every kind show their hits through the static operations. A number stands where the hit unit
// was and goes after one second of game time.
#include <string>
#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/ui/graphic.h"
#include "game/combat/damage_info.h"

namespace engine {
class Transform;
}

class UIDamage : public engine::Behaviour {
    KORVANE_COMPONENT(UIDamage, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<UIDamage>& f);
    static constexpr float kLifeSeconds = 1;

    engine::Color poisonColor = engine::Color::white();
    engine::Color fireColor = engine::Color::white();
    engine::Color lightingColor = engine::Color::white();
    engine::Color iceColor = engine::Color::white();
    engine::Color playerhitColor = engine::Color::white();
    engine::Ref<engine::Text> damageText;
    engine::Ref<engine::Transform> target;
    engine::Vector3 rand;

    // The number of one hit at target: the kind picks the template and wording, isPlayer the player-hit
    // colour, the element the colour of a basic hit. A kind outside the six shows nothing.
    static UIDamage* CreateDamage(Infos::DamageType dmgType, Infos::ElementType elementType,
                                  engine::Transform* target, float damage, bool isPlayer);
    // "HEAD SHOT!!" at target.
    static UIDamage* CreateHeadShotDamage(engine::Transform* target);
    // A pilot skill's damage at target, on the critical template.
    static UIDamage* CreateActiveDamage(engine::Transform* target, float damage);

    // The template of a damage kind; empty for a kind outside the six.
    static std::string_view DamagePath(Infos::DamageType dmgType);
};
