#pragma once
// korvane-server as a program for tests: run in a forked child exactly as its main runs it; the parent reads
// its "listening on" line to learn the address. A child still running at the end is killed.
#include <sys/types.h>

#include <string>
#include <vector>

namespace backend::testing {

class ServerProcess {
public:
    // `arguments` without the program name.
    explicit ServerProcess(std::vector<std::string> arguments);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Empty when the program did not start serving.
    const std::string& Url() const { return url_; }
    int Port() const;
    pid_t Pid() const { return pid_; }
    // Sends the signal and returns the exit code (-1 when killed by the signal).
    int Signal(int signal);
    int Wait();

private:
    std::string ReadLine();

    pid_t pid_ = -1;
    int output_ = -1;
    std::string url_;
};

}  // namespace backend::testing
