/*
 * Lists files as entries and turns an entry into an asset the first time it is asked for. AddFile
 * decides from the path what a file makes and Add indexes the result by key; Load calls Make once
 * and keeps either the asset or the failure in the entry. Make gets its bytes through reader_,
 * except for sprites, which look up their texture in this same catalog. Only sprite sheets are
 * read while files are being added.
 */
#include "engine/assets/asset_catalog.h"

#include "engine/assets/ogg.h"
#include "engine/assets/png.h"
#include "engine/assets/wav.h"
#include "engine/core/log.h"

namespace engine {

// A key holds a list of indexes, since several entries may share it, as an image's texture and
// sprite do. Indexes stay valid because entries are only appended.
size_t AssetCatalog::Add(Entry entry) {
    size_t index = entries_.size();
    byKey_[entry.key].push_back(index);
    entries_.push_back(std::move(entry));
    return index;
}

// Returns false when the file adds no entry. keyFolder is put in front of every key made here, so
// equal names under different folders can be kept apart.
bool AssetCatalog::AddFile(const std::string& path, int64_t file, const std::string& keyFolder) {
    const AssetKind kind = AssetKindOf(path);
    Entry entry;
    entry.path = path;
    entry.file = file;
    entry.name = std::string(AssetNameOf(path));
    entry.key = keyFolder + ToLower(entry.name);
    switch (kind) {
        case AssetKind::Unknown: return false;
        case AssetKind::Record: entry.makes = Makes::Record; break;
        case AssetKind::Template: entry.makes = Makes::Template; break;
        case AssetKind::Scene: entry.makes = Makes::Scene; break;
        case AssetKind::AnimatorController: entry.makes = Makes::Controller; break;
        case AssetKind::AnimationClip: entry.makes = Makes::Clip; break;
        case AssetKind::Text: entry.makes = Makes::Text; break;
        case AssetKind::Audio: entry.makes = Makes::Audio; break;
        case AssetKind::Font: entry.makes = Makes::Font; break;
        case AssetKind::Image: {
            // An image is a texture and a sprite of the whole of it, both under the file's name.
            entry.makes = Makes::Texture;
            Entry sprite;
            sprite.path = entry.path;
            sprite.key = entry.key;
            sprite.name = entry.name;
            sprite.file = entry.file;
            sprite.makes = Makes::Sprite;
            // Make later asks for a Texture2D under this key, which is also the sprite's own.
            sprite.textureKey = entry.key;
            // Has to come after the copies above, as the move empties entry.
            Add(std::move(entry));
            Add(std::move(sprite));
            return true;
        }
        case AssetKind::SpriteSheet: {
            std::string bytes, error, texture;
            Json json;
            std::vector<SheetSprite> sprites;
            // The sheet is read now because its sprites' names, and so their keys, stand only
            // inside it. The first step that fails leaves its reason in error, and no sprite of
            // the sheet is added.
            if (!reader_(entry, bytes, error) || !ParseJsonText(bytes, json, error) ||
                !ReadSpriteSheet(json, texture, sprites, error)) {
                Debug::LogError("Broken sprite sheet " + source_ + ":" + path + ": " + error);
                return false;
            }
            for (const SheetSprite& s : sprites) {
                Entry sprite;
                sprite.path = path;
                sprite.file = file;
                sprite.name = s.name;
                sprite.key = keyFolder + ToLower(s.name);
                sprite.makes = Makes::Sprite;
                // Only the key is stored, so the texture may be added after the sheet; it is
                // looked up when the sprite is loaded.
                sprite.textureKey = keyFolder + ToLower(texture);
                sprite.wholeImage = false;
                sprite.rect = Rect(s.rect[0], s.rect[1], s.rect[2], s.rect[3]);
                sprite.pivot = Vector2(s.pivot[0], s.pivot[1]);
                sprite.border = Vector4(s.border[0], s.border[1], s.border[2], s.border[3]);
                Add(std::move(sprite));
            }
            return true;
        }
    }
    Add(std::move(entry));
    return true;
}

Asset* AssetCatalog::Load(size_t index) {
    // This reference is held across Make, which can load a second entry, so loading must not add
    // entries.
    Entry& entry = entries_[index];
    // A failed entry has a null asset, so it gives nullptr again without another read or log line.
    if (entry.asset || entry.failed) return entry.asset.get();
    std::string error;
    entry.asset = Make(entry, error);
    if (!entry.asset) {
        entry.failed = true;
        Debug::LogError("Cannot load asset '" + entry.name + "' from " + source_ + ":" + entry.path + ": " + error);
        return nullptr;
    }
    entry.asset->SetName(entry.name);
    return entry.asset.get();
}

std::unique_ptr<Asset> AssetCatalog::Make(Entry& entry, std::string& error) {
    if (entry.makes == Makes::Sprite) {
        // This may load the texture first. If that fails, the sprite is marked as failed too and
        // is not tried again.
        Texture2D* texture = Find<Texture2D>(entry.textureKey);
        if (!texture) {
            error = "its texture '" + entry.textureKey + "' is missing or broken";
            return nullptr;
        }
        Rect rect = entry.wholeImage ? Rect(0, 0, float(texture->width()), float(texture->height())) : entry.rect;
        // Touching the edge is allowed: in a texture 64 wide, x 48 with width 16 ends at 64 and
        // passes, while width 17 ends at 65 and fails.
        if (rect.x < 0 || rect.y < 0 || rect.xMax() > texture->width() || rect.yMax() > texture->height()) {
            error = "its rectangle lies outside the texture";
            return nullptr;
        }
        return std::make_unique<Sprite>(Ref<Texture2D>(texture), rect, entry.pivot, entry.border);
    }
    std::string bytes;
    if (!reader_(entry, bytes, error)) return nullptr;
    const std::string where = source_ + ":" + entry.path;
    Json json;
    // Parses the JSON kinds in one place, so their cases below can rely on json being filled.
    switch (entry.makes) {
        case Makes::Record:
        case Makes::Template:
        case Makes::Scene:
        case Makes::Controller:
        case Makes::Clip:
            if (!ParseJsonText(bytes, json, error)) return nullptr;
            break;
        default:
            break;
    }
    switch (entry.makes) {
        case Makes::Record: {
            auto asset = DataAsset::FromJson(json, where);
            // The details are already logged under the same source, so this only points Load's own
            // message back to them.
            if (!asset) error = "the record is broken (see above)";
            return asset;
        }
        case Makes::Template: {
            auto tree = Template::FromJson(json, where);
            if (!tree) {
                error = "the template is broken (see above)";
                return nullptr;
            }
            return std::make_unique<TemplateAsset>(std::move(tree));
        }
        case Makes::Scene:
        case Makes::Controller:
            // Only checked here and then stored as JSON; AnimatorController::FromAsset builds the
            // controller later.
            if (!CheckJsonAsset(entry.makes == Makes::Scene ? AssetKind::Scene : AssetKind::AnimatorController, json,
                                error))
                return nullptr;
            if (entry.makes == Makes::Scene) return std::make_unique<SceneAsset>(std::move(json));
            return std::make_unique<AnimatorControllerAsset>(std::move(json));
        case Makes::Clip: {
            auto clip = AnimationClip::FromJson(json, where);
            if (!clip) error = "the clip is broken (see above)";
            return clip;
        }
        case Makes::Text:
            return std::make_unique<TextAsset>(std::move(bytes));
        case Makes::Texture: {
            PngHeader header;
            // Only the header is read, so damaged pixel data shows up later, in
            // Texture2D::pixels().
            if (!ReadPngHeader(bytes, header, error)) return nullptr;
            return std::make_unique<Texture2D>(std::move(bytes), int(header.width), int(header.height));
        }
        case Makes::Audio: {
            AudioClip::Info info;
            // Both audio formats share one kind, so the ending decides, in either case. Comparing
            // the first four bytes also rejects a file shorter than that.
            if (ToLower(entry.path).ends_with(".ogg")) {
                if (bytes.compare(0, 4, "OggS") != 0) {
                    error = "not an OGG file";
                    return nullptr;
                }
                if (!ReadOggInfo(bytes, info, error)) return nullptr;
            } else if (!ReadWavHeader(bytes, info, error)) {
                return nullptr;
            }
            // The offsets in info count from the start of these bytes, which are moved whole and
            // so still match.
            return std::make_unique<AudioClip>(std::move(bytes), info);
        }
        case Makes::Font:
            if (bytes.empty()) {
                error = "empty font file";
                return nullptr;
            }
            return std::make_unique<FontAsset>(std::move(bytes));
        // Sprites returned at the top, before any bytes were read.
        case Makes::Sprite:
            break;
    }
    error = "unknown asset kind";
    return nullptr;
}

// Leaves the entries empty but not failed, so a later Load would make a new, separate object.
// Unload drops the catalog right after this call.
std::vector<std::unique_ptr<Asset>> AssetCatalog::TakeLoaded() {
    std::vector<std::unique_ptr<Asset>> loaded;
    for (Entry& e : entries_)
        if (e.asset) loaded.push_back(std::move(e.asset));
    return loaded;
}

}  // namespace engine
