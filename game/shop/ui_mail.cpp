/*
 * Turns the backend's mailbox answer into typed mails. ReadMailBox unwraps the answer and passes
 * each record to ReadMailData, which reads the fields through three small readers with one
 * contract: a missing or null field succeeds and leaves the default, a wrong type fails and says
 * so in why. A bad record costs only that mail, while an unreadable mailbox fails as a whole.
 */
#include "game/shop/ui_mail.h"

#include <cstdio>
#include <limits>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "game/shop/mail_text.h"
#include "game/text/text_enums.h"
#include "game/text/ui_text_tool.h"

namespace {

using nlohmann::json;

bool ReadInt(const json& record, const char* key, int32_t& out, std::string& why) {
    const auto found = record.find(key);
    if (found == record.end() || found->is_null()) return true;
    // The range is checked in 64 bits before narrowing, so 2147483648 is refused instead of
    // wrapping to a negative number.
    if (!found->is_number_integer() || found->get<int64_t>() < std::numeric_limits<int32_t>::min() ||
        found->get<int64_t>() > std::numeric_limits<int32_t>::max()) {
        why = std::string("\"") + key + "\" is no 32-bit whole number";
        return false;
    }
    out = found->get<int32_t>();
    return true;
}

bool ReadText(const json& record, const char* key, std::string& out, std::string& why) {
    const auto found = record.find(key);
    if (found == record.end() || found->is_null()) return true;
    if (!found->is_string()) {
        why = std::string("\"") + key + "\" is no text";
        return false;
    }
    out = found->get<std::string>();
    return true;
}

// "YYYY-MM-DDTHH:MM:SS", fractions and a trailing "Z" allowed, read as UTC.
bool ReadTime(const json& record, const char* key, std::chrono::system_clock::time_point& out, std::string& why) {
    std::string text;
    if (!ReadText(record, key, text, why)) return false;
    // An empty text counts as a missing time and leaves out as it was.
    if (text.empty()) return true;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char separator = 0;
    // All seven values must be read. Scanning ends after the seconds, so
    // "2024-05-01T10:20:30.250Z" gives 10:20:30 and the rest is not looked at.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &year, &month, &day, &separator, &hour, &minute,
                    &second) != 7 ||
        (separator != 'T' && separator != ' ')) {
        why = std::string("\"") + key + "\" is no date and time: \"" + text + "\"";
        return false;
    }
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    // The date check refuses days such as 30 February. Negative values are tested because "%2d"
    // also accepts a sign, as in "-5". A leap second passes: 23:59:60 adds up to midnight of the
    // next day.
    if (!date.ok() || hour > 23 || minute > 59 || second > 60 || hour < 0 || minute < 0 || second < 0) {
        why = std::string("\"") + key + "\" is no date and time: \"" + text + "\"";
        return false;
    }
    out = std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
          std::chrono::seconds(second);
    return true;
}

}  // namespace

std::string mail_text::MailText(const std::string& text) {
    if (text.empty() || text.front() != '#') return text;
    std::string name;
    for (char c : text)
        if (c != '#') name += c;
    Infos::UIText_Mail key = Infos::UIText_Mail::END;
    // Set again after a failed parse, so the lookup gets END whatever the parse left in key.
    if (!engine::ParseEnum(name, key)) key = Infos::UIText_Mail::END;
    return UITextTool::Get().GetMailText(key);
}

// The one reader of a mail record: its title and message become the texts shown.
std::optional<UIMail::MailData> UIMail::ReadMailData(const json& record, std::string& why) {
    if (!record.is_object()) {
        why = "the mail is no object";
        return std::nullopt;
    }
    MailData mail;
    std::string title, message;
    // The chain stops at the first field that fails, so why names that field.
    const bool read = ReadInt(record, "mailIdx", mail.mailIdx, why) && ReadText(record, "mailKey", mail.mailKey, why) &&
                      ReadText(record, "title", title, why) && ReadText(record, "message", message, why) &&
                      ReadInt(record, "isConfrim", mail.isConfrim, why) &&
                      ReadTime(record, "receiveDay", mail.receiveDay, why) &&
                      ReadText(record, "rewardKey1", mail.rewardKey1, why) &&
                      ReadText(record, "rewardKey2", mail.rewardKey2, why) &&
                      ReadText(record, "rewardKey3", mail.rewardKey3, why) &&
                      ReadText(record, "rewardKey4", mail.rewardKey4, why) &&
                      ReadInt(record, "rewardValue1", mail.rewardValue1, why) &&
                      ReadInt(record, "rewardValue2", mail.rewardValue2, why) &&
                      ReadInt(record, "rewardValue3", mail.rewardValue3, why) &&
                      ReadInt(record, "rewardValue4", mail.rewardValue4, why);
    if (!read) return std::nullopt;
    // Texts are looked up only once the whole record has been accepted; a missing title stays
    // empty.
    mail.title = mail_text::MailText(title);
    mail.message = mail_text::MailText(message);
    return mail;
}

// An absent or null result is an empty mailbox, while nullopt means the answer could not be read,
// so callers can tell no mail from an error.
std::optional<UIMail::MailBox> UIMail::ReadMailBox(const json& functionResult) {
    if (!functionResult.is_object()) return MailBox{};
    const auto found = functionResult.find("result");
    if (found == functionResult.end() || found->is_null()) return MailBox{};
    json box = *found;
    // The mailbox may come as an object or as JSON text holding one. Malformed text parses to a
    // discarded value and fails the object test below.
    if (box.is_string()) box = json::parse(box.get<std::string>(), nullptr, false);
    if (!box.is_object()) {
        engine::Debug::LogError("GetMailData: the mailbox is no object");
        return std::nullopt;
    }
    MailBox mails;
    // The library keeps object keys sorted as text, so mails come in that order: "10" before "2".
    for (const auto& [id, record] : box.items()) {
        std::string why;
        if (std::optional<MailData> mail = ReadMailData(record, why)) {
            mails.emplace_back(id, std::move(*mail));
        } else {
            engine::Debug::LogError("GetMailData: mail \"" + id + "\" left out: " + why);
        }
    }
    return mails;
}

// An empty mailbox gives false.
bool UIMail::HasUnreceived(const MailBox& mails) {
    for (const auto& [id, mail] : mails)
        if (!mail.IsReceived()) return true;
    return false;
}
