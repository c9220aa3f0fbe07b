/*
 * Answers questions about the device by putting the settings first and the desktop environment
 * second. Language and Region read the same setting but judge it separately, so a setting that
 * names a language without a region still lets the region come from the desktop.
 */
#include "platform/device/device.h"

#include <cctype>
#include <cstdlib>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/crypto/random_file.h"
#include "platform/platform_settings.h"

namespace platform::Device {
namespace {

std::string DesktopLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty counts as unset, and the next one is tried.
        if (value && *value) return value;
    }
    return "";
}

}  // namespace

SystemLanguage Language() {
    const std::string& setting = Settings().language;
    if (setting.empty()) return LanguageFromLocale(DesktopLocale());
    // A full name such as "Korean" is tried first; other text, such as "ko_KR", is read as a
    // locale.
    if (const auto named = SystemLanguageFromName(setting)) return *named;
    return LanguageFromLocale(setting);
}

std::optional<std::string> Region() {
    // "ko_KR.UTF-8" and "ko_KR@euro" hold the region "KR"; "C", "POSIX" and "ko" hold none.
    const std::string& setting = Settings().language;
    // A setting without an underscore, such as "Korean", holds no region, so the desktop's locale
    // is used.
    const std::string locale = setting.find('_') != std::string::npos ? setting : DesktopLocale();
    const size_t underscore = locale.find('_');
    if (underscore == std::string::npos) return std::nullopt;
    const std::string region = locale.substr(underscore + 1, 2);
    const bool letters = region.size() == 2 && std::isupper(static_cast<unsigned char>(region[0])) &&
                         std::isupper(static_cast<unsigned char>(region[1]));
    if (!letters) return std::nullopt;
    const size_t after = underscore + 3;
    // The region must end right after its two letters. In "zh_HANT" the underscore is at 2, "HA"
    // passes the letter test, and the "N" at 5 rejects it.
    if (after < locale.size() && locale[after] != '.' && locale[after] != '@') return std::nullopt;
    return region;
}

std::string UniqueIdentifier() {
    const auto id = engine::LoadOrCreateRandomFile(Settings().dataFolder / "device_id", 16);
    if (!id) return "";
    if (id->created) engine::Debug::Log("Made a new device id for this data folder");
    return id->value;
}

std::string ApplicationVersion() {
    return engine::Application::version();
}

void OpenURL(const std::string& url) {
    engine::Application::OpenURL(url);
}

}  // namespace platform::Device
