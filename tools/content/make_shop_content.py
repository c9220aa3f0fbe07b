#!/usr/bin/env python3
"""Writes the lobby's shop: the tab "Shop" under the lobby's main parent with its four sub-tabs, its
product slots, draw buttons and part-set slot, and the two offer popups "ShopPopup" and "ShopPopupSign",
into content/builtin/Scenes/LobbyScene.scene.json, replacing only those three objects; and the shop's
settings (the draw-ratio pages) as content/builtin/ProjectSettings/ShopSettings.json.

Sub-tabs: 0 packages (two swipe pages: packages, growth packages), 1 draws (four singles, four packs of
ten, ad badges on the normal singles, the two ratio buttons), 2 core and gold, 3 the part-set slot
("hangar") with the key, pilot and ticket packages. Run it and commit what it writes."""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCENE = ROOT / "content" / "builtin" / "Scenes" / "LobbyScene.scene.json"
SETTINGS = ROOT / "content" / "builtin" / "ProjectSettings" / "ShopSettings.json"

LOBBY = "SafeArea/UILobby"
SHOP = LOBBY + "/MainParent/Shop"
CORE_SPRITE = "Ruby"
# The four key icons: normal part, rare part, normal pilot, rare pilot.
KEY_SPRITES = ["Panel_Rank_0", "Panel_Rank_1", "Panel_Rank_2", "Panel_Rank_3"]


def rect(size, position=(0, 0), anchor=(0.5, 0.5), anchor_max=None):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "sizeDelta": list(size), "anchoredPosition": list(position)}


def filling():
    return rect((0, 0), (0, 0), (0, 0), (1, 1))


def node(name, components, children=None, active=True):
    made = {"name": name}
    if not active:
        made["active"] = False
    made["components"] = components
    if children:
        made["children"] = children
    return made


def text(name, value, size, position=(0, 0), font=30, active=True):
    return node(name, [rect(size, position), {"type": "Text", "text": value, "fontSize": font, "alignment": 4}],
                active=active)


def image(name, sprite, size, position=(0, 0), color=None, active=True, children=None):
    component = {"type": "Image", "sprite": sprite, "raycastTarget": True}
    if color:
        component["color"] = color
    return node(name, [rect(size, position), component], children, active)


def button(name, label, size, position=(0, 0), active=True):
    return node(name, [rect(size, position), {"type": "Image", "sprite": "Button_Base", "raycastTarget": True},
                       {"type": "Qelt_Button"}],
                [node("Text", [filling(), {"type": "Text", "text": label, "fontSize": 30, "alignment": 4}])], active)


def slot(path, name, key, flags=None, count_key="END", admob=False, cover=True, first_buy=False, group=None,
         draw=False):
    """One product slot at path/name selling the product key; a draw slot's button is the draw's, not the
    slot's."""
    me = path + "/" + name
    children = [
        image("Product", "", (160, 160), (0, 60)),
        text("Count", "", (260, 50), (0, -40)),
        node("Button", [rect((240, 80), (0, -110)), {"type": "Image", "sprite": "Button_Base", "raycastTarget": True},
                        {"type": "Qelt_Button"}],
             [image("PayImage", CORE_SPRITE, (40, 40), (-80, 0)), text("PayText", "", (160, 60), (20, 0))]),
    ]
    component = {"type": "UIShopSlotElement", "uiShop": SHOP, "productkey": key,
                 "productImage": me + "/Product", "payImage": me + "/Button/PayImage",
                 "payText": me + "/Button/PayText", "countText": me + "/Count", "countUITextKey": count_key,
                 "productButton": me + "/Button"}
    if draw:
        del component["productButton"]
    if admob:
        children.append(image("Admob", "Coin", (240, 80), (0, -110), active=False,
                              children=[text("Text", "", (240, 80))]))
        component["admobIcon"] = me + "/Admob"
        component["admobText"] = me + "/Admob/Text"
    if cover:
        children.append(image("Block", "", (300, 320), color="#000000A0", active=False))
        component["blockButton"] = me + "/Block"
    if first_buy:
        children.append(image("FirstBuy", "Coin", (80, 80), (110, 120), active=False))
        component["isCoreFirstBuySign"] = me + "/FirstBuy"
    if group:
        group_path = me + "/Group"
        children.append(node("Group", [rect((900, 340), (0, -360))],
                             [slot(group_path, g, g, {"isOnlyOne": True}) for g in group], active=False))
        component["multiPackageParent"] = group_path
        component["multiPackages"] = group
        component["isCheckMultiPackage"] = True
    component.update(flags or {})
    return node(name, [rect((300, 320)), {"type": "Image", "sprite": "Popup_Back", "raycastTarget": True}, component],
                children)


def pager(path, name, pages):
    """A swipe pager at path/name whose pages each hold a row of slots."""
    me = path + "/" + name
    page_nodes = []
    for index, slots in enumerate(pages):
        page_path = me + "/Viewport/Pages/Page" + str(index)
        page_nodes.append(node("Page" + str(index), [rect((900, 700))],
                               [s(page_path) for s in slots]))
    return node(name, [rect((900, 700)), {"type": "UISwipeScrollRect"},
                       {"type": "ScrollView", "content": me + "/Viewport/Pages", "horizontal": True, "vertical": False}],
                [node("Viewport", [filling()],
                      [node("Pages", [rect((900, 700), (0, 0), (0, 0.5)),
                                      {"type": "HorizontalLayoutGroup", "childControlWidth": False,
                                       "childControlHeight": False, "childForceExpandWidth": False,
                                       "childForceExpandHeight": False},
                                      {"type": "ContentSizeFitter", "horizontalFit": 2}], page_nodes)])])


def once(key, **extra):
    flags = {"isOnlyOne": True}
    flags.update(extra)
    return lambda path: slot(path, key, key, flags)


HIDE = SHOP + "/Window/HideGrid"

# Sub-tab 0: the two swipe pages.
PACKAGES = [
    [once("Newbie_Package"), once("Chapter1_Package", isCheckChapterPackage=True),
     once("Chapter2_Package", isCheckChapterPackage=True)],
    [once("Chapter3_Package", isCheckChapterPackage=True),
     lambda path: slot(path, "Mk2_Package_Soul", "Mk2_Package_Soul", {"isOnlyOne": True},
                       group=["Mk2_Package_MacArthur", "Mk2_Package_Poirog", "Mk2_Package_Siegfried"])],
]
GROWTH = [[once("Newbie_Growth_Package"), once("Normal_Growth_Package")],
          [once("High_Growth_Package"), once("Rare_Growth_Package")]]

# Sub-tab 1: the draws, (slot key, draw operation, count).
SINGLES = [("RoboPart_Gacha_Normal_1", "partGachaButtons", True), ("RoboPart_Gacha_Premium_1", "rarePartGachaButtons", False),
           ("Pilot_Gacha_Normal_1", "pilotGachaButtons", True), ("Pilot_Gacha_Premium_1", "rarePilotGachaButtons", False)]
PACKS = [("RoboPart_Gacha_Normal_2", "partGachaButtons"), ("RoboPart_Gacha_Premium_2", "rarePartGachaButtons"),
         ("Pilot_Gacha_Normal_2", "pilotGachaButtons"), ("Pilot_Gacha_Premium_2", "rarePilotGachaButtons")]

CORES = ["Core_%d" % i for i in range(1, 7)]
GOLDS = ["Gold_%d" % i for i in range(1, 7)]
HANGAR_PACKAGES = (["Partkey_Package_%d" % i for i in range(1, 5)] + ["Pilotkey_Package_%d" % i for i in range(1, 5)] +
                   ["Pilot_Package_Juin", "Pilot_Package_Katie", "Pilot_Package_Rin", "Pilot_Package_Braken"] +
                   ["GB_Package_1"])


def shop_node():
    slots = []          # every slot's path, for shopSlotElements
    singles, packs = [], []
    draw_buttons = {"partGachaButtons": [], "rarePartGachaButtons": [], "pilotGachaButtons": [],
                    "rarePilotGachaButtons": []}
    hidden = []

    def collect(made, path):
        for child in made.get("children", []):
            child_path = path + "/" + child["name"]
            if any(c["type"] == "UIShopSlotElement" for c in child["components"]):
                slots.append(child_path)
            collect(child, child_path)

    tab_childs = [[], [], [], []]

    def add(tab, made):
        # Three to a row, in the order added; a tab's children keep these places in the visible grid.
        index = len(tab_childs[tab])
        wide = made["name"] in ("Packages", "Growth")
        position = [0, 300 - 720 * index] if wide else [-320 + 320 * (index % 3), 450 - 340 * (index // 3)]
        made["components"][0]["anchoredPosition"] = position
        hidden.append(made)
        tab_childs[tab].append(HIDE + "/" + made["name"])
        collect({"children": [made]}, HIDE)

    add(0, pager(HIDE, "Packages", PACKAGES))
    add(0, pager(HIDE, "Growth", GROWTH))
    for key, operation, admob in SINGLES:
        made = slot(HIDE, key, key, {}, "COUNT_GACHA", admob=admob, cover=False, draw=True)
        add(1, made)
        singles.append(HIDE + "/" + key)
        draw_buttons[operation].append({"button": HIDE + "/" + key + "/Button", "count": 1})
    for key, operation in PACKS:
        made = slot(HIDE, key, key, {}, "COUNT_GACHA", cover=False, draw=True)
        add(1, made)
        packs.append(HIDE + "/" + key)
        draw_buttons[operation].append({"button": HIDE + "/" + key + "/Button", "count": 10})
    add(1, button("PartRatio", "Parts %", (300, 80)))
    add(1, button("PilotRatio", "Pilots %", (300, 80)))
    for key in CORES:
        add(2, slot(HIDE, key, key, {"isCore": True}, "COUNT_GEM", cover=False, first_buy=True))
    for key in GOLDS:
        add(2, slot(HIDE, key, key, {}, "COUNT_GOLD", cover=False))
    add(3, node("PartSet", [rect((300, 320)), {"type": "Image", "sprite": "Popup_Back", "raycastTarget": True}],
                [text("Label", "", (280, 60), (0, 60)),
                 node("Button", [rect((240, 80), (0, -110)),
                                 {"type": "Image", "sprite": "Button_Base", "raycastTarget": True},
                                 {"type": "Qelt_Button"}], [text("Price", "-", (200, 60))])]))
    for key in HANGAR_PACKAGES:
        flags = {"isOnlyOne": True, "isCheckPilotPackage": True} if key.startswith("Pilot_Package") else {}
        add(3, slot(HIDE, key, key, flags))

    tabs = []
    for index, label in enumerate(["Packages", "Draws", "Core", "Hangar"]):
        tabs.append(node("Tab" + str(index),
                         [rect((220, 90), (-345 + 230 * index, 0)),
                          {"type": "Image", "sprite": "Button_Base", "raycastTarget": True}, {"type": "Qelt_Button"}],
                         [node("Text", [filling(), {"type": "Text", "text": label, "fontSize": 30, "alignment": 4}])]))

    window = node("Window", [filling()], [
        node("Tabs", [rect((1000, 100), (0, 700)),
                      {"type": "UIShopTab",
                       "tabArr": [{"tab": SHOP + "/Window/Tabs/Tab" + str(i), "tabChilds": tab_childs[i]}
                                  for i in range(4)],
                       "sprite_On": "Button_Base", "sprite_Off": "Popup_Back",
                       "textColor_On": "#FFFFFFFF", "textColor_Off": "#9AA4B0FF",
                       "scrollRect": SHOP + "/Window/Scroll",
                       "inGrid": SHOP + "/Window/Scroll/Viewport/InGrid", "hideGrid": HIDE}], tabs),
        node("Scroll", [rect((1000, 1300), (0, -40)),
                        {"type": "ScrollView", "content": SHOP + "/Window/Scroll/Viewport/InGrid",
                         "horizontal": False, "vertical": True}],
             [node("Viewport", [filling()],
                   [node("InGrid", [filling()])])]),
        node("HideGrid", [rect((1000, 1300))], hidden),
    ], active=True)

    shop = {"type": "UIShop", "hideGrid": HIDE, "uiLobby": LOBBY, "rectMask2D": SHOP + "/Mask",
            "buyPartSetText": HIDE + "/PartSet/Label", "buyPartSetButton": HIDE + "/PartSet/Button",
            "hanger_PayText": HIDE + "/PartSet/Button/Price", "shopTab": SHOP + "/Window/Tabs",
            "shopSlotElements": slots, "gachaSlotElements": singles, "gachaPackSlotElements": packs,
            "payKeySprites": KEY_SPRITES, "coreSprite": CORE_SPRITE,
            "uiPackageScrollRect": HIDE + "/Packages", "uiGrowthScrollRect": HIDE + "/Growth",
            "popupBackButton": SHOP + "/BackButton", "window": SHOP + "/Window",
            "partRatioButton": HIDE + "/PartRatio", "pilotRatioButton": HIDE + "/PilotRatio"}
    shop.update(draw_buttons)
    return node("Shop", [filling(), shop], [
        text("Title", "Shop", (600, 80), (0, 820), 52),
        node("Mask", [filling()], active=False),
        window,
        button("BackButton", "Back", (200, 90), (-400, 820), active=False),
    ], active=False)


def popup_base(name, component, panels):
    me = LOBBY + "/" + name
    component["uiLobby"] = LOBBY
    component["closeButton"] = me + "/Panel/CloseButton"
    return node(name, [filling(), component], [
        image("Dim", "", (0, 0), color="#000000B3"),
        node("Panel", [rect((900, 1100)), {"type": "Image", "sprite": "Popup_Back", "raycastTarget": True}],
             [text("Title", "", (800, 100), (0, 450), 44)] + panels +
             [node("CloseButton", [rect((120, 120), (390, 490)),
                                   {"type": "Image", "sprite": "Button_Base", "raycastTarget": True},
                                   {"type": "Qelt_Button"}],
                   [node("Text", [filling(), {"type": "Text", "text": "X", "fontSize": 40, "alignment": 4}])])]),
    ], active=False)


def shop_popup():
    me = LOBBY + "/ShopPopup/Panel"
    lines = {"A": [("1", "Newbie_Package"), ("2", "Newbie_Growth_Package")],
             "B": [("1", "Chapter2_Package"), ("1_1", "Normal_Growth_Package"), ("2", "High_Growth_Package")],
             "C": [("1", "Chapter3_Package"), ("2", "Rare_Growth_Package")]}
    component = {"type": "UIShop_Popup", "shopButtons": []}
    panels = []
    for letter, keys in lines.items():
        panel = "Package" + letter
        component["package" + letter] = me + "/" + panel
        children = []
        for index, (suffix, key) in enumerate(keys):
            component["package%s_Key%s" % (letter, suffix)] = key
            component["package%s_Price%s" % (letter, suffix)] = me + "/" + panel + "/Price" + suffix
            children.append(text("Name" + suffix, key, (600, 60), (0, 200 - 160 * index)))
            children.append(text("Price" + suffix, "-", (300, 60), (0, 140 - 160 * index)))
        children.append(button("Go", "Shop", (300, 100), (0, -380)))
        component["shopButtons"].append(me + "/" + panel + "/Go")
        panels.append(node(panel, [rect((860, 900))], children, active=False))
    return popup_base("ShopPopup", component, panels)


def shop_popup_sign():
    me = LOBBY + "/ShopPopupSign/Panel"
    component = {"type": "UIShop_Popup_Sign", "packages": [], "packageSigns_1": [], "packageSigns_2": [],
                 "shopButtons": []}
    panels = []
    for index, key in enumerate(["High_Growth_Package", "Rare_Growth_Package"]):
        panel = "Package" + str(index + 1)
        component["packages"].append(me + "/" + panel)
        signs = []
        for badge in range(3):
            signs.append(image("Sign" + str(badge), "Panel_Rank_" + str(badge + 2), (120, 120), (-150 + 150 * badge, 0),
                               active=False))
            component["packageSigns_" + str(index + 1)].append(me + "/" + panel + "/Sign" + str(badge))
        component["shopButtons"].append(me + "/" + panel + "/Go")
        panels.append(node(panel, [rect((860, 900))],
                           [text("Name", key, (600, 60), (0, 250))] + signs + [button("Go", "Shop", (300, 100), (0, -380))],
                           active=False))
    return popup_base("ShopPopupSign", component, panels)


def replace(children, made):
    for index, child in enumerate(children):
        if child["name"] == made["name"]:
            children[index] = made
            return
    raise SystemExit("no object " + made["name"] + " to replace")


def by_path(objects, path):
    found = {"children": objects}
    for name in path.split("/"):
        found = next(c for c in found["children"] if c["name"] == name)
    return found


def main():
    scene = json.loads(SCENE.read_text())
    replace(by_path(scene["objects"], "Canvas/SafeArea/UILobby/MainParent")["children"], shop_node())
    lobby = by_path(scene["objects"], "Canvas/SafeArea/UILobby")["children"]
    replace(lobby, shop_popup())
    replace(lobby, shop_popup_sign())
    # Popups and panels made in the lobby go under "UIParent": it lies over the lobby's root, so they can be
    # tapped (the shop's confirmations, its reward panel).
    safe_area = by_path(scene["objects"], "Canvas/SafeArea")["children"]
    names = [child["name"] for child in safe_area]
    if names.index("UIParent") < names.index("UILobby"):
        safe_area.insert(names.index("UILobby"), safe_area.pop(names.index("UIParent")))
    SCENE.write_text(json.dumps(scene, indent=1) + "\n")
    settings = {"record": "ShopSettings",
                "fields": {"partRatioUrl": "https://korvane.example/gacha/parts",
                           "pilotRatioUrl": "https://korvane.example/gacha/pilots"}}
    SETTINGS.write_text(json.dumps(settings, indent=1) + "\n")


if __name__ == "__main__":
    main()
