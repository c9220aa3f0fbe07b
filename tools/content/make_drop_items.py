#!/usr/bin/env python3
"""Writes the pick-up templates into content/bundles/dropitem/Prefabs/DropItem/ and the collect effect into
content/bundles/effect/Prefabs/Effect/.

Every pick-up is a DropItem with its trigger and the Motion of its landing jump, drawn as a primitive shape
by kind: coins flat gold cylinders, the ranking coin blue, skill pick-ups violet spheres, hearts red, items
and parts boxes in their rarity's colour with a sprite for the icon. Run it after a change; the output is
checked in.
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2] / "content" / "bundles"
DROPS = ROOT / "dropitem" / "Prefabs" / "DropItem"
EFFECTS = ROOT / "effect" / "Prefabs" / "Effect"

# name: (mesh, scale, colour, has an icon sprite)
KINDS = {
    "Coin": ("Cylinder", [0.4, 0.05, 0.4], "#FFD23F", False),
    "RCoin": ("Cylinder", [0.4, 0.05, 0.4], "#3FA9FF", False),
    "Skill": ("Sphere", [0.45, 0.45, 0.45], "#B05CFF", False),
    "Item_Drop_Healing_1": ("Sphere", [0.4, 0.4, 0.4], "#FF4A4A", False),
    "Item_Drop_1": ("Box", [0.4, 0.4, 0.4], "#E0E0E0", True),
    "Item_Drop_Parts_Normal": ("Box", [0.5, 0.5, 0.5], "#B0B0B0", True),
    "Item_Drop_Parts_High": ("Box", [0.5, 0.5, 0.5], "#4CD964", True),
    "Item_Drop_Parts_Rare": ("Box", [0.5, 0.5, 0.5], "#3FA9FF", True),
    "Item_Drop_Parts_Epic": ("Box", [0.5, 0.5, 0.5], "#B05CFF", True),
    "Item_Drop_Parts_Legend": ("Box", [0.5, 0.5, 0.5], "#FF9F1C", True),
    "Item_Drop_Weapon_1": ("Capsule", [0.3, 0.3, 0.3], "#FF6B6B", True),
}


def drop(name, mesh, scale, colour, icon):
    components = [{"type": "DropItem", "motion": "."},
                  {"type": "SphereCollider", "radius": 0.6, "isTrigger": True},
                  {"type": "Motion"}]
    if icon:
        components[0]["sprtieRenderer"] = "."
        components.append({"type": "SpriteRenderer"})
    shape = {"name": "Shape", "position": [0, 0.3, 0], "scale": scale, "components": [
        {"type": "MeshRenderer", "mesh": mesh,
         "materials": [{"shader": "Unlit", "colors": [{"name": "_Color", "value": colour}]}]}]}
    return {"name": name, "components": components, "children": [shape]}


def collect_effect():
    return {"name": "FX_CoinDrop_Get_1", "components": [
        {"type": "ParticleSystem", "duration": 0.4, "loop": False, "startLifetime": 0.3, "playOnAwake": True,
         "maxParticles": 12, "emission": {"enabled": True, "rateOverTime": 30}},
        {"type": "MeshRenderer", "mesh": "Sphere",
         "materials": [{"shader": "Unlit", "colors": [{"name": "_Color", "value": "#FFF3A0"}]}]}],
        "scale": [0.3, 0.3, 0.3]}


def write(path, record):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(record, indent=2) + "\n")


def main():
    for name, (mesh, scale, colour, icon) in KINDS.items():
        write(DROPS / f"{name}.template.json", drop(name, mesh, scale, colour, icon))
    write(EFFECTS / "FX_CoinDrop_Get_1.template.json", collect_effect())
    placeholder = ROOT / "dropitem" / "Placeholder.txt"
    if placeholder.exists():
        placeholder.unlink()


if __name__ == "__main__":
    main()
