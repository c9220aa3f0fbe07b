#!/usr/bin/env python3
"""Writes the ranged monsters' content: in the bundle "monster" the five shooting monsters
(Models/Monster/<kind>.template.json, each with its kind's component), the monster bullet and the fixed
kind's decal marker and damaging object; in the built-in resources (Monster/Anim/) their controllers and
clips, because a template's clip and controller fields load built-in assets only; in the bundle "effect"
the two line effects (Prefabs/Effect/BulletLineRenderer and BulletLineRenderer_Drill) with their "_Noise"
texture. The models are primitive shapes. Run it again after changing a kind here; its output is checked in.

    tools/content/make_ranged_monsters.py [content folder]
"""
import json
import pathlib
import struct
import sys
import zlib

CONTENT = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2] / "content"
MONSTERS = CONTENT / "bundles/monster"
# A template's clip and controller fields name built-in assets: a reference into a bundle does not load.
ANIM = CONTENT / "builtin/Monster/Anim"
EFFECTS = CONTENT / "bundles/effect/Prefabs/Effect"

BULLET = "Bullets/MonsterBullet"
DECAL = "Prefabs/Decal/RangedFixed_Decal"
DECAL_AFTER = "Prefabs/Decal/RangedFixed_DecalAfter"

# The timing events of the line-drawing kinds only mark the line's start and the shot; their routines
# fire, so the events go to the receiver that does nothing.
MARK = "BlockAnimationEvent"

# Per kind: attack clip (length, [(time, handler)]), other clips, the component's own tuning, colour.
KINDS = {
    "RangedBasic": {
        "attack": (1.2, [(0.4, MARK), (0.9, MARK)]),
        "tuning": {"moveSpeed": 3, "fullHp": 300, "damage": 60, "attackRange": 12, "attackCoolTime": 2.5,
                   "bulletSpeed": 9, "bulletCount": 1, "shootCount": 2, "isBulletLine": True, "bulletLineCnt": 2,
                   "isBulletLine_Width": True, "lineWidth_Max": 0.4, "angleType": "Diagonal"},
        "colour": "#C06040",
    },
    "RangedTraking": {
        "attack": (1.2, [(0.4, MARK), (0.9, MARK)]),
        "tuning": {"moveSpeed": 3, "fullHp": 300, "damage": 60, "attackRange": 9, "attackCoolTime": 2.5,
                   "bulletSpeed": 9, "isBulletLine": True, "bulletLineCnt": 1, "isBulletLine_Width": True,
                   "lineWidth_Max": 0.4},
        "agent": True,
        "colour": "#C08040",
    },
    "RangedFixed": {
        "attack": (1.5, [(0.5, "FireBulletDecal")]),
        "tuning": {"moveSpeed": 0, "fullHp": 480, "damage": 100, "attackRange": 12, "attackCoolTime": 4,
                   "bullet_Decal": "."},
        "decal": {"type": "Bullet_Decal", "decalObject": {"path": DECAL, "bundle": "monster"},
                  "decalAfterObject": {"path": DECAL_AFTER, "bundle": "monster"}, "decalCnt": 3,
                  "decalDealy": 1, "decalShootCycle": 0.3, "isTrakingPlayer": True},
        "colour": "#8040C0",
    },
    "RangedJumping": {
        "attack": (1.0, [(0.4, MARK)]),
        "clips": {"jump": 0.8},
        "tuning": {"moveSpeed": 4, "fullHp": 320, "damage": 70, "attackRange": 10, "attackCoolTime": 2.5,
                   "bulletSpeed": 8, "bulletCount": 3, "angleType": "Diagonal"},
        "colour": "#40A060",
    },
    "RangedMole": {
        "attack": (1.0, [(0.5, "Fire_Event")]),
        "clips": {"jump": 0.6, "landing": 0.6},
        "tuning": {"moveSpeed": 0, "fullHp": 320, "damage": 70, "attackRange": 14, "attackCoolTime": 3,
                   "bulletSpeed": 8, "bulletCount": 6, "angleType": "Circle", "randomAngleRange": 5},
        "colour": "#806040",
    },
}
STATES = ["Normal", "Run", "Jump", "Landing", "AttackRange", "Die"]


def write(path, value):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(value, indent=2) + "\n")


def material(colour):
    return [{"shader": "Unlit", "colors": [{"name": "_Color", "value": colour}]}]


def clip(name, length, events=(), loop=False):
    value = {"name": name, "length": length}
    if loop:
        value["loop"] = True
    if events:
        value["events"] = [{"time": t, "function": f} for t, f in events]
    return value


def kind_clips(kind, design):
    length, events = design["attack"]
    clips = {"attack": clip(kind + "_Attack", length, events)}
    for role, seconds in design.get("clips", {}).items():
        clips[role] = clip(kind + "_" + role.capitalize(), seconds)
    return clips


def controller(kind, clips):
    own = list(clips.values())
    shared = [clip("Spawn", 0.5), clip("Idle", 1, loop=True), clip("RunCycle", 0.6, loop=True), clip("Dead", 1)]
    states = [{"name": "Spawn", "clip": "Spawn", "next": "Normal"},
              {"name": "Normal", "clip": "Idle"},
              {"name": "Run", "clip": "RunCycle"},
              {"name": "Jump", "clip": clips["jump"]["name"] if "jump" in clips else "Idle"},
              {"name": "Landing", "clip": clips["landing"]["name"] if "landing" in clips else "Idle"},
              {"name": "AttackRange", "clip": clips["attack"]["name"]},
              {"name": "Die", "clip": "Dead"}]
    return {"parameters": [{"name": s, "type": "Trigger"} for s in STATES],
            "clips": shared + own,
            "defaultState": "Spawn",
            "states": states,
            "transitions": [{"from": "Any State", "to": s, "conditions": [{"parameter": s}]} for s in STATES]}


def ref(path, bundle="monster"):
    return {"path": path, "bundle": bundle}


def monster(kind, design, clips):
    component = {"type": kind, "myType": "Monster", "positionType": "Ground",
                 "attackClip": "Monster/Anim/" + clips["attack"]["name"],
                 "hitMotion_Target": "Model", "dummyHpbar": "DummyHp", "headPoint": "HeadPoint",
                 "deadEffect": ref("Prefabs/Effect/MonsterDead", "effect"), "bulletPoint": "Model/BulletPoint",
                 "bulletObject": ref(BULLET)}
    for role in design.get("clips", {}):
        component[role] = "Monster/Anim/" + clips[role]["name"]
    component.update(design["tuning"])
    components = [component,
                  {"type": "CapsuleCollider", "radius": 0.5, "height": 2, "center": [0, 1, 0]},
                  {"type": "Rigidbody", "useGravity": False, "isKinematic": True},
                  {"type": "Animator", "controller": "Monster/Anim/" + kind}]
    if design.get("agent"):
        components.append({"type": "NavMeshAgent", "speed": design["tuning"]["moveSpeed"], "radius": 0.5,
                           "height": 2, "stoppingDistance": 1})
    if "decal" in design:
        components.append(design["decal"])
    return {"name": kind, "tag": "Monsters", "layer": "Monster", "components": components,
            "children": [
                {"name": "Model", "components": [
                    {"type": "MeshRenderer", "mesh": "Capsule", "materials": material(design["colour"])}],
                 "children": [{"name": "BulletPoint", "position": [0, 1, 0.8]}]},
                {"name": "DummyHp", "position": [0, 2.6, 0]},
                {"name": "HeadPoint", "position": [0, 1.8, 0]}]}


def bullet():
    return {"name": "MonsterBullet", "layer": "MonsterBullet", "scale": [0.35, 0.35, 0.35], "components": [
        {"type": "Bullet", "moveType": "Diractional", "motion": "."},
        {"type": "Motion"},
        {"type": "SphereCollider", "radius": 0.5},
        # Not kinematic, every axis frozen: its flight is its own, and a kinematic body would meet neither
        # the walls nor the monsters standing on kinematic bodies.
        {"type": "Rigidbody", "useGravity": False, "constraints": 126},
        {"type": "MeshRenderer", "mesh": "Sphere", "materials": material("#FF4040")}]}


def decal_marker():
    return {"name": "RangedFixed_Decal", "scale": [2, 0.05, 2], "components": [
        {"type": "MeshRenderer", "mesh": "Cylinder", "materials": material("#FF8080")}]}


def decal_after():
    # The damaging object hits what enters it for a moment, then removes itself.
    return {"name": "RangedFixed_DecalAfter", "layer": "MonsterBullet", "components": [
        {"type": "CapsuleCollider", "radius": 1, "height": 2, "center": [0, 1, 0], "isTrigger": True},
        {"type": "Rigidbody", "useGravity": False, "isKinematic": True},
        {"type": "ColliderCheck"},
        {"type": "DestoryEffect", "defaultDeadTimer": 0.5}],
        "children": [{"name": "Blast", "scale": [2, 0.2, 2], "components": [
            {"type": "MeshRenderer", "mesh": "Cylinder", "materials": material("#FF4020")}]}]}


def line(name, colour, drill):
    line_material = [{"shader": "Unlit", "colors": [{"name": "_Color", "value": colour}],
                      "textures": [{"name": "_Noise", "texture": ref("Prefabs/Effect/LineNoise", "effect")}]}]
    component = {"type": "BulletLineRenderer"}
    if drill:
        component.update({"drawCollider": True, "colliderRadius": 1})
    return {"name": name, "components": [
        {"type": "LineRenderer", "startWidth": 0.3, "endWidth": 0.3, "materials": line_material},
        component]}


def noise_png(width=16, height=4):
    # A fixed pseudo-random grey pattern, so the output is the same on every run.
    seed, rows = 7, b""
    for _ in range(height):
        row = b"\x00"
        for _ in range(width):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            row += bytes([128 + (seed >> 16) % 128] * 3)
        rows += row

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main():
    for kind, design in KINDS.items():
        clips = kind_clips(kind, design)
        for value in clips.values():
            write(ANIM / (value["name"] + ".clip.json"), value)
        write(ANIM / (kind + ".controller.json"), controller(kind, clips))
        write(MONSTERS / "Models/Monster" / (kind + ".template.json"), monster(kind, design, clips))
    write(MONSTERS / (BULLET + ".template.json"), bullet())
    write(MONSTERS / (DECAL + ".template.json"), decal_marker())
    write(MONSTERS / (DECAL_AFTER + ".template.json"), decal_after())
    write(EFFECTS / "BulletLineRenderer.template.json", line("BulletLineRenderer", "#FF3030", False))
    write(EFFECTS / "BulletLineRenderer_Drill.template.json", line("BulletLineRenderer_Drill", "#FFA020", True))
    (EFFECTS / "LineNoise.png").write_bytes(noise_png())


if __name__ == "__main__":
    main()
