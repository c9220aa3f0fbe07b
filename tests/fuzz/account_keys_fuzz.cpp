// The account as the backend keeps it for a player: its player data and read-only data (maps of texts,
// many of them JSON), read into the account record at start-up. Input is a JSON object
// {"PlayerData": {...}, "ReadOnlyData": {...}} in the form of the backend's new-account rules; a value that
// is not a text is handed on as its JSON text. No key may throw or crash the start-up, and an interrupted
// run that was taken must store and read back the same.
#include <string>

#include "backend/protocol/records.h"
#include "engine/core/fields.h"
#include "game/account/account_keys.h"
#include "game/account/user.h"
#include "game/battle/quit_game_info.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

backend::StringMap TextsOf(const engine::Json& json, const char* part) {
    backend::StringMap texts;
    const auto found = json.find(part);
    if (found == json.end() || !found->is_object()) return texts;
    for (const auto& [key, value] : found->items())
        texts[key] = value.is_string() ? value.get<std::string>() : value.dump();
    return texts;
}

bool SameRun(const QuitGameInfo& a, const QuitGameInfo& b) {
    return a.PlayType == b.PlayType && a.Chapter == b.Chapter && a.Stage == b.Stage && a.Level == b.Level &&
           a.Skills == b.Skills && a.DropSkills == b.DropSkills && a.Exp == b.Exp;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    korvane_fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::Json json = engine::Json::parse(korvane_fuzz::AsText(data, size), nullptr, false);
    if (!json.is_object()) return 0;
    Infos::User record;
    Infos::ReadPlayerDataKeys(TextsOf(json, "PlayerData"), record);
    Infos::ReadReadOnlyKeys(TextsOf(json, "ReadOnlyData"), record);
    if (record.QuitGame) {
        const std::optional<QuitGameInfo> again = QuitGameInfo::Read(record.QuitGame->ToJson());
        if (!again || !SameRun(*again, *record.QuitGame))
            korvane_fuzz::Fail("an interrupted run read from the account does not read back the same");
    }
    return 0;
}
