#pragma once
// The objects skills put around the robot: panels and swords circling it at an angle, hurting the monsters
// they touch, and the shields that take hits for it. The skill-object work makes them move and strike;
// until then they stand under their parent where made, keeping what their skill gave them.
#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/data/data_enums.h"

class Monster;

// Something a skill places around the robot at an angle (degrees).
class SkillOrbit : public engine::Behaviour {
    KORVANE_COMPONENT(SkillOrbit, engine::Behaviour)

public:
    float angle = 0;
    void Angle(float degrees) { angle = degrees; }

    // Whether o no longer counts: gone, or told to go.
    static bool Gone(const SkillOrbit* o) { return !o || o->sceneObject()->IsDestroying(); }

protected:
    template <class T>
    static T* Place(const char* name, engine::Transform* parent, float offset) {
        engine::SceneObject* o = engine::SceneObject::Create(name);
        if (parent) o->transform()->SetParent(parent, false);
        T* made = o->AddComponent<T>();
        made->Angle(offset);
        return made;
    }
};

// Drops from list what no longer counts.
template <class T>
void DropGone(std::vector<engine::Ref<T>>& list) {
    std::erase_if(list, [](const engine::Ref<T>& o) { return SkillOrbit::Gone(o.get()); });
}

// Spreads list evenly round the circle: the j-th of L gets (360 div L) × j degrees.
template <class T>
void SpreadAngles(std::vector<engine::Ref<T>>& list) {
    const int count = static_cast<int>(list.size());
    for (int j = 1; j <= count; ++j) list[static_cast<size_t>(j - 1)]->Angle(static_cast<float>((360 / count) * j));
}

// A circling object of an element that deals damage itself as a hit of its element and then calls
// action with the monster.
class SkillElementOrbit : public SkillOrbit {
    KORVANE_COMPONENT(SkillElementOrbit, SkillOrbit)

public:
    Infos::ElementType elementType = Infos::ElementType::None;
    float damage = 0;
    std::function<void(Monster*)> action;

protected:
    template <class T>
    static T* Make(const char* name, engine::Transform* parent, Infos::ElementType element, float damage,
                   float offset, std::function<void(Monster*)> action) {
        T* made = Place<T>(name, parent, offset);
        made->elementType = element;
        made->damage = damage;
        made->action = std::move(action);
        return made;
    }
};
