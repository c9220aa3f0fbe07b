/*
 * Turns a chapter run into JSON text and reads it back strictly: one bad member rejects the whole
 * record, so no half-filled run is returned. The readers share Fail, which logs the cause, and
 * Read stops at the first failure.
 */
#include "game/battle/quit_game_info.h"

#include "engine/core/log.h"

namespace {

using Json = engine::Json;

// The result is always false, so a reader can log and leave in one return statement.
bool Fail(const std::string& why) {
    engine::Debug::LogError("QuitGame: " + why + "; no interrupted run is offered");
    return false;
}

bool ReadWhole(const Json& object, const char* name, int& value) {
    auto found = object.find(name);
    if (found == object.end()) return Fail(std::string("no member ") + name);
    if (!found->is_number_integer()) return Fail(std::string(name) + " is not a whole number");
    // Read wide and checked before narrowing, so 3000000000 is refused and does not wrap to a
    // negative number.
    const auto read = found->get<long long>();
    if (read < INT32_MIN || read > INT32_MAX) return Fail(std::string(name) + " is out of range");
    value = static_cast<int>(read);
    return true;
}

bool ReadNames(const Json& object, const char* name, std::vector<std::string>& names) {
    auto found = object.find(name);
    if (found == object.end()) return Fail(std::string("no member ") + name);
    if (!found->is_array()) return Fail(std::string(name) + " is not a list");
    for (const Json& element : *found) {
        if (!element.is_string()) return Fail(std::string(name) + " holds something other than a name");
        // Names are appended one by one, so a failure further on leaves the list partly filled;
        // Read then drops the whole object.
        names.push_back(element.get<std::string>());
    }
    return true;
}

}  // namespace

std::string QuitGameInfo::ToJson() const {
    Json record = Json::object();
    record["PlayType"] = static_cast<int>(PlayType);
    record["Chapter"] = Chapter;
    record["Stage"] = Stage;
    record["Level"] = Level;
    record["Skills"] = Skills;
    record["DropSkills"] = DropSkills;
    record["Exp"] = Exp;
    return record.dump();
}

std::optional<QuitGameInfo> QuitGameInfo::Read(std::string_view text) {
    // The false turns exceptions off: malformed text comes back as a discarded value, tested next.
    const Json object = Json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
        Fail("the stored run is not a JSON object");
        return std::nullopt;
    }
    QuitGameInfo read;
    int mode = 0;
    if (!ReadWhole(object, "PlayType", mode) || !ReadWhole(object, "Chapter", read.Chapter) ||
        !ReadWhole(object, "Stage", read.Stage) || !ReadWhole(object, "Level", read.Level) ||
        !ReadNames(object, "Skills", read.Skills) || !ReadNames(object, "DropSkills", read.DropSkills) ||
        !ReadWhole(object, "Exp", read.Exp))
        return std::nullopt;
    // Tested before the cast to the enum, so 2, the global battle, is refused as well.
    if (mode != 0 && mode != 1) {
        Fail("PlayType " + std::to_string(mode) + " is no chapter mode");
        return std::nullopt;
    }
    read.PlayType = static_cast<Managers::PlayType>(mode);
    return read;
}
