/*
 * Holds the one settings object; a reference from Settings() also shows what a later Configure()
 * puts there.
 */
#include "platform/platform_settings.h"

namespace platform {
namespace {

PlatformSettings& Current() {
    static PlatformSettings settings;
    return settings;
}

}  // namespace

void Configure(PlatformSettings settings) {
    Current() = std::move(settings);
}

const PlatformSettings& Settings() {
    return Current();
}

}  // namespace platform
