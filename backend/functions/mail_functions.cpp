/*
 * Keeps a player's mailbox as one JSON object that is read, changed and written back whole. Both
 * server functions first deliver the scheduled mails whose window is open, so a mailbox fills when
 * the player calls, not through a background job. DeliverMail is where records are added, and its
 * key check makes repeated delivery harmless. LoadMailRules turns the rules file into the
 * schedule, which RegisterMailFunctions then shares between the handlers.
 */
#include "backend/functions/mail_functions.h"

#include <algorithm>

#include "backend/protocol/operations.h"
#include "backend/protocol/time_text.h"
#include "backend/service/game_rules.h"
#include "backend/service/service_error.h"
#include "backend/service/validation.h"

namespace backend {
namespace {

using nlohmann::json;

// No stored value and an empty text both mean an empty mailbox. With the `false` argument the
// parser does not throw on broken text but gives a discarded value, which is no object and so
// meets the same failure as a wrong type.
json StoredMailBox(ServerFunctionContext& context) {
    const std::optional<std::string> stored = context.GetReadOnlyData(kMailBoxKey);
    if (!stored || stored->empty()) return json::object();
    json mailBox = json::parse(*stored, nullptr, false);
    if (!mailBox.is_object()) throw FunctionFailure("the stored \"MailBox\" is not a JSON object");
    return mailBox;
}

// Tries every open entry on each call and leaves it to DeliverMail to turn away the ones already
// there. A mail is due from `From` on and no longer at `Until` itself; one `now` serves the whole
// list.
void DeliverScheduled(ServerFunctionContext& context, const std::vector<ScheduledMail>& scheduled) {
    const auto now = context.ServerTime();
    for (const ScheduledMail& entry : scheduled)
        if (entry.From <= now && now < entry.Until) DeliverMail(context, entry.mail);
}

json GetMailData(ServerFunctionContext& context, const std::vector<ScheduledMail>& scheduled) {
    if (context.HasArgument()) throw ServiceError(ErrorCode::InvalidRequest, "GetMailData takes no argument");
    // Delivery has to come before the read, or a mail that has just become due would be missing
    // from this answer.
    DeliverScheduled(context, scheduled);
    return json{{"result", StoredMailBox(context)}};
}

json ReceiveMailReward(ServerFunctionContext& context, const std::vector<ScheduledMail>& scheduled,
                       const RewardSource& rewards) {
    if (!context.HasArgument() || !context.Argument().is_object())
        throw ServiceError(ErrorCode::InvalidRequest, "ReceiveMailReward needs its argument record");
    const int64_t mailIdx = RequireInt(context.Argument(), "MailIdx");
    DeliverScheduled(context, scheduled);
    json mailBox = StoredMailBox(context);
    // Matches the record's own "mailIdx", not the object key above it. A record without the field
    // yields null, which equals no number.
    const auto mail = std::find_if(mailBox.begin(), mailBox.end(), [&](const json& record) {
        return record.is_object() && record.value("mailIdx", json()) == json(mailIdx);
    });
    if (mail == mailBox.end())
        throw ServiceError(ErrorCode::ItemNotFound, "the mailbox holds no mail " + std::to_string(mailIdx));
    // A mail already taken answers false and neither writes nor pays. A record without the mark
    // counts as not taken.
    if (mail->value("isConfrim", json(0)) == json(1)) return json{{"result", false}};
    (*mail)["isConfrim"] = 1;
    RewardLines lines;
    for (size_t slot = 1; slot <= kMailRewardSlots; ++slot) {
        const json key = mail->value("rewardKey" + std::to_string(slot), json(""));
        const json value = mail->value("rewardValue" + std::to_string(slot), json(0));
        // A slot with an empty key is skipped, not treated as the end, so a reward in slot 3 is
        // paid even when slot 2 is empty.
        if (!key.is_string() || key.get<std::string>().empty()) continue;
        if (!value.is_number_integer() || value.get<int64_t>() < 0)
            throw FunctionFailure("mail " + std::to_string(mailIdx) + ": reward " + std::to_string(slot) +
                                  " has no count");
        lines.emplace_back(key.get<std::string>(), value.get<int64_t>());
    }
    // The mark is stored ahead of the grant, and after the loop above, so a mail with an
    // unreadable reward count fails before it is marked as taken.
    context.SetReadOnlyData({{kMailBoxKey, mailBox.dump()}});
    json answer = GrantRewards(context, rewards, lines);
    answer["result"] = true;
    return answer;
}

}  // namespace

// One pass looks for the key and finds the highest number in use. The new mail gets that number
// plus one: a box with 1, 2 and 5 continues with 6, an empty box starts with 1.
bool DeliverMail(ServerFunctionContext& context, const Mail& mail) {
    json mailBox = StoredMailBox(context);
    int64_t lastIdx = 0;
    for (const auto& [id, record] : mailBox.items()) {
        if (!record.is_object()) continue;
        if (record.value("mailKey", json()) == json(mail.MailKey)) return false;
        const json idx = record.value("mailIdx", json(0));
        if (idx.is_number_integer()) lastIdx = std::max(lastIdx, idx.get<int64_t>());
    }
    const int64_t mailIdx = lastIdx + 1;
    json record{{"mailIdx", mailIdx},  {"mailKey", mail.MailKey},
                {"title", mail.Title}, {"message", mail.Message},
                {"isConfrim", 0},      {"receiveDay", FormatUtcTime(context.ServerTime())}};
    // Every record carries all the slots, numbered from 1. Unused ones hold "" and 0, which
    // ReceiveMailReward skips.
    for (size_t slot = 0; slot < kMailRewardSlots; ++slot) {
        const bool has = slot < mail.Rewards.size();
        record["rewardKey" + std::to_string(slot + 1)] = has ? mail.Rewards[slot].first : std::string();
        record["rewardValue" + std::to_string(slot + 1)] = has ? mail.Rewards[slot].second : 0;
    }
    mailBox[std::to_string(mailIdx)] = std::move(record);
    context.SetReadOnlyData({{kMailBoxKey, mailBox.dump()}});
    return true;
}

// One bad entry rejects the whole file. The code after each check uses the value as valid, so it
// depends on file.Fail not returning.
std::vector<ScheduledMail> LoadMailRules(const std::string& contentFolder, const ItemTable& table) {
    const RulesFile file(contentFolder, "mail.json");
    const auto mails = file.Json().find("Mails");
    if (mails == file.Json().end() || !mails->is_array()) file.Fail("\"Mails\" must be a list");
    std::vector<ScheduledMail> scheduled;
    for (const json& entry : *mails) {
        const auto text = [&](const char* key) {
            // The order matters: on a const json, operator[] with a missing key is undefined
            // behaviour, so `contains` is asked first.
            if (!entry.is_object() || !entry.contains(key) || !entry[key].is_string())
                file.Fail(std::string("every mail needs the text \"") + key + "\"");
            return entry[key].get<std::string>();
        };
        const auto time = [&](const char* key) {
            const auto parsed = ParseUtcTime(text(key));
            if (!parsed)
                file.Fail(std::string("\"") + key + "\" must be a UTC time \"YYYY-MM-DDThh:mm:ss.sssZ\"");
            return *parsed;
        };
        ScheduledMail mail{{text("MailKey"), text("Title"), text("Message"), {}}, time("From")};
        if (entry.contains("Until")) mail.Until = time("Until");
        if (mail.mail.MailKey.empty()) file.Fail("a mail's \"MailKey\" must not be empty");
        // DeliverMail delivers one mail per key, so the second of two equal keys would never
        // arrive.
        for (const ScheduledMail& earlier : scheduled)
            if (earlier.mail.MailKey == mail.mail.MailKey)
                file.Fail("two mails have the key \"" + mail.mail.MailKey + "\"");
        const auto rewards = entry.find("Rewards");
        if (rewards == entry.end() || !rewards->is_array() || rewards->size() > kMailRewardSlots)
            file.Fail("a mail's \"Rewards\" must be a list of at most four rewards");
        for (const json& reward : *rewards) {
            if (!reward.is_object() || !reward.contains("ItemId") || !reward["ItemId"].is_string() ||
                !reward.contains("Count") || !reward["Count"].is_number_integer() ||
                reward["Count"].get<int64_t>() < 1)
                file.Fail("every mail reward must be {\"ItemId\": text, \"Count\": whole number above 0}");
            const std::string itemId = reward["ItemId"].get<std::string>();
            if (!IsRewardItemOrPart(table, itemId)) file.Fail("\"" + itemId + "\" is no item a mail can pay");
            const int64_t count = reward["Count"].get<int64_t>();
            if (table.parts.contains(itemId) && count > kMaxRewardParts)
                file.Fail("a mail pays at most " + std::to_string(kMaxRewardParts) + " of the part \"" + itemId + "\"");
            mail.mail.Rewards.emplace_back(itemId, count);
        }
        scheduled.push_back(std::move(mail));
    }
    return scheduled;
}

void RegisterMailFunctions(ServerFunctionRegistry& registry, std::vector<ScheduledMail> scheduled,
                           RewardSource rewards) {
    // The handlers hold one const list together, which keeps it alive after this call returns.
    const auto shared = std::make_shared<const std::vector<ScheduledMail>>(std::move(scheduled));
    registry.Register("GetMailData",
                      [shared](ServerFunctionContext& context) { return GetMailData(context, *shared); });
    if (!rewards.items) return;
    registry.Register("ReceiveMailReward", [shared, rewards](ServerFunctionContext& context) {
        return ReceiveMailReward(context, *shared, rewards);
    });
}

}  // namespace backend
