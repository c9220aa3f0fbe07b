#pragma once
// A turret trap: it turns toward the stage's centre and fires volleys of bullets at the robot, a ring or
// a fan, on the layer of monster bullets, with its attack clip's first event as the moment of the shot.
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/assets/asset_slot.h"
#include "engine/core/template.h"
#include "game/battle/trap.h"
#include "game/monsters/ranged_monster.h"

namespace engine {
class Animator;
}
namespace Infos {
// The hit kinds by name, as a template sets a turret's damageType.
std::span<const std::pair<const char*, DamageType>> EnumEntries(DamageType);
}  // namespace Infos
namespace Managers {
class PlayManager;
}
class Bullet;
class RoboPlayer;

class BulletTrap : public Trap {
    KORVANE_COMPONENT(BulletTrap, Trap)

public:
    using BulletAngleType = RangedMonster::BulletAngleType;
    static void DeclareFields(engine::FieldTable<BulletTrap>& f);

    engine::Ref<Managers::PlayManager> playManager;
    engine::Ref<RoboPlayer> player;
    engine::Ref<engine::Animator> animator;
    engine::AssetSlot<engine::AnimationClip> attackClip;
    engine::AssetRef<engine::Template> bulletObject;  // the template whose root holds the Bullet
    engine::Ref<engine::Transform> bulletPoint;       // the muzzle; the trap itself when unset
    float bulletDestoryDealy = 4;                     // bullet lifetime in seconds
    float bulletSpeed = 0;
    float bulletCycle = 1;  // rest between volleys in seconds
    BulletAngleType bulletAngleType = BulletAngleType::Diagonal;
    int bulletCount = 1;     // a fan lowers an even count by one for good
    float diagonalAngle = 20;  // degrees between fan bullets
    Infos::DamageType damageType = Infos::DamageType::Trap;
    float attackDealyTime = 0;  // seconds from the attack clip's start to its shot
    engine::Vector3 target;     // the point the turret turns to

    void OnStart() override;
    // The volleys begin once the start step has set the damage and the aim, whichever comes last.
    void StartTrapRoutine() override;

    // One volley of the volley shape.
    void Fire();

private:
    engine::Routine VolleyLoop();
    Bullet* FireBullet(const engine::Vector3& dir);
    const Bullet* BulletPrototype();

    bool loopWanted_ = false;
    bool loopStarted_ = false;
    bool missingBulletLogged_ = false;
};
