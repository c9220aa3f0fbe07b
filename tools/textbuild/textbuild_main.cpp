// The text table builder, run by the build after the bundler: turns the readable sources in
// content/text/ into the text table records (game/text/text_sources.h), writes them to the output
// folder and copies them into the built-in resources next to the game.
//
//     textbuild --source content/text --out build/text --resources build/app/resources
//
// Writes <out>/Datas/<table>.json and <resources>/Datas/<table>.json for UI_Text, UI_Option_Text,
// UI_Pilot_Text, UI_Item_Text, UI_Skill_Text and UI_Filtering; files whose bytes are unchanged are
// left alone. A malformed source fails the build, naming the file and line.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/bundle_builder.h"
#include "game/text/text_sources.h"

namespace {

constexpr const char* kUsage = "usage: textbuild --source DIR --out DIR --resources DIR\n";

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path source, out, resources;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "textbuild: %s needs a value\n%s", arg.c_str(), kUsage);
            return 2;
        }
        std::string value = argv[++i];
        if (arg == "--source")
            source = value;
        else if (arg == "--out")
            out = value;
        else if (arg == "--resources")
            resources = value;
        else {
            std::fprintf(stderr, "textbuild: unknown option '%s'\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    if (source.empty() || out.empty() || resources.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    std::map<std::string, nlohmann::ordered_json> assets;
    std::vector<std::string> errors;
    if (!Infos::BuildTextAssets(source, assets, errors)) {
        for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        std::fprintf(stderr, "textbuild: %zu problem%s in %s\n", errors.size(), errors.size() == 1 ? "" : "s",
                     source.c_str());
        return 1;
    }
    for (const auto& [name, record] : assets) {
        const std::string bytes = record.dump(1) + "\n";
        for (const fs::path& folder : {out, resources}) {
            const fs::path file = folder / "Datas" / (name + ".json");
            if (!engine::WriteFileIfChanged(file, bytes)) {
                std::fprintf(stderr, "textbuild: cannot write %s\n", file.c_str());
                return 1;
            }
        }
    }
    return 0;
}
