/*
 * Keeps granted items and stage clears on disk, in a JSON file per account, so that a lost answer
 * or a closed game does not lose them. SendGrant and SendClear write the record first and send
 * second; the callbacks take the entry out again, and Retry sends what is still there. Changes go
 * through Update, which loads, changes and stores the whole record. A grant keeps its request id
 * through every resend, while the set in GrantsOut holds back a second send of one still under
 * way.
 */
#include "game/account/pending_reward.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/whole_number.h"
#include "game/account/player_info.h"
#include "game/data/item_manager.h"

namespace Infos {

namespace {

using json = nlohmann::json;

// The grants sent and not answered yet, by request id: a second retry leaves them alone.
std::set<std::string>& GrantsOut() {
    // Held in memory only: after a restart the set is empty, so Retry takes up every grant still
    // in the file.
    static std::set<std::string> out;
    return out;
}

// Such an id can stand in a file name as it is, with no path separator or dot in it. The bytes are
// read as unsigned because isalnum is undefined for negative values.
bool PlainId(const std::string& id) {
    if (id.empty()) return false;
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    return true;
}

// Two digits a byte, high half first: "a/b" becomes "612f62".
std::string Hex(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Writes the whole text to the path: a new file beside it, flushed to the disk, then renamed over it.
bool WriteWhole(const std::filesystem::path& path, const std::string& text) {
    std::error_code ec;
    // ec is not tested here: a directory that could not be made shows as the open failing below.
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::filesystem::path temp = path.string() + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t written = 0;
    // write may take only part of the text, so the loop goes on from where it stopped. An error
    // leaves written short, which the next test catches.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // The flush has to come before the rename, or a power loss could leave the final name on
    // contents that never reached the disk. Until the rename, the old record stays untouched.
    const bool whole = written == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (whole) std::filesystem::rename(temp, path, ec);
    if (!whole || ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

// (chapters fully cleared, stages finished in the next) of the account's record in that mode.
std::optional<PendingReward::Progress> AccountProgress(const User& user, int playType) {
    if (playType == 0)
        return PendingReward::Progress{user.ClearInfo.ClearNormalChapter, user.ClearInfo.ClearNormalStage};
    if (playType == 1)
        return PendingReward::Progress{user.ClearInfo.ClearHardChapter, user.ClearInfo.ClearHardStage};
    return std::nullopt;
}

}  // namespace

std::filesystem::path PendingReward::PathOf(const std::string& accountId) {
    const std::string name = PlainId(accountId) ? accountId : Hex(accountId);
    return engine::Application::persistentDataPath() / ("PendingReward_" + name + ".json");
}

std::optional<PendingReward> PendingReward::Load(const std::string& accountId) {
    const std::filesystem::path path = PathOf(accountId);
    std::ifstream in(path, std::ios::binary);
    // No file means nothing is pending, since Store removes the file of an empty record.
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    // A missing key, a wrong type or a mode that is no number throws, so one bad entry sets the
    // whole file aside. A grant's items are taken as raw JSON here and read only by ItemsFromJson.
    try {
        const json read = json::parse(text.str());
        PendingReward record;
        for (const json& grant : read.at("Grants"))
            record.Grants.push_back({grant.at("RequestId").get<std::string>(), grant.at("Items")});
        // Keyed by the mode as text: {"0": [3, 2]} means mode 0 has three chapters cleared and two
        // stages finished in the fourth.
        for (const auto& [mode, progress] : read.at("Clears").items())
            record.Clears[std::stoi(mode)] = {
                engine::RequireWholeNumber<int>(progress.at(0), "a clear's stage"),
                engine::RequireWholeNumber<int>(progress.at(1), "a clear's wave")};
        return record;
    } catch (const std::exception& e) {
        engine::Debug::LogError("The pending reward record " + path.string() + " does not read (" + e.what() +
                                "); it is set aside");
        std::error_code ec;
        // Moving the file away lets the next Update start from an empty record instead of meeting
        // the same damage again.
        std::filesystem::rename(path, path.string() + ".broken", ec);
        return std::nullopt;
    }
}

bool PendingReward::Store(const std::string& accountId, const PendingReward& record) {
    const std::filesystem::path path = PathOf(accountId);
    if (record.Empty()) {
        std::error_code ec;
        // Removing a file that is not there sets no error, so storing an empty record twice still
        // returns true.
        std::filesystem::remove(path, ec);
        return !ec;
    }
    json grants = json::array();
    for (const Grant& grant : record.Grants)
        grants.push_back({{"RequestId", grant.RequestId}, {"Items", grant.Items}});
    json clears = json::object();
    for (const auto& [mode, progress] : record.Clears)
        clears[std::to_string(mode)] = {progress.first, progress.second};
    if (WriteWhole(path, json{{"Grants", grants}, {"Clears", clears}}.dump())) return true;
    engine::Debug::LogError("The pending reward record " + path.string() + " could not be written");
    return false;
}

// Saves names and enum numbers, not the table entries, which ItemsFromJson looks up again by name.
// Renumbering ItemType, ItemID or ItemOptionKey would change what a grant already on disk means.
json PendingReward::ItemsToJson(const std::vector<std::shared_ptr<Item>>& items) {
    json list = json::array();
    for (const std::shared_ptr<Item>& item : items) {
        if (!item) continue;
        json entry{{"ItemType", static_cast<int>(item->itemType)},
                   {"ItemName", item->itemName},
                   {"ItemValue", item->itemValue},
                   {"IsMark", item->isMark}};
        if (const auto* use = dynamic_cast<const UseItem*>(item.get()))
            entry["ItemID"] = static_cast<int>(use->ItemID);
        if (item->itemOptions) {
            json options = json::array();
            for (const ItemOption& option : *item->itemOptions)
                options.push_back({{"Key", static_cast<int>(option.Key)},
                                   {"Value", option.Value},
                                   {"ValueStr", option.ValueStr}});
            entry["ItemOptions"] = options;
        }
        list.push_back(std::move(entry));
    }
    return list;
}

std::vector<std::shared_ptr<Item>> PendingReward::ItemsFromJson(const json& items, PlayerInfo& account) {
    std::vector<std::shared_ptr<Item>> made;
    if (!items.is_array()) return made;
    for (const json& entry : items) {
        // The try sits inside the loop, so an entry with a missing or mistyped field is logged and
        // skipped while the others are still made.
        try {
            const auto type =
                static_cast<ItemType>(engine::RequireWholeNumber<int>(entry.at("ItemType"), "ItemType"));
            const std::string name = entry.at("ItemName").get<std::string>();
            const bool mark = entry.at("IsMark").get<bool>();
            // Stays null for a name the tables lack or a type other than these two; both end at
            // the log line below.
            std::shared_ptr<Item> item;
            if (type == ItemType::Use) {
                UseItemInfo* info =
                    account.UseitemInfos ? account.UseitemInfos->FindUseItemInfo(name) : nullptr;
                if (info)
                    item = ItemManager::UseItem_Create(
                        mark, info,
                        static_cast<ItemID>(engine::RequireWholeNumber<int>(entry.at("ItemID"), "ItemID")),
                        engine::RequireWholeNumber<int64_t>(entry.at("ItemValue"), "ItemValue"));
            } else if (type == ItemType::RoboPart) {
                std::vector<ItemOption> options;
                // A part saved without options has no such key and gets an empty list.
                for (const json& option : entry.value("ItemOptions", json::array()))
                    options.push_back(ItemOption::Create(
                        static_cast<ItemOptionKey>(
                            engine::RequireWholeNumber<int>(option.at("Key"), "an option's Key")),
                        engine::RequireWholeNumber<int64_t>(option.at("Value"), "an option's Value"),
                        option.at("ValueStr").get<std::string>()));
                RoboPartInfo* info =
                    account.RoboPartInfos ? account.RoboPartInfos->FindRoboPartData(name) : nullptr;
                if (info) item = ItemManager::RoboPart_Create(mark, info, options);
            }
            if (item)
                made.push_back(std::move(item));
            else
                engine::Debug::LogError("A pending reward item \"" + name +
                                        "\" is not in the tables; skipped");
        } catch (const json::exception& e) {
            engine::Debug::LogError(std::string("A pending reward item does not read: ") + e.what());
        }
    }
    return made;
}

void PendingReward::Update(const std::string& accountId, const std::function<void(PendingReward&)>& change) {
    // Load gives none for a missing file and for a damaged one, so change gets an empty record in
    // either case. A failed Store is logged there and does not stop the caller from sending.
    PendingReward record = Load(accountId).value_or(PendingReward{});
    change(record);
    Store(accountId, record);
}

void PendingReward::SendClear(PlayerInfo& account, int playType, int chapter, int clearStage,
                              bool chapterCleared) {
    // Finishing stage 4 of chapter 3 gives {2, 4}; clearing chapter 3 gives {3, 0}, which compares
    // greater because the chapter count comes first.
    const Progress progress = chapterCleared ? Progress{chapter, 0} : Progress{chapter - 1, clearStage};
    Update(account.GetAccountID(), [&](PendingReward& record) {
        // emplace leaves an existing entry alone, and only further progress replaces it, so
        // replaying an early chapter cannot lower what is kept.
        auto [kept, added] = record.Clears.emplace(playType, progress);
        if (!added && kept->second < progress) kept->second = progress;
    });
    SendProgress(account, playType, progress);
}

void PendingReward::SendProgress(PlayerInfo& account, int playType, Progress progress) {
    const std::string accountId = account.GetAccountID();
    // The file may have moved on by the time the answer comes. If {3, 0} was kept while {2, 4} was
    // under way, it stays; an entry equal to or behind the one sent is erased.
    auto saved = [accountId, playType, progress] {
        Update(accountId, [&](PendingReward& record) {
            const auto kept = record.Clears.find(playType);
            if (kept != record.Clears.end() && !(progress < kept->second)) record.Clears.erase(kept);
        });
    };
    if (progress.second == 0) {
        account.UpdateClearChapter(progress.first, playType, saved);
        return;
    }
    // Progress inside a chapter the account has not recorded as cleared: the chapter first.
    const User* user = account.user.get();
    // This call carries no saved callback: the kept entry has to wait for the stage call below.
    if (user && AccountProgress(*user, playType)->first < progress.first)
        account.UpdateClearChapter(progress.first, playType);
    // The count of cleared chapters is one behind the chapter being played: {2, 4} goes out as
    // chapter 3, stage 4.
    account.UpdateClearStage(progress.first + 1, progress.second, playType, saved);
}

void PendingReward::SendGrant(PlayerInfo& account, std::vector<std::shared_ptr<Item>>& items,
                              std::function<void()> after, std::function<void()> failed) {
    // The id and the items are on disk before anything is sent, so a game closed during the call
    // leaves Retry all it needs.
    const Grant grant{PlayerInfo::NewGrantRequestId(), ItemsToJson(items)};
    Update(account.GetAccountID(), [&](PendingReward& record) { record.Grants.push_back(grant); });
    SendItems(account, grant, items, false, std::move(after), std::move(failed));
}

void PendingReward::SendItems(PlayerInfo& account, const Grant& grant,
                              std::vector<std::shared_ptr<Item>>& items, bool rebuilt,
                              std::function<void()> after, std::function<void()> failed) {
    // Entered before the call, so a callback finds the id there to erase.
    GrantsOut().insert(grant.RequestId);
    // Ends the grant for good, after success or refusal. It holds its own copies of both ids
    // because the callbacks can run after this function has returned.
    auto leave = [accountId = account.GetAccountID(), id = grant.RequestId] {
        GrantsOut().erase(id);
        Update(accountId, [&](PendingReward& record) {
            std::erase_if(record.Grants, [&](const Grant& kept) { return kept.RequestId == id; });
        });
    };
    account.UpdateItems(
        items, PlayerInfo::KeptGrant{grant.RequestId, rebuilt},
        [leave, after = std::move(after)] {
            // The entry goes first, so a Retry started from after does not find this grant again.
            leave();
            if (after) after();
        },
        [leave, failed = std::move(failed), id = grant.RequestId](bool refused) {
            // A refusal is final, so the entry is dropped. Without an answer the items may or may
            // not have been granted: the entry stays under the same request id, and only the
            // in-memory mark is cleared so that Retry can pick it up.
            if (refused) {
                engine::Debug::LogError("PushItems " + id + " was refused; its rewards are dropped");
                leave();
            } else {
                GrantsOut().erase(id);
                engine::Debug::LogWarning("PushItems " + id +
                                          " got no answer; it is sent again at the next start");
            }
            if (failed) failed();
        });
}

void PendingReward::Retry(PlayerInfo& account) {
    const std::string accountId = account.GetAccountID();
    if (accountId.empty() || !account.user) return;
    // The loops below walk this copy, so the updates that rewrite the file on the way do not
    // disturb them.
    const std::optional<PendingReward> record = Load(accountId);
    if (!record) return;
    for (const auto& [playType, progress] : record->Clears) {
        const std::optional<Progress> has = AccountProgress(*account.user, playType);
        // A mode AccountProgress does not know gives none and lands in the else branch, which
        // drops its kept clear.
        if (has && *has < progress) {
            SendProgress(account, playType, progress);
        } else {
            // The account is as far or further: a retry must never lower it.
            Update(accountId, [playType = playType](PendingReward& kept) { kept.Clears.erase(playType); });
        }
    }
    for (const Grant& grant : record->Grants) {
        if (GrantsOut().contains(grant.RequestId)) continue;
        std::vector<std::shared_ptr<Item>> items = ItemsFromJson(grant.Items, account);
        engine::Debug::Log("PushItems " + grant.RequestId + " is sent again");
        // The actions given to SendGrant are not part of the record, so a resend runs none; true
        // marks the items as rebuilt from JSON.
        SendItems(account, grant, items, true, {}, {});
    }
}

}  // namespace Infos
