#pragma once
// How a file's asset kind is known: by the end of its file name (see content/bundles/README.md).
// An asset's name is its file name without folder and without its kind's ending:
// "UI/UIBattery.template.json" holds the template "UIBattery", "FX/Effect_v1.2.png" the image "Effect_v1.2".
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/fields.h"

namespace engine {

enum class AssetKind : uint8_t {
    Unknown,
    Record,              // *.json (any other JSON): a data asset of a registered record type
    Template,            // *.template.json
    Scene,               // *.scene.json
    AnimatorController,  // *.controller.json
    AnimationClip,       // *.clip.json
    SpriteSheet,         // *.sprites.json: sprites cut from an image of the same folder
    Text,                // *.txt
    Image,               // *.png: a Texture2D and a Sprite of the whole image
    Audio,               // *.wav, *.ogg
    Font,                // *.ttf, *.otf
};

AssetKind AssetKindOf(std::string_view fileName);
// The asset name of a file or of a look-up: the last path element without a kind's ending (an ending of
// no kind stays: "Effect_v1.2" is a whole name).
std::string_view AssetNameOf(std::string_view path);
std::string ToLower(std::string_view text);

// Parses JSON text; on failure error tells the line ("line 12, column 4: ...").
bool ParseJsonText(std::string_view text, Json& out, std::string& error);

// Checks the form of a JSON asset of the given kind (what every such file must have); the reason in error.
bool CheckJsonAsset(AssetKind kind, const Json& json, std::string& error);

// One sprite of a sheet: {"name": "Coin", "rect": [x, y, width, height], "pivot": [0.5, 0.5]}, and for a
// sliced image "border": [left, bottom, right, top] in pixels.
struct SheetSprite {
    std::string name;
    float rect[4] = {0, 0, 0, 0};
    float pivot[2] = {0.5f, 0.5f};
    float border[4] = {0, 0, 0, 0};
};
// A sheet: {"texture": "Icons", "sprites": [...]}; false with the reason when it is not one.
bool ReadSpriteSheet(const Json& json, std::string& texture, std::vector<SheetSprite>& sprites, std::string& error);

}  // namespace engine
