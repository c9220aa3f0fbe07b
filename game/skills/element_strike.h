#pragma once
// What one elemental strike does to a monster: the colonies, panels, swords and the elemental shots all
// build one, worked out from the robot at the moment of the strike, and Apply plays, draws and hits in its
// order. The pieces every element shares are made here: the hit record, the bolt's stun draw, the ice's
// cooling and the toxic damage over time.
#include <optional>

#include "game/combat/damage_info.h"
#include "game/framework/effect_manager.h"
#include "game/monsters/monster.h"

struct ElementStrike {
    struct FollowUp {
        ElementCC kind = ElementCC::End;
        float total = 0;
        float cycle = 0;
        Infos::DamageInfoPtr record;  // the damage-over-time record, or none
        float immunity = -1;
        std::optional<float> chance;  // a percent drawn against 0..99 first (the stun), or always
    };
    Infos::DamageInfoPtr hit;  // the direct hit, or none
    std::optional<Managers::EffectManager::ActionType> effect;
    bool effectOnMonster = false;  // the effect follows the monster, or stands under the bullet parent
    std::optional<FollowUp> followUp;
    bool followUpFirst = false;  // before the direct hit

    // Plays the effect at the monster's head point, then draws and hits in the strike's order.
    void Apply(Monster& monster) const;

    // A hit of that damage and element, attacker left at None: a strike's hits never chain into the
    // dead-after skills.
    static Infos::DamageInfoPtr Record(float damage, Infos::ElementType element);
    // A stun of seconds when percent times the monster's susceptibility beats the draw.
    static FollowUp StunDraw(float percent, float seconds, const Monster& monster);
    // Cooling for seconds; the monster is then immune to it until immunity seconds have passed.
    static FollowUp Cooling(float seconds, float immunity);
    // Damage over time: damage (element Dark) every cycle seconds for seconds.
    static FollowUp Toxic(float seconds, float cycle, float damage);
};
