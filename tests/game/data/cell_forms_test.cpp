// Every text form a table cell holds, with its edge cases, in one table.
#include "game/data/cell_forms.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/text_format.h"

namespace {

// Names the parser that a row of the case table goes through; Read holds the matching branch for
// each value.
enum class Form { SlashInts, SlashFloats, Single, IntOrRange, ItemCounts };

// Joins values with commas. An empty list gives an empty string, which keeps it apart from the
// "none" that Read returns when the parser yields no list at all.
template <class T>
std::string Join(const std::vector<T>& values) {
    std::string out;
    for (const T& v : values) out += (out.empty() ? "" : ",") + engine::Format("{0}", v);
    return out;
}

// The cell read once (or, for ranges, 400 times) and shown as text: "none", the values, or for a range
// the set of values drawn.
std::string Read(Form form, const std::string& text, engine::Random& random) {
    // The place handed to each parser. Several cases expect this exact text in the log, so
    // changing it here breaks them.
    const std::string where = "Table.list[0].cell";
    switch (form) {
        case Form::SlashInts: {
            auto v = Infos::ParseSlashInts(text, where);
            return v ? Join(*v) : "none";
        }
        case Form::SlashFloats: {
            auto v = Infos::ParseSlashFloats(text, where);
            return v ? Join(*v) : "none";
        }
        case Form::Single: {
            auto v = Infos::ParseSingle(text, where);
            return v ? engine::Format("{0}", *v) : "none";
        }
        case Form::IntOrRange: {
            std::set<int64_t> drawn;
            // One draw cannot show the bounds of a range, so the cell is read many times and the
            // distinct results are kept. With 3~7 the set fills up with 3, 4, 5 and 6; a 7 in it
            // would show that the upper end was drawn.
            for (int i = 0; i < 400; ++i) {
                // Set afresh on each pass, so a value left over from the previous draw cannot pass
                // for one the parser wrote.
                int64_t value = 42;  // what the caller had: an empty cell leaves it
                // A failed parse ends the loop on the first pass and shows the value too, which
                // proves that the caller's number was left untouched.
                if (!Infos::ParseIntOrRange(text, random, value, where))
                    return "fails, 42 kept: " + std::to_string(value);
                drawn.insert(value);
            }
            // The set is sorted and free of duplicates, so the expected text does not depend on
            // the order of the draws.
            return Join(std::vector<int64_t>(drawn.begin(), drawn.end()));
        }
        case Form::ItemCounts: {
            std::string out;
            // Pairs are written in the order the parser returns them, with no sorting here,
            // because the cases check that the order of the cell is kept.
            for (const auto& [id, count] : Infos::ParseItemCounts(text, where))
                out += (out.empty() ? "" : ",") + std::string(engine::EnumName(id)) + "=" +
                       std::to_string(count);
            return out;
        }
    }
    // Each enumerator returns inside the switch, so this is reached only if a Form is added
    // without a branch.
    return "";
}

TEST(CellFormsTest, EveryFormAndItsEdges) {
    struct Case {
        Form form;
        std::string text;
        std::string expected;
        const char* logged;  // a fragment of the one error or warning expected, or nullptr for a quiet read
    };
    // The forms treat an empty cell differently: SlashFloats gives an empty list, Single gives
    // none, IntOrRange succeeds and leaves 42, and ItemCounts gives no pairs. They also differ on
    // a lone number, which SlashFloats takes as a list of one and SlashInts does not. A range
    // leaves out its upper end, yet 5~5 still gives 5, while 7~3 is an error. In ItemCounts a bad
    // entry is dropped and the others stay, but text that is not a JSON object yields nothing.
    const Case cases[] = {
        {Form::SlashInts, "10/20/30", "10,20,30", nullptr},
        {Form::SlashInts, "10", "none", nullptr},  // no "/": not a list
        {Form::SlashInts, " 5/-3/+7 ", "5,-3,7", nullptr},
        {Form::SlashInts, "10//30", "none", "Table.list[0].cell"},
        {Form::SlashInts, "10/2.5", "none", "not a list of integers"},
        {Form::SlashFloats, "1.5/2/0.25", "1.5,2,0.25", nullptr},
        {Form::SlashFloats, "2.5", "2.5", nullptr},
        {Form::SlashFloats, "", "", nullptr},
        {Form::SlashFloats, "1,5/2", "none", "Table.list[0].cell"},
        {Form::Single, "0.15", "0.15", nullptr},
        {Form::Single, "", "none", nullptr},
        {Form::Single, "fast", "none", "is not a decimal"},
        {Form::IntOrRange, "5", "5", nullptr},
        {Form::IntOrRange, "3~7", "3,4,5,6", nullptr},  // 7 is never drawn
        {Form::IntOrRange, " 3 ~ 4 ", "3", nullptr},
        {Form::IntOrRange, "5~5", "5", nullptr},
        // Option values are 64-bit: whole numbers and ranges past 32 bits.
        {Form::IntOrRange, "5000000000", "5000000000", nullptr},
        {Form::IntOrRange, "-5000000000", "-5000000000", nullptr},
        {Form::IntOrRange, "5000000000~5000000002", "5000000000,5000000001", nullptr},
        {Form::IntOrRange, "5000000002~5000000000", "fails, 42 kept: 42",
         "옵션 수치 변환 에러 : 5000000002~5000000000"},
        {Form::IntOrRange, "99999999999999999999", "fails, 42 kept: 42",
         "옵션 수치 변환 에러 : 99999999999999999999"},
        {Form::IntOrRange, "", "42", nullptr},
        {Form::IntOrRange, "7~3", "fails, 42 kept: 42", "옵션 수치 변환 에러 : 7~3 (Table.list[0].cell)"},
        {Form::IntOrRange, "3~x", "fails, 42 kept: 42", "옵션 수치 변환 에러 : 3~x"},
        {Form::IntOrRange, "1~2~3", "fails, 42 kept: 42", "옵션 수치 변환 에러 : 1~2~3"},
        {Form::IntOrRange, "2.5", "fails, 42 kept: 42", "옵션 수치 변환 에러 : 2.5"},
        // Key order as written (not sorted), names matched exactly.
        {Form::ItemCounts, R"({"Value_ACC_N_Gold": 500, "Itm_UP_N_Stamp": 2})",
         "Value_ACC_N_Gold=500,Itm_UP_N_Stamp=2", nullptr},
        {Form::ItemCounts, "", "", nullptr},
        {Form::ItemCounts, R"({"value_acc_n_gold": 500, "Itm_UP_N_Stamp": 2})", "Itm_UP_N_Stamp=2",
         "\"value_acc_n_gold\" names no item"},
        {Form::ItemCounts, R"({"Itm_UP_N_Stamp": "2", "Itm_ACC_N_Core": 3})", "Itm_ACC_N_Core=3",
         "count of \"Itm_UP_N_Stamp\""},
        {Form::ItemCounts, R"({"Itm_UP_N_Stamp": 2)", "", "is not a JSON object"},
        {Form::ItemCounts, "[1, 2]", "", "is not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cell \"" + c.text + "\"");
        // Made anew for each case, so a message from one cell is not counted against the next.
        engine::LogCapture log;
        // The same seed for each case keeps the draws repeatable and independent of the order of
        // the table.
        engine::Random random(11);
        EXPECT_EQ(Read(c.form, c.text, random), c.expected);
        const int complaints = log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Warning);
        // A noisy case only needs its fragment somewhere in the log; a quiet one must produce no
        // error and no warning.
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << "expected a log line with: " << c.logged;
        } else {
            EXPECT_EQ(complaints, 0);
        }
    }
}

}  // namespace
