/*
 * The patch address lives in one process-wide string, which starts empty and is changed only
 * through SetPatchBaseUrl. ApplyBuiltin feeds it from the built-in settings asset and passes the
 * time-out on to Http.
 */
#include "engine/assets/settings.h"

#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/net/http.h"

namespace engine {
namespace {

std::string& BaseUrl() {
    static std::string url;
    return url;
}

}  // namespace

const std::string& EngineSettings::PatchBaseUrl() { return BaseUrl(); }

bool EngineSettings::SetPatchBaseUrl(std::string url) {
    if (!Http::IsSupportedUrl(url)) return false;
    while (url.ends_with('/')) url.pop_back();
    // Reached only after the check, so a refused address leaves the former one in use.
    BaseUrl() = std::move(url);
    return true;
}

bool EngineSettings::ApplyBuiltin() {
    const EngineSettings* settings = Resources::Load<EngineSettings>("settings");
    if (!settings) {
        Debug::LogWarning("No engine settings (settings.json) in the built-in resources at " +
                          Application::builtinResourcesPath().string() + "; the patch address is not set");
        return false;
    }
    // An empty address is skipped without a message. A refused one is logged, and the time-out is
    // still applied.
    if (!settings->patchBaseUrl.empty() && !SetPatchBaseUrl(settings->patchBaseUrl))
        Debug::LogError("settings.json: patchBaseUrl \"" + settings->patchBaseUrl +
                        "\" is not an http://, https:// or file:// address");
    if (settings->httpTimeoutSeconds > 0)
        Http::SetDefaultTimeoutSeconds(settings->httpTimeoutSeconds);
    else
        Debug::LogError("settings.json: httpTimeoutSeconds must be above 0");
    // True means the settings were found, even if a value in them was refused.
    return true;
}

}  // namespace engine
