#pragma once
// The korvane-server program:
//   korvane-server --listen HOST:PORT [--db FILE] [--content DIR] [--patch-dir DIR] [--threads N]
//   [--allow-custom-id]
// PORT 0 picks a free port. The program prints "korvane-server listening on http://HOST:PORT" once it serves,
// and stops cleanly on SIGINT or SIGTERM. The platform sign-in secret comes from the environment variable
// KORVANE_PLATFORM_SECRET, or else from the file "platform_secret" beside the database, made with a random
// secret on the first start (readable by its owner only); the log says which.
namespace backend {

int RunServerMain(int argc, char** argv);

}  // namespace backend
