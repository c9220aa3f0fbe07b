#pragma once
#include "app/launch_options.h"

namespace korvane {

// Starts the engine, loads the start scene and runs frames until the game quits (or the frame count is
// reached). Returns the process exit code.
int RunGame(const LaunchOptions& options);

}  // namespace korvane
