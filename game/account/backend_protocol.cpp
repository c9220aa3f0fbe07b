/*
 * Holds the name table behind the currency codes, the check that turns a text into a code, the
 * chapter's drop-table key and the package test; nothing here keeps state between calls.
 */
#include "game/account/backend_protocol.h"

#include "engine/core/fields.h"

namespace Infos {

std::span<const std::pair<const char*, CurrencyCode>> EnumEntries(CurrencyCode) {
    static constexpr std::pair<const char*, CurrencyCode> kEntries[] = {
        {"CO", CurrencyCode::CO}, {"GD", CurrencyCode::GD},   {"BA", CurrencyCode::BA},
        {"PC", CurrencyCode::PC}, {"RN", CurrencyCode::RN},   {"RR", CurrencyCode::RR},
        {"PN", CurrencyCode::PN}, {"PR", CurrencyCode::PR},   {"RC", CurrencyCode::RC},
        {"RT", CurrencyCode::RT}, {"End", CurrencyCode::End},
    };
    return kEntries;
}

std::optional<CurrencyCode> ParseCurrencyCode(std::string_view code) {
    CurrencyCode parsed = CurrencyCode::End;
    // The table above lists "End" as well, so a parse that succeeds can still name no currency;
    // the second test turns that one away.
    if (!engine::ParseEnum(code, parsed) || parsed == CurrencyCode::End) return std::nullopt;
    return parsed;
}

std::string GameDataKey::DropTable(int chapter) {
    return "DropTable_" + std::to_string(chapter) + "_0.4";
}

bool ItemClass::IsPackage(std::string_view itemClass) {
    return itemClass == Package || itemClass == Package_Part || itemClass == Package_Pilot;
}

}  // namespace Infos
