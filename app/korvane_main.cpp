/*
 * Turns the command line into launch options and runs the game with them; the process exits with 0
 * after help, 2 for bad arguments, otherwise with RunGame's code.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/launch_options.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    bool help = false;
    auto options = korvane::ParseLaunchOptions(args, error, help);
    if (help) {
        std::fputs(korvane::LaunchUsage().c_str(), stdout);
        return 0;
    }
    if (!options) {
        std::fprintf(stderr, "korvane: %s\n%s", error.c_str(), korvane::LaunchUsage().c_str());
        return 2;
    }
    return korvane::RunGame(*options);
}
