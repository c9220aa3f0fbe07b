#!/usr/bin/env python3
"""Writes the skill effects of the bundle "effect": the colony missiles of the four elements, which land near
a monster and strike what their trigger touches for a moment, the forward grenade with its splash, the
support attack's and the dead-monster burst's bullets, the mine a kill leaves and the pulse that stuns. The
shapes are simple primitives. Run it again after changing them; its output is checked in.

    tools/content/make_skill_effects.py [content folder]
"""
import json
import pathlib
import sys

CONTENT = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2] / "content"
EFFECTS = CONTENT / "bundles/effect/Prefabs/Effect"

# Per missile: the element word of its name and its colour.
MISSILES = {"Bolt": "#FFF060", "Fire": "#FF6030", "Ice": "#80E0FF", "Dark": "#A040E0"}
MISSILE_RADIUS = 1.5
MISSILE_SECONDS = 1.0
GRENADE = "A_Bullet_Grenade_1"
# Bullets fired by skills: name, colour.
SKILL_BULLETS = {"A_Effect_SupportAttack_1": "#60C0FF", "A_Effect_DeadMavel": "#FF80C0"}
MINE_RADIUS = 1.2
MINE_SECONDS = 8.0
EMP_RADIUS = 4.0
EMP_SECONDS = 0.5


def material(colour):
    return [{"shader": "Unlit", "colors": [{"name": "_Color", "value": colour}]}]


def shape(mesh, scale, colour):
    return {"name": "Shape", "scale": [scale, scale, scale],
            "components": [{"type": "MeshRenderer", "mesh": mesh, "materials": material(colour)}]}


# A bullet's body: not kinematic, every axis frozen. Its flight is its own, and a kinematic body would meet
# neither the walls nor the monsters standing on kinematic bodies.
BULLET_BODY = {"type": "Rigidbody", "useGravity": False, "constraints": 126}


def write(path, value):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(value, indent=2) + "\n")


def missile(element, colour):
    return {"name": "A_Effect_Missile_" + element + "_1", "layer": "PlayerBullet", "components": [
        {"type": "SphereCollider", "radius": MISSILE_RADIUS, "isTrigger": True},
        {"type": "Rigidbody", "useGravity": False, "isKinematic": True},
        {"type": "ColliderCheck"},
        {"type": "DestoryEffect", "defaultDeadTimer": MISSILE_SECONDS}],
        "children": [shape("Sphere", MISSILE_RADIUS, colour)]}


def grenade():
    return {"name": GRENADE, "layer": "PlayerBullet", "scale": [0.4, 0.4, 0.4], "components": [
        {"type": "Bullet", "moveType": "Diractional", "motion": ".", "knockBackPower": 0.5,
         "hitEffect": {"path": "Prefabs/Effect/" + GRENADE + "_Hit", "bundle": "effect"}},
        {"type": "Motion"},
        {"type": "SphereCollider", "radius": 0.5},
        BULLET_BODY,
        {"type": "MeshRenderer", "mesh": "Sphere", "materials": material("#70A040")}]}


def grenade_splash():
    return {"name": GRENADE + "_Hit", "layer": "PlayerBullet", "components": [
        {"type": "SphereCollider", "radius": 2.5, "isTrigger": True},
        {"type": "SplashHit", "editorHitCloseTimer": 0.2},
        {"type": "DestoryEffect", "defaultDeadTimer": 0.6}],
        "children": [shape("Sphere", 2.5, "#FFB040")]}


def skill_bullet(name, colour):
    return {"name": name, "layer": "PlayerBullet", "scale": [0.3, 0.3, 0.3], "components": [
        {"type": "Bullet", "moveType": "Diractional", "motion": ".", "knockBackPower": 0.5},
        {"type": "Motion"},
        {"type": "SphereCollider", "radius": 0.5},
        BULLET_BODY,
        {"type": "MeshRenderer", "mesh": "Sphere", "materials": material(colour)}]}


def mine():
    return {"name": "A_Effect_DeadMine", "layer": "PlayerBullet", "components": [
        {"type": "SphereCollider", "radius": MINE_RADIUS, "isTrigger": True},
        {"type": "Rigidbody", "useGravity": False, "isKinematic": True},
        {"type": "ColliderCheck"},
        {"type": "DestoryEffect", "defaultDeadTimer": MINE_SECONDS}],
        "children": [shape("Cylinder", MINE_RADIUS, "#C0A030")]}


def emp():
    return {"name": "A_Effect_EMP", "layer": "PlayerBullet", "components": [
        {"type": "SphereCollider", "radius": EMP_RADIUS, "isTrigger": True},
        {"type": "Rigidbody", "useGravity": False, "isKinematic": True},
        {"type": "SplashHit"},
        {"type": "DestoryEffect", "defaultDeadTimer": EMP_SECONDS}],
        "children": [shape("Sphere", EMP_RADIUS, "#A0E0FF")]}


def main():
    for element, colour in MISSILES.items():
        write(EFFECTS / ("A_Effect_Missile_" + element + "_1.template.json"), missile(element, colour))
    write(EFFECTS / (GRENADE + ".template.json"), grenade())
    write(EFFECTS / (GRENADE + "_Hit.template.json"), grenade_splash())
    for name, colour in SKILL_BULLETS.items():
        write(EFFECTS / (name + ".template.json"), skill_bullet(name, colour))
    write(EFFECTS / "A_Effect_DeadMine.template.json", mine())
    write(EFFECTS / "A_Effect_EMP.template.json", emp())


if __name__ == "__main__":
    main()
