#!/usr/bin/env python3
"""Writes the start-of-battle roulette's content:

- the icons of the battle options, content/bundles/local/Sprites/BattleOptions.png with its sprite sheet
  (one 32-pixel cell per option: a coloured tile with a white 5 x 5 mark), and the `sprite` of every row of
  content/bundles/local/Datas/Local/BattleRouletteInfos.json;
- the wheel's spin loop, content/builtin/Sound/SFX/BattleRoulette_Spin.wav (a quarter second of ticks);
- the `BattleRoulette` panel of content/bundles/ui/UI/UIBattleEvent.template.json. Only that child is
  replaced, in place: the rest of the file keeps its bytes, as other panels of the container are edited
  by hand.

Run it from anywhere after changing a layout value; the output is checked in.
"""
import json
import math
import pathlib
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parents[2] / "content" / "bundles"
TABLE = ROOT / "local" / "Datas" / "Local" / "BattleRouletteInfos.json"
SHEET = ROOT / "local" / "Sprites" / "BattleOptions"
# Template sound slots name built-in resources, so the loop ships beside the game's other sounds.
SOUND = ROOT.parent / "builtin" / "Sound" / "SFX" / "BattleRoulette_Spin.wav"
CONTAINER = ROOT / "ui" / "UI" / "UIBattleEvent.template.json"

CELL = 32
# Tile colour and mark of each option's icon.
ICONS = {
    "Gold": ("#D9A520", ["01110", "10100", "01110", "00101", "01110"]),
    "Atk": ("#C03A2B", ["00001", "00010", "10100", "01000", "10100"]),
    "Def": ("#2E6DB4", ["11111", "10001", "10001", "01010", "00100"]),
    "ItemDrop": ("#7D4FB0", ["00100", "00100", "10101", "01110", "00100"]),
    "Atk_Monster": ("#8E2A1E", ["10001", "01010", "00100", "01010", "10001"]),
    "Def_Monster": ("#1F4A7A", ["11111", "11011", "10001", "11011", "11111"]),
    "Health_Monster": ("#2F7A3A", ["01010", "11111", "11111", "01110", "00100"]),
    "Health": ("#D0506A", ["01010", "11111", "11111", "01110", "00100"]),
    "Recovery": ("#3AA89A", ["00100", "00100", "11111", "00100", "00100"]),
}

SLOTS = 6
STAKES = [10, 20, 30]
WHEEL_Y = 150
WHEEL_SIZE = 760
SLOT_RADIUS = 260


# ---- icons --------------------------------------------------------------------------------------------

def sprite_name(option):
    return "BattleOption_" + option


def png(width, height, rgba_rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_icons(options):
    columns = 3
    rows = (len(options) + columns - 1) // columns
    width, height = CELL * columns, CELL * rows
    pixels = [[0] * (width * 4) for _ in range(height)]
    sprites = []
    for n, option in enumerate(options):
        colour, mark = ICONS[option]
        r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
        left, top = (n % columns) * CELL, (n // columns) * CELL
        for y in range(CELL):
            for x in range(CELL):
                inside = 2 <= x < CELL - 2 and 2 <= y < CELL - 2
                dot_x, dot_y = (x - 6) // 4, (y - 6) // 4
                white = 0 <= dot_x < 5 and 0 <= dot_y < 5 and x >= 6 and y >= 6 and mark[dot_y][dot_x] == "1"
                value = (255, 255, 255, 255) if white else ((r, g, b, 255) if inside else (0, 0, 0, 0))
                pixels[top + y][(left + x) * 4:(left + x) * 4 + 4] = value
        sprites.append({"name": sprite_name(option), "rect": [left, top, CELL, CELL], "pivot": [0.5, 0.5]})
    SHEET.parent.mkdir(parents=True, exist_ok=True)
    SHEET.with_suffix(".png").write_bytes(png(width, height, pixels))
    sheet = {"texture": SHEET.name, "sprites": sprites}
    SHEET.with_name(SHEET.name + ".sprites.json").write_text(json.dumps(sheet, indent=2) + "\n")


def write_table():
    table = json.loads(TABLE.read_text())
    options = table["fields"]["battleOptions"]
    for row in options:
        row["sprite"] = {"path": "Sprites/" + sprite_name(row["optionName"]), "bundle": "local"}
    lines = ",\n".join("      " + json.dumps(row, ensure_ascii=False) for row in options)
    TABLE.write_text('{\n  "record": "BattleRouletteInfos",\n  "fields": {\n    "battleOptions": [\n' + lines +
                     "\n    ]\n  }\n}\n")
    return [row["optionName"] for row in options]


# ---- spin loop ----------------------------------------------------------------------------------------

def write_sound():
    rate, seconds = 8000, 0.25
    count = int(rate * seconds)
    samples = bytearray()
    for i in range(count):
        # Two short clicks a loop: a decaying burst every eighth of a second.
        phase = i % (count // 2)
        level = math.exp(-phase / 60.0)
        samples.append(128 + int(70 * level * math.sin(2 * math.pi * 1400 * i / rate)))
    header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate, 1, 8)
    header += b"data" + struct.pack("<I", len(samples))
    SOUND.parent.mkdir(parents=True, exist_ok=True)
    SOUND.write_bytes(header + bytes(samples))


# ---- the panel ----------------------------------------------------------------------------------------

P = "BattleRoulette"  # references are paths from the container's root


def rect(size, position=(0, 0), stretch=False):
    if stretch:
        return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0],
                "anchoredPosition": [0, 0]}
    return {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": list(size),
            "anchoredPosition": list(position)}


def image(colour, raycast=False):
    return {"type": "Image", "color": colour, "raycastTarget": raycast}


def text(value="", size=40, alignment=4):
    return {"type": "Text", "text": value, "fontSize": size, "alignment": alignment}


def label(name, key, size, position, font):
    return {"name": name, "components": [rect(size, position), text("", font), {"type": "UITextCaller",
                                                                             "textKey": key}]}


def button(name, size, position, colour, caption):
    return {"name": name, "components": [rect(size, position), image(colour, True), {"type": "Qelt_Button"}],
            "children": [caption]}


def slot(n):
    angle = math.radians(90 - 360 / SLOTS * n)
    x, y = round(SLOT_RADIUS * math.cos(angle), 1), round(SLOT_RADIUS * math.sin(angle), 1)
    return {"name": f"Slot_{n}", "components": [rect((200, 200), (x, y))], "children": [
        {"name": "Icon", "components": [rect((120, 120), (0, 20)), image("#FFFFFFFF")], "children": [
            {"name": "Label", "components": [rect((220, 50), (0, -95)), text("", 28)]}]}]}


def stake(n, value):
    return {"name": f"Stake_{value}", "components": [
        rect((200, 100), ((n - 1) * 240, 0)), image("#3A3A3AFF", True),
        {"type": "Toggle", "group": f"{P}/Stakes"}],
        "children": [{"name": "Label", "components": [rect((200, 100)), text(f"+{value}%", 40)]}]}


def panel():
    fields = {
        "type": "BattleRoulette",
        "uiParent": ".",
        "elementsParent": f"{P}/Wheel/Elements",
        "backBoard": f"{P}/Wheel",
        "pin": f"{P}/Pin",
        "image_Select": f"{P}/Highlight",
        "image_SelectOffset": 0,
        "selectToggles": [f"{P}/Stakes/Stake_{v}" for v in STAKES],
        "toggleValues": STAKES,
        "startButton": f"{P}/StartButton",
        "closeButton": f"{P}/CloseButton",
        "resultPanel": f"{P}/ResultPanel",
        "resultCloseButton": f"{P}/ResultPanel/CloseButton",
        "txt_optionName": f"{P}/ResultPanel/OptionName",
        "txt_optionValue": f"{P}/ResultPanel/OptionValue",
        "timeSlotAnim": f"{P}/Wheel",
        "timeSlotAnimUI": f"{P}/Wheel",
        "roulette": f"{P}/SpinSound",
        "angleSpd": 3,
        "timeRatio": 1,
        "fxSlope": 2,
    }
    children = [
        label("Title", "BATTLE_OPTION_1", (900, 100), (0, 760), 64),
        label("Desc", "BATTLE_OPTION_2", (900, 120), (0, 650), 30),
        {"name": "Wheel", "components": [
            rect((WHEEL_SIZE, WHEEL_SIZE), (0, WHEEL_Y)), image("#2B2B3AFF"),
            {"type": "Animation", "updateMode": "UnscaledTime"},
            {"type": "AnimateUI", "playOnEnabled": False}],
         "children": [{"name": "Elements", "components": [rect(None, stretch=True)],
                       "children": [slot(n) for n in range(SLOTS)]}]},
        {"name": "Pin", "components": [rect((50, 90), (0, WHEEL_Y + WHEEL_SIZE // 2 + 30)), image("#FFD040FF")]},
        {"name": "Highlight", "active": False, "components": [rect((220, 220)), image("#FFE06080")]},
        {"name": "Stakes", "components": [rect((760, 100), (0, -380)), {"type": "ToggleGroup"}],
         "children": [stake(n, v) for n, v in enumerate(STAKES)]},
        button("StartButton", (420, 140), (0, -560), "#3C8C3CFF",
               label("Text", "BATTLEROULETTE_1", (420, 140), (0, 0), 52)),
        button("CloseButton", (120, 120), (440, 820), "#8C3C3CFF",
               {"name": "Text", "components": [rect((120, 120)), text("X", 56)]}),
        {"name": "SpinSound", "active": False, "components": [
            {"type": "AudioSource", "clip": "Sound/SFX/BattleRoulette_Spin", "loop": True,
             "playOnAwake": True}]},
        {"name": "ResultPanel", "active": False, "components": [rect(None, stretch=True), image("#000000CC", True)],
         "children": [
             label("Title", "BATTLEROULETTE_2", (900, 100), (0, 260), 60),
             {"name": "OptionName", "components": [rect((900, 100), (0, 100)), text("", 56)]},
             {"name": "OptionValue", "components": [rect((900, 100), (0, -20)), text("", 56)]},
             button("CloseButton", (360, 130), (0, -220), "#3C8C3CFF",
                    label("Text", "OK", (360, 130), (0, 0), 48))]},
    ]
    return {"name": P, "active": False, "components": [rect(None, stretch=True), fields], "children": children}


def replace_child_in_place(path, name, new_child):
    """Swaps the text of the container's direct child `name` for new_child, written in the file's style at
    that depth; every other byte stays."""
    source = path.read_text()
    marker = '"name": "' + name + '"'
    at = source.index(marker)
    start = source.rindex("{", 0, at)
    depth, end, in_string, escaped = 0, start, False, False
    for i in range(start, len(source)):
        c = source[i]
        if in_string:
            escaped = c == "\\" and not escaped
            if c == '"' and not escaped:
                in_string = False
            elif c != "\\":
                escaped = False
            continue
        if c == '"':
            in_string = True
        elif c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                end = i + 1
                break
    indent = start - source.rindex("\n", 0, start) - 1
    text_of = json.dumps(new_child, indent=2, ensure_ascii=False).replace("\n", "\n" + " " * indent)
    replaced = source[:start] + text_of + source[end:]
    json.loads(replaced)  # still one JSON document
    path.write_text(replaced)


def main():
    options = write_table()
    write_icons(options)
    write_sound()
    replace_child_in_place(CONTAINER, P, panel())


if __name__ == "__main__":
    main()
