/*
 * Carries out a prepared strike on a monster and builds the records and follow-ups that strikes
 * are made of. The factory functions only fill in values; nothing changes the monster until Apply,
 * which plays the effect and then gives the hit and the follow-up in the order followUpFirst
 * picks.
 */
#include "game/skills/element_strike.h"

#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "game/battle/play_manager.h"

namespace {

void FollowUpOn(Monster& monster, const ElementStrike::FollowUp& f) {
    // Strictly greater, so a chance of 25 passes on the draws 0 to 24, 25 of the 100, and a chance
    // of 0 never passes. A follow-up without a chance makes no draw.
    if (f.chance && !(*f.chance > static_cast<float>(engine::Random::Game().Range(0, 100)))) return;
    monster.SetElementCC(f.kind, f.total, f.cycle, f.record, f.immunity);
}

}  // namespace

void ElementStrike::Apply(Monster& monster) const {
    if (effect) {
        Managers::PlayManager* battle = Managers::PlayManager::FindExisting();
        engine::Transform* parent = effectOnMonster ? monster.transform()
                                    : battle        ? battle->bulletParent.get()
                                                    : nullptr;
        const engine::Vector3 at = monster.headPoint ? monster.headPoint->position() : monster.transform()->position();
        Managers::EffectManager::GetManager()->PlayOneShot(*effect, parent, at, false, false);
    }
    if (followUp && followUpFirst) FollowUpOn(monster, *followUp);
    if (hit) monster.SetHit(hit);
    if (followUp && !followUpFirst) FollowUpOn(monster, *followUp);
}

Infos::DamageInfoPtr ElementStrike::Record(float damage, Infos::ElementType element) {
    Infos::DamageInfoPtr record = Infos::DamageInfo::Create();
    record->Damage = damage;
    record->DmgElementType = element;
    return record;
}

ElementStrike::FollowUp ElementStrike::StunDraw(float percent, float seconds, const Monster& monster) {
    // The susceptibility is multiplied in when the strike is built: 20 percent at a Sturn_Ratio of
    // 0.5 is stored as a chance of 10.
    return {ElementCC::Stun, seconds, 0, nullptr, -1, percent * monster.Sturn_Ratio};
}

ElementStrike::FollowUp ElementStrike::Cooling(float seconds, float immunity) {
    return {ElementCC::Cooling, seconds, 0, nullptr, immunity, std::nullopt};
}

ElementStrike::FollowUp ElementStrike::Toxic(float seconds, float cycle, float damage) {
    return {ElementCC::Toxic, seconds, cycle, Record(damage, Infos::ElementType::Dark), -1, std::nullopt};
}
