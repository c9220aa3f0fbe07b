// The server settings the build ships: the shipped file keeps the defaults, a file names a korvane-server
// and the ids, the command line wins over it, and a missing, broken or unusable setting is logged and
// falls back to the backend inside the game and the default ids.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "game/framework/base_scene.h"
#include "game/framework/server_settings.h"
#include "support/test_files.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

// Works without starting the engine. Applying settings also writes the static store address of
// Base::Scene, so TearDown puts the default back for the tests that follow.
class ServerSettingsTest : public ::testing::Test {
protected:
    void TearDown() override {
        engine::Resources::UnloadAll();
        Base::Scene::storeAddress = StartScene::BootSettings().storeUrl;
    }
    // Writes the settings file (none when text is empty) and applies it.
    std::string Apply(const std::string& text, const std::string& commandLine = "") {
        // This object must live until the settings have been read, since the file is written below
        // the same folder.
        korvane_test::ApplicationFoldersIn in(folder.path());
        const auto file = folder / ("resources/" + std::string(ServerSettings::kResourcePath) + ".json");
        // The calls of one test share the folder, so the last file has to go before an empty text
        // can mean "no file".
        std::filesystem::remove(file);
        if (!text.empty()) korvane_test::WriteFile(file, text);
        // Drops what an earlier call loaded, so that the settings are read again from the new
        // file.
        engine::Resources::UnloadAll();
        // Starting from the defaults each time means that a changed field can only come from this
        // call.
        boot = StartScene::BootSettings();
        // The result is the backend's address; an empty one stands for the backend inside the
        // game.
        return ServerSettings::ApplyBuiltin(boot, commandLine);
    }
    // Wraps bare fields in the record format: "gameId": "G1" becomes {"record": "ServerSettings",
    // "fields": {"gameId": "G1"}}.
    static std::string Fields(const std::string& fields) {
        return R"({"record": "ServerSettings", "fields": {)" + fields + "}}";
    }

    korvane_test::TempFolder folder;
    StartScene::BootSettings boot;
};

TEST_F(ServerSettingsTest, TheShippedSettingsRunTheBackendInsideTheGame) {
    // Copies of the current folders, taken before SetPaths replaces them and put back at the end,
    // because they are shared by the whole process.
    const auto data = engine::Application::persistentDataPath(), cache = engine::Application::temporaryCachePath(),
               resources = engine::Application::builtinResourcesPath();
    engine::Application::SetPaths(data, cache, KORVANE_RESOURCES_DIR);
    LogCapture log;
    engine::Resources::UnloadAll();
    StartScene::BootSettings shipped;
    EXPECT_EQ(ServerSettings::ApplyBuiltin(shipped, ""), "");
    const StartScene::BootSettings defaults;
    EXPECT_EQ(shipped.gameId, defaults.gameId);
    EXPECT_EQ(shipped.developerGameId, defaults.developerGameId);
    EXPECT_EQ(shipped.storeUrl, defaults.storeUrl);
    // The shipped file must not even cause a warning, so falling back to the defaults because of
    // an unreadable file would fail here.
    EXPECT_TRUE(log.Lines().empty());
    engine::Application::SetPaths(data, cache, resources);
}

TEST_F(ServerSettingsTest, AFileNamesTheServerAndTheCommandLineWins) {
    LogCapture log;
    const std::string text = Fields(R"("backendUrl": "http://10.0.0.5:8700", "gameId": "G1",
        "developerGameId": "G1-DEV", "storeUrl": "https://store.example/g1")");
    EXPECT_EQ(Apply(text), "http://10.0.0.5:8700");
    EXPECT_EQ(boot.gameId, "G1");
    EXPECT_EQ(boot.developerGameId, "G1-DEV");
    EXPECT_EQ(boot.storeUrl, "https://store.example/g1");
    EXPECT_EQ(Base::Scene::storeAddress, "https://store.example/g1") << "one store page for every scene";
    // The file still names its own address, so this result shows which of the two wins.
    EXPECT_EQ(Apply(text, "http://127.0.0.1:9000"), "http://127.0.0.1:9000");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ServerSettingsTest, UnusableSettingsAreLoggedAndKeepTheDefaults) {
    const StartScene::BootSettings defaults;
    // A file that cannot be used as a whole gives a warning and leaves the defaults. A readable
    // file with one bad value gives an error for that value and keeps the rest: the "file address"
    // row loses its address but still sets "G2". The gameId pointers refer into defaults, which
    // has to outlive the loop.
    const struct {
        const char* what;
        std::string text;
        LogLevel level;
        const char* logged;
        const char* gameId;
    } cases[] = {
        {"no file", "", LogLevel::Warning, "No usable server settings", defaults.gameId.c_str()},
        {"not JSON", "{backendUrl", LogLevel::Warning, "No usable server settings", defaults.gameId.c_str()},
        {"a number for an address", Fields(R"("backendUrl": 8700)"), LogLevel::Warning, "No usable server settings",
         defaults.gameId.c_str()},
        {"a file address", Fields(R"("backendUrl": "file:///srv/db", "gameId": "G2")"), LogLevel::Error,
         "backendUrl \"file:///srv/db\" is not an http://HOST:PORT address", "G2"},
        {"a bare scheme", Fields(R"("backendUrl": "http://")"), LogLevel::Error, "is not an http://HOST:PORT",
         defaults.gameId.c_str()},
        {"an empty id", Fields(R"("gameId": "")"), LogLevel::Error, "gameId is empty", defaults.gameId.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so that a message from an earlier row cannot satisfy the check.
        LogCapture log;
        EXPECT_EQ(Apply(c.text), "") << "the backend inside the game";
        EXPECT_EQ(boot.gameId, c.gameId);
        EXPECT_EQ(boot.storeUrl, defaults.storeUrl);
        EXPECT_TRUE(log.Contains(c.level, c.logged));
    }
}

}  // namespace
