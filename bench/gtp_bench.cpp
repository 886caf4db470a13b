// Prints the cost of one GTP round trip ("name") to GNU Go through the client, beside
// a bare round trip of the same bytes over plain pipes to a second GNU Go measured in
// the same run, and their ratio.
//
// usage: gtp_bench [round trips per round, default 2000] [rounds, default 7]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gtp/client.h"

using namespace quovel;
using Clock = std::chrono::steady_clock;

namespace {

const std::vector<std::string> gnugo_args = {"--mode", "gtp"};

// The module's waits check for signals, so the client is timed on that path.
void no_signal(void*) {}
constexpr WaitHooks checking_signals{nullptr, nullptr, nullptr, no_signal};

// GNU Go on two plain pipes: the request written with one write, the answer read
// until its closing blank line.
class BarePipe {
public:
    BarePipe() {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) std::abort();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> argv = {const_cast<char*>("gnugo")};
        for (const std::string& arg : gnugo_args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "gnugo", &actions, nullptr, argv.data(), environ) != 0) {
            std::fprintf(stderr, "gtp_bench: gnugo not found on the PATH\n");
            std::exit(1);
        }
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ~BarePipe() {
        close(input_);
        close(output_);
        waitpid(pid_, nullptr, 0);
    }

    void round_trip(const std::string& request) {
        if (write(input_, request.data(), request.size()) != ssize_t(request.size())) std::abort();
        std::size_t seen = 0;
        answer_.clear();
        for (;;) {
            char buffer[8192];
            const ssize_t count = read(output_, buffer, sizeof buffer);
            if (count <= 0) std::abort();
            answer_.append(buffer, std::size_t(count));
            if (answer_.find("\n\n", seen > 0 ? seen - 1 : 0) != std::string::npos) return;
            seen = answer_.size();
        }
    }

private:
    pid_t pid_ = 0;
    int input_ = -1, output_ = -1;
    std::string answer_;
};

}  // namespace

int main(int argc, char** argv) {
    const int per_round = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    signal(SIGPIPE, SIG_IGN);  // as in the Python interpreter

    GtpResult<GtpClient> started = GtpClient::create("gnugo", gnugo_args);
    if (!started) {
        std::fprintf(stderr, "gtp_bench: %s\n", to_string(started.error()).c_str());
        return 1;
    }
    GtpClient& client = started.value();
    BarePipe bare;
    uint32_t bare_id = 1;

    // The two round trips alternate one by one, so both meet the same load.
    std::vector<double> client_us, bare_us;
    for (int round = -1; round < rounds; ++round) {  // round -1 warms both up
        Clock::duration client_time{}, bare_time{};
        for (int i = 0; i < per_round; ++i) {
            auto start = Clock::now();
            if (!client.send_command("name", {}, checking_signals)) std::abort();
            const auto middle = Clock::now();
            bare.round_trip(std::to_string(bare_id++) + " name\n");
            client_time += middle - start;
            bare_time += Clock::now() - middle;
        }
        if (round >= 0) {
            client_us.push_back(std::chrono::duration<double>(client_time).count() / per_round * 1e6);
            bare_us.push_back(std::chrono::duration<double>(bare_time).count() / per_round * 1e6);
        }
    }
    std::sort(client_us.begin(), client_us.end());
    std::sort(bare_us.begin(), bare_us.end());
    const double client_median = client_us[client_us.size() / 2];
    const double bare_median = bare_us[bare_us.size() / 2];
    std::printf("GTP round trip (name) to GNU Go, median of %d rounds of %d:\n", rounds, per_round);
    std::printf("  client     %7.2f us\n", client_median);
    std::printf("  bare pipe  %7.2f us\n", bare_median);
    std::printf("  ratio      %7.2fx (goal at most 1.1x)\n", client_median / bare_median);
    return 0;
}
