#!/usr/bin/env python3
"""Writes the robot's content: the built-in robot templates and controller (content/builtin/Base/), the part
models of the bundle "robopart" (one per part definition of slots 0 to 3, with the weapons' bullets and
attack clips, and the part-set effect objects of the pilots, found by name as "Models/RoboPart/<setObjectPath>"), and the barrier effects of the bundle
"effect". The models are simple shapes on a skeleton of named bones; every part model names the bones it
is skinned to, and the robot binds them to its own namesakes. Run it again after the part or pilot tables
change; its output is checked in.

    tools/content/make_robot_content.py [content folder]
"""
import json
import pathlib
import sys

CONTENT = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2] / "content"
TABLES = CONTENT / "bundles/local/Datas/Local"
PARTS = CONTENT / "bundles/robopart"
EFFECTS = CONTENT / "bundles/effect/Prefabs/Effect"
BASE = CONTENT / "builtin/Base"

# The skeleton: (bone, parent bone or None, local position). Every part model is skinned to some of these.
SKELETON = [
    ("Hips", None, [0, 1.0, 0]),
    ("Spine", "Hips", [0, 0.25, 0]),
    ("Chest", "Spine", [0, 0.3, 0]),
    ("Neck", "Chest", [0, 0.3, 0]),
    ("Head", "Neck", [0, 0.15, 0]),
    ("Shoulder_L", "Chest", [-0.35, 0.2, 0]),
    ("UpperArm_L", "Shoulder_L", [-0.15, 0, 0]),
    ("LowerArm_L", "UpperArm_L", [0, -0.3, 0]),
    ("Hand_L", "LowerArm_L", [0, -0.25, 0]),
    ("Shoulder_R", "Chest", [0.35, 0.2, 0]),
    ("UpperArm_R", "Shoulder_R", [0.15, 0, 0]),
    ("LowerArm_R", "UpperArm_R", [0, -0.3, 0]),
    ("Hand_R", "LowerArm_R", [0, -0.25, 0]),
    ("UpperLeg_L", "Hips", [-0.2, -0.05, 0]),
    ("LowerLeg_L", "UpperLeg_L", [0, -0.45, 0]),
    ("Foot_L", "LowerLeg_L", [0, -0.45, 0]),
    ("Toe_L", "Foot_L", [0, -0.05, 0.15]),
    ("UpperLeg_R", "Hips", [0.2, -0.05, 0]),
    ("LowerLeg_R", "UpperLeg_R", [0, -0.45, 0]),
    ("Foot_R", "LowerLeg_R", [0, -0.45, 0]),
    ("Toe_R", "Foot_R", [0, -0.05, 0.15]),
]

# The renderers of each slot's model: (renderer, mesh, bones it is skinned to).
SLOT_MESHES = {
    "Arm_Left": [("Gun", "Box", ["Shoulder_L", "UpperArm_L", "LowerArm_L", "Hand_L"])],
    "Arm_Right": [("Arm", "Box", ["Shoulder_R", "UpperArm_R", "LowerArm_R", "Hand_R"])],
    "Body": [("Torso", "Box", ["Hips", "Spine", "Chest", "Neck", "Head"])],
    "Leg": [("LegLeft", "Capsule", ["UpperLeg_L", "LowerLeg_L", "Foot_L", "Toe_L"]),
            ("LegRight", "Capsule", ["UpperLeg_R", "LowerLeg_R", "Foot_R", "Toe_R"])],
}
SLOT_COLOURS = {"Arm_Left": "#D0D4DC", "Arm_Right": "#8090A8", "Body": "#506080", "Leg": "#404858"}

# Per weapon: bullet speed, range, attack clip length and when in it the shot leaves.
WEAPONS = {
    "Cha_AL_Mark01": (10, 30, 0.6, 0.3),
    "Cha_AL_RPG01": (9, 30, 0.6, 0.3),
    "Cha_AL_LaserGun01": (18, 36, 0.4, 0.2),
    "Cha_AL_AssaultRifle01": (15, 30, 0.5, 0.25),
    "Cha_AL_PulseGun01": (16, 30, 0.4, 0.2),
    "Cha_AL_RaillGun01": (24, 40, 0.8, 0.4),
    "Cha_AL_Shotgun01": (12, 18, 0.6, 0.3),
}
SHOTGUNS = {"Cha_AL_Shotgun01": {"angle": 15, "bulletCnt": 2}}


def material(colour):
    return [{"shader": "Unlit", "colors": [{"name": "_Color", "value": colour}]}]


def write(path, value):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(value, indent=2) + "\n")


def skeleton_tree():
    nodes = {name: {"name": name, "position": pos} for name, _, pos in SKELETON}
    roots = []
    for name, parent, _ in SKELETON:
        (nodes[parent].setdefault("children", []) if parent else roots).append(nodes[name])
    return roots


def bone_paths():
    paths = {}
    for name, parent, _ in SKELETON:
        paths[name] = (paths[parent] + "/" if parent else "") + name
    return paths


def robot_template(lobby):
    bones = bone_paths()
    skeleton = "Model/Skeleton/"
    robot = {
        "type": "RoboPlayer", "moveSpeed": 5, "myType": "Player",
        "model": "Model", "arm_left": "Model/ArmLeft", "arm_right": "Model/ArmRight", "boby": "Model/Body",
        "leg": "Model/Leg", "pet1": "Pet1", "pet2": "Pet2", "rootBone": "Model/Skeleton",
        "bulletPoint": "Model/BulletPoint", "dummyHpbar": "DummyHpbar",
        "toeL": skeleton + bones["Toe_L"], "toeR": skeleton + bones["Toe_R"],
        "lobbySwpan": lobby, "runEffect": "RunEffect", "dashEffect": "DashEffect",
        "spinePoint": skeleton + bones["Chest"], "dashTimer": 0.3, "dashPower": 2, "dashDealy": 0.1,
        "headPoint": "HeadPoint", "abilitys": "Abilitys",
    }
    return {
        "name": "RoboPlayerLobby" if lobby else "RoboPlayer", "tag": "Player", "layer": "Player",
        "components": [
            robot,
            {"type": "CapsuleCollider", "radius": 0.5, "height": 2, "center": [0, 1, 0]},
            # The robot moves only by its own steps: a push (a boss standing in on it) must neither lift it
            # off the floor, where its shots pass over the monsters, nor set it sliding for good.
            {"type": "Rigidbody", "useGravity": False, "isKinematic": lobby, "drag": 10,
             "constraints": 116},  # position y and every rotation frozen
            {"type": "NavMeshAgent", "enabled": not lobby, "speed": 5, "radius": 0.5, "height": 2},
            {"type": "Animator", "controller": "Base/RoboPlayer"},
        ],
        "children": [
            {"name": "Model", "children": [
                {"name": "Skeleton", "children": skeleton_tree()},
                {"name": "ArmLeft"}, {"name": "ArmRight"}, {"name": "Body"}, {"name": "Leg"},
                # Shots fly along the robot's facing, so a muzzle far off its centre line passes by a thin
                # target (an antenna is 0.4 wide in radius) that the robot faces.
                {"name": "BulletPoint", "position": [-0.25, 1.2, 0.9]},
            ]},
            {"name": "Pet1", "position": [-1.2, 1.8, -0.8]},
            {"name": "Pet2", "position": [1.2, 1.8, -0.8]},
            {"name": "DummyHpbar", "position": [0, 2.6, 0]},
            {"name": "HeadPoint", "position": [0, 1.9, 0]},
            {"name": "Abilitys", "position": [0, 1, 0]},
            {"name": "RunEffect", "active": False, "scale": [0.3, 0.3, 0.3], "components": [
                {"type": "MeshRenderer", "mesh": "Sphere", "materials": material("#B8A890")},
                {"type": "DestoryEffect", "defaultDeadTimer": 0.5}]},
            {"name": "DashEffect", "active": False, "position": [0, 1, -0.6], "scale": [0.8, 0.8, 1.6], "components": [
                {"type": "MeshRenderer", "mesh": "Capsule", "materials": material("#60C8FF")}]},
        ],
    }


def trigger(name, clip):
    return {"from": "Any State", "to": name, "conditions": [{"parameter": clip}]}


def robot_controller():
    states = ["Normal", "Run", "Dash", "AttackRange", "Die", "Revive"]
    return {
        "parameters": [{"name": s, "type": "Trigger"} for s in states]
        + [{"name": "AttackSpeed", "type": "Float", "default": 1}],
        "clips": [
            {"name": "Spawn", "length": 1},
            {"name": "Idle", "length": 1, "loop": True},
            {"name": "RunCycle", "length": 0.6, "loop": True,
             "events": [{"time": 0.15, "function": "RunEffectR"}, {"time": 0.45, "function": "RunEffectL"}]},
            {"name": "DashMove", "length": 0.4,
             "events": [{"time": 0, "function": "OnDashEffect"}, {"time": 0.35, "function": "OffDashEffect"}]},
            {"name": "BaseAttackRange", "length": 0.5, "loop": True},
            {"name": "Dead", "length": 1},
            {"name": "Rise", "length": 1},
        ],
        "defaultState": "Spawn",
        "states": [
            {"name": "Spawn", "clip": "Spawn", "next": "Normal"},
            {"name": "Normal", "clip": "Idle"},
            {"name": "Run", "clip": "RunCycle"},
            {"name": "Dash", "clip": "DashMove", "next": "Normal"},
            {"name": "AttackRange", "clip": "BaseAttackRange", "speedParameter": "AttackSpeed"},
            {"name": "Die", "clip": "Dead"},
            {"name": "Revive", "clip": "Rise", "next": "Normal"},
        ],
        "transitions": [trigger(s, s) for s in states],
    }


def part_model(name, slot):
    bones = {}
    children = []
    renderers = []
    for renderer, mesh, skinned in SLOT_MESHES[slot]:
        renderers.append(renderer)
        children.append({"name": renderer, "components": [
            {"type": "SkinnedMeshRenderer", "mesh": mesh, "materials": material(SLOT_COLOURS[slot]),
             "bones": ["Bones/" + b for b in skinned]}]})
        bones.update({b: None for b in skinned})
    children.append({"name": "Bones", "children": [{"name": b} for b in bones]})
    components = [{"type": "Qelt_SkinnedMeshRenderer", "meshRenderers": renderers, "rootBone": "Bones"}]
    if slot == "Arm_Left":
        speed, dist, _, _ = WEAPONS[name]
        weapon = {"type": "Weapon", "bulletObject": {"path": "Bullets/" + name + "_Bullet", "bundle": "robopart"},
                  "bulletSpeed": speed, "bulletDist": dist,
                  "attack": {"path": "Anim/" + name + "_Attack", "bundle": "robopart"}}
        if name in SHOTGUNS:
            components.append(dict({"type": "WeaponSkill_Shotgun"}, **SHOTGUNS[name]))
            weapon["weaponSkills"] = ["."]
        components.append(weapon)
    return {"name": name, "components": components, "children": children}


def bullet(name):
    return {"name": name + "_Bullet", "layer": "PlayerBullet", "scale": [0.25, 0.25, 0.25], "components": [
        {"type": "Bullet", "moveType": "Diractional", "motion": ".", "knockBackPower": 0.5},
        {"type": "Motion"},
        {"type": "SphereCollider", "radius": 0.5},
        # Not kinematic, every axis frozen: its flight is its own, and a kinematic body would meet neither
        # the walls nor the monsters standing on kinematic bodies.
        {"type": "Rigidbody", "useGravity": False, "constraints": 126},
        {"type": "MeshRenderer", "mesh": "Sphere", "materials": material("#FFE070")}]}


def attack_clip(name):
    _, _, length, shot = WEAPONS[name]
    return {"name": name + "_Attack", "length": length, "loop": True,
            "events": [{"time": shot, "function": "Fire_Weapon"}]}


def set_effect(path):
    return {"name": path, "components": [
        {"type": "ParticleSystem", "duration": 1.0, "loop": True, "startLifetime": 0.6, "playOnAwake": True,
         "maxParticles": 20, "emission": {"enabled": True, "rateOverTime": 12}},
        {"type": "MeshRenderer", "mesh": "Sphere", "materials": material("#FFD040")}]}


def barrier(name, radius):
    return {"name": name, "layer": "Player", "components": [
        {"type": "SphereCollider", "radius": radius, "isTrigger": True},
        {"type": "Rigidbody", "useGravity": False, "isKinematic": True},
        {"type": "ColliderCheck"},
        {"type": "MeshRenderer", "mesh": "Sphere", "materials": material("#60C0FF")}]}


def main():
    parts = json.loads((TABLES / "RoboPartInfos.json").read_text())["fields"]["roboPart_Infos"]
    pilots = json.loads((TABLES / "PilotInfos.json").read_text())["fields"]["pilotDatas"]
    for old in (PARTS / "Models").rglob("*.json") if (PARTS / "Models").exists() else []:
        old.unlink()
    placeholder = PARTS / "Placeholder.txt"
    if placeholder.exists():
        placeholder.unlink()
    for part in parts:
        slot = part["partType"]
        if slot not in SLOT_MESHES:
            continue
        name = part["itemName"]
        write(PARTS / "Models/Robopart" / (name + ".template.json"), part_model(name, slot))
        if slot == "Arm_Left":
            write(PARTS / "Bullets" / (name + "_Bullet.template.json"), bullet(name))
            write(PARTS / "Anim" / (name + "_Attack.clip.json"), attack_clip(name))
    for pilot in pilots:
        if pilot.get("setObjectPath"):
            write(PARTS / "Models/SetEffect" / (pilot["setObjectPath"] + ".template.json"),
                  set_effect(pilot["setObjectPath"]))
    write(EFFECTS / "A_Effect_Barrier.template.json", barrier("A_Effect_Barrier", 1.6))
    write(EFFECTS / "A_Effect_Barrier_one.template.json", barrier("A_Effect_Barrier_one", 1.4))
    write(BASE / "RoboPlayer.template.json", robot_template(False))
    write(BASE / "RoboPlayerLobby.template.json", robot_template(True))
    write(BASE / "RoboPlayer.controller.json", robot_controller())


if __name__ == "__main__":
    main()
