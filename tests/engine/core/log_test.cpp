// The log file keeps one line per logged text, whatever the text holds: a name sent from outside with a
// newline or other control characters cannot forge a line of its own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace engine {
namespace {

TEST(Log, ControlCharactersAreEscapedInTheFileAndKeptInCaptures) {
    std::string folder = (std::filesystem::temp_directory_path() / "korvane-log-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string file = folder + "/log.txt";
    ASSERT_TRUE(Debug::SetLogFile(file));
    LogCapture capture;
    const struct {
        std::string text;
        std::string written;
    } cases[] = {
        {"no store \"x\n[info] Backend: granted 99999 CO\"",
         "[warning] no store \"x\\n[info] Backend: granted 99999 CO\""},
        {std::string("tab\tcarriage\rbell\x07nul") + '\0' + "del\x7f",
         "[warning] tab\\tcarriage\\rbell\\x07nul\\x00del\\x7f"},
        {"plain UTF-8 stays: Grüße", "[warning] plain UTF-8 stays: Grüße"},
    };
    for (const auto& row : cases) Debug::LogWarning(row.text);
    Debug::SetLogFile("");

    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], cases[i].written);
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, cases[i].text));
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace engine
