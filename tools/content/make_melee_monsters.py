#!/usr/bin/env python3
"""Writes the melee monsters' content: into content/bundles/monster/ the kind templates under
Models/Monster/ and the bombers' blast under Effect/Monster/; into the built-in resources' Battle/Anim/
their animator controller and attack clip (a component's asset field loads built-in assets only).

Every monster is drawn as primitive shapes: a capsule body on the layer "Monster" with a solid body that
walls and the robot push, the anchors "DummyHp" and "HeadPoint", and a navigation agent where the kind
steers by one (the hopper has none). The jumpers carry their attack volume, a trigger with its
ColliderCheck that the attack clip switches on for its strike frames only (the hopper's is always live).
The bombers' dead effect is the blast: a trigger with its SplashHit that only the robot's layer meets,
closed by its own timer. Run it after a change; the output is checked in.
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

# kind: (colour, has an agent, attack volume live in strike frames only / always / none, extra fields)
KINDS = {
    "MeleeBanzai": ("#FF5A36", True, None, {"moveSpeed": 3.5, "attackRange": 1.5}),
    "MeleeTracking_Banzai": ("#FF9A36", True, None, {"moveSpeed": 4, "attackRange": 1.5}),
    "MeleeJumping": ("#7A5CFF", True, "strike", {"moveSpeed": 3, "attackRange": 2}),
    "MeleeJumpingNoneTarget": ("#36C2FF", False, "always", {"moveSpeed": 4, "attackCoolTime": 1.5}),
    "MeleeJumpingRush": ("#36FF9A", True, "strike", {"moveSpeed": 3, "attackRange": 5, "motion": "."}),
}
BOMBERS = {"MeleeBanzai", "MeleeTracking_Banzai"}


def material(colour):
    return [{"shader": "Unlit", "colors": [{"name": "_Color", "value": colour}]}]


def asset(path):
    return {"path": path, "bundle": "monster"}


def controller():
    def clip_state(name, clip, following=None):
        state = {"name": name, "clip": clip}
        if following:
            state["next"] = following
        return state

    states = [clip_state("Spawn", "Spawn", "Normal"), clip_state("Normal", "Idle"), clip_state("Run", "Run"),
              clip_state("AttackRange", "Attack", "Normal"), clip_state("Jump", "Hop", "Normal"),
              clip_state("Landing", "Attack", "Normal"), clip_state("Stun", "Idle"), clip_state("Die", "Die")]
    transitions = [{"from": "Any State", "to": s, "conditions": [{"parameter": s}]} for s in STATES]
    return {
        "parameters": [{"name": s, "type": "Trigger"} for s in STATES],
        "clips": [{"name": "Spawn", "length": 0.5}, {"name": "Idle", "length": 1, "loop": True},
                  {"name": "Run", "length": 1, "loop": True}, attack_clip("Attack"),
                  {"name": "Hop", "length": HOP_LENGTH}, {"name": "Die", "length": 1}],
        "defaultState": "Spawn",
        "states": states,
        "transitions": transitions,
    }


def attack_clip(name):
    return {"name": name, "length": ATTACK_LENGTH, "events": [
        {"time": STRIKE[0], "function": "AttackColliderOn"}, {"time": STRIKE[1], "function": "AttackColliderOff"}]}


def blast():
    return {"name": "MeleeBanzai_Blast", "layer": "MonsterNoneWallColl", "components": [
        {"type": "SphereCollider", "radius": 2.5, "isTrigger": True},
        {"type": "SplashHit", "editorHitCloseTimer": 0.2},
        {"type": "DestoryEffect", "defaultDeadTimer": 0.6}],
        "children": [{"name": "Shape", "scale": [2.5, 2.5, 2.5], "components": [
            {"type": "MeshRenderer", "mesh": "Sphere", "materials": material("#FFB040")}]}]}


def monster(kind):
    colour, agent, volume, extra = KINDS[kind]
    body = {"type": kind, "myType": "Monster", "positionType": "Ground", "fullHp": 300, "damage": 100,
            "attackCoolTime": 2.5, "coinCnt": 10, "headPoint": "HeadPoint", "hitMotion_Target": "Body",
            "dummyHpbar": "DummyHp", "attackClip": "Battle/Anim/MeleeAttack",
            "deadEffect": asset("Effect/Monster/MeleeBanzai_Blast") if kind in BOMBERS
            else {"path": "Prefabs/Effect/MonsterDead", "bundle": "effect"}}
    body.update(extra)
    components = [body,
                  {"type": "CapsuleCollider", "radius": 0.5, "height": 2, "center": [0, 1, 0]},
                  {"type": "Rigidbody", "useGravity": False, "constraints": 112},
                  {"type": "Animator", "controller": "Battle/Anim/MeleeMonster"}]
    if agent:
        components.append({"type": "NavMeshAgent", "speed": extra["moveSpeed"], "radius": 0.5, "height": 2,
                           "stoppingDistance": 0.5})
    if "motion" in extra:
        components.append({"type": "Motion"})
    children = [
        {"name": "Body", "position": [0, 1, 0], "scale": [1, 1, 1], "components": [
            {"type": "MeshRenderer", "mesh": "Capsule", "materials": material(colour)}]},
        {"name": "DummyHp", "position": [0, 2.4, 0]},
        {"name": "HeadPoint", "position": [0, 1.8, 0]},
    ]
    if volume:
        body["colliderCheck"] = "Attack"
        children.append({"name": "Attack", "layer": "MonsterNoneWallColl", "position": [0, 1, 0.6], "components": [
            {"type": "SphereCollider", "radius": 0.9, "isTrigger": True, "enabled": volume == "always"},
            {"type": "ColliderCheck"}]})
    return {"name": kind, "tag": "Monsters", "layer": "Monster", "components": components, "children": children}


def write(path, record):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(record, indent=2) + "\n")


def main():
    write(ANIM / "MeleeMonster.controller.json", controller())
    write(ANIM / "MeleeAttack.clip.json", attack_clip("MeleeAttack"))
    write(EFFECTS / "MeleeBanzai_Blast.template.json", blast())
    for kind in KINDS:
        write(MODELS / f"{kind}.template.json", monster(kind))


if __name__ == "__main__":
    main()
