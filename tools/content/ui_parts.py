"""Pieces of interface templates the content generators share: objects, rect transforms, images and texts."""


def rect(anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0), pos=(0, 0), pivot=None):
    r = {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
         "sizeDelta": list(size), "anchoredPosition": list(pos)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def centred(size, pos=(0, 0)):
    return rect((0.5, 0.5), (0.5, 0.5), size, pos)


def image(sprite="", colour=None, raycast=False):
    """A colour is a "#RRGGBBAA" text or a list of four components."""
    c = {"type": "Image", "sprite": sprite, "raycastTarget": raycast}
    if colour:
        c["color"] = colour if isinstance(colour, str) else list(colour)
    return c


def text(value="", size=28, alignment=4):
    return {"type": "Text", "text": value, "fontSize": size, "alignment": alignment}


def node(name, components, children=None, active=True):
    n = {"name": name, "components": components}
    if not active:
        n["active"] = False
    if children:
        n["children"] = children
    return n
