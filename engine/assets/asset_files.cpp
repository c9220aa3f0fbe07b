/*
 * Decides an asset's kind and name from its file name, and checks that JSON assets have the form
 * their kind needs. AssetKindOf and AssetNameOf both drop the folder and then ask FindKindEnding,
 * so the kind and the part cut off the name come from the same table row. JSON goes through
 * ParseJsonText first; CheckJsonAsset then looks at the parsed value and hands sprite sheets to
 * ReadSpriteSheet. No state is kept and no file is opened here: callers pass in names and text,
 * and a failure comes back as false with a message in error.
 */
#include "engine/assets/asset_files.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

// Only text is folded to lower case, so end must be lower case already: "ICON.PNG" matches ".png",
// but an ending written ".PNG" would never match.
bool EndsWithNoCase(std::string_view text, std::string_view end) {
    if (text.size() < end.size()) return false;
    return std::equal(end.begin(), end.end(), text.end() - end.size(), [](char a, char b) {
        return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
    });
}

// Takes exactly count numbers. A failure part-way leaves the earlier elements of out overwritten,
// so the target must be dropped when this returns false.
bool ReadFloats(const Json& j, float* out, size_t count) {
    if (!j.is_array() || j.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

}  // namespace

// Folds only ASCII A to Z. Other bytes, such as those of accented UTF-8 letters, stay as they are,
// so keys do not depend on the locale.
std::string ToLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

namespace {

struct KindEnding {
    std::string_view ending;
    AssetKind kind;
};

// Longer endings first: "x.template.json" is a template, not a record.
constexpr std::array<KindEnding, 12> kKindEndings = {{
    {".template.json", AssetKind::Template},
    {".scene.json", AssetKind::Scene},
    {".controller.json", AssetKind::AnimatorController},
    {".clip.json", AssetKind::AnimationClip},
    {".sprites.json", AssetKind::SpriteSheet},
    {".json", AssetKind::Record},
    {".txt", AssetKind::Text},
    {".png", AssetKind::Image},
    {".wav", AssetKind::Audio},
    {".ogg", AssetKind::Audio},
    {".ttf", AssetKind::Font},
    {".otf", AssetKind::Font},
}};

std::string_view LastElement(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The pointer goes into the constant table and so stays valid; nullptr when no ending fits, as for
// "Effect_v1.2".
const KindEnding* FindKindEnding(std::string_view name) {
    for (const KindEnding& k : kKindEndings)
        if (EndsWithNoCase(name, k.ending)) return &k;
    return nullptr;
}

}  // namespace

AssetKind AssetKindOf(std::string_view fileName) {
    const std::string_view name = LastElement(fileName);
    // A name that starts with a dot has no kind, not even ".json"; a path that ends in a slash
    // leaves an empty name.
    if (name.empty() || name.front() == '.') return AssetKind::Unknown;
    const KindEnding* k = FindKindEnding(name);
    return k ? k->kind : AssetKind::Unknown;
}

// The result is a view into path, whose characters must outlive it. "UI/Icons.sprites.json" gives
// "Icons": the last element's 18 characters less the ending's 13.
std::string_view AssetNameOf(std::string_view path) {
    const std::string_view name = LastElement(path);
    // Only a kind's ending goes: other dots belong to the name ("Effect_v1.2").
    const KindEnding* k = FindKindEnding(name);
    return k ? name.substr(0, name.size() - k->ending.size()) : name;
}

bool ParseJsonText(std::string_view text, Json& out, std::string& error) {
    try {
        out = Json::parse(text.begin(), text.end());
        return true;
    } catch (const Json::parse_error& e) {
        // e.byte is the 1-based position where the parser stopped.
        size_t end = std::min(text.size(), e.byte > 0 ? e.byte - 1 : 0);
        size_t line = 1 + std::count(text.begin(), text.begin() + end, '\n');
        // Take "{", a newline, two spaces and "x", with the parser stopped at byte 5: end is 4,
        // one newline lies before it, so line is 2; lineStart is 1 and column is 4 - 1 = 3. An end
        // of 0 is handled apart because end - 1 would wrap around.
        size_t lineStart = text.rfind('\n', end == 0 ? 0 : end - 1);
        size_t column = lineStart == std::string_view::npos || end == 0 ? end + 1 : end - lineStart;
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] parse error at line 1, column 2: " prefix.
        if (size_t colon = what.find(": "); colon != std::string::npos) what = what.substr(colon + 2);
        error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
        return false;
    }
}

// Stops at the first broken sprite. texture and sprites may then be partly filled, so they count
// only when this returns true.
bool ReadSpriteSheet(const Json& json, std::string& texture, std::vector<SheetSprite>& sprites, std::string& error) {
    if (!json.is_object() || !json.contains("texture") || !json["texture"].is_string()) {
        error = "a sprite sheet needs \"texture\": the name of an image in its folder";
        return false;
    }
    texture = json["texture"].get<std::string>();
    if (!json.contains("sprites") || !json["sprites"].is_array()) {
        error = "a sprite sheet needs a \"sprites\" list";
        return false;
    }
    sprites.clear();
    for (const Json& s : json["sprites"]) {
        // A fresh sprite each round, so a missing "pivot" or "border" keeps the defaults of
        // SheetSprite instead of the previous sprite's values.
        SheetSprite sprite;
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty()) {
            error = "every sprite needs a \"name\"";
            return false;
        }
        sprite.name = s["name"].get<std::string>();
        if (!s.contains("rect") || !ReadFloats(s["rect"], sprite.rect, 4) || sprite.rect[2] <= 0 || sprite.rect[3] <= 0) {
            error = "sprite \"" + sprite.name + "\" needs \"rect\": [x, y, width, height] with a positive size";
            return false;
        }
        if (s.contains("pivot") && !ReadFloats(s["pivot"], sprite.pivot, 2)) {
            error = "sprite \"" + sprite.name + "\": \"pivot\" must be [x, y]";
            return false;
        }
        if (s.contains("border") && (!ReadFloats(s["border"], sprite.border, 4) || sprite.border[0] < 0 ||
                                     sprite.border[1] < 0 || sprite.border[2] < 0 || sprite.border[3] < 0)) {
            error = "sprite \"" + sprite.name + "\": \"border\" must be [left, bottom, right, top], none negative";
            return false;
        }
        sprites.push_back(std::move(sprite));
    }
    return true;
}

bool CheckJsonAsset(AssetKind kind, const Json& json, std::string& error) {
    switch (kind) {
        case AssetKind::Record:
            if (!json.is_object() || !json.contains("record") || !json["record"].is_string()) {
                error = "a record needs \"record\": the name of its record type";
                return false;
            }
            if (json.contains("fields") && !json["fields"].is_object()) {
                error = "\"fields\" must be an object";
                return false;
            }
            // Only the two known keys pass, so a misspelt "feilds" is reported instead of being
            // dropped silently.
            for (auto it = json.begin(); it != json.end(); ++it)
                if (it.key() != "record" && it.key() != "fields") {
                    error = "unknown key \"" + it.key() + "\" (a record holds \"record\" and \"fields\")";
                    return false;
                }
            return true;
        case AssetKind::Template:
        case AssetKind::AnimatorController:
        case AssetKind::AnimationClip:
            if (!json.is_object()) {
                error = "expected a JSON object";
                return false;
            }
            return true;
        case AssetKind::Scene:
            if (!json.is_object() || !json.contains("objects") || !json["objects"].is_array()) {
                error = "a scene needs an \"objects\" list";
                return false;
            }
            return true;
        // The sheet is read in full just for the verdict and the error; a caller that wants the
        // sprites calls ReadSpriteSheet itself.
        case AssetKind::SpriteSheet: {
            std::string texture;
            std::vector<SheetSprite> sprites;
            return ReadSpriteSheet(json, texture, sprites, error);
        }
        default:
            error = "not a JSON asset";
            return false;
    }
}

}  // namespace engine
