#pragma once
// The korvane-server program:
//   korvane-server --listen HOST:PORT [--db FILE] [--content DIR] [--patch-dir DIR] [--threads N]
//   [--allow-custom-id]
// PORT 0 picks a free port. The program prints "korvane-server listening on http://HOST:PORT" once it serves,
// and stops cleanly on SIGINT or SIGTERM. The platform sign-in secret comes from the environment variable
// KORVANE_PLATFORM_SECRET (a desktop default otherwise).
namespace backend {

int RunServerMain(int argc, char** argv);

}  // namespace backend
