#pragma once
// The game's rules for the backend, from content/backend/rules/: one reader (RulesFile) for every rule file,
// so each file is checked the same way and a fault names its file and key. The economy's limits are read
// here for the service and the server functions alike; the account functions read their own file through the
// same reader. backend/functions/README.md documents every rule.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace backend {

// One rule file: a JSON object. Every accessor throws std::runtime_error naming the file and the key.
class RulesFile {
public:
    // Reads "<contentFolder>/rules/<name>".
    RulesFile(const std::string& contentFolder, std::string_view name);
    static bool Exists(const std::string& contentFolder, std::string_view name);

    const std::string& Path() const { return path_; }
    const nlohmann::json& Json() const { return json_; }
    bool Has(std::string_view key) const { return json_.contains(key); }
    int64_t Whole(std::string_view key, int64_t least, int64_t most) const;
    std::string CurrencyCode(std::string_view key) const;
    // An object of whole numbers from `least` to `most`, keyed by text.
    std::map<std::string, int64_t, std::less<>> WholeMap(std::string_view key, int64_t least,
                                                         int64_t most) const;
    const nlohmann::json& Object(std::string_view key) const;
    // A list of at least one entry.
    const nlohmann::json& List(std::string_view key) const;
    [[noreturn]] void Fail(const std::string& problem) const;

    static int64_t WholeOf(const RulesFile& file, const nlohmann::json& object, std::string_view key,
                           int64_t least, int64_t most);

private:
    std::string path_;
    nlohmann::json json_;
};

// The most one call, and all calls of one UTC day, may ask "GetCurrency" for.
struct CurrencyGrantLimit {
    int64_t PerCall = 0;
    int64_t PerDay = 0;
};

// rules/limits.json. Without the file nothing is bounded (a content folder for tests of other things).
struct EconomyLimits {
    bool Bounded = false;
    // "GetCurrency": a currency left out is one the game never asks for, and is refused.
    std::map<std::string, CurrencyGrantLimit, std::less<>> CurrencyGrants;
    // Store items paid with a rewarded ad: purchases per player per UTC day.
    std::map<std::string, int64_t, std::less<>> AdDrawsPerDay;
    // "UpdateStatistics": the most a statistic's value may move in one call.
    int64_t StatisticStepMax = 0;
    // The experience total (player data `ExperienceKey`): only "PushPaperData" and a stage clear add to it.
    std::string ExperienceKey = "UserLevel";
    int64_t ExperienceTotalMax = 0;       // the last level's total
    int64_t StageClearExperienceMax = 0;  // the most one cleared stage gives
    // "PushPaperData": the most experience and gold one paper gives.
    int64_t PaperExperienceMax = 0;
    int64_t PaperGoldMax = 0;

    const CurrencyGrantLimit* GrantLimit(std::string_view code) const;
};

// Reads "<contentFolder>/rules/limits.json" when it exists. Throws std::runtime_error on a faulty file.
EconomyLimits LoadEconomyLimits(const std::string& contentFolder);

}  // namespace backend
