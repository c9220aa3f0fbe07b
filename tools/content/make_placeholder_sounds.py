#!/usr/bin/env python3
"""Writes the game's placeholder sounds into content/builtin/Sound: short tones, one per clip name the
game plays, so every sound the code asks for exists until real recordings replace them.

Run from the repository root: tools/content/make_placeholder_sounds.py. It rewrites the same bytes each
time (the tone of a clip comes from its name), so unchanged names leave the files unchanged."""
import math
import pathlib
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parents[2] / "content" / "builtin" / "Sound"
RATE = 8000

# Effect and interface sounds.
SFX = ["S_AddCoin_1", "S_Ui_itemclick", "S_Ui_Equip_1", "S_Ui_Clear_1", "S_Ui_Dead_1", "Robo_Re", "Dash_1", "Hit_1",
       "S_Ui_Roulette_Loop"]
# Music tracks.
BGM = ["Battle_1", "Battle_1_Hard", "Boss_1", "Battle_GB_1", "Lobby_1"]

VOICE_LANGUAGES = ["ko", "en", "ja"]
PILOTS = ["Juin", "Katie", "Braken", "Lean", "Rabbit", "Nana", "Edwin"]
# Clip-name format and number of variants of each pilot line.
PILOT_LINES = [("{0}_Clear_0{1}", 2), ("{0}_Dead_0{1}", 2), ("{0}_Get_0{1}", 2), ("{0}_LV_Up_0{1}", 2),
               ("{0}_Pick_0{1}", 7), ("{0}_Ride_0{1}", 2), ("{0}_Skill_LV1_0{1}", 3), ("{0}_Skill_LV2_0{1}", 3)]
# Lines of the in-battle characters.
CHARACTER_LINES = ["Hana_0", "Hana_0_1", "Cash_0"]


def tone(name, seconds):
    """8-bit mono PCM: a sine whose pitch comes from the name, faded in and out."""
    pitch = 300 + zlib.crc32(name.encode()) % 600
    count = int(RATE * seconds)
    samples = bytearray()
    for i in range(count):
        fade = min(1.0, i / 80, (count - i) / 80)
        samples.append(128 + int(60 * fade * math.sin(2 * math.pi * pitch * i / RATE)))
    header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE, 1, 8)
    header += b"data" + struct.pack("<I", len(samples))
    return header + bytes(samples)


def write(folder, name, seconds):
    path = ROOT / folder / (name + ".wav")
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(tone(name, seconds))


def main():
    for name in SFX:
        write("SFX", name, 0.2)
    for name in BGM:
        write("BGM", name, 1.0)
    for language in VOICE_LANGUAGES:
        lines = list(CHARACTER_LINES)
        for pilot in PILOTS:
            for pattern, count in PILOT_LINES:
                lines += [pattern.format(pilot, n) for n in range(1, count + 1)]
        for line in lines:
            write(f"SFX/Voice/{language}", f"{language}_{line}", 0.15)


if __name__ == "__main__":
    main()
