// korvane-server as players use it, over loopback HTTP keep-alive: the real program (started as a child
// process on the shipped content) serves 8, 32 and 256 clients, each a signed-in player sending the mix
// combined read ×2, player-data write ×2, "GetCurrency", "PayCurrency" one request after another. Reports
// requests per second, latency percentiles, failures, and the server's peak resident memory.
//
// BM_KillUnderLoad is the durability run: six writers, the server killed with SIGKILL while writes are under
// way, restarted on the same database, every acknowledged write checked and the file's integrity checked;
// it reports acknowledged and lost writes.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/client/http_transport.h"
#include "backend/service/database.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
namespace fs = std::filesystem;

// Goes up two levels from this source file, so the path the compiler was given must still lead to
// the source tree at run time.
fs::path SourceFolder() {
    return fs::path(__FILE__).parent_path().parent_path();
}

// The server program in a child process; its log goes to /dev/null (the request log is still written).
class ServerProgram {
public:
    // Starts the server on port 0, which lets the system pick a free port, and learns the address
    // from the first line the server prints. Returning therefore means that the server has
    // announced itself.
    ServerProgram(const std::string& database, const std::string& content) {
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            close(out[0]);
            execl(KORVANE_SERVER_PROGRAM, "korvane-server", "--listen", "127.0.0.1:0", "--db",
                  database.c_str(), "--content", content.c_str(), static_cast<char*>(nullptr));
            // Reached only if the program could not be started. _exit leaves without running the
            // exit handlers and destructors the child copied from the bench; the parent then reads
            // an empty line and throws.
            _exit(127);
        }
        // The parent must give up its own write end; otherwise its read would not see the end of
        // the pipe if the child died before printing a line.
        close(out[1]);
        std::string line;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        const auto at = line.find("http://");
        if (at == std::string::npos) throw std::runtime_error("korvane-server did not start: " + line);
        url_ = line.substr(at);
    }
    ~ServerProgram() {
        // Kill leaves pid_ at -1, so this does nothing after a server has already been stopped by
        // hand.
        if (pid_ > 0) Kill(SIGTERM);
    }
    const std::string& Url() const { return url_; }
    // Peak resident memory in MiB (VmHWM).
    double PeakMiB() const {
        // The entry exists only while the process does, so this has to be asked before Kill;
        // afterwards the file can't be opened and the answer is 0.
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);) {
            // The kernel gives the figure in kB, so a line with 20480 becomes 20. stod stops at
            // the unit behind the number.
            if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
        }
        return 0;
    }
    // Waits until the process is gone, so that on return the database can be opened by someone
    // else. Call it once only: a pid of -1 would address every process the bench may signal.
    void Kill(int signal) {
        kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string url_;
};

// A folder holding the shipped backend content as "content", with account creation per address raised: the
// bench signs in hundreds of players from one address within seconds.
std::string BenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "korvane-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the pattern must be a string that
    // can be changed.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    // Works on a copy, so that the raised quota below never reaches the shipped settings.
    fs::copy(SourceFolder() / "content" / "backend", pattern + "/content", fs::copy_options::recursive);
    json settings = json::parse(std::ifstream(pattern + "/content/settings.json"));
    settings["Quotas"]["AccountsPerAddressPerMinute"] = 100000;
    // The stream closes at the end of this statement, so the settings are on disk before a server
    // is started on the folder.
    std::ofstream(pattern + "/content/settings.json") << settings.dump();
    return pattern;
}

// The same device text leads back to the same account, which is how the kill run finds its writers
// again after a restart. An answer without a ticket gives an empty text.
std::string SignIn(backend::HttpTransport& transport, const std::string& device) {
    const auto answer =
        transport.Send("SignInWithDeviceId", "", {{"DeviceId", device}, {"CreateAccount", true}});
    return answer.body["data"].value("SessionTicket", "");
}

// One player's turn of the mix; false when any answer was not a success.
bool MixStep(backend::HttpTransport& transport, const std::string& ticket, const std::string& playerId,
             int step, std::vector<double>& latenciesMs) {
    // Failed requests are timed too, so they show in the percentiles as well as in the failure
    // count. A server function can fail in an answer with status 200, hence the look for "Error"
    // in the data.
    const auto timed = [&](std::string_view operation, const json& request) {
        const auto start = Clock::now();
        const auto answer = transport.Send(operation, ticket, request);
        latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        return answer.status == 200 && !answer.body["data"].contains("Error");
    };
    const json read{{"PlayerId", playerId}, {"GetPlayerData", true}, {"GetCurrencies", true}};
    // Only 20 slots are used, so the player's data stops growing while the run goes on. Step 45,
    // for example, writes "45" to Slot5.
    const json write{{"Data", {{"Slot" + std::to_string(step % 20), std::to_string(step)}}}};
    // Each step gains one GD and later pays one, so the payment is covered and the balance doesn't
    // drift over a long run.
    const json gain{{"FunctionName", "GetCurrency"}, {"FunctionArgument", {{"Key", "GD"}, {"Num", 1}}}};
    const json pay{{"FunctionName", "PayCurrency"}, {"FunctionArgument", {{"Key", "GD"}, {"Num", 1}}}};
    bool ok = timed("ReadCombined", read);
    // The request stands before `&& ok` on purpose: the other way round, one failure would skip
    // the rest of the step and change the mix being measured.
    ok = timed("WritePlayerData", write) && ok;
    ok = timed("CallServerFunction", gain) && ok;
    ok = timed("ReadCombined", read) && ok;
    ok = timed("WritePlayerData", write) && ok;
    ok = timed("CallServerFunction", pay) && ok;
    return ok;
}

constexpr int kRequestsPerRun = 24'000;

// Connections that hold a server with a thread per connection: idle ones that never send, and ones that send
// a request's headers a byte at a time.
class SlowConnections {
public:
    SlowConnections(const std::string& url, int idle, int trickling) {
        const int port = std::stoi(url.substr(url.rfind(':') + 1));
        // The first `idle` sockets stay silent and the rest trickle: with 256 and 64, numbers 0 to
        // 255 are idle and 256 to 319 trickle. A socket that can't connect is closed and left out.
        for (int i = 0; i < idle + trickling; ++i) {
            const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(socket);
                continue;
            }
            (i < idle ? idle_ : trickling_).push_back(socket);
        }
        for (const int socket : trickling_)
            ::send(socket, "POST /api/ReadServerTime HTTP/1.1\r\n", 36, MSG_NOSIGNAL);
        // Started once both lists are complete, since the thread reads trickling_ without a lock.
        // MSG_NOSIGNAL matters here: the server may close a slow connection, and a plain send to
        // it could end the bench with SIGPIPE.
        trickler_ = std::thread([this] {
            while (running_) {
                for (const int socket : trickling_) ::send(socket, "X", 1, MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        });
    }
    ~SlowConnections() {
        // The thread has to be stopped and joined before the sockets close, or it could write to a
        // descriptor no longer its own. The join can take up to the 500 ms sleep.
        running_ = false;
        trickler_.join();
        for (const int socket : idle_) ::close(socket);
        for (const int socket : trickling_) ::close(socket);
    }

private:
    std::vector<int> idle_;
    std::vector<int> trickling_;
    std::atomic<bool> running_{true};
    std::thread trickler_;
};

void RunServerMix(benchmark::State& state, int clients, int idle, int trickling) {
    const std::string folder = BenchFolder();
    ServerProgram server(folder + "/bench.db", folder + "/content");
    std::optional<SlowConnections> slow;
    // Opened before the sign-ins, so the players have to get in while the slow connections are
    // already there.
    if (idle + trickling > 0) slow.emplace(server.Url(), idle, trickling);
    std::vector<std::string> tickets(clients);
    std::vector<std::string> players(clients);
    {
        // Players sign in before the timed loop, so creating accounts counts in neither the
        // latencies nor the request rate.
        for (int i = 0; i < clients; ++i) {
            backend::HttpTransport transport(server.Url());
            const auto answer =
                transport.Send("SignInWithDeviceId", "",
                               {{"DeviceId", "bench-" + std::to_string(i)}, {"CreateAccount", true}});
            tickets[i] = answer.body["data"].value("SessionTicket", "");
            players[i] = answer.body["data"].value("PlayerId", "");
        }
    }
    std::vector<double> latencies;
    std::atomic<int> failures{0};
    std::atomic<int> playersAnswered{0};
    double seconds = 0;
    for (auto _ : state) {
        // Shares the requests out at six a step: 8 clients take 500 steps each, 32 take 125 and
        // 256 take 15. The division rounds down, so 256 clients send 23,040 requests rather than
        // 24,000.
        const int stepsEach = std::max(1, kRequestsPerRun / 6 / clients);
        std::vector<std::vector<double>> perClient(clients);
        std::vector<std::thread> threads;
        const auto begin = Clock::now();
        for (int i = 0; i < clients; ++i) {
            // Copies i, as the loop changes it while threads start. Each thread has its own
            // transport and writes to its own latency list, so only the two counters need to be
            // atomic.
            threads.emplace_back([&, i] {
                backend::HttpTransport transport(server.Url());
                bool allOk = true;
                for (int step = 0; step < stepsEach; ++step) {
                    if (!MixStep(transport, tickets[i], players[i], step, perClient[i])) {
                        // Counts steps rather than requests: a step with three failed answers adds
                        // one.
                        ++failures;
                        allOk = false;
                    }
                }
                if (allOk) ++playersAnswered;
            });
        }
        // The lists in perClient may be read only after every thread has ended.
        for (auto& thread : threads) thread.join();
        seconds += std::chrono::duration<double>(Clock::now() - begin).count();
        for (auto& own : perClient) latencies.insert(latencies.end(), own.begin(), own.end());
    }
    std::sort(latencies.begin(), latencies.end());
    // Needs the sorted list and rounds the position down: with 72,000 latencies, p99 is the one at
    // index 71,279. An empty list gives 0.
    const auto percentile = [&](double p) {
        return latencies.empty() ? 0.0 : latencies[static_cast<size_t>(p * (latencies.size() - 1))];
    };
    state.counters["clients"] = clients;
    state.counters["requests_per_second"] = static_cast<double>(latencies.size()) / seconds;
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["failures"] = failures.load();
    // An average over the iterations; it equals the number of clients when nobody had a failure.
    state.counters["clients_all_answered"] = playersAnswered.load() / static_cast<double>(state.iterations());
    state.counters["server_peak_MiB"] = server.PeakMiB();
    state.counters["slow_connections"] = idle + trickling;
    state.SetItemsProcessed(static_cast<int64_t>(latencies.size()));
    // The slow connections end before the server is stopped, and the folder goes last because the
    // server still has its database open until then.
    slow.reset();
    server.Kill(SIGTERM);
    fs::remove_all(folder);
}

void BM_ServerMix(benchmark::State& state) {
    RunServerMix(state, static_cast<int>(state.range(0)), 0, 0);
}
BENCHMARK(BM_ServerMix)
    ->Arg(8)
    ->Arg(32)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The 32-client mix while 256 idle and 64 trickling connections stay open (each would hold a worker of a
// server with a thread per connection).
void BM_ServerMixBesideSlowConnections(benchmark::State& state) {
    RunServerMix(state, 32, 256, 64);
}
BENCHMARK(BM_ServerMixBesideSlowConnections)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_KillUnderLoad(benchmark::State& state) {
    constexpr int kWriters = 6;
    constexpr int kKills = 8;
    const std::string folder = BenchFolder();
    // One database serves all eight rounds, so each restart also carries what the earlier kills
    // left behind.
    const std::string database = folder + "/durable.db";
    const std::string content = folder + "/content";
    int64_t acknowledgedTotal = 0;
    int64_t lostTotal = 0;
    int integrityFailures = 0;
    for (auto _ : state) {
        for (int kill = 0; kill < kKills; ++kill) {
            // Writes confirmed in this round, one list for each writer, so the threads share none
            // of them.
            std::vector<std::vector<std::string>> acknowledged(kWriters);
            std::vector<std::string> tickets(kWriters);
            {
                ServerProgram server(database, content);
                for (int w = 0; w < kWriters; ++w) {
                    backend::HttpTransport transport(server.Url());
                    tickets[w] = SignIn(transport, "writer-" + std::to_string(w));
                }
                std::atomic<bool> writing{true};
                std::vector<std::thread> writers;
                for (int w = 0; w < kWriters; ++w) {
                    writers.emplace_back([&, w] {
                        backend::HttpTransport transport(server.Url(), {1000, 5000});
                        for (int i = 0; writing; ++i) {
                            // The round number keeps the keys of different rounds apart. Within a
                            // round 250 keys are written over and over: in round 0, write 260
                            // replaces the "10" in K0_10 with "260".
                            const std::string key =
                                "K" + std::to_string(kill) + "_" + std::to_string(i % 250);
                            const std::string value = std::to_string(i);
                            const auto answer =
                                transport.Send("WritePlayerData", tickets[w], {{"Data", {{key, value}}}});
                            // A write without a success answer is not recorded: the server made no
                            // promise about it, so it may be there or not after the restart.
                            if (answer.status != 200) break;
                            acknowledged[w].push_back(key + "=" + value);
                        }
                    });
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                // The kill comes before the writers are told to stop, so that it lands while
                // requests are still on their way.
                server.Kill(SIGKILL);
                writing = false;
                for (auto& writer : writers) writer.join();
            }
            ServerProgram restarted(database, content);
            for (int w = 0; w < kWriters; ++w) {
                backend::HttpTransport transport(restarted.Url());
                // Signs in again for a new ticket and, by the same device name, gets the account
                // the writer used before the kill.
                const std::string ticket = SignIn(transport, "writer-" + std::to_string(w));
                const auto answer = transport.Send("ReadCombined", ticket, {{"GetPlayerData", true}});
                const json data = answer.body["data"].value("PlayerData", json::object());
                // Each key holds its last acknowledged value, or a later one whose answer the kill cut off.
                std::map<std::string, long long> last;
                // Entries are in the order they were confirmed, so a later one for the same key
                // replaces the earlier and the map ends with the value that must have survived.
                for (const auto& entry : acknowledged[w]) {
                    const auto eq = entry.find('=');
                    last[entry.substr(0, eq)] = std::stoll(entry.substr(eq + 1));
                }
                acknowledgedTotal += static_cast<int64_t>(acknowledged[w].size());
                for (const auto& [key, value] : last) {
                    const std::string stored = data.value(key, "");
                    // Compares numbers, as text would put "1000" before "260". With 260 confirmed,
                    // a stored 510 is fine, while 10 or no value counts as lost. It counts keys,
                    // whereas the acknowledged total counts writes.
                    if (stored.empty() || std::stoll(stored) < value) ++lostTotal;
                }
            }
            // The server is stopped first, so that the check below has the database to itself.
            restarted.Kill(SIGTERM);
            backend::Connection raw(database);
            auto check = raw.Query("PRAGMA integrity_check");
            // SQLite answers with the single row "ok" for a sound file; anything else, or no row
            // at all, counts as a failure.
            integrityFailures += !check.Step() || check.Text(0) != "ok";
        }
    }
    state.counters["kills"] = kKills;
    state.counters["acknowledged_writes"] = static_cast<double>(acknowledgedTotal);
    state.counters["acknowledged_lost"] = static_cast<double>(lostTotal);
    state.counters["integrity_check_failures"] = integrityFailures;
    fs::remove_all(folder);
}
// A single iteration already holds all eight kills and restarts.
BENCHMARK(BM_KillUnderLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
