#!/usr/bin/env python3
"""Writes the item slot's and the inventory's content:

- content/bundles/ui/UI/ItemElement.template.json (a slot placed by code), ItemElement_Inventory and
  ItemElement_ItemBuildUp (the cells of the two grids), ItemRewardSlot (the light reward slot);
- content/bundles/ui/UI/Sprites/ItemSlots.png and its sheet: part-type badges, grade glows, the part-change
  highlight, the set buttons' owned and locked backs and lock, the part-set badge;
- content/builtin/UI/Anim/Ui_Filter.clip.json and Ui_Filter_Close.clip.json (the filter list unfolding and
  folding);
- the inventory tab of content/builtin/Scenes/LobbyScene.scene.json: the slot buttons, pilot panel, stat
  line, the three item tabs, the filter button and list, the recycling grid with its cell, the five set
  buttons, the empty-grid panel and the item detail popup.

The pictures are flat colour blocks; the frames by grade are the existing Panel_Rank_0..4 and
Panel_Material, the ID-card frames IDCard_Frame_0..4. Run it after changing a layout; the output is checked
in.
"""
import json
import pathlib
import struct
import zlib

from ui_parts import centred, image, node, rect, text

ROOT = pathlib.Path(__file__).resolve().parents[2]
UI = ROOT / "content" / "bundles" / "ui" / "UI"
ANIM = ROOT / "content" / "builtin" / "UI" / "Anim"
SCENE = ROOT / "content" / "builtin" / "Scenes" / "LobbyScene.scene.json"
INVENTORY_PATH = "SafeArea/UILobby/MainParent/Inventory"

RARITY_SPRITES = ["Panel_Rank_0", "Panel_Rank_1", "Panel_Rank_2", "Panel_Rank_3", "Panel_Rank_4", "Panel_Material"]
TYPE_SPRITES = ["Type_Weapon", "Type_Arm", "Type_Body", "Type_Leg", "Type_Pet1", "Type_Pet2"]
CARD_FRAMES = ["IDCard_Frame_0", "IDCard_Frame_1", "IDCard_Frame_2", "IDCard_Frame_3", "IDCard_Frame_4"]
GRADE_COLOURS = [(0.75, 0.75, 0.75, 1), (0.35, 0.8, 0.35, 1), (0.3, 0.55, 1, 1), (0.7, 0.35, 1, 1), (1, 0.65, 0.15, 1)]

# name -> RGBA of a 32 x 32 block in the sheet
SPRITES = {
    "Type_Weapon": (230, 90, 60, 255),
    "Type_Arm": (230, 160, 60, 255),
    "Type_Body": (70, 140, 230, 255),
    "Type_Leg": (90, 200, 120, 255),
    "Type_Pet1": (200, 90, 220, 255),
    "Type_Pet2": (160, 70, 200, 255),
    "Glow_0": (190, 190, 190, 120),
    "Glow_1": (90, 205, 90, 120),
    "Glow_2": (80, 140, 255, 120),
    "Glow_3": (180, 90, 255, 120),
    "Glow_4": (255, 170, 40, 120),
    "Slot_Select": (255, 255, 120, 160),
    "Slot_Block": (0, 0, 0, 150),
    "Slot_Check": (80, 230, 80, 255),
    "Slot_Equip": (40, 40, 60, 220),
    "Slot_New": (255, 60, 60, 255),
    "Set_Owned": (70, 110, 170, 255),
    "Set_Locked": (70, 70, 70, 255),
    "Set_Lock": (200, 200, 200, 255),
}
CELL = 32


def item_element(name, create_type, prefix):
    """The slot: its frame is the root's image (the button's), then the icon and the marks."""
    p = (prefix + "/") if prefix else ""
    children = [
        node("Icon", [rect(size=(-24, -24)), image()]),
        node("IDCard", [rect(size=(-12, -12)), image(CARD_FRAMES[0])],
             [node("Pilot", [rect(size=(-24, -40)), image()])], active=False),
    ]
    children += [node("Glow_%d" % g, [rect(size=(12, 12)), image("Glow_%d" % g)], active=False) for g in range(5)]
    children += [
        node("TypeMark", [centred((40, 40), (-50, 50))], [node("TypeIcon", [rect(), image(TYPE_SPRITES[0])])]),
        node("LvText", [rect((0, 0), (1, 0), (0, 40), (0, 22)), text("", 26)]),
        node("ExclamMark", [centred((24, 24), (55, 55)), image("Slot_New")], active=False),
        node("EquipItem", [centred((90, 34), (0, -40)), image("Slot_Equip")],
             [node("SetText", [rect(), text("", 22)])], active=False),
        node("CheckIcon", [centred((48, 48)), image("Slot_Check")], active=False),
        node("UnActive", [rect(), image("Slot_Block")], active=False),
        node("BlockPanel", [rect(), image("Slot_Block")], active=False),
        node("SelectImage", [rect(), image("Slot_Select", raycast=True)], active=False),
        node("CheckBox", [centred((40, 40), (50, -50)), image("Set_Lock")],
             [node("Choice", [rect(size=(-8, -8)), image("Slot_Check")], active=False)], active=False),
    ]
    element = {
        "type": "ItemElement", "createType": create_type, "button": prefix,
        "itemIcon": p + "Icon", "exclamMark": p + "ExclamMark", "typeMark": p + "TypeMark",
        "raritySprites": RARITY_SPRITES, "typeSprties": TYPE_SPRITES,
        "rarityEffects": [p + "Glow_%d" % g for g in range(5)], "typeIcon": p + "TypeMark/TypeIcon",
        "lvText": p + "LvText", "checkIcon": p + "CheckIcon", "unActiveImage": p + "UnActive",
        "blockPanel": p + "BlockPanel", "equipItemObject": p + "EquipItem", "changeSelectImage": p + "SelectImage",
        "equipItemSetText": p + "EquipItem/SetText", "image_IDCard_Rank": p + "IDCard",
        "image_IDCard_Pilot": p + "IDCard/Pilot", "sprites_IDCard_Ranks": CARD_FRAMES,
        "checkBox": p + "CheckBox", "checkBox_Choice": p + "CheckBox/Choice",
    }
    return node(name, [rect(), image(RARITY_SPRITES[-1], raycast=True), {"type": "Qelt_Button"}, element],
                children)


def reward_slot():
    return node("ItemRewardSlot", [centred((140, 140)), image(RARITY_SPRITES[-1])], [
        node("Icon", [rect(size=(-24, -24)), image()]),
        node("Idcards", [rect(size=(-12, -12))],
             [node(str(r), [rect(), image(CARD_FRAMES[r])], active=False) for r in range(5)], active=False),
        node("Idcard_pilot", [rect(size=(-24, -40)), image()], active=False),
        node("CountText", [rect((0, 0), (1, 0), (0, 40), (0, 22)), text("", 26)]),
    ])


def write_template(name, root):
    (UI / (name + ".template.json")).write_text(json.dumps(root, indent=2, ensure_ascii=False) + "\n")


def png(width, height, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    rows = b"".join(b"\x00" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def write_sheet():
    names = list(SPRITES)
    width, height = CELL * len(names), CELL
    rgba = bytearray(width * height * 4)
    sheet = []
    for i, name in enumerate(names):
        colour = bytes(SPRITES[name])
        for y in range(height):
            for x in range(i * CELL, (i + 1) * CELL):
                edge = y in (0, CELL - 1) or x in (i * CELL, (i + 1) * CELL - 1)
                rgba[(y * width + x) * 4:(y * width + x) * 4 + 4] = b"\xff\xff\xff\xff" if edge else colour
        sheet.append({"name": name, "rect": [i * CELL, 0, CELL, CELL], "pivot": [0.5, 0.5], "border": [4, 4, 4, 4]})
    sprites = UI / "Sprites"
    (sprites / "ItemSlots.png").write_bytes(png(width, height, bytes(rgba)))
    (sprites / "ItemSlots.sprites.json").write_text(
        json.dumps({"texture": "ItemSlots", "sprites": sheet}, indent=2) + "\n")


def write_clips():
    for name, keys in (("Ui_Filter", [[0, 0], [0.15, 1]]), ("Ui_Filter_Close", [[0, 1], [0.15, 0]])):
        clip = {"name": name, "length": 0.15, "loop": False,
                "curves": [{"component": "Transform", "property": "localScale.y", "keys": keys}]}
        (ANIM / (name + ".clip.json")).write_text(json.dumps(clip, indent=2) + "\n")


def button(name, size, pos, label="", sprite="Button_Base"):
    children = [node("Text", [rect(), text(label, 26)])] if label else None
    return node(name, [centred(size, pos), image(sprite, raycast=True), {"type": "Qelt_Button"}], children)


def item_info_popup(prefix):
    p = prefix + "/"
    rows = [node("Row%d" % i, [rect((0, 1), (1, 1), (0, 40), (0, -20 - 44 * i))], [
        node("Text_Property", [rect((0, 0), (0.5, 1)), text("", 24, 3)]),
        node("Text_Data", [rect((0.5, 0), (1, 1)), text("", 24, 5),
                           {"type": "Animation", "clip": "UI/Anim/CounterPop", "updateMode": "UnscaledTime"}]),
    ], active=False) for i in range(9)]
    part_page = node("PartPage", [rect()], [
        node("Name", [centred((700, 50), (0, 560)), text("", 36)]),
        node("Rarity", [centred((300, 40), (0, 510)), text("", 26)]),
        node("Slot", [centred((160, 160), (-250, 380))]),
        node("LevelCaption", [centred((160, 40), (-20, 420)), text("", 24)]),
        node("Level", [centred((80, 40), (80, 420)), text("", 28),
                       {"type": "Animation", "clip": "UI/Anim/CounterPop", "updateMode": "UnscaledTime"}]),
        node("ContentLevel", [centred((80, 40), (160, 380)), text("", 24)]),
        node("MaxLevel", [centred((80, 40), (220, 380)), text("", 24)]),
        node("Desc", [centred((700, 80), (0, 270)), text("", 22)]),
        node("SetEffects", [centred((700, 120), (0, 170))], [
            node("Effect%d" % e, [rect((0, 1), (1, 1), (0, 36), (0, -18 - 38 * (e - 1)))], [
                node("Text", [rect(), text("", 22, 3)]),
                node("On", [centred((20, 20), (-340, 0)), image("Slot_Check")], active=False),
                node("Off", [centred((20, 20), (-340, 0)), image("Set_Lock")], active=False),
            ]) for e in (1, 2, 3)], active=False),
        node("Stats", [centred((700, 400), (-0, -100))], rows),
        node("BasicOptions", [centred((700, 40), (0, -330))],
             [node("BasicLine", [rect((0, 1), (1, 1), (0, 34), (0, -17)), text("", 22, 3)])]),
        node("SpecialBlock", [centred((700, 40), (0, -370))],
             [node("SpecialLine", [rect((0, 1), (1, 1), (0, 34), (0, -17)), text("", 22, 3)])]),
        node("UpgradeIcon", [centred((48, 48), (-300, -470)), image(), {"type": "SelectSprtieArr"}]),
        node("UpgradeCount", [centred((120, 40), (-220, -470)), text("", 24)]),
        node("UpgradeDesc", [centred((500, 40), (100, -470)), text("", 22)]),
        node("CoinCost", [centred((160, 40), (-220, -520)), text("", 24)]),
    ])
    use_page = node("UsePage", [rect()], [
        node("Slot", [centred((160, 160), (0, 380))]),
        node("Name", [centred((700, 50), (0, 560)), text("", 36)]),
        node("Rarity", [centred((300, 40), (0, 510)), text("", 26)]),
        node("Count", [centred((300, 40), (0, 260)), text("", 28)]),
        node("Desc", [centred((700, 120), (0, 150)), text("", 22)]),
    ], active=False)
    buttons = [button("CloseButton", (100, 100), (470, 700), "X"), button("OkButton", (220, 80), (-250, -640), "OK"), button("ReleaseButton", (220, 80), (-250, -640), "Off"),
               button("ChangeButton", (220, 80), (0, -640), "Change"),
               button("LevelUpButton", (220, 80), (250, -640), "Lv Up"),
               node("LevelUpBlock", [centred((220, 80), (250, -640)), image("Slot_Block")], active=False),
               button("DecompositionPart", (220, 80), (0, -740), "Scrap"),
               button("DecompositionUse", (220, 80), (0, -740), "Scrap"),
               node("FxUpgrade", [centred((200, 200), (-250, 380)), image("Glow_4")], active=False)]
    fields = {
        "type": "ItemInfoPopup", "uiInven": prefix.rsplit("/", 1)[0],
        "partInfoPanel": p + "PartPage", "itemName": p + "PartPage/Name", "itemRarity": p + "PartPage/Rarity",
        "itemMaxLevel": p + "PartPage/MaxLevel", "itemContentLevel": p + "PartPage/ContentLevel",
        "itemLevelText": p + "PartPage/LevelCaption", "itemLevel": p + "PartPage/Level",
        "partSetEffectParent": p + "PartPage/SetEffects", "itemDesc": p + "PartPage/Desc",
        "itemUpgradeCnt": p + "PartPage/UpgradeCount", "itemUpgradeDesc": p + "PartPage/UpgradeDesc",
        "itemLevelUpCoinCost": p + "PartPage/CoinCost", "basic_Option": p + "PartPage/BasicOptions/BasicLine",
        "basic_Option_Parent": p + "PartPage/BasicOptions", "special_Option": p + "PartPage/SpecialBlock/SpecialLine",
        "specical_Option_Parent": p + "PartPage/SpecialBlock", "specical_Option_Position": p + "PartPage/SpecialBlock",
        "propertyDatas": p + "PartPage/Stats", "itemElementParent": p + "PartPage/Slot",
        "upgradeIcon": p + "PartPage/UpgradeIcon", "okButton": p + "OkButton", "releaseButton": p + "ReleaseButton",
        "levelUpButton": p + "LevelUpButton", "changeButton": p + "ChangeButton",
        "decompositionButton_Part": p + "DecompositionPart", "decompositionButton_Use": p + "DecompositionUse",
        "levelUpBlockPanel": p + "LevelUpBlock", "fxUpgrade": p + "FxUpgrade",
        "rarityColor": [list(c) for c in GRADE_COLOURS], "memoryNormal": [1, 1, 1, 1], "memoryRed": [1, 0.25, 0.25, 1],
        "partSetOn_Color": [1, 0.9, 0.4, 1], "partSetOff_Color": [0.5, 0.5, 0.5, 1],
        "useItemInfoPanel": p + "UsePage", "itemElementParent_Use": p + "UsePage/Slot",
        "itemName_Use": p + "UsePage/Name", "itemLevel_Use": p + "UsePage/Count", "itemDesc_Use": p + "UsePage/Desc",
        "itemRarity_Use": p + "UsePage/Rarity",
    }
    for e in (1, 2, 3):
        fields["partSetEffect%d_Text" % e] = p + "PartPage/SetEffects/Effect%d/Text" % e
        fields["partSetEffect%d_On" % e] = p + "PartPage/SetEffects/Effect%d/On" % e
        fields["partSetEffect%d_Off" % e] = p + "PartPage/SetEffects/Effect%d/Off" % e
    return node("ItemInfoPopup", [rect(), image("Popup_Back", (0, 0, 0, 0.9), raycast=True), fields],
                [part_page, use_page] + buttons, active=False)


def inventory():
    p = INVENTORY_PATH + "/"
    slot_names = ["Slot_Weapon", "Slot_Arm", "Slot_Body", "Slot_Leg", "Slot_Pet1", "Slot_Pet2"]
    slot_pos = [(-380, 600), (380, 600), (-380, 420), (380, 420), (-380, 240), (380, 240)]
    slots = node("Slots", [rect()], [node(n, [centred((150, 150), pos), image("Panel_Material", raycast=True),
                                              {"type": "Qelt_Button"}]) for n, pos in zip(slot_names, slot_pos)])
    sets = node("SetButtons", [centred((700, 90), (0, 100))], [
        node("Set_%d" % i, [centred((110, 80), (-260 + 130 * i, 0)), image("", raycast=True), {"type": "Qelt_Button"}], [
            node("Bg", [rect(), image("Set_Owned")], [node("Text", [rect(), text(str(i + 1), 30)])]),
            node("LockIcon", [centred((40, 40)), image("Set_Lock")], active=False),
        ]) for i in range(5)])
    tabs = node("Tabs", [centred((900, 80), (0, 20))], [
        button("Tab%d" % i, (280, 70), (-300 + 300 * i, 0), label) for i, label in enumerate(["Parts", "Materials", "Etc"])])
    cell = item_element("Cell", 0, p + "Grid/Cell")
    cell["active"] = False
    cell["components"][3]["uiParent"] = INVENTORY_PATH
    grid = node("Grid", [rect((0, 0), (1, 0), (-60, 700), (0, 390), (0.5, 0.5)), image("", (0, 0, 0, 0.01), raycast=True),
                         {"type": "RecyclingScrollList", "content": p + "Grid/Content", "cellTemplate": p + "Grid/Cell",
                          "columns": 5, "cellSize": [180, 180], "spacing": [12, 12], "viewHeight": 700}],
                [node("Content", [rect((0, 1), (1, 1), (0, 0), (0, 0), (0.5, 1))]), cell])
    filters = ["All", "Rarity", "Level", "Weapon", "Arm", "Body", "Leg", "Pet"]
    filter_panel = node("FilterPanel", [centred((300, 520), (360, -120)), image("Popup_Back", raycast=True),
                                        {"type": "Animation", "clip": "UI/Anim/Ui_Filter", "updateMode": "UnscaledTime"}],
                        [button("Filter_%s" % f, (260, 56), (0, 225 - 64 * i), f) for i, f in enumerate(filters)])
    proto = item_element("ItemElementProto", 2, p + "ItemElementProto")
    proto["active"] = False
    pilot = node("Pilot", [centred((260, 300), (0, 520))], [
        node("PilotImage", [centred((200, 200), (0, 40)), image()]),
        node("PilotRank", [centred((60, 60), (-90, 120)), image(CARD_FRAMES[0])]),
        node("PilotLv", [centred((200, 40), (0, -90)), text("", 26)]),
        button("ChangePilot", (200, 56), (0, -140), "Pilot"),
    ])
    stats = node("Stats", [centred((700, 60), (0, 170))], [
        node("Atk", [centred((300, 50), (-170, 0)), text("", 28)]),
        node("Hp", [centred((300, 50), (170, 0)), text("", 28)]),
    ])
    children = [
        node("Title", [centred((900, 100), (0, 860)), text("Inventory", 52)]),
        node("Preview", [centred((500, 560), (0, 420)), {"type": "RawImage", "texture": "", "raycastTarget": True},
                         {"type": "InventoryRenderImage"}]),
        slots, pilot, stats, sets, node("SetEffect", [centred((120, 90)), image("Glow_4")]), tabs,
        button("Filter", (200, 60), (360, 200), ""), filter_panel, grid,
        node("EmptyPanel", [rect((0, 0), (1, 0), (0, 200), (0, 400)), text("", 30)], active=False),
        proto, item_info_popup(p + "ItemInfoPopup"),
    ]
    children[8]["children"] = [node("FilterText", [rect(), text("", 26)])]
    fields = {
        "type": "UIInventory", "uiPilot": "SafeArea/UILobby/MainParent/Pilot", "itemElement_Proto": p + "ItemElementProto",
        "itemSlot": p + "Grid/Content", "inventoryTabs": [p + "Tabs/Tab%d" % i for i in range(3)],
        "charEquipParent": p + "Slots", "pilotImage": p + "Pilot/PilotImage", "pilotLv": p + "Pilot/PilotLv",
        "pilotRank": p + "Pilot/PilotRank", "pilotRankSprites": CARD_FRAMES, "atkText": p + "Stats/Atk",
        "hpText": p + "Stats/Hp", "emptyItemPanel": p + "EmptyPanel", "filterPopUp": p + "FilterPanel",
        "filterAni": p + "FilterPanel", "filterText": p + "Filter/FilterText", "gridScrollList": p + "Grid",
        "setButtons": [p + "SetButtons/Set_%d" % i for i in range(5)], "setButtonEffect": p + "SetEffect",
        "buttonSetSprites": ["Set_Owned", "Set_Locked"], "uiLobby": "SafeArea/UILobby",
        "itemInfoPopup": p + "ItemInfoPopup", "robopartFilters": [p + "FilterPanel/Filter_%s" % f for f in filters[3:]],
    }
    return node("Inventory", [rect(), image("", (0, 0, 0, 0), raycast=True), fields], children, active=False)


def write_scene():
    scene = json.loads(SCENE.read_text())

    def replace(o):
        for i, c in enumerate(o.get("children", [])):
            if c["name"] == "Inventory" and any(x["type"] == "UIInventory" for x in c["components"]):
                o["children"][i] = inventory()
                return True
            if replace(c):
                return True
        return False

    if not any(replace(o) for o in scene["objects"]):
        raise SystemExit("no inventory tab in the lobby scene")
    SCENE.write_text(json.dumps(scene, indent=1, ensure_ascii=False) + "\n")


def main():
    write_template("ItemElement", item_element("ItemElement", 2, ""))
    write_template("ItemElement_Inventory", item_element("ItemElement_Inventory", 0, ""))
    write_template("ItemElement_ItemBuildUp", item_element("ItemElement_ItemBuildUp", 1, ""))
    write_template("ItemRewardSlot", reward_slot())
    write_sheet()
    write_clips()
    write_scene()


if __name__ == "__main__":
    main()
