#pragma once
// Reads a generator's enumeration list (tools/codegen/*.txt) the way the generator does, so tests can
// hold the generated code against it.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korvane_test {

using EnumEntryList = std::vector<std::pair<std::string, int>>;

// The names and values of a generated enumeration, in declaration order.
template <class E>
EnumEntryList EntriesOf() {
    EnumEntryList out;
    for (const auto& [name, value] : EnumEntries(E{})) out.emplace_back(name, static_cast<int>(value));
    return out;
}

// Enumeration name -> its entries, as the list file gives them.
inline std::map<std::string, EnumEntryList> ReadEnumList(const std::filesystem::path& path) {
    std::map<std::string, EnumEntryList> enums;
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
        EnumEntryList& values = enums[current];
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

}  // namespace korvane_test
