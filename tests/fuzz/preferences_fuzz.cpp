// The preferences file as the game finds it on the device: any bytes. A file that cannot be read is moved
// aside whole and nothing is lost; what the store writes back reads again without a loss and writes the
// very same text.
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/preferences.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) korvane_fuzz::Fail("cannot write " + file.string());
}

// The copies moved aside in the folder.
int AsideCount(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".corrupt") != std::string::npos) ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    korvane_fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path folder = korvane_fuzz::ScratchFolder() / "preferences";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "prefs.json";
    const std::string_view bytes = korvane_fuzz::AsText(data, size);
    WriteAll(file, bytes);

    engine::Preferences::ResetForTests();
    engine::Preferences::Open(file);
    if (AsideCount(folder) == 1) {
        if (ReadAll(folder / "prefs.json.corrupt") != bytes) korvane_fuzz::Fail("the copy moved aside differs");
    } else if (AsideCount(folder) != 0 || ReadAll(file) != bytes) {
        korvane_fuzz::Fail("a file read without complaint was changed by reading it");
    }

    engine::Preferences::Close();
    const std::string saved = ReadAll(file);
    engine::Preferences::ResetForTests();
    engine::Preferences::Open(file);
    engine::Preferences::Close();
    if (AsideCount(folder) > 1) korvane_fuzz::Fail("the store could not read back what it wrote:\n" + saved);
    if (ReadAll(file) != saved) korvane_fuzz::Fail("what the store wrote changed on the way back:\n" + saved);
    engine::Preferences::ResetForTests();
    return 0;
}
