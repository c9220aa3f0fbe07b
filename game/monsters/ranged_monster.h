#pragma once
// The base of the monsters that shoot. It takes the attack timing from the attack clip's events, fires
// volleys in a circle or a fan (optionally bending toward a point between the monster and its target),
// and draws the aiming line before a shot. Its own state routines do nothing: each kind decides when to
// move and when to shoot.
#include <span>
#include <utility>

#include "engine/core/template.h"
#include "game/monsters/monster.h"

class Bullet;
class BulletLineRenderer;

class RangedMonster : public Monster {
    KORVANE_COMPONENT(RangedMonster, Monster)

public:
    enum class BulletAngleType : int { Circle = 0, Diagonal = 1, Diagonal_Center = 2 };
    friend std::span<const std::pair<const char*, BulletAngleType>> EnumEntries(BulletAngleType);

    RangedMonster();
    static void DeclareFields(engine::FieldTable<RangedMonster>& f);

    engine::Ref<engine::Transform> bulletPoint;       // where bullets and the aiming line start
    engine::AssetRef<engine::Template> bulletObject;  // the template whose root holds the Bullet
    float bulletSpeed = 5;                            // the awakening slowdown lowers it on live monsters
    float destroyShootEffectDelay = 5;                // each bullet's lifetime in seconds
    int bulletCount = 1;          // per volley; the fans lower an even count by one for good
    int shootCount = 1;           // attacks in a burst
    int multiShotCount = 1;       // volleys per attack
    float multiShotCycle = 0.2f;  // monster-clock seconds after each volley of a multishot
    float diagonalAngle = 20;     // degrees between neighbours of a fan
    BulletAngleType angleType = BulletAngleType::Circle;
    bool isBulletLine = false;        // draw an aiming line before the shot
    int bulletLineCnt = 1;            // its wall bounces
    bool isBulletLine_Width = false;  // it widens while drawn
    float lineWidth_Max = 1;
    float attackLineDelayTime = 0;  // the attack clip's first event, when it has two or more
    float attackDelayTime = 0.5f;   // the shot's time within the attack clip
    int curShootCount = 0;          // attacks left in the current burst
    engine::Ref<BulletLineRenderer> bulletLineRenderer;

    void OnStart() override;
    engine::Routine Die() override;
    void SetHardModeRatios(float atk, float hp) override;
    void OnDestroyed() override;

    // ---- the state routines; each waits one physics step here ----
    virtual engine::Routine Normal();
    virtual engine::Routine AttackRange();
    virtual engine::Routine Run();

    // Draws the aiming line, or refreshes it from the bullet point along the facing; nothing while paused.
    void FireLineRender(float widthRatio);
    // Removes the aiming line, fires one volley of the volley shape, and sets canAtk to endShootCheck.
    void Fire(bool endShootCheck);
    void CircleAngleFire();
    void DiagonalAngleFire();
    void DiagonalAngleFire_AfterCenter();
    // One bullet along dir at the target; none without a bullet template or a battle.
    Bullet* BulletFire(const engine::Vector3& dir);

protected:
    // Whether layer 0 of the animator is in the state of that name.
    bool InAnimatorState(std::string_view name) const;
    // The first step of every kind's Normal: a physics step, and more while the spawn plays.
    engine::Routine WaitSpawn();
    // A Normal that attacks whenever the target is in range and the attack is ready.
    engine::Routine AttackWhenInRange();
    // A run in one random direction for moveSpeed / 5 seconds, then back to Normal with canMove cleared.
    engine::Routine RunRandomly();
    // A volley due while the battle is paused (time scale 0) waits until play resumes; the monster
    // clock counts real time, so without this it would fire into a frozen battle.
    engine::Routine WaitForPlay();
    void DestroyLine();

private:
    const Bullet* BulletPrototype();
    bool missingBulletLogged_ = false;
};
