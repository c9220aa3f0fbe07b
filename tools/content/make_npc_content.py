#!/usr/bin/env python3
"""Writes the in-battle characters' content: their models into content/bundles/npc/Models/Npc/, and their
event panels into the matching children of the event container content/bundles/ui/UI/UIBattleEvent.

Each model is an Npc of its kind drawn as a primitive shape by kind, with a trigger that the robot walks
into and a hidden talk box; the supply plane has no trigger (it drops by itself). Only the panel children
named in PANELS are replaced in the container, in place; its other children stay as they are. Run it after
a change; the output is checked in.
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2] / "content"
MODELS = ROOT / "bundles" / "npc" / "Models" / "Npc"
CONTAINER = ROOT / "bundles" / "ui" / "UI" / "UIBattleEvent.template.json"
OFFER_CONTROLLER = ROOT / "builtin" / "UI" / "Anim" / "NpcOfferButton.controller.json"

# name: (NpcType, mesh, scale, colour)
KINDS = {
    "Npc_Broker_1": (1, "Capsule", [0.8, 1.0, 0.8], "#C08A3E"),
    "Npc_Management_1": (2, "Capsule", [0.8, 1.0, 0.8], "#3FBF7F"),
    "Npc_Operator_1": (3, "Capsule", [0.7, 1.0, 0.7], "#FF7FB0"),
    "Npc_Sercretary_1": (4, "Capsule", [0.7, 1.0, 0.7], "#7F9FFF"),
    "Npc_Cat_1": (5, "Sphere", [0.9, 0.8, 0.9], "#FFB347"),
    "Npc_Cat_Airplane_1_Field": (6, "Box", [2.0, 0.5, 1.0], "#FFB347"),
}
PLANE = 6

# The operator's offers: skills of the registry, the stronger ones in the first slot.
HANA_SLOT1 = ["Skill_AttackBooster_S", "Skill_AttackCycleUp_S", "Skill_CriticalMaster_S"]
HANA_SLOT2 = ["Skill_HpBooster", "Skill_EvasionMaster", "Skill_HeadShot", "Skill_HealingBooster"]
# The secretary's reel: 8 entries, 265 apart (the step of Secretary_Ray), and its skills in order of preference.
RAY_ENTRIES = 8
RAY_SPACING = 265
RAY_FIRST_X = -530
RAY_SKILLS = ["Skill_AttackBooster", "Skill_CriticalMaster", "Skill_AttackCycleUp", "Skill_MultiShot",
              "Skill_Concentration", "Skill_HealingFever"]


def model(name, kind, mesh, scale, colour):
    components = [{"type": "Npc", "myType": kind, "npcTalkBox": "TalkBox"}]
    if kind != PLANE:
        components.append({"type": "BoxCollider", "size": [2, 2, 2], "center": [0, 1, 0], "isTrigger": True})
    body = {"name": "Body", "position": [0, scale[1], 0], "scale": scale, "components": [
        {"type": "MeshRenderer", "mesh": mesh,
         "materials": [{"shader": "Unlit", "colors": [{"name": "_Color", "value": colour}]}]}]}
    talk = {"name": "TalkBox", "active": False, "position": [0, 2.6, 0], "scale": [0.8, 0.4, 0.05],
            "components": [{"type": "MeshRenderer", "mesh": "Box",
                            "materials": [{"shader": "Unlit", "colors": [{"name": "_Color", "value": "#FFFFFF"}]}]}]}
    return {"name": name, "components": components, "children": [body, talk]}


# ---- interface pieces ----

def rect(size, pos, anchor=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "sizeDelta": list(size), "anchoredPosition": list(pos)}


def stretch():
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0],
            "anchoredPosition": [0, 0]}


def text(name, size, pos, value="", font=40, active=True):
    node = {"name": name, "components": [rect(size, pos), {"type": "Text", "text": value, "fontSize": font,
                                                           "alignment": 4}]}
    if not active:
        node["active"] = False
    return node


def image(name, size, pos, sprite=None, colour="#FFFFFFFF", children=None, active=True):
    picture = {"type": "Image", "color": colour, "raycastTarget": False}
    if sprite:
        picture["sprite"] = sprite
    node = {"name": name, "components": [rect(size, pos), picture]}
    if children:
        node["children"] = children
    if not active:
        node["active"] = False
    return node


def button(name, size, pos, label=None, colour="#3A6EA5FF", extra=None, children=None, active=True):
    components = [rect(size, pos), {"type": "Image", "sprite": "Button_Base", "color": colour, "raycastTarget": True},
                  {"type": "Qelt_Button"}]
    components += extra or []
    node = {"name": name, "components": components, "children": list(children or [])}
    if label is not None:
        node["children"].append({"name": "Text", "components": [stretch(), {"type": "Text", "text": label,
                                                                           "fontSize": 40, "alignment": 4}]})
    if not node["children"]:
        del node["children"]
    if not active:
        node["active"] = False
    return node


def panel(name, script, children):
    return {"name": name, "active": False, "components": [stretch(), script], "children": children}


# ---- the panels ----

def operator_panel():
    p = "OperatorPanel/"
    offers = []
    for side, x in ((1, -230), (2, 230)):
        offers.append(button(f"Offer_{side}", [400, 560], [x, 0], colour="#2A3F5FFF",
                             extra=[{"type": "Animator", "controller": "UI/Anim/NpcOfferButton"}],
                             children=[image("Icon", [220, 220], [0, 90]), text("Name", [380, 100], [0, -130], font=36)]))
    script = {"type": "SupportPanel_Hana", "uiParent": ".",
              "selectImg_1": p + "Offers/Offer_1/Icon", "selectText_1": p + "Offers/Offer_1/Name",
              "selectImg_2": p + "Offers/Offer_2/Icon", "selectText_2": p + "Offers/Offer_2/Name",
              "buttons": [p + "Offers/Offer_1", p + "Offers/Offer_2"],
              "closePanel": p + "ClosePanel", "closeText": p + "CloseText", "hanaText": p + "HanaText",
              "closePanelShowTime": 0.5, "slot1_SkillNames": HANA_SLOT1, "slot2_SkillNames": HANA_SLOT2}
    return panel("OperatorPanel", script, [
        text("HanaText", [900, 200], [0, 560], "Pick one, pilot.", 44),
        {"name": "Offers", "components": [rect([900, 600], [0, 0])], "children": offers},
        text("CloseText", [900, 100], [0, -420], "", 36),
        image("ClosePanel", [900, 160], [0, -420], "Popup_Back", "#000000CC", active=False,
              children=[text("Text", [860, 120], [0, 0], "Good luck out there.", 40)]),
    ])


def supply_panel():
    p = "SupplyPanel/"
    script = {"type": "Supply_Jackie", "uiBattleEvent": ".", "button": p + "AdButton", "closeButton": p + "CloseButton"}
    return panel("SupplyPanel", script, [
        image("Portrait", [360, 360], [0, 380], colour="#FFB347FF"),
        text("Text", [900, 200], [0, 80], "Watch an ad and a supply plane comes on a later stage.", 40),
        button("AdButton", [420, 140], [0, -200], "Watch the ad", "#3FBF7FFF"),
        button("CloseButton", [420, 120], [0, -400], "No, thanks"),
    ])


def management_panel():
    p = "ManagementPanel/"
    slots = []
    for i in range(6):
        x, y = (-300 + 300 * (i % 3), 260 - 360 * (i // 3))
        slots.append(button(f"Slot_{i}", [260, 320], [x, y], colour="#2A3F5FFF",
                            extra=[{"type": "AnimateUI", "introAnimation": "UI/Anim/ToastIntro", "playOnEnabled": False}],
                            children=[image("Icon", [160, 160], [0, 40]), text("Text", [240, 80], [0, -110], font=34)]))
    script = {"type": "Management_Cash", "uiParent": ".",
              "elementIcons": [p + f"Slots/Slot_{i}/Icon" for i in range(6)],
              "elementTexts": [p + f"Slots/Slot_{i}/Text" for i in range(6)],
              "slotButtons": [p + f"Slots/Slot_{i}" for i in range(6)],
              "selectSlotParent": p + "SelectSlot", "slotParentAni": p + "Slots",
              "slotParnetAnimate": p + "Slots", "closePanel": p + "CloseButton", "adButton": p + "AdButton",
              "coreSprite": "Ruby", "coinSprite": "Coin"}
    return panel("ManagementPanel", script, [
        text("Title", [900, 120], [0, 700], "Pick a slot!", 56),
        {"name": "Slots", "components": [rect([900, 720], [0, 80]),
                                         {"type": "AnimateUI", "introAnimation": "UI/Anim/ToastIntro"}],
         "children": slots},
        {"name": "SelectSlot", "components": [rect([300, 360], [0, 0])]},
        button("AdButton", [480, 140], [0, -620], "Watch an ad: one more", "#3FBF7FFF", active=False),
        button("CloseButton", [420, 120], [0, -620], "Close", active=False),
    ])


def broker_panel():
    p = "BrokerPanel/"
    t = p + "SlotTemplate/"
    slot = {"name": "SlotTemplate", "active": False,
            "components": [rect([280, 420], [0, 0]),
                           {"type": "Image", "sprite": "Panel_Material", "color": "#FFFFFFFF", "raycastTarget": True},
                           {"type": "Qelt_Button"},
                           {"type": "AnimateUI", "introAnimation": "UI/Anim/ToastIntro", "playOnEnabled": False},
                           {"type": "SlotElement", "slotTitleText": t + "Title", "itemLevelText": t + "Level",
                            "slotImage": "BrokerPanel/SlotTemplate", "itemImage": t + "Item",
                            "itemTypeIcon": t + "TypeIcon", "priceText": t + "Price/Text",
                            "currencyIcon": t + "Price/Currency", "adsIcon": t + "Price/Ads",
                            "saleTagObject": t + "SaleTag", "saleTagText": t + "SaleTag/Text",
                            "button": "BrokerPanel/SlotTemplate", "x_TextSize": 30, "materialSprite": "Panel_Material",
                            "roboPartTypeIcons": ["Element_Fire", "Element_Ice", "Element_Lighting", "Element_Dark",
                                                  "Element_FireLighting", "Element_FireLighting"],
                            "rankSlotSprites": [f"Panel_Rank_{r}" for r in range(5)],
                            "coreSprite": "Ruby", "goldSprite": "Coin", "uiParent": "."}],
            "children": [
                text("Title", [260, 60], [0, 170], "", 30),
                image("Item", [180, 180], [0, 40]),
                image("TypeIcon", [60, 60], [-100, 120]),
                text("Level", [260, 50], [0, -80], "", 28),
                {"name": "Price", "components": [rect([260, 70], [0, -160])], "children": [
                    image("Currency", [50, 50], [-90, 0]),
                    image("Ads", [50, 50], [-90, 0], colour="#3FBF7FFF", active=False),
                    text("Text", [180, 60], [30, 0], "", 32)]},
                image("SaleTag", [140, 50], [80, 190], colour="#E04040FF", active=False,
                      children=[text("Text", [140, 50], [0, 0], "", 26)]),
            ]}
    script = {"type": "BrokerShop_broker", "uiParent": ".", "slotElement": p + "SlotTemplate",
              "layoutGroup": p + "Row", "bargainButton": p + "Bargain", "blockBargainButton": p + "Bargain/Blocker",
              "closeButton": p + "CloseButton", "goldText": p + "Balances/Gold", "coreText": p + "Balances/Core"}
    return panel("BrokerPanel", script, [
        text("Title", [900, 120], [0, 700], "Goods for sale", 56),
        {"name": "Balances", "components": [rect([900, 80], [0, 580])], "children": [
            text("Gold", [400, 80], [-220, 0], "", 36), text("Core", [400, 80], [220, 0], "", 36)]},
        slot,
        {"name": "Row", "components": [rect([960, 440], [0, 0]),
                                       {"type": "HorizontalLayoutGroup", "spacing": 20, "childAlignment": 4}]},
        button("Bargain", [420, 130], [0, -400], "Bargain (ad)", "#3FBF7FFF",
               children=[image("Blocker", [420, 130], [0, 0], colour="#00000099", active=False)]),
        button("CloseButton", [420, 120], [0, -600], "Leave"),
    ])


def secretary_panel():
    p = "SecretaryPanel/"
    entries = []
    for k in range(RAY_ENTRIES):
        entries.append(image(f"Entry_{k}", [240, 300], [RAY_FIRST_X + RAY_SPACING * k, 0], "Panel_Material",
                             children=[image("Icon", [160, 160], [0, 40]), text("TitleText", [240, 70], [0, -100], "", 28)]))

    def result(name, x):
        return image(name, [280, 340], [x, 0], "Panel_Material",
                     children=[image("Icon", [180, 180], [0, 50]), text("TitleText", [260, 70], [0, -110], "", 30)])

    script = {"type": "Secretary_Ray", "uiParent": ".",
              "elements": [p + f"Reel/Entry_{k}" for k in range(RAY_ENTRIES)],
              "arrow": p + "Arrow", "end": p + "End", "elementRandomSkills": RAY_SKILLS, "blankSprite": "Guide_Frame",
              "maxTimer": 1, "showCount": 4, "button": p + "Buttons/Start", "buttons": p + "Buttons",
              "closeButton": p + "CloseButton", "SelectItemPanel": p + "SelectItemPanel",
              "select_Item": p + "SelectItemPanel/Won", "lostSkill_Item": p + "SelectItemPanel/Lost",
              "uiAnimate": p + "Reel", "audioSource": p + "SpinSound"}
    return panel("SecretaryPanel", script, [
        text("Title", [900, 120], [0, 700], "Spin the roulette", 56),
        {"name": "Reel", "components": [rect([1080, 320], [0, 200]),
                                        {"type": "AnimateUI", "introAnimation": "UI/Anim/ToastIntro",
                                         "playOnEnabled": False}],
         "children": entries},
        image("Arrow", [40, 60], [0, 400], colour="#FFE060FF"),
        {"name": "End", "components": [rect([10, 10], [RAY_FIRST_X - RAY_SPACING // 2, 200])]},
        {"name": "SpinSound", "active": False, "components": [
            {"type": "AudioSource", "clip": "Sound/SFX/S_Ui_Roulette_Loop", "loop": True, "playOnAwake": True}]},
        {"name": "Buttons", "components": [rect([900, 160], [0, -300])],
         "children": [button("Start", [420, 140], [0, 0], "Start", "#3FBF7FFF")]},
        image("SelectItemPanel", [900, 500], [0, -300], "Popup_Back", "#000000CC", active=False,
              children=[result("Won", -180), result("Lost", 180)]),
        button("CloseButton", [420, 120], [0, -650], "Close", active=False),
    ])


PANELS = {"OperatorPanel": operator_panel, "BrokerPanel": broker_panel, "SecretaryPanel": secretary_panel, "ManagementPanel": management_panel, "SupplyPanel": supply_panel}

OFFER_BUTTON = {
    "parameters": [{"name": "Start", "type": "Trigger"}],
    "clips": [{"name": "Idle", "length": 1, "loop": True}, {"name": "Chosen", "length": 0.4}],
    "defaultState": "Idle",
    "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Chosen", "clip": "Chosen"}],
    "transitions": [{"from": "Idle", "to": "Chosen", "conditions": [{"parameter": "Start"}]}],
}


def write(path, record):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(record, indent=2) + "\n")


def main():
    for name, (kind, mesh, scale, colour) in KINDS.items():
        write(MODELS / f"{name}.template.json", model(name, kind, mesh, scale, colour))
    placeholder = ROOT / "bundles" / "npc" / "Placeholder.txt"
    if placeholder.exists():
        placeholder.unlink()
    container = json.loads(CONTAINER.read_text())
    children = container["children"]
    for i, child in enumerate(children):
        if child["name"] in PANELS:
            children[i] = PANELS[child["name"]]()
    write(CONTAINER, container)
    write(OFFER_CONTROLLER, OFFER_BUTTON)


if __name__ == "__main__":
    main()
