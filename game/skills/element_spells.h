#pragma once
// The elemental attack spells in four elements (bolt: Lighting, fire, ice, toxic: Dark): colonies, whose
// missiles strike near random monsters at a fixed period, and panels and swords, which circle the robot
// and hurt the monsters they touch. Every strike adds its element's follow-up: a stun chance (bolt),
// extra fire damage, cooling (ice) or damage over time (toxic).
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/object.h"
#include "game/skills/element_strike.h"
#include "game/skills/skill_panel.h"
#include "game/skills/skill_spell.h"
#include "game/skills/skill_sword.h"

namespace engine {
class Collider;
}

// What every elemental spell reads; each element reads the fields it uses from its own positions.
class Skill_ElementSpell : public Skill_Spell {
public:
    float ratio = 0;
    float elementRatio = 0;
    float strunRatio = 1;  // percent
    float strunTimer = 2;
    float totalTimer = 2;
    float immunityCCType = 4;
    float dotCycle = 1;
    Infos::ElementType myElementType = Infos::ElementType::None;

    // The strike on monster by robot.
    virtual ElementStrike Strike(RoboPlayer& robot, Monster& monster) const = 0;

protected:
    // Reads the element's fields from data position from on: bolt ratio, elementRatio, strunRatio (× 100),
    // strunTimer; fire ratio, elementRatio; ice ratio, elementRatio, totalTimer, immunityCCType; toxic
    // ratio, elementRatio, totalTimer, dotCycle.
    void ReadElementData(const std::vector<Infos::SkillData>& datas, size_t from);
    // The bolt's stun draw: strunRatio percent times the monster's susceptibility.
    ElementStrike::FollowUp Stun(const Monster& monster) const;

    // A spell's standing copy with a handle on its robot: the objects and missiles it leaves behind call
    // it, and do nothing once the robot is gone.
    template <class Self>
    static auto Bound(const Self& self) {
        return std::make_pair(std::make_shared<const Self>(self), engine::Ref<RoboPlayer>(self.roboPlayer));
    }
};

// ---- colonies ----

class Skill_ElementColony : public Skill_ElementSpell {
public:
    float cycle = 1;
    float rand = 25;          // percent chance of a strike per period
    float randDistDelta = 4;  // scatter in world units

    void SetUpData(const std::vector<Infos::SkillData>& datas) override;
    void ApplySkill(RoboPlayer* player) override;
    bool IsReleaseSkill() override;
    ElementStrike Strike(RoboPlayer& robot, Monster& monster) const override;

    // A missile's contact: false for anything but a monster (and once the robot is gone); a monster
    // already dead is left alone, except by the toxic colony, which does not look.
    bool Trigger(RoboPlayer* robot, engine::Collider* other) const;

    // The missile template in the bundle "effect".
    const char* MissilePath() const;

protected:
    virtual std::function<bool(engine::Collider*)> MakeTrigger() const = 0;
    template <class Self>
    static std::function<bool(engine::Collider*)> TriggerOf(const Self& self) {
        auto bound = Bound(self);
        return [copy = bound.first, robot = bound.second](engine::Collider* other) {
            return copy->Trigger(robot.get(), other);
        };
    }
};

#define KORVANE_COLONY(Class)                                             \
    KORVANE_SPELL_NAME(Class)                                             \
protected:                                                                \
    std::function<bool(engine::Collider*)> MakeTrigger() const override { \
        return TriggerOf(*this);                                          \
    }                                                                     \
                                                                          \
public:

class Skill_BoltColony : public Skill_ElementColony {
    KORVANE_COLONY(Skill_BoltColony)
    Skill_BoltColony() {
        myElementType = Infos::ElementType::Lighting;
        elementRatio = 0.2f;
    }
};
class Skill_FireColony : public Skill_ElementColony {
    KORVANE_COLONY(Skill_FireColony)
    Skill_FireColony() {
        myElementType = Infos::ElementType::Fire;
        elementRatio = 0.3f;
    }
};
class Skill_IceColony : public Skill_ElementColony {
    KORVANE_COLONY(Skill_IceColony)
    Skill_IceColony() {
        myElementType = Infos::ElementType::Ice;
        elementRatio = 0.1f;
    }
};
class Skill_ToxicColony : public Skill_ElementColony {
    KORVANE_COLONY(Skill_ToxicColony)
    Skill_ToxicColony() {
        myElementType = Infos::ElementType::Dark;
        ratio = 0.4f;
        elementRatio = 0.4f;
        totalTimer = 3;
    }
};
#undef KORVANE_COLONY

// ---- panels and swords ----

// count objects of the spell's element per stack in the shared list of Object, spread round the robot
// with every other object of that list.
template <class Object>
class Skill_ElementOrbiters : public Skill_ElementSpell {
public:
    int32_t count = 2;

    void SetUpData(const std::vector<Infos::SkillData>& datas) override;
    void ApplySkill(RoboPlayer* player) override;
    void CallCountingType() override;
    bool IsReleaseSkill() override;
    ElementStrike Strike(RoboPlayer& robot, Monster& monster) const override;

    // What an object does after its own hit on monster; nothing once the robot is gone.
    void Action(RoboPlayer* robot, Monster* monster) const;

    static std::optional<std::vector<engine::Ref<Object>>>& SharedList();

protected:
    virtual std::function<void(Monster*)> MakeAction() const = 0;
    template <class Self>
    static std::function<void(Monster*)> ActionOf(const Self& self) {
        auto bound = Bound(self);
        return [copy = bound.first, robot = bound.second](Monster* monster) { copy->Action(robot.get(), monster); };
    }
    // The cooling's immune time: the panel's lasts immunityCCType, the sword's totalTimer longer.
    virtual float CoolingImmunity() const = 0;
};

template <>
std::optional<std::vector<engine::Ref<SkillPanel>>>& Skill_ElementOrbiters<SkillPanel>::SharedList();
template <>
std::optional<std::vector<engine::Ref<SkillSword>>>& Skill_ElementOrbiters<SkillSword>::SharedList();
extern template class Skill_ElementOrbiters<SkillPanel>;
extern template class Skill_ElementOrbiters<SkillSword>;

using Skill_ElementPanel = Skill_ElementOrbiters<SkillPanel>;
using Skill_ElementSword = Skill_ElementOrbiters<SkillSword>;

#define KORVANE_ORBITERS(Class)                                    \
    KORVANE_SPELL_NAME(Class)                                      \
protected:                                                         \
    std::function<void(Monster*)> MakeAction() const override {    \
        return ActionOf(*this);                                    \
    }                                                              \
                                                                   \
public:
#define KORVANE_PANEL(Class)                                       \
    KORVANE_ORBITERS(Class)                                        \
protected:                                                         \
    float CoolingImmunity() const override { return immunityCCType; } \
                                                                   \
public:
#define KORVANE_SWORD(Class)                                       \
    KORVANE_ORBITERS(Class)                                        \
protected:                                                         \
    float CoolingImmunity() const override { return totalTimer + immunityCCType; } \
                                                                   \
public:

class Skill_BoltPanel : public Skill_ElementPanel {
    KORVANE_PANEL(Skill_BoltPanel)
    Skill_BoltPanel() {
        myElementType = Infos::ElementType::Lighting;
        elementRatio = 0.2f;
    }
};
class Skill_FirePanel : public Skill_ElementPanel {
    KORVANE_PANEL(Skill_FirePanel)
    Skill_FirePanel() {
        myElementType = Infos::ElementType::Fire;
        elementRatio = 0.3f;
    }
};
class Skill_IcePanel : public Skill_ElementPanel {
    KORVANE_PANEL(Skill_IcePanel)
    Skill_IcePanel() {
        myElementType = Infos::ElementType::Ice;
        ratio = 40;
        elementRatio = 0.1f;
    }
};
class Skill_ToxicPanel : public Skill_ElementPanel {
    KORVANE_PANEL(Skill_ToxicPanel)
    Skill_ToxicPanel() {
        myElementType = Infos::ElementType::Dark;
        ratio = 0.2f;
        elementRatio = 0.4f;
        totalTimer = 3;
    }
};
class Skill_BoltSword : public Skill_ElementSword {
    KORVANE_SWORD(Skill_BoltSword)
    Skill_BoltSword() {
        myElementType = Infos::ElementType::Lighting;
        elementRatio = 0.2f;
    }
};
class Skill_FireSword : public Skill_ElementSword {
    KORVANE_SWORD(Skill_FireSword)
    Skill_FireSword() {
        myElementType = Infos::ElementType::Fire;
        elementRatio = 0.3f;
    }
};
class Skill_IceSword : public Skill_ElementSword {
    KORVANE_SWORD(Skill_IceSword)
    Skill_IceSword() {
        myElementType = Infos::ElementType::Ice;
        elementRatio = 0.1f;
    }
};
class Skill_ToxicSword : public Skill_ElementSword {
    KORVANE_SWORD(Skill_ToxicSword)
    Skill_ToxicSword() {
        myElementType = Infos::ElementType::Dark;
        ratio = 0.2f;
        elementRatio = 0.4f;
        totalTimer = 3;
    }
};
#undef KORVANE_SWORD
#undef KORVANE_PANEL
#undef KORVANE_ORBITERS
