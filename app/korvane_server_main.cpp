// korvane-server: the game's backend service over HTTP, with an optional patch folder.
#include "backend/server/server_main.h"

int main(int argc, char** argv) {
    return backend::RunServerMain(argc, argv);
}
