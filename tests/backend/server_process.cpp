/*
 * Forks a child that runs the server's main with its standard output on a pipe, and lets the
 * parent read that pipe, signal the child and collect its exit code. The constructor blocks until
 * the child's first line arrives, because the URL, and from it the port, is cut out of that line.
 * Signal and Wait both reap the child and reset the pid, so use one of them, once; the destructor
 * then has nothing left to kill.
 */
#include "server_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "backend/server/server_main.h"

namespace backend::testing {

ServerProcess::ServerProcess(std::vector<std::string> arguments) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    // The child inherits a copy of unwritten stdio buffers and would print that text a second
    // time.
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        close(out[0]);
        dup2(out[1], STDOUT_FILENO);
        arguments.insert(arguments.begin(), "korvane-server");
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int code = RunServerMain(static_cast<int>(arguments.size()), argv.data());
        std::fflush(nullptr);
        // Leaves without running the exit handlers and static destructors copied from the test
        // program, which is why the output is flushed by hand first.
        _exit(code);
    }
    // While the parent held this end open, a read would not see end of file after the child had
    // died.
    close(out[1]);
    output_ = out[0];
    const std::string line = ReadLine();
    const auto at = line.find("listening on ");
    if (at != std::string::npos) url_ = line.substr(at + std::strlen("listening on "));
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) Signal(SIGKILL);
    close(output_);
}

int ServerProcess::Port() const {
    const auto colon = url_.rfind(':');
    return colon == std::string::npos ? 0 : std::stoi(url_.substr(colon + 1));
}

int ServerProcess::Signal(int signal) {
    kill(pid_, signal);
    return Wait();
}

int ServerProcess::Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ServerProcess::ReadLine() {
    std::string line;
    char c = 0;
    // The 30 seconds apply to each byte, not to the line. A timeout or end of file returns
    // whatever has been read so far.
    pollfd ready{output_, POLLIN, 0};
    while (poll(&ready, 1, 30'000) > 0 && read(output_, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

}  // namespace backend::testing
