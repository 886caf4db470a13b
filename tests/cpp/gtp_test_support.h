// Helpers of the engine client tests: a fixture that finds leaked children, threads
// and descriptors, and the scripted fake engine.
#pragma once

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gtp/client.h"

namespace quovel::testing {

inline int count_entries(const char* directory) {
    int count = 0;
    if (DIR* dir = opendir(directory)) {
        while (const dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
        closedir(dir);
    }
    return count;
}

// After every test: no child process left (running or a zombie), and as many threads
// and open descriptors as before it.
class GtpLeakCheck : public ::testing::Test {
protected:
    void SetUp() override {
        threads_ = count_entries("/proc/self/task");
        fds_ = count_entries("/proc/self/fd");
    }
    void TearDown() override {
        siginfo_t info{};
        EXPECT_EQ(waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT), -1) << "a child process is left";
        // A joined thread leaves the task list a moment after the join returns.
        for (int i = 0; i < 100 && count_entries("/proc/self/task") != threads_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(count_entries("/proc/self/task"), threads_) << "a thread is left";
        EXPECT_EQ(count_entries("/proc/self/fd"), fds_) << "a descriptor is left open";
    }

private:
    int threads_ = 0;
    int fds_ = 0;
};

// "ok:TEXT" for a success, else the error's display text.
inline std::string outcome(const GtpResult<std::string>& result) {
    return result ? "ok:" + result.value() : to_string(result.error());
}

inline GtpClient start_fake(std::vector<std::string> script) {
    GtpResult<GtpClient> client = GtpClient::create(FAKE_GTP_ENGINE, std::move(script));
    if (!client) ADD_FAILURE() << to_string(client.error());
    return std::move(client).value();
}

// The fake engine's command line as an error report shows it.
inline std::string fake_command_line(const std::vector<std::string>& script) {
    std::string line = quote_command_part(FAKE_GTP_ENGINE);
    for (const std::string& step : script) line += ' ' + quote_command_part(step);
    return line;
}

// A file for the fake engine's log of what it read, removed with the value.
class TempLog {
public:
    TempLog() {
        static int counter = 0;
        path_ = ::testing::TempDir() + "gtp_log_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
        std::remove(path_.c_str());
    }
    ~TempLog() { std::remove(path_.c_str()); }
    std::string step() const { return "log=" + path_; }
    std::string contents() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string path_;
};

}  // namespace quovel::testing
