#pragma once
// The player's robot. The robot work builds its parts, stats, movement and firing on this base; what
// other fighters and the stat model already need of it is here.
#include <array>
#include <memory>
#include <string>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

#include "engine/core/transform.h"
#include "game/combat/unit.h"
#include "game/robot/weapon.h"

class RoboStatus;

class RoboPlayer : public Unit {
    KORVANE_COMPONENT(RoboPlayer, Unit)

public:
    ~RoboPlayer() override;
    // Where things that cling to the robot sit.
    engine::Ref<engine::Transform> headPoint;

    // What a monster, trap or turning unit standing at dst aims at (aggro: it insists on the robot
    // itself). The robot's own transform until the robot work adds its decoys.
    virtual engine::Transform* GetPlayerTransform(engine::Transform* dst, bool aggro) {
        (void)dst;
        (void)aggro;
        return transform();
    }

    // ---- what the stat model writes and calls ----
    float playerMoveSpeed = 0;  // Move_spd percent of moveSpeed
    float applyMoveSpeed = 0;   // playerMoveSpeed × applyMoveRatio: what moves the robot
    float applyMoveRatio = 1;
    engine::Ref<Weapon> weapon;
    bool IsCanClone = false;

    // Why the robot walks through "Wall_Pass" walls: the part option or the wall-walker skill.
    enum class WallWalkerReason { Option = 0, Skill = 1 };
    // True while any reason holds.
    bool WallWalker() const;
    // Sets or clears one reason. While any holds, the layers "Player" and "Wall_Pass" do not collide; when
    // the last one ends, the pair is as it was before the first.
    void SetWallWalker(WallWalkerReason reason, bool on);
    // Every reason ends; the battle robot's destruction does this too.
    void ReleaseWallWalker();

    // Refreshes the hit-point bar after the full hit points changed.
    virtual void ResetHpBar() {}
    // The routines of the options 325 and 329, started while the stat model is built, with the running
    // sum of 325 and 329's own value.
    virtual void Option_Barrier_None_Hit(float value) { (void)value; }
    virtual void Option_Start_powerover_second(float value) { (void)value; }
    // Stops every routine the two calls above started (the stat model is being rebuilt).
    virtual void StopOptionRoutines() {}
    // Calls a shadow clone; the next is allowed after delayTime seconds.
    virtual void StartShadowClone(float delayTime) { (void)delayTime; }
    // The ranked mode's damage factor for shots of that element.
    virtual float AddElementRatio(Infos::ElementType element) {
        (void)element;
        return 0;
    }

    // Slows the robot's movement to ratio for timer seconds, replacing a running slow. The robot work
    // fills this in.
    virtual void SetSlowBeam(float ratio, float timer) {
        (void)ratio;
        (void)timer;
    }

    // ---- what the battle driver reads, writes and calls ----
    bool play = false;        // in play: hits are ignored while false
    bool HitPlayer = false;   // hit since the driver last looked
    bool ExtraLife = false;   // an extra life is held
    bool Lobby = false;       // built as a display robot
    int BattleLevel = 1;
    std::shared_ptr<RoboStatus> Status;  // the stat model; none until the robot is built
    // Whether the robot's animation is in the state of that name.
    virtual bool GetAniState(const std::string& stateName) {
        (void)stateName;
        return false;
    }
    // Fires the animator trigger unless already in that state.
    virtual void SetAniState(const std::string& triggerName) { (void)triggerName; }
    virtual void Move(const engine::Vector2& direction) { (void)direction; }
    virtual void FireBullet(engine::Transform* target, const engine::Vector2& direction) {
        (void)target;
        (void)direction;
    }
    virtual void Die() {}
    virtual void Revive() {}
    virtual void ResetPosition(const engine::Vector3& pos) { (void)pos; }
    virtual void Init(bool isLobby) { (void)isLobby; }
    virtual void CheckPilotSkill() {}
    // The 3-second attack-speed boost at a stage start.
    virtual void Option_Start_cwal_Routine(float rato) { (void)rato; }

protected:
    void OnDestroyed() override { ReleaseWallWalker(); }

private:
    void ApplyWallPass(bool ignore);

    std::array<bool, 2> wallWalkerReasons_{};
    bool wallPassIgnoredBefore_ = false;  // the pair's setting before the first reason
};
