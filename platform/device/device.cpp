#include "platform/device/device.h"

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
        if (value && *value) return value;
    }
    return "";
}

}  // namespace

SystemLanguage Language() {
    const std::string& setting = Settings().language;
    if (setting.empty()) return LanguageFromLocale(DesktopLocale());
    if (const auto named = SystemLanguageFromName(setting)) return *named;
    return LanguageFromLocale(setting);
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
