#include "support/virtual_display.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace korvane_test {

VirtualDisplay::VirtualDisplay() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        error_ = std::string("no pipe: ") + std::strerror(errno);
        return;
    }
    server_ = fork();
    if (server_ < 0) {
        error_ = std::string("cannot fork: ") + std::strerror(errno);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return;
    }
    if (server_ == 0) {
        // The server writes the display number it took to the pipe once it accepts clients.
        close(pipeEnds[0]);
        const std::string fd = std::to_string(pipeEnds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               "-noreset", "+extension", "GLX", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    // A loaded machine may take a while to start the server.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{pipeEnds[0], POLLIN, 0};
        if (poll(&ready, 1, 500) <= 0) continue;
        char c;
        const ssize_t got = read(pipeEnds[0], &c, 1);
        if (got <= 0 || c == '\n') break;
        number.push_back(c);
    }
    close(pipeEnds[0]);
    if (number.empty()) {
        int status = 0;
        const bool ended = waitpid(server_, &status, WNOHANG) == server_;
        error_ = ended && WIFEXITED(status) && WEXITSTATUS(status) == 127
                     ? "Xvfb is not installed (scripts/setup installs it)"
                     : "Xvfb did not start";
        if (!ended) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
        server_ = -1;
        return;
    }
    display_ = ":" + number;
    if (const char* previous = std::getenv("DISPLAY")) {
        hadDisplay_ = true;
        previousDisplay_ = previous;
    }
    setenv("DISPLAY", display_.c_str(), 1);
    // Mesa draws in software on the virtual display, on the calling thread: a test's small pictures
    // need no drawing threads, and the leak checker's scan at the end of a sanitizer run trips over them.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("LP_NUM_THREADS", "0", 1);
}

VirtualDisplay::~VirtualDisplay() {
    if (server_ > 0) {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
    if (hadDisplay_)
        setenv("DISPLAY", previousDisplay_.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

}  // namespace korvane_test
