#pragma once
// The shipped content set, read the way the game reads it: the bundles "local" and "chapter1" as the
// build packed them into its patch folder, registered in RoboResources; the nineteen tables through
// PlayerInfo::LoadLocalFile, the stage layouts through RoboResources::LoadAll; the backend seed through
// the backend's own loader. Every error or warning logged while a test runs fails
// it, so a broken cell or a dangling name shows up with the table, row and field the loader names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "backend/service/backend_content.h"
#include "engine/assets/asset_bundle.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/math/random.h"
#include "game/account/fresh_player_info.h"
#include "game/account/player_info.h"
#include "game/data/cell_forms.h"
#include "game/data/data_texts.h"
#include "game/data/robo_static.h"
#include "game/framework/robo_resources.h"
#include "support/stand_in_texts.h"

namespace korvane_test {

inline std::filesystem::path SourceRoot() {
    // ctest sets the variable; run by hand, the tree is found from this file's place in it.
    const char* root = std::getenv("KORVANE_SOURCE_DIR");
    return root ? std::filesystem::path(root)
                : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

inline std::filesystem::path ContentRoot() {
    return SourceRoot() / "content";
}

// The file's JSON; a file that is missing or is not JSON fails the test and gives null.
inline engine::Json ReadJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << file << ": cannot be read";
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    engine::Json json = engine::Json::parse(text.str(), nullptr, false);
    if (json.is_discarded()) {
        ADD_FAILURE() << file << ": is not JSON";
        return nullptr;
    }
    return json;
}

// A bundle as the build's patch folder holds it (the bytes the game ships); a missing one fails.
inline std::unique_ptr<engine::AssetBundle> OpenShippedBundle(const std::string& name) {
    const std::filesystem::path file =
        std::filesystem::path(KORVANE_PATCH_DIR) / "Korvane" / "Patches_0.4" / "Android" / name;
    auto bundle = engine::AssetBundle::LoadFromFile(file);
    EXPECT_NE(bundle, nullptr) << file << ": not packed by the build";
    return bundle;
}

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        korvane_test::ForgetPlayerInfo();
        // Every name has a text, so only the tables' own faults log.
        Infos::DataTexts::Get() = Infos::DataTexts();
        korvane_test::GiveEveryItemAStandInText();
        engine::Random::Game().Seed(11);
        // As the boot does once the patch step has registered the downloaded bundles.
        for (const char* bundle : {"local", "chapter1"})
            RoboResources::SetBundle(bundle, OpenShippedBundle(bundle));
        Player().LoadLocalFile();
    }

    void TearDown() override {
        for (const engine::LogLine& line : log.Lines())
            if (line.level != engine::LogLevel::Info) {
                ADD_FAILURE() << "logged: " << line.text;
            }
        korvane_test::ForgetPlayerInfo();
        Infos::DataTexts::Get() = Infos::DataTexts();
        RoboResources::UnLoadAll();
    }

    static Infos::PlayerInfo& Player() { return Infos::PlayerInfo::Get(); }

    // The backend seed, loaded by the backend itself.
    static const backend::BackendContent& Backend() {
        static const backend::BackendContent content =
            backend::LoadBackendContent((ContentRoot() / "backend").string());
        return content;
    }

    // A game-wide value of the seed as JSON; a missing key or a value that is not JSON fails.
    static engine::Json GameData(const std::string& key) {
        const auto it = Backend().GameData.find(key);
        if (it == Backend().GameData.end()) {
            ADD_FAILURE() << "game_data/" << key << ".txt is missing";
            return nullptr;
        }
        engine::Json json = engine::Json::parse(it->second, nullptr, false);
        if (json.is_discarded()) {
            ADD_FAILURE() << "game_data/" << key << ".txt is not JSON";
            return nullptr;
        }
        return json;
    }

    // A game-wide list read into the game's own rows; bad cells are logged by the field tables.
    template <class Row>
    static std::vector<Row> GameDataRows(const std::string& key) {
        std::vector<Row> rows;
        const engine::Json json = GameData(key);
        engine::LoadContext ctx("game_data/" + key + ".txt");
        engine::FieldCodec<std::vector<Row>>::Load(json, rows, ctx);
        return rows;
    }

    // The chapter records of the chapter table, the number of the last chapter with content.
    int LastChapter() const { return static_cast<int>(Player().ChapterInfo->chapters.size()); }
    int StageCount(int chapter) const { return Player().ChapterInfo->chapters[chapter - 1].maxStage; }

    // An item of that identifier made the way drops, rewards and products make them; nullptr fails.
    std::shared_ptr<Infos::Item> MakeItem(Infos::ItemID id, int count, const std::string& where) {
        std::shared_ptr<Infos::Item> item = Player().CreateDropItem(id, count);
        EXPECT_NE(item, nullptr) << where << ": " << Infos::NameOf(id) << " makes no item";
        return item;
    }
    // The same for an identifier written as its name.
    std::shared_ptr<Infos::Item> MakeItem(const std::string& name, int count, const std::string& where) {
        Infos::ItemID id = Infos::ItemID::none_drop;
        if (!engine::ParseEnum(name, id) || id == Infos::ItemID::none_drop) {
            ADD_FAILURE() << where << ": \"" << name << "\" names no item";
            return nullptr;
        }
        return MakeItem(id, count, where);
    }
    // Every pair of an item-count cell makes an item; an empty cell fails when required.
    void ExpectItemCounts(const std::string& cell, const std::string& where, bool required = true) {
        const auto counts = Infos::ParseItemCounts(cell, where);
        if (required) {
            EXPECT_FALSE(counts.empty()) << where << ": no items in \"" << cell << "\"";
        }
        for (const auto& [id, count] : counts) {
            EXPECT_GT(count, 0) << where << ": " << Infos::NameOf(id);
            MakeItem(id, count, where);
        }
    }

    engine::LogCapture log;
};

}  // namespace korvane_test
