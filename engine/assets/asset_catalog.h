#pragma once
// The assets of one source (a bundle or the built-in resources folder): what each file makes, found by
// a lower-case key, made on first load and kept until the source lets them go. Used by AssetBundle and
// Resources; game code uses those.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/assets/asset.h"
#include "engine/assets/asset_files.h"

namespace engine {

class AssetCatalog {
public:
    // What one entry makes.
    enum class Makes : uint8_t { Record, Template, Scene, Controller, Clip, Text, Texture, Sprite, Audio, Font };

    struct Entry {
        std::string path;  // of its file inside the source
        std::string key;   // lower case; how look-ups find it
        std::string name;  // the asset's name
        Makes makes = Makes::Text;
        int64_t file = -1;  // the file's index for the source's reader
        // Sprites: the key of their texture and, for sprites of a sheet, the rectangle.
        std::string textureKey;
        bool wholeImage = true;
        Rect rect;
        Vector2 pivot{0.5f, 0.5f};
        Vector4 border;
        std::unique_ptr<Asset> asset;
        bool failed = false;  // broken: said once, then none
    };

    // Reads a file's bytes; false with the reason.
    using Reader = std::function<bool(const Entry& entry, std::string& bytes, std::string& error)>;

    AssetCatalog(std::string source, Reader reader) : source_(std::move(source)), reader_(std::move(reader)) {}

    const std::string& source() const { return source_; }

    // Adds what one file makes; keyFolder is put before the lower-case asset name to make the key ("" in
    // bundles, "sound/sfx/" in the resources). Sprite sheets are read here, to know their sprites' names.
    // Files of unknown kinds are ignored (false).
    bool AddFile(const std::string& path, int64_t file, const std::string& keyFolder);

    template <class T>
    T* Find(const std::string& key) {
        auto it = byKey_.find(key);
        if (it == byKey_.end()) return nullptr;
        for (size_t index : it->second)
            if (MayMake<T>(entries_[index].makes))
                if (T* asset = dynamic_cast<T*>(Load(index))) return asset;
        return nullptr;
    }

    // Every asset of type T whose key starts with keyPrefix, in path order.
    template <class T>
    std::vector<T*> FindAll(const std::string& keyPrefix = "") {
        std::vector<T*> found;
        for (size_t index = 0; index < entries_.size(); ++index) {
            const Entry& e = entries_[index];
            if (!MayMake<T>(e.makes) || e.key.compare(0, keyPrefix.size(), keyPrefix) != 0) continue;
            if (T* asset = dynamic_cast<T*>(Load(index))) found.push_back(asset);
        }
        return found;
    }

    bool Contains(const std::string& key) const { return byKey_.count(key) > 0; }
    const std::vector<Entry>& entries() const { return entries_; }

    // Makes the entry's asset on first use; nullptr (logged once) when the file is broken.
    Asset* Load(size_t index);
    // Hands over every asset made so far (the entries forget them).
    std::vector<std::unique_ptr<Asset>> TakeLoaded();

private:
    template <class T, class Made>
    static constexpr bool Related() {
        return std::is_base_of_v<T, Made> || std::is_base_of_v<Made, T>;
    }
    // Whether an entry can give a T, so look-ups never make assets of unrelated kinds.
    template <class T>
    static bool MayMake(Makes makes) {
        switch (makes) {
            case Makes::Record: return Related<T, DataAsset>();
            case Makes::Template: return Related<T, TemplateAsset>();
            case Makes::Scene: return Related<T, SceneAsset>();
            case Makes::Controller: return Related<T, AnimatorControllerAsset>();
            case Makes::Clip: return Related<T, AnimationClip>();
            case Makes::Text: return Related<T, TextAsset>();
            case Makes::Texture: return Related<T, Texture2D>();
            case Makes::Sprite: return Related<T, Sprite>();
            case Makes::Audio: return Related<T, AudioClip>();
            case Makes::Font: return Related<T, FontAsset>();
        }
        return false;
    }

    size_t Add(Entry entry);
    std::unique_ptr<Asset> Make(Entry& entry, std::string& error);

    std::string source_;
    Reader reader_;
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::vector<size_t>> byKey_;
};

}  // namespace engine
