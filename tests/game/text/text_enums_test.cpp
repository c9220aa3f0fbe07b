// The generated text key enumerations against their names list.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/fields.h"
#include "game/text/text_enums.h"
#include "text_fixture.h"

namespace {

using Entries = std::vector<std::pair<std::string, int>>;

template <class E>
Entries EntriesOf() {
    Entries out;
    for (const auto& [name, value] : EnumEntries(E{})) out.emplace_back(name, static_cast<int>(value));
    return out;
}

// The names list, read the way the generator reads it.
std::map<std::string, Entries> ReadList(const std::filesystem::path& path) {
    std::map<std::string, Entries> enums;
    std::ifstream in(path);
    std::string line, current;
    while (std::getline(in, line)) {
        line.erase(0, line.find_first_not_of(" \t"));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("enum ", 0) == 0) {
            current = line.substr(5);
            enums[current];
            continue;
        }
        Entries& values = enums[current];
        const size_t eq = line.find('=');
        std::string name = line.substr(0, eq);
        name.erase(name.find_last_not_of(' ') + 1);
        const int value = eq != std::string::npos ? std::stoi(line.substr(eq + 1))
                          : values.empty()        ? 0
                                                  : values.back().second + 1;
        values.emplace_back(name, value);
    }
    return enums;
}

TEST(TextEnumsTest, GeneratedCodeMatchesTheNamesList) {
    const std::map<std::string, Entries> list =
        ReadList(korvane_test::SourceTree() / "tools/codegen/text_enums.txt");
    const std::map<std::string, Entries> generated = {{"UIText", EntriesOf<Infos::UIText>()},
                                                      {"UIText_Mail", EntriesOf<Infos::UIText_Mail>()},
                                                      {"UIPilotText", EntriesOf<Infos::UIPilotText>()}};
    ASSERT_EQ(list.size(), generated.size())
        << "an enumeration of the list has no generated code, or the reverse";
    for (const auto& [name, entries] : list)
        EXPECT_EQ(entries, generated.at(name)) << name << ": run gen_text_enums.py";
}

}  // namespace
