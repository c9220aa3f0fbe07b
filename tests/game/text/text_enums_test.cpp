// The generated text key enumerations against their names list.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/fields.h"
#include "support/enum_list.h"
#include "game/text/text_enums.h"
#include "text_fixture.h"

namespace {

using Entries = korvane_test::EnumEntryList;
using korvane_test::EntriesOf;

TEST(TextEnumsTest, GeneratedCodeMatchesTheNamesList) {
    const std::map<std::string, Entries> list =
        korvane_test::ReadEnumList(korvane_test::SourceTree() / "tools/codegen/text_enums.txt");
    // This map is kept by hand, so an enumeration added to the names list also needs an entry
    // here.
    const std::map<std::string, Entries> generated = {{"UIText", EntriesOf<Infos::UIText>()},
                                                      {"UIText_Mail", EntriesOf<Infos::UIText_Mail>()},
                                                      {"UIPilotText", EntriesOf<Infos::UIPilotText>()}};
    // The sizes are compared first because the loop walks only the names list and would not notice
    // an extra generated enumeration. A listed name that is absent here makes at() throw, which
    // also fails the test.
    ASSERT_EQ(list.size(), generated.size())
        << "an enumeration of the list has no generated code, or the reverse";
    for (const auto& [name, entries] : list)
        EXPECT_EQ(entries, generated.at(name)) << name << ": run gen_text_enums.py";
}

}  // namespace
