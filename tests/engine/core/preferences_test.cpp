/*
 * Exercises a static key-value settings store through its public calls and checks what ends up on
 * disk. Open binds the store to a JSON file, the setters change memory, and Save or Close writes
 * the file. Restart then drops memory and reads the file back, so an expectation after it speaks
 * of the stored file rather than of cached values. Since the store outlives a single test, it is
 * reset before and after each one, and each test works in a temporary folder of its own. The later
 * tests put unusable things in the file's place and check that they are moved aside under a
 * .corrupt name.
 */
#include "engine/core/preferences.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string rather than an error, so comparing with
// non-empty text also proves that the file exists. Binary mode keeps the bytes as they are.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates the parent folders first because an output stream does not. The stream is a temporary,
// so it is flushed and closed before the function returns and the store can read the file at once.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Directory iteration has no defined order, so the names are sorted to make comparisons with a
// fixed list stable. The folder has to exist, or the iterator throws.
std::vector<std::string> FileNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::ResetForTests();
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer and the
        // X's must stay at the end of the name.
        std::string folder = (fs::temp_directory_path() / "korvane-preferences-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        root_ = folder;
        // The data folder does not exist yet: saving has to create it.
        folder_ = root_ / "data";
        file_ = folder_ / "preferences.json";
    }

    void TearDown() override {
        // Resets before deleting, so that the store is no longer bound to a file whose folder is
        // going away.
        Preferences::ResetForTests();
        fs::remove_all(root_);
    }

    // What the next run of the game sees.
    void Restart() {
        // The reset discards unsaved changes instead of writing them. Calling Close here would
        // save them, and a test could then no longer notice a missing Save.
        Preferences::ResetForTests();
        Preferences::Open(file_);
    }

    // Only root_ exists after SetUp. The other two are just paths until a save or a test creates
    // them.
    fs::path root_;
    fs::path folder_;
    fs::path file_;
};

TEST_F(PreferencesTest, ValuesSurviveARestart) {
    // Values that are easily damaged on the way through decimal text: 0.1 and 1e-7 have no exact
    // binary form, FLT_TRUE_MIN is denormal, and 16777215 (2^24 - 1) uses all 24 bits of
    // precision. They are compared with EXPECT_EQ below, so the text has to give back exactly the
    // same float.
    const std::vector<float> floats = {0.1f,    0.75f,   -2.5f,        1e-7f,
                                       FLT_MAX, FLT_MIN, FLT_TRUE_MIN, 16777215.0f};
    Preferences::Open(file_);
    Preferences::SetInt("Quality", 2);
    Preferences::SetInt("Alarm", INT_MIN);
    Preferences::SetInt("NightAlarm", INT_MAX);
    // Quotes and backslashes need escaping in JSON, and the Korean text is multi-byte UTF-8.
    Preferences::SetString("ID", "pilot \"7\" \\ 기사");
    Preferences::SetString("FCM", "");
    Preferences::SetFloat("Whole", 2.0f);
    for (size_t i = 0; i < floats.size(); ++i) Preferences::SetFloat("F" + std::to_string(i), floats[i]);
    Preferences::Save();
    EXPECT_EQ(FileNames(folder_), std::vector<std::string>{"preferences.json"});  // no temporary left

    Restart();
    EXPECT_EQ(Preferences::GetInt("Quality"), 2);
    EXPECT_EQ(Preferences::GetInt("Alarm"), INT_MIN);
    EXPECT_EQ(Preferences::GetInt("NightAlarm"), INT_MAX);
    EXPECT_EQ(Preferences::GetString("ID"), "pilot \"7\" \\ 기사");
    // An empty string is a stored value, not a missing key. The fallback "unset" tells the two
    // apart, which the default result could not.
    EXPECT_TRUE(Preferences::HasKey("FCM"));
    EXPECT_EQ(Preferences::GetString("FCM", "unset"), "");
    // A whole float stays a float, not an int.
    EXPECT_EQ(Preferences::GetFloat("Whole"), 2.0f);
    EXPECT_EQ(Preferences::GetInt("Whole", -1), -1);
    for (size_t i = 0; i < floats.size(); ++i) {
        EXPECT_EQ(Preferences::GetFloat("F" + std::to_string(i)), floats[i]) << "float " << i;
    }
}

TEST_F(PreferencesTest, CloseSavesAndUnbinds) {
    Preferences::Open(file_);
    Preferences::SetInt("BGM", 5);
    Preferences::Close();
    Preferences::SetInt("BGM", 9);  // unbound: memory only
    Preferences::Save();

    Restart();
    // No Save came between setting 5 and closing, so Close itself must have written it. The 9 set
    // afterwards had no file to go to.
    EXPECT_EQ(Preferences::GetInt("BGM"), 5);
}

TEST_F(PreferencesTest, ChangesStayInMemoryUntilSaved) {
    Preferences::Open(file_);
    Preferences::SetInt("FX", 1);
    Preferences::Save();
    Preferences::SetInt("FX", 2);
    Preferences::SetInt("Voice", 3);
    // Reads see the newest value at once, saved or not. Only the restart below falls back to the
    // saved 1.
    EXPECT_EQ(Preferences::GetInt("FX"), 2);

    Restart();
    EXPECT_EQ(Preferences::GetInt("FX"), 1);
    EXPECT_FALSE(Preferences::HasKey("Voice"));
}

TEST_F(PreferencesTest, WithoutOpenNothingIsWritten) {
    Preferences::SetString("LoginType", "Guest");
    Preferences::Save();
    Preferences::Close();
    EXPECT_EQ(Preferences::GetString("LoginType"), "Guest");
    // Even the data folder is missing, so neither Save nor Close touched the disk while no file
    // was bound.
    EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(PreferencesTest, OpeningAnotherFileSavesTheFirst) {
    Preferences::Open(file_);
    Preferences::SetInt("DashSensor", 1);
    // Switching files also replaces memory: other.json does not exist, so the store starts empty
    // and the key from the first file must be gone.
    Preferences::Open(folder_ / "other.json");
    EXPECT_FALSE(Preferences::HasKey("DashSensor"));

    Restart();
    EXPECT_EQ(Preferences::GetInt("DashSensor"), 1);
}

// Works in memory without a file. Each fallback differs from what a conversion would give: reading
// the int 1 as a float has to return 2.5 and not 1.0, and reading 0.5 as an int has to return 3
// and not 0.
TEST_F(PreferencesTest, OtherTypeGivesTheDefault) {
    Preferences::SetString("VoiceLanguage", "ko");
    Preferences::SetInt("LeftRightMode", 1);
    Preferences::SetFloat("BGM", 0.5f);

    EXPECT_EQ(Preferences::GetInt("VoiceLanguage", 7), 7);
    EXPECT_EQ(Preferences::GetFloat("VoiceLanguage", 1.5f), 1.5f);
    EXPECT_EQ(Preferences::GetString("LeftRightMode", "none"), "none");
    EXPECT_EQ(Preferences::GetFloat("LeftRightMode", 2.5f), 2.5f);
    EXPECT_EQ(Preferences::GetInt("BGM", 3), 3);
    EXPECT_EQ(Preferences::GetInt("Missing", 4), 4);
    EXPECT_EQ(Preferences::GetInt("Missing"), 0);

    // Setting another type replaces the value and its type.
    Preferences::SetInt("VoiceLanguage", 2);
    EXPECT_EQ(Preferences::GetInt("VoiceLanguage"), 2);
    EXPECT_EQ(Preferences::GetString("VoiceLanguage", "gone"), "gone");
}

TEST_F(PreferencesTest, DeletionsPersistAfterSave) {
    Preferences::Open(file_);
    Preferences::SetInt("BGM", 1);
    Preferences::SetInt("FX", 2);
    Preferences::SetInt("Voice", 3);
    Preferences::Save();
    Preferences::DeleteKey("BGM");
    // Deleting a key that was never set has no effect on the others.
    Preferences::DeleteKey("NeverSet");
    EXPECT_FALSE(Preferences::HasKey("BGM"));
    Preferences::Save();

    Restart();
    EXPECT_FALSE(Preferences::HasKey("BGM"));
    EXPECT_EQ(Preferences::GetInt("FX"), 2);
    // Clears memory only. The file still holds FX and Voice until the Save below, and without it
    // the second restart would bring both back.
    Preferences::DeleteAll();
    EXPECT_FALSE(Preferences::HasKey("FX"));
    Preferences::Save();

    Restart();
    EXPECT_FALSE(Preferences::HasKey("FX"));
    EXPECT_FALSE(Preferences::HasKey("Voice"));
}

// A first run is normal, so a missing file must neither log an error nor leave a .corrupt copy
// behind.
TEST_F(PreferencesTest, MissingFileIsAnEmptyStore) {
    LogCapture log;
    Preferences::Open(file_);
    EXPECT_FALSE(Preferences::HasKey("Quality"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_FALSE(fs::exists(file_.string() + ".corrupt"));
}

TEST_F(PreferencesTest, BadValuesAreRefusedAndKeepTheOldOne) {
    Preferences::Open(file_);
    Preferences::SetFloat("BGM", 0.5f);
    Preferences::SetString("ID", "abc");
    // Capturing starts after the valid values are set, so the count of 4 stands for one error per
    // refused call: NaN, infinity, a bad string value and a bad key. JSON has no form for the
    // first two, and the byte 0xff never occurs in UTF-8.
    LogCapture log;
    Preferences::SetFloat("BGM", std::numeric_limits<float>::quiet_NaN());
    Preferences::SetFloat("BGM", std::numeric_limits<float>::infinity());
    Preferences::SetString("ID", "bad \xff bytes");
    Preferences::SetInt("bad \xff key", 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 4);
    EXPECT_EQ(Preferences::GetFloat("BGM"), 0.5f);
    EXPECT_EQ(Preferences::GetString("ID"), "abc");
    EXPECT_FALSE(Preferences::HasKey("bad \xff key"));

    // The refused values must not spoil the save either: the old ones are written and come back.
    Preferences::Save();
    Restart();
    EXPECT_EQ(Preferences::GetFloat("BGM"), 0.5f);
    EXPECT_EQ(Preferences::GetString("ID"), "abc");
}

TEST_F(PreferencesTest, FailedSaveIsLoggedAndKeepsMemory) {
    // A regular file in place of the parent folder makes saving fail for every user, root
    // included, which removing permissions would not do.
    WriteBytes(root_ / "blocker", "a file where the folder should be");
    Preferences::Open(root_ / "blocker" / "preferences.json");
    Preferences::SetInt("Quality", 3);
    // Created after Open, so the error found below can only come from Save.
    LogCapture log;
    Preferences::Save();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "blocker"));
    EXPECT_EQ(Preferences::GetInt("Quality"), 3);
    EXPECT_EQ(ReadBytes(root_ / "blocker"), "a file where the folder should be");
}

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
// The bytes are a std::string because a case may contain a zero byte.
struct CorruptCase {
    const char* name;
    std::string bytes;
};

class PreferencesCorruptFileTest : public PreferencesTest,
                                   public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(PreferencesCorruptFileTest, IsMovedAsideAndTheStoreStartsEmpty) {
    const std::string bytes = GetParam().bytes;
    WriteBytes(file_, bytes);
    // Occupies the first backup name, which forces the store to choose the next free one,
    // .corrupt-2.
    WriteBytes(file_.string() + ".corrupt", "an older corrupt file");

    LogCapture log;
    Preferences::Open(file_);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, file_.string()));
    EXPECT_EQ(ReadBytes(file_.string() + ".corrupt"), "an older corrupt file") << "an older copy is never replaced";
    EXPECT_EQ(ReadBytes(file_.string() + ".corrupt-2"), bytes);
    EXPECT_FALSE(fs::exists(file_));
    // Reading is all or nothing. The Truncated case holds a complete Quality entry and the NoValue
    // case a complete BGM entry, yet neither may survive from a file that is bad elsewhere.
    EXPECT_FALSE(Preferences::HasKey("Quality"));
    EXPECT_FALSE(Preferences::HasKey("BGM"));

    Preferences::SetInt("Quality", 1);
    Preferences::Save();
    Restart();
    EXPECT_EQ(Preferences::GetInt("Quality"), 1);
    EXPECT_EQ(ReadBytes(file_.string() + ".corrupt-2"), bytes);
}

// Covers broken syntax, a wrong overall shape and wrong single entries. The range cases are valid
// JSON numbers that do not fit the type: 3000000000 is above INT_MAX (2147483647), and 1e300 fits
// a double but not a float, whose limit is about 3.4e38. Garbage passes its length explicitly
// because a zero byte would otherwise end the string.
INSTANTIATE_TEST_SUITE_P(
    PreferencesCorrupt, PreferencesCorruptFileTest,
    ::testing::Values(
        CorruptCase{"Garbage", std::string("\x00\xff", 2) + " not json at all"}, CorruptCase{"Empty", ""},
        CorruptCase{"Truncated", R"({"Quality": {"type": "int", "value": 2}, "BGM": {"type": "fl)"},
        CorruptCase{"Array", R"([{"type": "int", "value": 2}])"},
        CorruptCase{"EntryNotObject", R"({"Quality": 2})"},
        CorruptCase{"IntAsText", R"({"Quality": {"type": "int", "value": "high"}})"},
        CorruptCase{"IntTooBig", R"({"Quality": {"type": "int", "value": 3000000000}})"},
        CorruptCase{"IntWithFraction", R"({"Quality": {"type": "int", "value": 2.5}})"},
        CorruptCase{"FloatAsText", R"({"BGM": {"type": "float", "value": "loud"}})"},
        CorruptCase{"FloatTooBig", R"({"BGM": {"type": "float", "value": 1e300}})"},
        CorruptCase{"StringAsNumber", R"({"ID": {"type": "string", "value": 5}})"},
        CorruptCase{"UnknownType", R"({"BGM": {"type": "double", "value": 0.5}})"},
        CorruptCase{"NoValue", R"({"Quality": {"type": "int"}, "BGM": {"type": "float", "value": 1}})"}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.name); });

// The game may be killed while paused or in the background, so both save what is set.
TEST_F(PreferencesTest, PauseAndFocusLossSave) {
    struct Case {
        const char* what;
        std::function<void()> leave;
        std::function<void()> back;
    };
    const Case cases[] = {
        {"pause", [] { Application::SetPaused(true); }, [] { Application::SetPaused(false); }},
        {"focus loss", [] { Application::SetFocus(false); }, [] { Application::SetFocus(true); }},
    };
    for (const Case& c : cases) {
        // Removes what the previous case saved, so the file found below was written by this one.
        fs::remove_all(folder_);
        Preferences::ResetForTests();
        Preferences::Open(file_);
        Preferences::SetString("LoginType", c.what);
        c.leave();
        // Checked before coming back, because the save has to happen on leaving: a killed game
        // never returns.
        EXPECT_NE(ReadBytes(file_).find(c.what), std::string::npos) << c.what;
        // The application state is static too, so it is put back for the next case and for later
        // tests.
        c.back();
    }
}

// Whatever sits where the file should be, the game starts with no settings and can save again; the thing
// itself is kept aside.
TEST_F(PreferencesTest, WhatCannotBeReadIsMovedAsideNeverACrash) {
    // make puts the obstacle at the given path, and reason is text that the logged error has to
    // contain.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* reason;
        const char* keptInside = nullptr;  // a file inside the moved folder
        bool needsNonRoot = false;
    };
    // The pipe has no writer, so simply opening it for reading would block the test. The kind of
    // file has to be checked before that.
    const Case cases[] = {
        {"a folder",
         [](const fs::path& f) { WriteBytes(f / "inside.txt", "kept"); },
         "is a folder", "inside.txt"},
        {"a pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "not a regular file"},
        {"a link to nothing", [](const fs::path& f) { fs::create_symlink(f.parent_path() / "gone", f); },
         "cannot be opened"},
        {"a link to a folder",
         [](const fs::path& f) {
             fs::create_directories(f.parent_path() / "elsewhere");
             fs::create_symlink(f.parent_path() / "elsewhere", f);
         },
         "is a folder"},
        {"a file without read permission",
         [](const fs::path& f) {
             WriteBytes(f, R"({"Quality": {"type": "int", "value": 2}})");
             // Deleting a file needs rights on its folder, not on the file, so the cleanup still
             // works.
             fs::permissions(f, fs::perms::none);
         },
         "Permission denied", nullptr, true},
    };
    for (const Case& c : cases) {
        if (c.needsNonRoot && ::geteuid() == 0) continue;  // root reads it anyway
        fs::remove_all(folder_);
        // mkfifo and create_symlink do not create parent folders, so the folder has to exist
        // before make runs.
        fs::create_directories(folder_);
        c.make(file_);
        Preferences::ResetForTests();
        LogCapture log;
        Preferences::Open(file_);
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.what;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.reason)) << c.what;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "preferences.json.corrupt")) << c.what;
        // symlink_status looks at the link itself. A plain exists follows it, so a link to nothing
        // would count as gone here even if it had not been moved, and as missing under its new
        // name below.
        EXPECT_FALSE(fs::exists(fs::symlink_status(file_))) << c.what << " was moved aside";
        EXPECT_TRUE(fs::exists(fs::symlink_status(file_.string() + ".corrupt"))) << c.what;
        if (c.keptInside) {
            EXPECT_EQ(ReadBytes(fs::path(file_.string() + ".corrupt") / c.keptInside), "kept") << c.what;
        }
        EXPECT_FALSE(Preferences::HasKey("Quality")) << c.what;

        Preferences::SetInt("Quality", 4);
        Preferences::Close();
        Restart();
        EXPECT_EQ(Preferences::GetInt("Quality"), 4) << c.what << ": saving works again";
    }
}

// Each round writes a bad file and opens it, so the suffix moves on: none, then -2, then -3. No
// preferences.json is left in the listing because opening alone writes nothing.
TEST_F(PreferencesTest, EveryBadFileGetsItsOwnCopy) {
    for (const char* bytes : {"first {", "second [", "third ("}) {
        WriteBytes(file_, bytes);
        Restart();
    }
    EXPECT_EQ(FileNames(folder_), (std::vector<std::string>{"preferences.json.corrupt", "preferences.json.corrupt-2",
                                                             "preferences.json.corrupt-3"}));
    EXPECT_EQ(ReadBytes(file_.string() + ".corrupt"), "first {");
    EXPECT_EQ(ReadBytes(file_.string() + ".corrupt-2"), "second [");
    EXPECT_EQ(ReadBytes(file_.string() + ".corrupt-3"), "third (");
}

}  // namespace
}  // namespace engine
