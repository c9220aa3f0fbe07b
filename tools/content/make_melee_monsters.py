#!/usr/bin/env python3
"""Writes the melee monsters' content: into content/bundles/monster/ the kind templates under
Models/Monster/, the bombers' blast under Effect/Monster/ and the homing shot under Bullets/; into the
built-in resources' Battle/Anim/ their animator controllers and clips (a component's asset field loads
built-in assets only). Beside the melee kinds it writes the two support monsters built on the monster base:
the cross beam, whose looping sweep turns three beam volumes, and the boss's buff antenna with its line.

Every monster is drawn as primitive shapes: a capsule body on the layer "Monster" with a solid body that
walls and the robot push, the anchors "DummyHp" and "HeadPoint", and a navigation agent where the kind
steers by one (the hopper has none). The jumpers carry their attack volume, a trigger with its
ColliderCheck that the attack clip switches on for its strike frames only (the hopper's is always live).
The bombers' dead effect is the blast: a trigger with its SplashHit that only the robot's layer meets,
closed by its own timer. The chasers' second attack and the shooter's shot have their own controllers: a
charger's wind-up and recovery deal nothing, its close-fight swing is its strike; the shooter's shot clip
marks the moment of the shot with an event. Run it after a change; the output is checked in.
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2] / "content" / "bundles" / "monster"
MODELS = ROOT / "Models" / "Monster"
ANIM = pathlib.Path(__file__).resolve().parents[2] / "content" / "builtin" / "Battle" / "Anim"
EFFECTS = ROOT / "Effect" / "Monster"

ATTACK_LENGTH = 0.6
STRIKE = (0.2, 0.4)  # the attack volume is live between these times of the attack clip
HOP_LENGTH = 0.8
STATES = ["Normal", "Run", "AttackRange", "Jump", "Landing", "Stun", "Die"]

SWING_LENGTH = 0.8
SHOT = (0.9, 0.3)  # the shot clip's length and the time of its shot
SWEEP_LENGTH = 6   # one full turn of the cross beam
SECOND_STATES = ["AttackRange_End", "AttackRange2"]

# kind: (colour, has an agent, attack volume live in strike frames only / always / none, extra fields,
# and optionally the build: controller, flying, agent stopping distance, body scale, extra children, and
# "steered" for a kind that only ever moves by its agent: its body is kinematic, because a body that physics
# moves puts the agent back where physics left it every step and the agent never gets up to speed)
KINDS = {
    "MeleeBanzai": ("#FF5A36", True, None, {"moveSpeed": 3.5, "attackRange": 1.5}),
    "MeleeTracking_Banzai": ("#FF9A36", True, None, {"moveSpeed": 4, "attackRange": 1.5}),
    "MeleeJumping": ("#7A5CFF", True, "strike", {"moveSpeed": 3, "attackRange": 2}),
    "MeleeJumpingNoneTarget": ("#36C2FF", False, "always", {"moveSpeed": 4, "attackCoolTime": 1.5}),
    "MeleeJumpingRush": ("#36FF9A", True, "strike", {"moveSpeed": 3, "attackRange": 5, "motion": "."}),
    "MeleeRush": ("#E04868", True, "strike", {"moveSpeed": 3.5, "attackRange": 5}, {"stopping": 1.2, "steered": True}),
    "MeleeTracking": ("#4890E0", True, "strike",
                      {"moveSpeed": 3, "attackRange": 1.8, "splitCnt": 3,
                       "splitObject": {"path": "Models/Monster/MeleeTracking_Piece", "bundle": "monster"}},
                      {"steered": True}),
    "MeleeTracking_Piece": ("#78B0F0", True, "strike", {"type": "MeleeTracking", "moveSpeed": 3.5,
                                                        "attackRange": 1.5, "fullHp": 120, "damage": 50,
                                                        "coinCnt": 3}, {"scale": 0.6, "steered": True}),
    "MeleeTrackingRush": ("#C048E0", True, "strike",
                          {"moveSpeed": 2.5, "attackRange": 7, "moveCoolTime": 2, "attack2_clip": "Battle/Anim/ChargerSwing"},
                          {"controller": "ChargerMonster", "stopping": 1.5}),
    "MeleeFly": ("#E0C048", False, "strike", {"moveSpeed": 4, "attackRange": 2},
                 {"fly": True, "controller": "FlyerMonster"}),
    "MeleeNoneTarget": ("#48E0B0", False, "always", {"moveSpeed": 2.5, "moveCoolTime": 2}),
    "HealingHeartDrone": ("#FF88CC", False, None, {"type": "MeleeNoneTarget", "isHealingHeartDrone": True,
                                                   "moveSpeed": 2, "moveCoolTime": 2, "fullHp": 150,
                                                   "coinCnt": 0}, {"fly": True}),
    "MeleeProjectile": ("#8CE048", True, "strike",
                        {"moveSpeed": 2.5, "attackRange": 8, "attackCoolTime": 3, "attack2_Damage": 40,
                         "attack2_clip": "Battle/Anim/MeleeShot", "projectile": {"path": "Bullets/MeleeProjectile_Patch", "bundle": "monster"},
                         "projectile_Speed": 6, "projectile_DeadTimer": 5, "projectile_PatchTimer": 3,
                         "projectile_PatchCycle": 1, "attack2_Point": "Body/ShotPoint"},
                        {"controller": "ShooterMonster", "stopping": 1.5, "steered": True,
                         "body_children": [{"name": "ShotPoint", "position": [0, 0.2, 0.7]}]}),
}
BOMBERS = {"MeleeBanzai", "MeleeTracking_Banzai"}


def material(colour):
    return [{"shader": "Unlit", "colors": [{"name": "_Color", "value": colour}]}]


def asset(path):
    return {"path": path, "bundle": "monster"}


def clip_state(name, clip, following=None):
    state = {"name": name, "clip": clip}
    if following:
        state["next"] = following
    return state


def controller(variant=None):
    """The melee controller; a variant adds "AttackRange_End" and "AttackRange2": for the charger a
    harmless wind-up and recovery and a striking swing, for the shooter its shot."""
    names = STATES + (SECOND_STATES if variant in ("charger", "shooter") else [])
    attack = "Attack"
    clips = [{"name": "Spawn", "length": 0.5}, {"name": "Idle", "length": 1, "loop": True},
             {"name": "Run", "length": 1, "loop": True}, attack_clip("Attack"),
             {"name": "Hop", "length": HOP_LENGTH}, {"name": "Die", "length": 1}]
    extra_states = []
    if variant == "charger":
        attack = "WindUp"
        clips += [{"name": "WindUp", "length": ATTACK_LENGTH}, {"name": "Recover", "length": 1},
                  attack_clip("Swing", SWING_LENGTH)]
        extra_states = [clip_state("AttackRange_End", "Recover", "Normal"), clip_state("AttackRange2", "Swing", "Normal")]
    elif variant == "shooter":
        clips += [shot_clip("Shot")]
        extra_states = [clip_state("AttackRange_End", "Idle"), clip_state("AttackRange2", "Shot", "Normal")]
    states = [clip_state("Spawn", "Spawn", "Normal"), clip_state("Normal", "Idle"), clip_state("Run", "Run"),
              clip_state("AttackRange", attack, "Normal"), clip_state("Jump", "Hop", "Normal"),
              clip_state("Landing", "Attack", "Normal"), clip_state("Stun", "Idle"), clip_state("Die", "Die")]
    transitions = [{"from": "Any State", "to": s, "conditions": [{"parameter": s}]} for s in names]
    if variant == "flyer":
        # The flyer asks for "Normal" right after it starts a strike: the strike plays out first and goes
        # back to "Normal" by itself.
        transitions = [t for t in transitions if t["to"] != "Normal"] + [
            {"from": s, "to": "Normal", "conditions": [{"parameter": "Normal"}]}
            for s in ["Spawn", "Run", "Jump", "Landing", "Stun"]]
    return {
        "parameters": [{"name": s, "type": "Trigger"} for s in names],
        "clips": clips,
        "defaultState": "Spawn",
        "states": states + extra_states,
        "transitions": transitions,
    }


def shot_clip(name):
    # The shooter's routine fires; the event only marks the moment, so it goes to the receiver that does
    # nothing.
    return {"name": name, "length": SHOT[0], "events": [{"time": SHOT[1], "function": "BlockAnimationEvent"}]}


def cross_beam_controller():
    sweep = {"name": "Sweep", "length": SWEEP_LENGTH, "loop": True, "curves": [
        {"path": "Beams", "component": "Transform", "property": "localEulerAngles.y",
         "keys": [[0, 0], [SWEEP_LENGTH, 360]]}]}
    return {"parameters": [{"name": s, "type": "Trigger"} for s in ["Normal", "AttackRange", "Die"]],
            "clips": [{"name": "Spawn", "length": 0.8}, sweep, {"name": "Die", "length": 1}],
            "defaultState": "Spawn",
            "states": [clip_state("Spawn", "Spawn", "Sweep"), clip_state("Sweep", "Sweep"), clip_state("Die", "Die")],
            "transitions": [{"from": "Any State", "to": "Die", "conditions": [{"parameter": "Die"}]}]}


def antenna_controller():
    return {"parameters": [{"name": s, "type": "Trigger"} for s in ["Normal", "Die"]],
            "clips": [{"name": "Spawn", "length": 0.5}, {"name": "AntennaIdle", "length": 1, "loop": True},
                      {"name": "Die", "length": 1}],
            "defaultState": "Spawn",
            "states": [clip_state("Spawn", "Spawn", "Normal"), clip_state("Normal", "AntennaIdle"),
                       clip_state("Die", "Die")],
            "transitions": [{"from": "Any State", "to": s, "conditions": [{"parameter": s}]} for s in ["Normal", "Die"]]}


def attack_clip(name, length=ATTACK_LENGTH):
    return {"name": name, "length": length, "events": [
        {"time": STRIKE[0], "function": "AttackColliderOn"}, {"time": STRIKE[1], "function": "AttackColliderOff"}]}


def blast():
    return {"name": "MeleeBanzai_Blast", "layer": "MonsterNoneWallColl", "components": [
        {"type": "SphereCollider", "radius": 2.5, "isTrigger": True},
        {"type": "SplashHit", "editorHitCloseTimer": 0.2},
        {"type": "DestoryEffect", "defaultDeadTimer": 0.6}],
        "children": [{"name": "Shape", "scale": [2.5, 2.5, 2.5], "components": [
            {"type": "MeshRenderer", "mesh": "Sphere", "materials": material("#FFB040")}]}]}


def monster(kind):
    colour, agent, volume, extra, *rest = KINDS[kind]
    build = rest[0] if rest else {}
    extra = dict(extra)
    body = {"type": extra.pop("type", kind), "myType": "Monster",
            "positionType": "Fly" if build.get("fly") else "Ground", "fullHp": 300, "damage": 100,
            "attackCoolTime": 2.5, "coinCnt": 10, "headPoint": "HeadPoint", "hitMotion_Target": "Body",
            "dummyHpbar": "DummyHp", "attackClip": "Battle/Anim/MeleeAttack",
            "deadEffect": asset("Effect/Monster/MeleeBanzai_Blast") if kind in BOMBERS
            else {"path": "Prefabs/Effect/MonsterDead", "bundle": "effect"}}
    body.update(extra)
    components = [body,
                  {"type": "CapsuleCollider", "radius": 0.5, "height": 2, "center": [0, 1, 0]},
                  {"type": "Rigidbody", "useGravity": False, "isKinematic": True} if build.get("steered")
                  else {"type": "Rigidbody", "useGravity": False, "constraints": 112},
                  {"type": "Animator", "controller": "Battle/Anim/" + build.get("controller", "MeleeMonster")}]
    if agent:
        components.append({"type": "NavMeshAgent", "speed": extra["moveSpeed"], "radius": 0.5, "height": 2,
                           "stoppingDistance": build.get("stopping", 0.5)})
    if "motion" in extra:
        components.append({"type": "Motion"})
    size = build.get("scale", 1)
    shape = {"name": "Body", "position": [0, 1, 0], "scale": [size, size, size], "components": [
        {"type": "MeshRenderer", "mesh": "Capsule", "materials": material(colour)}]}
    if "body_children" in build:
        shape["children"] = build["body_children"]
    children = [
        shape,
        {"name": "DummyHp", "position": [0, 2.4, 0]},
        {"name": "HeadPoint", "position": [0, 1.8, 0]},
    ]
    if volume:
        body["colliderCheck"] = "Attack"
        children.append({"name": "Attack", "layer": "MonsterNoneWallColl", "position": [0, 1, 0.6], "components": [
            {"type": "SphereCollider", "radius": 0.9, "isTrigger": True, "enabled": volume == "always"},
            {"type": "ColliderCheck"}]})
    return {"name": kind, "tag": "Monsters", "layer": "Monster", "components": components, "children": children}


def patch_projectile():
    # Flies with its flight effect on; clinging to the robot it shows its loop effect instead.
    return {"name": "MeleeProjectile_Patch", "layer": "MonsterBullet", "components": [
        {"type": "FxProjectile_Patch", "loopEffect": "Loop", "projecttileEffect": "Flight",
         "hitEffect": asset("Effect/Monster/MeleeProjectile_Hit")},
        {"type": "SphereCollider", "radius": 0.4, "isTrigger": True},
        {"type": "Rigidbody", "useGravity": False, "isKinematic": True}],
        "children": [
            {"name": "Flight", "scale": [0.4, 0.4, 0.4], "components": [
                {"type": "MeshRenderer", "mesh": "Sphere", "materials": material("#B0FF40")}]},
            {"name": "Loop", "active": False, "scale": [0.8, 0.1, 0.8], "components": [
                {"type": "MeshRenderer", "mesh": "Cylinder", "materials": material("#80FF20")}]}]}


def patch_hit():
    return {"name": "MeleeProjectile_Hit", "scale": [0.6, 0.6, 0.6], "components": [
        {"type": "MeshRenderer", "mesh": "Sphere", "materials": material("#E0FF80")},
        {"type": "DestoryEffect", "defaultDeadTimer": 0.3}]}


BEAMS = 3
BEAM_LENGTH = 12


def stationary(name, kind, fields, body, controller, children):
    """A monster built on the monster base that stands where it is placed: no agent, no knockback."""
    component = {"type": kind, "myType": "Monster", "positionType": "Ground", "moveSpeed": 0, "isKnockBack": False,
                 "headPoint": "HeadPoint", "hitMotion_Target": "Body", "dummyHpbar": "DummyHp",
                 "deadEffect": {"path": "Prefabs/Effect/MonsterDead", "bundle": "effect"}}
    component.update(fields)
    radius, height, colour, shape_scale = body
    return {"name": name, "tag": "Monsters", "layer": "Monster", "components": [
        component,
        {"type": "CapsuleCollider", "radius": radius, "height": height, "center": [0, height / 2, 0]},
        {"type": "Rigidbody", "useGravity": False, "isKinematic": True},
        {"type": "Animator", "controller": "Battle/Anim/" + controller}],
        "children": [
            {"name": "Body", "position": [0, height / 2, 0], "scale": shape_scale, "components": [
                {"type": "MeshRenderer", "mesh": "Cylinder", "materials": material(colour)}]},
            *children,
            {"name": "DummyHp", "position": [0, height + 0.4, 0]},
            {"name": "HeadPoint", "position": [0, height, 0]}]}


def cross_beam():
    # Three beams through the middle, 60 degrees apart, turned together by the sweep.
    beams = [{"name": f"Beam_{i + 1}", "layer": "MonsterNoneWallColl", "rotation": [0, 60 * i, 0], "components": [
        {"type": "BoxCollider", "size": [0.6, 2, BEAM_LENGTH], "center": [0, 1, 0], "isTrigger": True},
        {"type": "ColliderCheck"}],
        "children": [{"name": "Shape", "position": [0, 1, 0], "scale": [0.3, 0.3, BEAM_LENGTH], "components": [
            {"type": "MeshRenderer", "mesh": "Box", "materials": material("#FF3030")}]}]} for i in range(BEAMS)]
    fields = {"fullHp": 800, "damage": 120, "coinCnt": 15,
              "colliderChecks": [f"Beams/Beam_{i + 1}" for i in range(BEAMS)]}
    return stationary("Mon_CrossBeam", "Mon_CrossBeam", fields, (0.8, 2, "#A03030", [1.6, 1, 1.6]), "CrossBeam",
                      [{"name": "Beams", "children": beams}])


def antenna():
    fields = {"fullHp": 500, "damage": 0, "coinCnt": 0, "normalClip": "Battle/Anim/AntennaIdle",
              "lineRenderer": "Line", "startWidth": 0.4, "endWidth": 0.15}
    line = {"name": "Line", "components": [
        {"type": "LineRenderer", "positions": [[0, 0, 0], [0, 0, 0]], "startWidth": 0.4, "endWidth": 0.15,
         "materials": material("#60E0FF")}]}
    return stationary("BuffMonster_Antenna", "BuffMonster", fields, (0.4, 3, "#40C0FF", [0.4, 1.5, 0.4]), "Antenna",
                      [line])


def write(path, record):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(record, indent=2) + "\n")


def main():
    write(ANIM / "MeleeMonster.controller.json", controller())
    write(ANIM / "ChargerMonster.controller.json", controller("charger"))
    write(ANIM / "ShooterMonster.controller.json", controller("shooter"))
    write(ANIM / "FlyerMonster.controller.json", controller("flyer"))
    write(ANIM / "CrossBeam.controller.json", cross_beam_controller())
    write(ANIM / "Antenna.controller.json", antenna_controller())
    write(ANIM / "MeleeAttack.clip.json", attack_clip("MeleeAttack"))
    write(ANIM / "ChargerSwing.clip.json", attack_clip("ChargerSwing", SWING_LENGTH))
    write(ANIM / "MeleeShot.clip.json", shot_clip("MeleeShot"))
    write(ANIM / "AntennaIdle.clip.json", {"name": "AntennaIdle", "length": 1, "loop": True})
    write(EFFECTS / "MeleeBanzai_Blast.template.json", blast())
    write(EFFECTS / "MeleeProjectile_Hit.template.json", patch_hit())
    write(ROOT / "Bullets" / "MeleeProjectile_Patch.template.json", patch_projectile())
    write(MODELS / "Mon_CrossBeam.template.json", cross_beam())
    write(MODELS / "BuffMonster_Antenna.template.json", antenna())
    for kind in KINDS:
        write(MODELS / f"{kind}.template.json", monster(kind))


if __name__ == "__main__":
    main()
