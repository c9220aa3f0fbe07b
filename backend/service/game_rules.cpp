/*
 * Reads the JSON rule files and turns the economy's file into checked limits. Constructing a
 * RulesFile loads and parses the whole file; the accessors then check each value's type and range
 * as it is asked for, and the first fault throws through Fail. LoadEconomyLimits runs these checks
 * in turn, so a caller gets either a complete set of limits or an exception.
 */
#include "backend/service/game_rules.h"

#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "backend/protocol/records.h"
#include "backend/service/validation.h"

namespace backend {
namespace {

std::string RulePath(const std::string& contentFolder, std::string_view name) {
    return (std::filesystem::path(contentFolder) / "rules" / name).string();
}

std::string Quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

}  // namespace

RulesFile::RulesFile(const std::string& contentFolder, std::string_view name)
    : path_(RulePath(contentFolder, name)) {
    std::ifstream in(path_, std::ios::binary);
    if (!in) Fail("cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad JSON gives a discarded value instead of a parse error, so
    // the fault is reported through Fail with the file's path.
    json_ = nlohmann::json::parse(text.str(), nullptr, false);
    if (json_.is_discarded() || !json_.is_object()) Fail("must hold a JSON object");
}

bool RulesFile::Exists(const std::string& contentFolder, std::string_view name) {
    // The error_code overload does not throw; a path that cannot be examined counts as missing.
    std::error_code ignored;
    return std::filesystem::exists(RulePath(contentFolder, name), ignored);
}

void RulesFile::Fail(const std::string& problem) const {
    throw std::runtime_error("backend rules " + path_ + ": " + problem);
}

// Takes the object separately so that values nested inside the file can be checked too; the file
// serves only to report the fault. A missing key is a fault, not a default, and both bounds are
// allowed values. A number written as 5.0 is refused because JSON parsing stores it as a
// floating-point value.
int64_t RulesFile::WholeOf(const RulesFile& file, const nlohmann::json& object, std::string_view key,
                           int64_t least, int64_t most) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer() || found->get<int64_t>() < least ||
        found->get<int64_t>() > most) {
        file.Fail(Quoted(key) + " must be a whole number from " + std::to_string(least) + " to " +
                  std::to_string(most));
    }
    return found->get<int64_t>();
}

int64_t RulesFile::Whole(std::string_view key, int64_t least, int64_t most) const {
    return WholeOf(*this, json_, key, least, most);
}

std::string RulesFile::CurrencyCode(std::string_view key) const {
    const auto found = json_.find(key);
    if (found == json_.end() || !found->is_string() || !IsCurrencyCode(found->get<std::string>())) {
        Fail(Quoted(key) + " must be a currency code");
    }
    return found->get<std::string>();
}

// The reference points into this RulesFile's parsed JSON, so it must not outlive the object. An
// empty object is accepted here, while List refuses an empty list.
const nlohmann::json& RulesFile::Object(std::string_view key) const {
    const auto found = json_.find(key);
    if (found == json_.end() || !found->is_object()) Fail(Quoted(key) + " must be an object");
    return *found;
}

const nlohmann::json& RulesFile::List(std::string_view key) const {
    const auto found = json_.find(key);
    if (found == json_.end() || !found->is_array() || found->empty()) {
        Fail(Quoted(key) + " must be a list of at least one entry");
    }
    return *found;
}

std::map<std::string, int64_t, std::less<>> RulesFile::WholeMap(std::string_view key, int64_t least,
                                                                int64_t most) const {
    std::map<std::string, int64_t, std::less<>> values;
    for (const auto& [name, value] : Object(key).items()) {
        if (!value.is_number_integer() || value.get<int64_t>() < least || value.get<int64_t>() > most) {
            Fail(Quoted(key) + ": " + Quoted(name) + " must be a whole number from " + std::to_string(least) +
                 " to " + std::to_string(most));
        }
        values.emplace(name, value.get<int64_t>());
    }
    return values;
}

// Returns null for a currency without a limit. With no limits file the map is empty and every code
// gives null, so callers need Bounded to tell "nothing is limited" from "this currency is not
// granted". The pointer is valid only as long as the map entry.
const CurrencyGrantLimit* EconomyLimits::GrantLimit(std::string_view code) const {
    const auto found = CurrencyGrants.find(code);
    return found == CurrencyGrants.end() ? nullptr : &found->second;
}

EconomyLimits LoadEconomyLimits(const std::string& contentFolder) {
    EconomyLimits limits;
    if (!RulesFile::Exists(contentFolder, "limits.json")) return limits;
    const RulesFile file(contentFolder, "limits.json");
    // Set once the file has opened and parsed. From here on each key read below is required, so a
    // partly filled file throws instead of leaving a limit at its zero default.
    limits.Bounded = true;
    for (const auto& [code, limit] : file.Object("CurrencyGrants").items()) {
        if (!IsCurrencyCode(code)) file.Fail("\"CurrencyGrants\": unknown currency code \"" + code + "\"");
        if (!limit.is_object())
            file.Fail("\"CurrencyGrants\": the limit of \"" + code + "\" must be an object");
        CurrencyGrantLimit grant;
        grant.PerCall = RulesFile::WholeOf(file, limit, "PerCall", 1, kIntMax);
        // PerCall is the lower bound for PerDay, so the largest permitted call fits within a day's
        // allowance. With PerCall 500, a PerDay of 500 passes and 300 is refused as below the
        // range.
        grant.PerDay = RulesFile::WholeOf(file, limit, "PerDay", grant.PerCall, kIntMax);
        limits.CurrencyGrants.emplace(code, grant);
    }
    // Zero is a valid entry and means no purchases of that item per day, whereas StatisticStepMax
    // must be at least 1.
    limits.AdDrawsPerDay = file.WholeMap("AdDrawsPerDay", 0, 1000);
    limits.StatisticStepMax = file.Whole("StatisticStepMax", 1, kIntMax);
    const nlohmann::json& experience = file.Object("Experience");
    // The error for a nested value names only its inner key, here "TotalMax", without
    // "Experience". ExperienceKey is not read from the file and keeps its built-in value.
    limits.ExperienceTotalMax = RulesFile::WholeOf(file, experience, "TotalMax", 1, kIntMax);
    limits.StageClearExperienceMax = RulesFile::WholeOf(file, experience, "StageClearMax", 0, kIntMax);
    limits.PaperExperienceMax = RulesFile::WholeOf(file, experience, "PaperMax", 0, kIntMax);
    limits.PaperGoldMax = file.Whole("PaperGoldMax", 0, kIntMax);
    return limits;
}

}  // namespace backend
