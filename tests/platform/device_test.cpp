// Device facts: the language from the setting or the desktop's locale, and a device id made once per data
// folder that survives restarts and a damaged file.
#include "platform/device/device.h"
#include "engine/core/log.h"
#include "platform_fixture.h"

namespace platform::testing {
namespace {

using DeviceTest = PlatformTest;

TEST_F(DeviceTest, TheLanguageSettingWinsOverTheDesktopLocale) {
    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "", 1);
    setenv("LANG", "ko_KR.UTF-8", 1);
    EXPECT_EQ(Device::Language(), SystemLanguage::Korean);
    setenv("LC_ALL", "zh_TW.UTF-8", 1);
    EXPECT_EQ(Device::Language(), SystemLanguage::ChineseTraditional);

    const struct {
        const char* setting;
        SystemLanguage language;
    } cases[] = {
        {"Spanish", SystemLanguage::Spanish},
        {"pt_BR", SystemLanguage::Portuguese},
        {"ChineseSimplified", SystemLanguage::ChineseSimplified},
        {"C", SystemLanguage::Unknown},
    };
    for (const auto& row : cases) {
        Set([&](PlatformSettings& s) { s.language = row.setting; });
        EXPECT_EQ(Device::Language(), row.language) << row.setting;
    }
}

TEST_F(DeviceTest, TheRegionComesFromALocaleThatNamesOne) {
    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "", 1);
    setenv("LANG", "de_AT.UTF-8", 1);
    const struct {
        const char* setting;
        std::optional<std::string> region;
    } cases[] = {
        {"", "AT"},  // the desktop's locale
        {"ko_KR.UTF-8", "KR"},
        {"pt_BR", "BR"},
        {"fr_FR@euro", "FR"},
        {"Korean", "AT"},  // a language name names no region: the desktop's
        {"en_us", std::nullopt},
        {"en_USA", std::nullopt},
    };
    for (const auto& row : cases) {
        Set([&](PlatformSettings& s) { s.language = row.setting; });
        EXPECT_EQ(Device::Region(), row.region) << row.setting;
    }
    setenv("LANG", "C", 1);
    Set([&](PlatformSettings& s) { s.language = ""; });
    EXPECT_EQ(Device::Region(), std::nullopt);
}

TEST_F(DeviceTest, TheDeviceIdIsMadeOnceAndStaysAcrossRestarts) {
    const std::string first = Device::UniqueIdentifier();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(Device::UniqueIdentifier(), first);

    // A restart: everything in memory is gone, the data folder stays.
    Reset();
    Configure(settings);
    EXPECT_EQ(Device::UniqueIdentifier(), first);

    // Another data folder is another device.
    korvane_test::TempFolder other;
    Set([&](PlatformSettings& s) { s.dataFolder = other.path(); });
    EXPECT_NE(Device::UniqueIdentifier(), first);
}

TEST_F(DeviceTest, ADamagedDeviceIdFileIsKeptAsideAndReplaced) {
    korvane_test::WriteFile(data / "device_id", "not an id\n");
    engine::LogCapture log;
    const std::string id = Device::UniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "moved aside"));
    EXPECT_EQ(korvane_test::ReadFile(data / "device_id.corrupt"), "not an id\n");
    EXPECT_EQ(Device::UniqueIdentifier(), id);
}

TEST_F(DeviceTest, ADataFolderThatCannotHoldTheIdGivesNoIdAndSaysWhy) {
    // A file where the folder should be: nothing can be made inside it, whoever runs the test.
    const auto notAFolder = data / "not-a-folder";
    korvane_test::WriteFile(notAFolder, "");
    Set([&](PlatformSettings& s) { s.dataFolder = notAFolder; });
    engine::LogCapture log;
    EXPECT_EQ(Device::UniqueIdentifier(), "");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, notAFolder.string()));
}

}  // namespace
}  // namespace platform::testing
