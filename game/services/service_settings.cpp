/*
 * Looks the record up on each call; the static fallback keeps the returned reference valid.
 */
#include "game/services/service_settings.h"

#include "engine/assets/resources.h"

const ServiceSettings& ServiceSettings::Current() {
    static const ServiceSettings defaults;
    const ServiceSettings* settings = engine::Resources::Load<ServiceSettings>(kResourcePath);
    return settings ? *settings : defaults;
}
