#!/usr/bin/env python3
"""Writes chapter 1's arena templates into content/bundles/stage/Prefabs/Stage/.

Each arena is built of boxes: a walkable floor of the size content/README.md gives (x symmetric about 0,
z from 0), four walls tagged and layered "Wall", the gate in the far wall (its trigger off until the
opening clip; until then its closed door is a wall too, switched off with the door by that clip, so
nothing leaves the arena through the gap), and every anchor the stage setter and the gold-event area read. Run it after changing a
size; the output is checked in.
"""
import json
import pathlib

FLOORS = {"S": (6, 16), "M": (7, 20), "L": (8, 24), "XL": (9, 28)}
ROOT = pathlib.Path(__file__).resolve().parents[2] / "content" / "bundles" / "stage" / "Prefabs" / "Stage"


def box(name, position, size, colour, tag=None, layer=None, nav=None):
    # The collider has the box's size; the drawn unit box is scaled through a child.
    components = [{"type": "BoxCollider", "size": size}]
    if nav:
        components.append({"type": "NavMeshSource", "kind": nav})
    obj = {"name": name, "position": position, "components": components, "children": [
        {"name": "Shape", "scale": size, "components": [
            {"type": "MeshRenderer", "mesh": "Box",
             "materials": [{"shader": "Unlit", "colors": [{"name": "_Color", "value": colour}]}]}]}]}
    if tag:
        obj["tag"] = tag
    if layer:
        obj["layer"] = layer
    return obj


def digit(name, x):
    # One cell of the 4 x 4 digit atlas (tools/content/make_gate_numbers.py); the gate picks the cell.
    return {"name": name, "position": [x, 1.6, -0.6], "scale": [0.6, 0.6, 0.6], "components": [
        {"type": "MeshRenderer", "mesh": "Quad",
         "materials": [{"shader": "Unlit", "colors": [{"name": "_Color", "value": "#FFFFFF"}],
                        "textures": [{"name": "_MainTex", "scale": [0.25, 0.25],
                                      "texture": {"path": "Textures/StageGate_Numbers", "bundle": "stage"}}]}]}]}


def anchor(name, position):
    return {"name": name, "position": position}


def arena(scale):
    half_x, depth = FLOORS[scale]
    name = f"Chapter1_BG_Stage_A_{scale}"
    wall_h = 2.5
    gate_w = 3
    side = (half_x * 2 - gate_w) / 2  # far wall pieces either side of the gate
    children = [
        box("Floor", [0, -0.5, depth / 2], [half_x * 2, 1, depth], "#5E7F4A", layer="Default", nav="Walkable"),
        box("Wall_Left", [-half_x - 0.5, wall_h / 2, depth / 2], [1, wall_h, depth + 2], "#6B6B6B", "Wall", "Wall",
            "Obstacle"),
        box("Wall_Right", [half_x + 0.5, wall_h / 2, depth / 2], [1, wall_h, depth + 2], "#6B6B6B", "Wall", "Wall",
            "Obstacle"),
        box("Wall_Near", [0, wall_h / 2, -0.5], [half_x * 2, wall_h, 1], "#6B6B6B", "Wall", "Wall", "Obstacle"),
        box("Wall_Far_Left", [-half_x + side / 2, wall_h / 2, depth + 0.5], [side, wall_h, 1], "#6B6B6B", "Wall",
            "Wall", "Obstacle"),
        box("Wall_Far_Right", [half_x - side / 2, wall_h / 2, depth + 0.5], [side, wall_h, 1], "#6B6B6B", "Wall",
            "Wall", "Obstacle"),
        {"name": "Gate", "position": [0, 0, depth + 0.5], "components": [
            {"type": "StageGate", "close_number1": "Gate/Closed/Number", "open_number1": "Gate/Open/Number"},
            {"type": "BoxCollider", "size": [gate_w, wall_h, 1], "isTrigger": True},
            {"type": "Animator", "controller": "Battle/Anim/StageGate"}],
         "children": [
             {"name": "Closed", "children": [
                 {"name": "DoorWall", "tag": "Wall", "layer": "Wall", "position": [0, wall_h / 2, 0],
                  "components": [{"type": "BoxCollider", "size": [gate_w, wall_h, 1]}]},
                 {"name": "Door", "position": [0, wall_h / 2, 0], "scale": [gate_w, wall_h, 0.4], "components": [
                     {"type": "MeshRenderer", "mesh": "Box",
                      "materials": [{"shader": "Unlit", "colors": [{"name": "_Color", "value": "#8A3B3B"}]}]}]},
                 digit("Number", 0)]},
             {"name": "Open", "active": False, "children": [digit("Number", 0)]}]},
        anchor("NpcPoint", [0, 0, depth * 0.6]),
        anchor("PlayerPoint", [0, 0, 1.5]),
        anchor("CameraMaxX", [half_x, 0, 0]),
        anchor("CameraMaxZ", [0, 0, depth]),
        anchor("CameraMinZ", [0, 0, 0]),
        anchor("GoldEvent_MinX", [-half_x, 0, 0]),
        anchor("GoldEvent_MaxX", [half_x, 0, depth]),
        anchor("GoldEvent_MinZ", [-half_x, 0, 0]),
        anchor("GoldEvent_MaxZ", [half_x, 0, depth]),
    ]
    return {"name": name, "components": [
        {"type": "StageSetter", "chapter": 1, "gate": "Gate", "npcPoint": "NpcPoint", "playerPoint": "PlayerPoint",
         "stageScale": scale, "goldEvent": ".", "cameraMaxX": "CameraMaxX", "cameraMaxZ": "CameraMaxZ",
         "cameraMinZ": "CameraMinZ"},
        {"type": "StageGoldEvent",
         "positions": ["GoldEvent_MinX", "GoldEvent_MaxX", "GoldEvent_MinZ", "GoldEvent_MaxZ"]},
        {"type": "NavMeshSurface"}], "children": children}


def main():
    ROOT.mkdir(parents=True, exist_ok=True)
    for scale in FLOORS:
        path = ROOT / f"Chapter1_BG_Stage_A_{scale}.template.json"
        path.write_text(json.dumps(arena(scale), indent=1) + "\n")


if __name__ == "__main__":
    main()
