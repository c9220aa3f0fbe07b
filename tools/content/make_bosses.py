#!/usr/bin/env python3
"""Writes chapter 1's bosses: in the bundle "monster" the templates Models/Monster/Boss_SwordBot and
Models/Monster/Boss_TvGuygun, their bullets under Bullets/, the sword boss's landing marker under
Prefabs/Decal/ and its landing shock and spiral end under Effect/Monster/; in the built-in resources
(Monster/Anim/) their controllers and clips, because a template's clip and controller fields load built-in
assets only. The antenna the sword boss places is the support monster Models/Monster/BuffMonster_Antenna
(tools/content/make_melee_monsters.py).

Each boss is a capsule body tagged "Monsters" on the layer "Monster", with a solid body that walls push
(so the dash meets them), its anchors and muzzles. The sword boss's dash trigger is 5 units deep, longer than
one physics step of its dash, so no step passes over the robot; its spin area is switched on by the spin
clip. The controllers start in "Spawn", which goes on to "Normal" by itself; every other state is reached by
its trigger from any state, "Die" included. The clips keep the attackClips order, and their events call the
boss's own methods (the crescent clip draws its aiming lines before it fires) or mark a time with the
receiver that does nothing. Run it after a change; the output is checked in.
"""
import json
import pathlib

CONTENT = pathlib.Path(__file__).resolve().parents[2] / "content"
MONSTERS = CONTENT / "bundles/monster"
ANIM = CONTENT / "builtin/Monster/Anim"
MARK = "BlockAnimationEvent"

SWORD = "Boss_SwordBot"
TV = "Boss_TvGuygun"
MOON = "Bullets/Boss_SwordBot_Moon"
SPIRAL = "Bullets/Boss_SwordBot_Spiral"
JUMP_DECAL = "Prefabs/Decal/Boss_SwordBot_JumpDecal"
LANDING = "Effect/Monster/Boss_SwordBot_Landing"
SPIRAL_END = "Effect/Monster/Boss_SwordBot_SpiralEnd"
TV_BULLET = "Bullets/Boss_TvGuygun_Bullet"
TV_DOUBLE = "Bullets/Boss_TvGuygun_DoubleShot"
TV_RING = "Bullets/Boss_TvGuygun_Ring"
ANTENNA = "Models/Monster/BuffMonster_Antenna"

SPIN = 1.5  # the spin's middle clip, while its area is live

# The sword boss's attackClips in order: (state, length, events, loop, curves); index 7, the dash itself,
# is not read by the boss but plays while it dashes.
SWORD_CLIPS = [
    ("AttackRange", 1.3, [(0.3, "DrawLineRenderer"), (0.9, "FireMoon")]),
    ("AttackRange2_1", 0.6, []),
    ("AttackRange2_2", 0.8, []),
    ("AttackRange4", 0.5, []),
    ("AttackRange4_2", SPIN, [(0.2, "FireSpiral"), (0.7, "FireSpiral"), (1.2, "FireSpiral")]),
    ("AttackRange4_3", 0.5, []),
    ("AttackRange3_1", 0.8, []),
    ("AttackRange3_2", 0.4, []),
    ("AttackRange3_3", 0.6, []),
]
# The gun boss's: burst (opens and closes at its events), double-shot opening, teleport shot (its event is
# the fan), rings (open and close), one double shot (its event is the shot).
TV_CLIPS = [
    ("AttackRange", 2.3, [(0.5, MARK), (1.9, MARK)]),
    ("AttackRange2", 0.6, []),
    ("AttackRange3", 0.8, [(0.3, MARK)]),
    ("AttackRange4", 2.5, [(0.4, MARK), (2.0, MARK)]),
    ("AttackRange2_Shot", 0.5, [(0.2, MARK)]),
]

SWORD_TUNING = {
    "fullHp": 5000, "damage": 150, "coinCnt": 0, "moveSpeed": 3,
    "moonCut_Damage": 120, "baldo_Damage": 200, "jumpAttack_Damage": 220, "spiralAttack_Damage": 150,
    "bulletSpd": 12, "line_StartWidth": 0.6, "line_EndWidth": 0.6, "angle": 15, "baldoSpeed": 230,
    "spiralObjectTimer": 12, "antenaObjectHP": 500, "buffPatternCycleRatio": 0.3, "patternCycle": 1,
    "isGoldEvent": True,
    "patterns_1_1": ["MoonCut", "JumpAttack", "Baldo"],
    "patterns_1_2": ["Baldo", "MoonCut", "CycleAttack"],
    "patterns_1_3": ["JumpAttack", "CycleAttack", "MoonCut"],
    "patterns_2_1": ["CycleAttack", "Baldo", "JumpAttack", "MoonCut"],
}
TV_TUNING = {
    "fullHp": 2500, "damage": 100, "coinCnt": 0, "moveSpeed": 4,
    "doubleShotDamage": 110, "dododoDamage": 80, "teleportDamage": 80, "circleDamage": 70,
    "doubleShot_Count": 3, "doubleShot_Cycle": 1, "doubleShot_Zoom_Angle_Speed": 20, "doubleShotBulletSpeed": 9,
    "dododoCount": 14, "dododoBulletSpeed": 8, "teleportBulletSpeed": 7, "teleportCycle": 0.2,
    "teleportBulletCount": 8, "teleportMaxAngle": 90, "circleShotCount": 20, "circleBulletSpeed": 6,
    "movingTimer": 1, "patternCycle": 1.2, "isGoldEvent": False,
    "patterns_1": ["DoDoDoAttack", "DoubleShot", "Move", "TeleportShot"],
    "patterns_2": ["CircleShot", "Move", "DoubleShot", "DoDoDoAttack", "TeleportShot"],
}
RING_MUZZLES = 6


def write(path, value):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(value, indent=2) + "\n")


def material(colour):
    return [{"shader": "Unlit", "colors": [{"name": "_Color", "value": colour}]}]


def ref(path, bundle="monster"):
    return {"path": path, "bundle": bundle}


def clip_name(boss, state):
    return f"{boss}_{state}"


def clip(name, length, events=(), loop=False, curves=None):
    value = {"name": name, "length": length}
    if loop:
        value["loop"] = True
    if events:
        value["events"] = [{"time": t, "function": f} for t, f in events]
    if curves:
        value["curves"] = curves
    return value


def boss_clips(boss, table):
    clips = []
    for state, length, events in table:
        curves = None
        if state == "AttackRange4_2":
            curves = [{"path": "SpinArea", "component": "SceneObject", "property": "active",
                       "keys": [[0, 1], [length, 0]]}]
        clips.append(clip(clip_name(boss, state), length, events, loop=state == "AttackRange3_2", curves=curves))
    return clips


def controller(boss, clips, following, extra_triggers, reset_only=()):
    """States: "Spawn" into "Normal", "Normal" and "Run" looping, one state per attack clip (going on as
    `following` says, else back to "Normal"), "Die"; a trigger of each state's name from any state. The
    reset-only triggers lead nowhere: the death resets the trigger named after the boss's state, which for
    a multi-part attack is no state's."""
    shared = [clip(clip_name(boss, "Spawn"), 1.0), clip(clip_name(boss, "Idle"), 1, loop=True),
              clip(clip_name(boss, "Run"), 0.6, loop=True), clip(clip_name(boss, "Die"), 1)]
    states = [{"name": "Spawn", "clip": shared[0]["name"], "next": "Normal"},
              {"name": "Normal", "clip": shared[1]["name"]},
              {"name": "Run", "clip": shared[2]["name"]},
              {"name": "Die", "clip": shared[3]["name"]}]
    for c in clips:
        state = c["name"][len(boss) + 1:]
        entry = {"name": state, "clip": c["name"]}
        nxt = following.get(state, "Normal")
        if nxt:
            entry["next"] = nxt
        states.append(entry)
    triggers = ["Normal", "Run", "Die"] + [c["name"][len(boss) + 1:] for c in clips] + extra_triggers
    triggers = [t for t in dict.fromkeys(triggers) if t not in ("AttackRange4_2", "AttackRange4_3")]
    for t in extra_triggers:
        if t not in [s["name"] for s in states]:
            states.append({"name": t, "clip": shared[1]["name"]})
    return {"parameters": [{"name": t, "type": "Trigger"} for t in triggers + list(reset_only)],
            "clips": shared + clips,
            "defaultState": "Spawn",
            "states": states,
            "transitions": [{"from": "Any State", "to": t, "conditions": [{"parameter": t}]} for t in triggers]}


def bullet(name, colour, scale):
    return {"name": name, "layer": "MonsterBullet", "scale": scale, "components": [
        {"type": "Bullet", "moveType": "Diractional", "motion": "."},
        {"type": "Motion"},
        {"type": "SphereCollider", "radius": 0.5},
        # Not kinematic, every axis frozen: its flight is its own, and a kinematic body would meet neither
        # the walls nor the monsters standing on kinematic bodies.
        {"type": "Rigidbody", "useGravity": False, "constraints": 126},
        {"type": "MeshRenderer", "mesh": "Sphere", "materials": material(colour)}]}


def area(name, radius, colour, dead_timer=None):
    """A damaging area on the monster-bullet layer: a trigger with its relay, and its own timer when it
    ends by itself."""
    components = [{"type": "SphereCollider", "radius": radius, "center": [0, 0.5, 0], "isTrigger": True},
                  {"type": "Rigidbody", "useGravity": False, "isKinematic": True},
                  {"type": "ColliderCheck"}]
    if dead_timer:
        components.append({"type": "DestoryEffect", "defaultDeadTimer": dead_timer})
    return {"name": name, "layer": "MonsterBullet", "components": components, "children": [
        {"name": "Shape", "position": [0, 0.5, 0], "scale": [radius * 2, 0.3 if dead_timer else radius * 2,
                                                           radius * 2],
         "components": [{"type": "MeshRenderer", "mesh": "Cylinder" if dead_timer else "Sphere",
                         "materials": material(colour)}]}]}


def marker(name, radius, colour, dead_timer=None):
    components = [{"type": "MeshRenderer", "mesh": "Cylinder", "materials": material(colour)}]
    if dead_timer:
        components.append({"type": "DestoryEffect", "defaultDeadTimer": dead_timer})
    return {"name": name, "scale": [radius * 2, 0.05, radius * 2], "components": components}


def body(boss, fields, colour, radius, height, children):
    component = {"type": boss, "myType": "Monster", "positionType": "Ground", "isKnockBack": False,
                 "hitMotion_Target": "Model", "dummyHpbar": "DummyHp", "headPoint": "HeadPoint",
                 "deadEffect": ref("Prefabs/Effect/MonsterDead", "effect"),
                 "normalClip": "Monster/Anim/" + clip_name(boss, "Idle")}
    component.update(fields)
    return {"name": boss, "tag": "Monsters", "layer": "Monster", "components": [
        component,
        {"type": "CapsuleCollider", "radius": radius, "height": height, "center": [0, height / 2, 0]},
        {"type": "Rigidbody", "useGravity": False, "constraints": 112},
        {"type": "Animator", "controller": "Monster/Anim/" + boss}],
        "children": [
            {"name": "Model", "position": [0, height / 2, 0], "scale": [radius * 2, height / 2, radius * 2],
             "components": [{"type": "MeshRenderer", "mesh": "Capsule", "materials": material(colour)}]},
            {"name": "DummyHp", "position": [0, height + 0.5, 0]},
            {"name": "HeadPoint", "position": [0, height, 0]},
            *children]}


def sword_bot(clips):
    fields = dict(SWORD_TUNING)
    fields.update({
        "attackClips": ["Monster/Anim/" + c["name"] for c in clips],
        "bulletPoint": "BulletPoint", "bulletObject": ref(MOON), "jumpDecal": ref(JUMP_DECAL),
        "landingEffect": ref(LANDING), "triggerCollider": "DashTrigger", "triggerColliderCheck": "DashTrigger",
        "spiralObject": ref(SPIRAL), "spiralDeadEffect": ref(SPIRAL_END), "spiralColliderCheck": "SpinArea",
        "antenaObject": ref(ANTENNA), "buffEffects": ["BuffEffect"]})
    children = [
        {"name": "BulletPoint", "position": [0, 1.2, 1.1]},
        # Deeper than one physics step of the dash (230 x 0.02 = 4.6), so the robot is never stepped over.
        {"name": "DashTrigger", "layer": "MonsterNoneWallColl", "active": False, "components": [
            {"type": "BoxCollider", "size": [2.2, 2.5, 5], "center": [0, 1.25, 0], "isTrigger": True},
            {"type": "ColliderCheck"}]},
        {"name": "SpinArea", "layer": "MonsterNoneWallColl", "active": False, "components": [
            {"type": "SphereCollider", "radius": 2.2, "center": [0, 1, 0], "isTrigger": True},
            {"type": "ColliderCheck", "stayTriggerCycle": 0.5}]},
        {"name": "BuffEffect", "active": False, "position": [0, 1.5, 0], "scale": [2.6, 3.4, 2.6], "components": [
            {"type": "MeshRenderer", "mesh": "Sphere", "materials": material("#60E0FF")}]},
    ]
    return body(SWORD, fields, "#B03838", 0.8, 3, children)


def tv_guygun(clips):
    fields = dict(TV_TUNING)
    fields.update({
        "attackClips": ["Monster/Anim/" + c["name"] for c in clips],
        "circleShotPoints": [f"Rings/Ring_{i + 1}" for i in range(RING_MUZZLES)],
        "circleShot_Bullet": ref(TV_RING), "dododoPoint": "DododoPoint", "dododo_teleport_Bullet": ref(TV_BULLET),
        "doubleShotPoints": ["DoublePoint_1", "DoublePoint_2", "DoublePoint_3"], "doubleShot_Bullet": ref(TV_DOUBLE),
        "teleportPoint": "TeleportPoint"})
    rings = [{"name": f"Ring_{i + 1}", "position": [0, 1.2, 0], "rotation": [0, 360 / RING_MUZZLES * i, 0]}
             for i in range(RING_MUZZLES)]
    children = [
        {"name": "DododoPoint", "position": [0, 1.2, 1.0]},
        {"name": "DoublePoint_1", "position": [-0.5, 1.2, 1.0]},
        {"name": "DoublePoint_2", "position": [0.5, 1.2, 1.0]},
        {"name": "DoublePoint_3", "position": [0, 1.6, 1.0]},
        {"name": "TeleportPoint", "position": [0, 1.2, 0.9]},
        {"name": "Rings", "children": rings},
    ]
    return body(TV, fields, "#3870B0", 0.8, 2.6, children)


def main():
    sword_clips = boss_clips(SWORD, SWORD_CLIPS)
    tv_clips = boss_clips(TV, TV_CLIPS)
    for c in sword_clips + tv_clips:
        write(ANIM / (c["name"] + ".clip.json"), c)
    for boss in (SWORD, TV):  # the idle, which the boss's normalClip names
        write(ANIM / (clip_name(boss, "Idle") + ".clip.json"), clip(clip_name(boss, "Idle"), 1, loop=True))
    write(ANIM / (SWORD + ".controller.json"), controller(
        SWORD, sword_clips,
        {"AttackRange2_1": None, "AttackRange3_1": None, "AttackRange3_2": None, "AttackRange4": "AttackRange4_2",
         "AttackRange4_2": "AttackRange4_3"}, [], ("AttackRange2", "AttackRange3")))
    write(ANIM / (TV + ".controller.json"), controller(
        TV, tv_clips, {"AttackRange2": "AttackRange2_Loop", "AttackRange2_Shot": "AttackRange2_Loop"},
        ["AttackRange2_Loop"]))
    write(MONSTERS / "Models/Monster" / (SWORD + ".template.json"), sword_bot(sword_clips))
    write(MONSTERS / "Models/Monster" / (TV + ".template.json"), tv_guygun(tv_clips))
    write(MONSTERS / (MOON + ".template.json"), bullet("Boss_SwordBot_Moon", "#FFD040", [1.2, 0.3, 0.5]))
    write(MONSTERS / (SPIRAL + ".template.json"), area("Boss_SwordBot_Spiral", 0.6, "#FF6020"))
    write(MONSTERS / (LANDING + ".template.json"), area("Boss_SwordBot_Landing", 3, "#FF4020", 0.4))
    write(MONSTERS / (JUMP_DECAL + ".template.json"), marker("Boss_SwordBot_JumpDecal", 3, "#FF8080"))
    write(MONSTERS / (SPIRAL_END + ".template.json"), marker("Boss_SwordBot_SpiralEnd", 0.8, "#FFA060", 0.5))
    write(MONSTERS / (TV_BULLET + ".template.json"), bullet("Boss_TvGuygun_Bullet", "#40E0FF", [0.35, 0.35, 0.35]))
    write(MONSTERS / (TV_DOUBLE + ".template.json"), bullet("Boss_TvGuygun_DoubleShot", "#4060FF", [0.5, 0.5, 0.5]))
    write(MONSTERS / (TV_RING + ".template.json"), bullet("Boss_TvGuygun_Ring", "#A040FF", [0.35, 0.35, 0.35]))


if __name__ == "__main__":
    main()
