#include "game/skills/element_spells.h"

#include <algorithm>

#include "engine/assets/asset.h"
#include "engine/physics/collider.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/math/random.h"
#include "game/battle/play_manager.h"
#include "game/framework/robo_resources.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"
#include "game/skills/skill_factory.h"

using Infos::ElementType;
using Action = Managers::EffectManager::ActionType;

namespace {

constexpr const char* kEffectBundle = "effect";

}  // namespace

void RegisterElementSpells(SkillFactory& factory) {
    factory.Register<Skill_BoltColony>(Skill_BoltColony::kName);
    factory.Register<Skill_FireColony>(Skill_FireColony::kName);
    factory.Register<Skill_IceColony>(Skill_IceColony::kName);
    factory.Register<Skill_ToxicColony>(Skill_ToxicColony::kName);
    factory.Register<Skill_BoltPanel>(Skill_BoltPanel::kName);
    factory.Register<Skill_FirePanel>(Skill_FirePanel::kName);
    factory.Register<Skill_IcePanel>(Skill_IcePanel::kName);
    factory.Register<Skill_ToxicPanel>(Skill_ToxicPanel::kName);
    factory.Register<Skill_BoltSword>(Skill_BoltSword::kName);
    factory.Register<Skill_FireSword>(Skill_FireSword::kName);
    factory.Register<Skill_IceSword>(Skill_IceSword::kName);
    factory.Register<Skill_ToxicSword>(Skill_ToxicSword::kName);
}

// ---- shared ----

void Skill_ElementSpell::ReadElementData(const std::vector<Infos::SkillData>& datas, size_t from) {
    ratio = Data(datas, from, ratio);
    elementRatio = Data(datas, from + 1, elementRatio);
    switch (myElementType) {
        case ElementType::Lighting:
            strunRatio = Data(datas, from + 2, strunRatio / 100) * 100;
            strunTimer = Data(datas, from + 3, strunTimer);
            break;
        case ElementType::Ice:
            totalTimer = Data(datas, from + 2, totalTimer);
            immunityCCType = Data(datas, from + 3, immunityCCType);
            break;
        case ElementType::Dark:
            totalTimer = Data(datas, from + 2, totalTimer);
            dotCycle = Data(datas, from + 3, dotCycle);
            break;
        default:
            break;
    }
}

ElementStrike::FollowUp Skill_ElementSpell::Stun(const Monster& monster) const {
    return ElementStrike::StunDraw(strunRatio, strunTimer, monster);
}

// ---- colonies ----

const char* Skill_ElementColony::MissilePath() const {
    switch (myElementType) {
        case ElementType::Lighting:
            return "Prefabs/Effect/A_Effect_Missile_Bolt_1";
        case ElementType::Fire:
            return "Prefabs/Effect/A_Effect_Missile_Fire_1";
        case ElementType::Ice:
            return "Prefabs/Effect/A_Effect_Missile_Ice_1";
        default:
            return "Prefabs/Effect/A_Effect_Missile_Dark_1";
    }
}

void Skill_ElementColony::SetUpData(const std::vector<Infos::SkillData>& datas) {
    // The toxic colony strikes every second; the others read their period first.
    if (myElementType == ElementType::Dark) {
        ReadElementData(datas, 0);
        return;
    }
    cycle = DataAbove(datas, 0, cycle, 0, "cycle");
    ReadElementData(datas, 1);
}

void Skill_ElementColony::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    if (!roboPlayer) return;
    auto* missile = RoboResources::Load<engine::TemplateAsset>(MissilePath(), kEffectBundle);
    if (!missile) {
        engine::Debug::LogError(SkillName + ": no missile \"" + MissilePath() + "\" in the bundle effect");
        return;
    }
    roboPlayer->StartColony(cycle, missile->root(), randDistDelta, rand, MakeTrigger(), myElementType);
}

bool Skill_ElementColony::IsReleaseSkill() {
    return ReleaseSwitch([this] {
        if (roboPlayer) roboPlayer->ReleaseColony(myElementType);
    });
}

bool Skill_ElementColony::Trigger(RoboPlayer* robot, engine::Collider* other) const {
    if (!robot || !robot->Status || !other || !other->sceneObject()->CompareTag("Monsters")) return false;
    Monster* monster = other->sceneObject()->GetComponentInParent<Monster>();
    if (!monster) return true;
    if (monster->destroyed && myElementType != ElementType::Dark) return true;
    Strike(*robot, *monster).Apply(*monster);
    return true;
}

ElementStrike Skill_ElementColony::Strike(RoboPlayer& robot, Monster& monster) const {
    const RoboStatus& s = *robot.Status;
    const float atk = s.Atk;
    ElementStrike strike;
    switch (myElementType) {
        case ElementType::Lighting:
            strike.hit = ElementStrike::Record(atk * (ratio + robot.AddElementRatio(ElementType::Lighting)) + s.Op_Thunder_damage,
                                ElementType::Lighting);
            // The element ratio's share is of the record's basic attack, which a colony leaves at 0.
            strike.hit->SetRatioDamageToBasic(elementRatio + robot.AddElementRatio(ElementType::Lighting));
            strike.effect = Action::LightningHit;
            strike.followUp = Stun(monster);
            strike.followUpFirst = true;
            break;
        case ElementType::Fire:
            strike.hit = ElementStrike::Record(atk * ratio + s.Op_Fire_damage, ElementType::Fire);
            strike.hit->SetRatioDamageToBasic(elementRatio + robot.AddElementRatio(ElementType::Fire));
            strike.effect = Action::FireHit;
            break;
        case ElementType::Ice:
            strike.hit = ElementStrike::Record(atk * ratio * (elementRatio + robot.AddElementRatio(ElementType::Ice)) + s.Op_Ice_damage,
                                ElementType::None);
            strike.effect = Action::IceHit;
            strike.effectOnMonster = true;
            strike.followUp = ElementStrike::Cooling(totalTimer, totalTimer + immunityCCType);
            strike.followUpFirst = true;
            break;
        default:
            // The toxic colony's ratio is read and not used; it adds no part option.
            strike.effect = Action::PosionHit;
            strike.effectOnMonster = true;
            strike.followUp =
                ElementStrike::Toxic(totalTimer, dotCycle, atk * (elementRatio + robot.AddElementRatio(ElementType::Dark)));
            break;
    }
    return strike;
}

// ---- panels and swords ----

template <>
std::optional<std::vector<engine::Ref<SkillPanel>>>& Skill_ElementOrbiters<SkillPanel>::SharedList() {
    return Skill_Spell::panelSkills;
}
template <>
std::optional<std::vector<engine::Ref<SkillSword>>>& Skill_ElementOrbiters<SkillSword>::SharedList() {
    return Skill_Spell::swordSkills;
}

template <class Object>
void Skill_ElementOrbiters<Object>::SetUpData(const std::vector<Infos::SkillData>& datas) {
    ReadElementData(datas, 0);
}

template <class Object>
void Skill_ElementOrbiters<Object>::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    if (!roboPlayer || !roboPlayer->Status) {
        engine::Debug::LogError(SkillName + " has no robot to circle");
        return;
    }
    auto& list = SharedList();
    if (!list) list.emplace();
    DropGone(*list);
    engine::Transform* parent = roboPlayer->abilitys ? roboPlayer->abilitys.get() : roboPlayer->transform();
    const float damage = roboPlayer->Status->Atk * ratio;
    for (int i = 1; i <= count; ++i)
        list->emplace_back(Object::Create(parent, myElementType, damage, static_cast<float>(360 / i), MakeAction()));
    SpreadAngles(*list);
}

template <class Object>
void Skill_ElementOrbiters<Object>::CallCountingType() {
    Skill_Spell::CallCountingType();
    ApplySkill(roboPlayer);
}

template <class Object>
bool Skill_ElementOrbiters<Object>::IsReleaseSkill() {
    if (auto& list = SharedList()) {
        DropGone(*list);
        for (int n = 0; n < count; ++n) {
            auto mine = std::find_if(list->begin(), list->end(),
                                     [this](const engine::Ref<Object>& o) { return o->elementType == myElementType; });
            if (mine == list->end()) break;
            engine::Destroy((*mine)->sceneObject());
            list->erase(mine);
        }
        if (!list->empty()) SpreadAngles(*list);
    }
    return Skill_Spell::IsReleaseSkill();
}

template <class Object>
void Skill_ElementOrbiters<Object>::Action(RoboPlayer* robot, Monster* monster) const {
    if (!robot || !robot->Status || !monster) return;
    Strike(*robot, *monster).Apply(*monster);
}

template <class Object>
ElementStrike Skill_ElementOrbiters<Object>::Strike(RoboPlayer& robot, Monster& monster) const {
    const RoboStatus& s = *robot.Status;
    const float share = s.Atk * ratio;  // the follow-up reads the attack at the moment of the hit
    auto damage = [&](float option) { return share * (elementRatio + robot.AddElementRatio(myElementType)) + option; };
    ElementStrike strike;
    switch (myElementType) {
        case ElementType::Lighting:
            strike.effect = Action::LightningHit;
            strike.effectOnMonster = true;
            strike.hit = ElementStrike::Record(damage(s.Op_Thunder_damage), ElementType::Lighting);
            strike.followUp = Stun(monster);
            break;
        case ElementType::Fire:
            strike.effect = Action::FireHit;
            strike.effectOnMonster = true;
            strike.hit = ElementStrike::Record(damage(s.Op_Fire_damage), ElementType::Fire);
            break;
        case ElementType::Ice:
            strike.hit = ElementStrike::Record(damage(s.Op_Ice_damage), ElementType::None);
            strike.followUp = ElementStrike::Cooling(totalTimer, CoolingImmunity());
            break;
        default:
            strike.followUp = ElementStrike::Toxic(totalTimer, dotCycle, damage(s.Op_Toxic_damage));
            break;
    }
    return strike;
}

template class Skill_ElementOrbiters<SkillPanel>;
template class Skill_ElementOrbiters<SkillSword>;
