#pragma once
// Text tables written as sources the way content/text/ holds them, built by the same step the build runs
// and loaded by the game from a built-in resources folder of the test's own. Each test starts with no
// loaded tables and an account record in japanese (language index 2).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "game/account/player_info.h"
#include "game/text/text_sources.h"
#include "game/text/ui_text_tool.h"
#include "support/test_files.h"

namespace korvane_test {

inline std::filesystem::path SourceTree() {
    // ctest sets the variable; run by hand, the tree is found from this file's place in it.
    const char* root = std::getenv("KORVANE_SOURCE_DIR");
    return root ? std::filesystem::path(root)
                : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

// One source line: the key, then "<text>:<language>" in every column except those given.
inline std::string TextLine(const std::string& key, const std::string& text,
                            const std::map<int, std::string>& columns = {}) {
    std::string line = key;
    for (int c = 0; c < Infos::UIText_Base::LanguageCount; ++c) {
        auto it = columns.find(c);
        line +=
            "\t" + (it != columns.end() ? it->second : text + ":" + Infos::UIText_Base::LanguageNames()[c]);
    }
    return line;
}

// A whole source: the header with that key column, then the lines.
inline std::string TextFile(const std::vector<std::string>& lines, const std::string& keyColumn = "key") {
    std::string file = keyColumn;
    for (const char* language : Infos::UIText_Base::LanguageNames()) file += std::string("\t") + language;
    file += "\n";
    for (const std::string& line : lines) file += line + "\n";
    return file;
}

class TextTablesTest : public ::testing::Test {
protected:
    static constexpr int kJapanese = 2;

    void SetUp() override {
        engine::Resources::UnloadAll();
        UITextTool::Release();
        savedUser_ = std::move(Infos::PlayerInfo::Get().user);
        Infos::PlayerInfo::Get().user = std::make_unique<Infos::User>();
        User().Language = kJapanese;
    }
    void TearDown() override {
        UITextTool::Release();
        engine::Resources::UnloadAll();
        Infos::PlayerInfo::Get().user = std::move(savedUser_);
    }

    static Infos::User& User() { return *Infos::PlayerInfo::Get().user; }

    // A source file of the test's text folder.
    void WriteSource(const std::string& file, const std::string& content) {
        WriteFile(folder / "text" / file, content);
    }

    // Builds the tables from the sources written so far into the resources folder, as the build does.
    void BuildTables() {
        std::map<std::string, nlohmann::ordered_json> assets;
        std::vector<std::string> errors;
        std::filesystem::create_directories(folder / "text");
        ASSERT_TRUE(Infos::BuildTextAssets(folder / "text", assets, errors))
            << testing::PrintToString(errors);
        for (const auto& [name, record] : assets)
            WriteFile(folder / "resources" / "Datas" / (name + ".json"), record.dump());
        engine::Resources::UnloadAll();
    }

    // The error lines logged since the last call.
    std::vector<std::string> TakeErrors() {
        std::vector<std::string> errors;
        for (const engine::LogLine& line : log.Lines())
            if (line.level == engine::LogLevel::Error) errors.push_back(line.text);
        log.Clear();
        return errors;
    }

    TempFolder folder;
    ApplicationFoldersIn folders{folder.path()};
    engine::LogCapture log;

private:
    std::unique_ptr<Infos::User> savedUser_;
};

}  // namespace korvane_test
