#pragma once
// Settings kept on the device between runs (sound volumes, quality, login kind, alarms...), one store for
// the whole process.
//
// Set* changes memory only; Save() and Close() write the file. Writes go to a temporary file in the same
// folder that is synced and then renamed over the old one, so a crash leaves either the old or the new
// file, never half of one. Each key holds one type; reading it as another type gives the default.
//
// The file is a JSON object of key -> {"type": "int" | "float" | "string", "value": ...}, e.g.
//   {"BGM": {"type": "float", "value": 0.75}, "LoginType": {"type": "string", "value": "Guest"}}
// A float is written with enough digits to read back as the very same float.
// A file that cannot be read this way (broken JSON, a folder, no permission, ...) is logged as an error,
// moved aside to "<file>.corrupt" ("<file>.corrupt-2", "-3", ... when older copies are there, which stay)
// so nothing is lost, and the store starts empty. A missing file is just an empty store.
#include <filesystem>
#include <string>

namespace engine {

class Preferences {
public:
    // Binds the store to this file and replaces memory with its contents. A store already bound to a
    // file is closed (saved) first. Before the first Open the store lives in memory only.
    static void Open(const std::filesystem::path& file);
    // Saves and unbinds; the values stay in memory.
    static void Close();
    // Writes the file now; does nothing while no file is bound. Failures are logged.
    static void Save();

    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);  // NaN and infinities are refused
    static void SetString(const std::string& key, const std::string& value);

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static std::string GetString(const std::string& key, std::string defaultValue = "");

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Clears memory and unbinds without saving.
    static void ResetForTests();
};

}  // namespace engine
