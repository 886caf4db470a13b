/*
 * Tests GtpClient against a scripted fake engine started as a child process, with script steps
 * such as read, out=, echo, exit=, signal=, sleep= and hang, plus one run against a real engine
 * found on the PATH. The cases cover request text and ids, answer parsing, and the out-of-step
 * state after an exchange is broken off. They also cover size limits, how a dead engine is
 * reported with its status and standard error, signal dispositions around the child, and wait
 * hooks that release and retake a lock and check for signals. Deadlines, bounded shutdown and a
 * forked copy of the client are covered last. Every test runs under the GtpLeakCheck fixture.
 */
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gtp/child_process.h"
#include "gtp/client.h"
#include "gtp_test_support.h"

using namespace quovel;
using namespace quovel::testing;
using Clock = std::chrono::steady_clock;

namespace {

class GtpClientTest : public GtpLeakCheck {};

// Uses the steady clock, so the timing bounds do not shift if the wall clock is changed.
double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A descriptor without close-on-exec, as a harness's socket or pipe would be.
class InheritableDescriptor {
public:
    // The lowest free number from `minimum` on.
    explicit InheritableDescriptor(int minimum) {
        // F_DUPFD returns the lowest free descriptor at or above minimum without close-on-exec.
        // The /dev/null original is then closed, so only the inheritable copy stays open.
        const int opened = open("/dev/null", O_RDONLY);
        fd_ = fcntl(opened, F_DUPFD, minimum);
        close(opened);
    }
    ~InheritableDescriptor() { close(fd_); }
    InheritableDescriptor(const InheritableDescriptor&) = delete;
    InheritableDescriptor& operator=(const InheritableDescriptor&) = delete;

    // True only when fcntl succeeds and close-on-exec is clear.
    bool inheritable() const {
        const int flags = fcntl(fd_, F_GETFD);
        return flags >= 0 && (flags & FD_CLOEXEC) == 0;
    }

private:
    int fd_;
};

}  // namespace

// The log step makes the fake record each request line. Ids start at 1, komi 7.0 goes out as "7",
// and leaving the scope sends quit as request 6.
TEST_F(GtpClientTest, RequestBytes) {
    TempLog log;
    {
        GtpClient client = start_fake({log.step(), "echo"});
        EXPECT_EQ(outcome(client.send_command("name", {})), "ok:name");
        EXPECT_EQ(outcome(client.send_command("version", {})), "ok:version");
        EXPECT_EQ(outcome(client.send_command("play", {"black", "D4"})), "ok:play black D4");
        EXPECT_TRUE(client.komi(7.5f));
        EXPECT_TRUE(client.komi(7.0f));
    }
    EXPECT_EQ(log.contents(), "1 name\n2 version\n3 play black D4\n4 komi 7.5\n5 komi 7\n6 quit\n");
}

TEST_F(GtpClientTest, AnswerForms) {
    struct Case {
        std::string answer;  // what the engine writes for request 1
        std::string expected;
        bool in_step;  // the next command is exchanged normally
    };
    const std::string out_of_step =
        "GTP protocol error: engine is out of step after an exchange that was broken off; it must be shut down";
    // Ids are optional, blank lines before the answer and carriage returns are skipped, and
    // continuation lines are kept. 4294967295, the largest 32-bit unsigned value, is read as an
    // id, while 99999999999 is left as answer text. Text not starting with '=' or '?' is an error,
    // but the client stays in step.
    const Case cases[] = {
        {"=1 D4\n\n", "ok:D4", true},
        {"=1\n\n", "ok:", true},
        {"=D4\n\n", "ok:D4", true},
        {"?1 illegal move\n\n", "GTP engine error: illegal move", true},
        {"?\n\n", "GTP engine error: ", true},
        {"\n   \n=1 ok\n\n", "ok:ok", true},
        {"=1 ok\r\n\r\n", "ok:ok", true},
        {"=1 first\n  second\n\t\n", "ok:first\n  second", true},
        {"= 7.5\n\n", "ok:7.5", true},
        {"=99999999999 x\n\n", "ok:99999999999 x", true},
        {"=1 caf\xC3\xA9\xE2\x80\x83\n\n", "ok:caf\u00e9", true},
        {"loading...\n=1 ok\n\n", "GTP protocol error: response must start with '=' or '?': loading...\n=1 ok", true},
        // An answer to some other request: what follows cannot be trusted.
        {"=7 ok\n\n", "GTP protocol error: answer id 7 does not match request id 1", false},
        {"?4294967295 no\n\n", "GTP protocol error: answer id 4294967295 does not match request id 1", false},
        {"=1 \xFF\n\n", "GTP I/O error: stream did not contain valid UTF-8", false},
        {"=1 \xC3\n\n", "GTP I/O error: stream did not contain valid UTF-8", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        GtpClient client = start_fake({"read", "out=" + c.answer, "echo"});
        EXPECT_EQ(outcome(client.send_command("genmove", {"black"})), c.expected);
        // After a mismatched id or invalid UTF-8, every later command fails with the out-of-step
        // error without being sent.
        EXPECT_EQ(client.out_of_step(), !c.in_step);
        EXPECT_EQ(outcome(client.send_command("name", {})), c.in_step ? "ok:name" : out_of_step);
    }
}

TEST_F(GtpClientTest, RefusedRequestSendsNothing) {
    TempLog log;
    {
        GtpClient client = start_fake({log.step(), "echo"});
        // Refused commands are checked before anything is written, so they use no id: the next
        // "name" goes out as 1. Arguments count from 1, so "D4\r" is argument 2.
        EXPECT_EQ(outcome(client.send_command("name\n2 quit", {})),
                  "GTP protocol error: refusing to send control character 0x0A in the command name");
        EXPECT_EQ(outcome(client.send_command("play", {"black", "D4\r"})),
                  "GTP protocol error: refusing to send control character 0x0D in argument 2");
        EXPECT_EQ(outcome(client.send_command("", {})), "GTP protocol error: refusing to send an empty command name");
        EXPECT_EQ(outcome(client.send_command("#name", {})),
                  "GTP protocol error: refusing to send '#' in the command name");
        EXPECT_FALSE(client.out_of_step());
        EXPECT_EQ(outcome(client.send_command("name", {})), "ok:name");
    }
    EXPECT_EQ(log.contents(), "1 name\n2 quit\n");
}

TEST_F(GtpClientTest, OversizedAnswers) {
    const std::string mib = std::to_string(GTP_MAX_ANSWER_SIZE);
    struct Case {
        std::vector<std::string> script;
        std::string expected;
    };
    // The first case sends one line above the limit; the second sends limit / 1024 lines of 1023
    // bytes plus a line feed, so the lines alone reach the limit and "=1 " pushes the answer past
    // it. Either way the rest stays unread and the client is out of step.
    const Case cases[] = {
        {{"read", "out==1 ", "outrepeat=" + mib + ":x", "out=\\n\\n", "echo"},
         "GTP protocol error: answer line longer than " + mib + " bytes"},
        {{"read", "out==1 ", "outrepeat=" + std::to_string(GTP_MAX_ANSWER_SIZE / 1024) + ":" + std::string(1023, 'y') +
                                  "\\n",
          "out=\\n", "echo"},
         "GTP protocol error: answer longer than " + mib + " bytes"},
    };
    for (const Case& c : cases) {
        GtpClient client = start_fake(c.script);
        EXPECT_EQ(outcome(client.send_command("name", {})), c.expected);
        EXPECT_TRUE(client.out_of_step());
    }
}

TEST_F(GtpClientTest, LongestAnswerIsTaken) {
    // A line of exactly the limit, its line feed aside.
    const std::string body = std::to_string(GTP_MAX_ANSWER_SIZE - 3);
    // "=1 " plus limit minus 3 bytes makes a line of exactly the limit, which is accepted, and the
    // answer keeps limit minus 3 bytes.
    GtpClient client = start_fake({"read", "out==1 ", "outrepeat=" + body + ":z", "out=\\n\\n", "echo"});
    const GtpResult<std::string> answer = client.send_command("name", {});
    ASSERT_TRUE(answer) << to_string(answer.error());
    EXPECT_EQ(answer.value().size(), GTP_MAX_ANSWER_SIZE - 3);
}

TEST_F(GtpClientTest, EngineGone) {
    // 20001 bytes are 10000 two-byte characters plus "z". The expected tail holds one replacement
    // character, 8191 characters and z, matching a kept tail of 16384 bytes whose first byte is
    // the second half of a character.
    const std::string tail = "\uFFFD" + [] {
        std::string s;
        for (int i = 0; i < 8191; ++i) s += "\u00e9";
        return s;
    }() + "z";
    struct Case {
        std::vector<std::string> script;
        std::string status;
        std::string stderr_part;
    };
    const Case cases[] = {
        {{"read", "exit=3"}, "exit status: 3", ", stderr <empty>"},
        {{"read", "signal=15"}, "signal: 15 (SIGTERM)", ", stderr <empty>"},
        {{"read", "signal=9"}, "signal: 9 (SIGKILL)", ", stderr <empty>"},
        {{"read", "err=bad option\\n", "exit=1"}, "exit status: 1", ", stderr:\nbad option"},
        {{"read", "err=  one\\n\\ttwo \\n\\n", "exit=0"}, "exit status: 0", ", stderr:\n  one\n\ttwo"},
        // Output closed in the middle of an answer: no partial text.
        {{"read", "out==1 partial\\n", "exit=4"}, "exit status: 4", ", stderr <empty>"},
        // The output closes a moment before the process can be reaped.
        {{"read", "closeout", "sleep=200", "exit=3"}, "exit status: 3", ", stderr <empty>"},
        // 20001 bytes of standard error: the kept tail starts inside a character.
        {{"read", "errrepeat=10000:\\xC3\\xA9", "err=z", "exit=2"}, "exit status: 2", ", stderr:\n" + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.back());
        GtpClient client = start_fake(c.script);
        const GtpResult<std::string> answer = client.send_command("genmove", {"black"});
        ASSERT_FALSE(answer);
        ASSERT_TRUE(answer.error().is<GtpError::ProcessExited>());
        // Trailing blank lines of standard error are dropped but its leading spaces are kept.
        EXPECT_EQ(to_string(answer.error()), "GTP engine process is not running: command `" +
                                                 fake_command_line(c.script) + "`, GTP `genmove black`, status " +
                                                 c.status + c.stderr_part);
        // Later commands fail the same way; the status is kept.
        EXPECT_FALSE(client.out_of_step());
        const GtpResult<std::string> again = client.send_command("name", {});
        ASSERT_FALSE(again);
        ASSERT_TRUE(again.error().is<GtpError::ProcessExited>());
        EXPECT_EQ(again.error().as<GtpError::ProcessExited>().status, c.status);
    }
}

TEST_F(GtpClientTest, WriteToDeadEngineDoesNotRaiseSigpipe) {
    // The test process keeps SIGPIPE at its default action: a raised one would end it.
    struct sigaction previous {};
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    // With SIGPIPE at its default action, any write that raised it would end the test process, and
    // the pending-set check below catches one that was blocked.
    sigaction(SIGPIPE, &dfl, &previous);
    {
        GtpClient client = start_fake({"exit=5"});
        // The pause lets the fake exit before the request is written.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const GtpResult<std::string> answer = client.send_command("name", {});
        ASSERT_FALSE(answer);
        ASSERT_TRUE(answer.error().is<GtpError::ProcessExited>());
        EXPECT_EQ(answer.error().as<GtpError::ProcessExited>().status, "exit status: 5");
    }
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
    sigaction(SIGPIPE, &previous, nullptr);
}

TEST_F(GtpClientTest, StatusThatCannotBeRead) {
    // With SIGCHLD ignored the system reaps the engine itself.
    struct sigaction previous {};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    // With SIGCHLD ignored, waiting for the child fails, and the status text carries the system's
    // error message.
    sigaction(SIGCHLD, &ignore, &previous);
    {
        GtpClient client = start_fake({"read", "exit=3"});
        const GtpResult<std::string> answer = client.send_command("name", {});
        ASSERT_FALSE(answer);
        ASSERT_TRUE(answer.error().is<GtpError::ProcessExited>());
        EXPECT_EQ(answer.error().as<GtpError::ProcessExited>().status,
                  "failed to read process status: No child processes (os error 10)");
    }
    sigaction(SIGCHLD, &previous, nullptr);
}

TEST_F(GtpClientTest, EngineStartsWithDefaultSigpipeAndNoStrayDescriptors) {
    struct sigaction previous {};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    // The host ignores SIGPIPE; the second engine's report step is expected to answer "default"
    // anyway.
    sigaction(SIGPIPE, &ignore, &previous);
    {
        // Neither the pipes of a running engine nor the host's own inheritable
        // descriptors reach the next engine.
        const InheritableDescriptor low(3), high(251);
        ASSERT_TRUE(low.inheritable() && high.inheritable());
        GtpClient first = start_fake({"echo"});
        GtpClient second = start_fake({"read", "report", "echo"});
        EXPECT_EQ(outcome(second.send_command("report", {})), "ok:default");
    }
    sigaction(SIGPIPE, &previous, nullptr);
}

TEST_F(GtpClientTest, OutputClosedWhileRunning) {
    // The fake closes its output but keeps running. The client must report the engine gone with an
    // unknown status within 2 seconds rather than wait for it to exit.
    GtpClient client = start_fake({"read", "closeout", "hang"});
    const auto start = Clock::now();
    const GtpResult<std::string> answer = client.send_command("name", {});
    ASSERT_FALSE(answer);
    ASSERT_TRUE(answer.error().is<GtpError::ProcessExited>());
    EXPECT_EQ(answer.error().as<GtpError::ProcessExited>().status, std::nullopt);
    EXPECT_NE(to_string(answer.error()).find("status unknown, stderr <empty>"), std::string::npos);
    EXPECT_LT(seconds_since(start), 2.0);
}

TEST_F(GtpClientTest, StartFailures) {
    struct Case {
        std::string program;
        std::vector<std::string> args;
        std::string expected;
    };
    // A directory as program gives a permission error; a NUL byte in the program or an argument is
    // refused before any start.
    const Case cases[] = {
        {"quovel-no-such-engine", {}, "GTP I/O error: No such file or directory (os error 2)"},
        {"./quovel/no/such/engine", {"x"}, "GTP I/O error: No such file or directory (os error 2)"},
        {"/", {}, "GTP I/O error: Permission denied (os error 13)"},
        {std::string("gnu\0go", 6), {}, "GTP I/O error: nul byte found in provided data"},
        {FAKE_GTP_ENGINE, {"echo", std::string("a\0", 2)}, "GTP I/O error: nul byte found in provided data"},
    };
    for (const Case& c : cases) {
        const GtpResult<GtpClient> client = GtpClient::create(c.program, c.args);
        ASSERT_FALSE(client);
        EXPECT_EQ(to_string(client.error()), c.expected);
    }
}

TEST_F(GtpClientTest, IdsCountFromOne) {
    GtpClient client = start_fake({"read", "out==1 first\\n\\n", "read", "out==2 second\\n\\n", "echo"});
    EXPECT_EQ(outcome(client.send_command("a", {})), "ok:first");
    EXPECT_EQ(outcome(client.send_command("b", {})), "ok:second");
}

namespace {

// Set by the handler of SIGUSR1, as an interpreter's handler notes a signal for later.
volatile sig_atomic_t signal_arrived = 0;

// Only sets the flag; the check hook consumes it.
void note_signal(int) { signal_arrived = 1; }

// Counts the hooks' calls; its signal check takes a noted signal and throws for it once
// `breaks` says so.
struct HookLog {
    int released = 0;
    int reacquired = 0;
    int checks = 0;
    int signals_seen = 0;
    // When true, the check throws BrokenOff for a noticed signal; otherwise it only counts it.
    bool breaks = false;

    // Empty exception thrown out of send_command or shutdown to show that a wait was abandoned.
    struct BrokenOff {};

    // The callbacks release the lock, retake it, and check for signals, all through this object's
    // counters. The check expects equal release and retake counts, so it must run with the lock
    // held.
    WaitHooks hooks() {
        return {this, [](void* c) { ++static_cast<HookLog*>(c)->released; },
                [](void* c) { ++static_cast<HookLog*>(c)->reacquired; },
                [](void* c) {
                    auto* log = static_cast<HookLog*>(c);
                    EXPECT_EQ(log->released, log->reacquired) << "the check runs with the lock taken back";
                    ++log->checks;
                    if (!signal_arrived) return;
                    signal_arrived = 0;
                    ++log->signals_seen;
                    if (log->breaks) throw BrokenOff{};
                }};
    }
};

// Sends SIGUSR1 to `target` after `delay`, with a handler that notes it and lets system
// calls fail with EINTR.
class SignalLater {
public:
    // No SA_RESTART is set, so blocking calls return EINTR; the flag is cleared first.
    // pthread_kill sends the signal to the test thread only.
    SignalLater(pthread_t target, std::chrono::milliseconds delay) {
        struct sigaction action {};
        action.sa_handler = note_signal;
        signal_arrived = 0;
        sigaction(SIGUSR1, &action, &previous_);
        thread_ = std::thread([=] {
            std::this_thread::sleep_for(delay);
            pthread_kill(target, SIGUSR1);
        });
    }
    ~SignalLater() {
        // Joining before restoring the old action keeps the signal from arriving after the handler
        // is gone.
        thread_.join();
        sigaction(SIGUSR1, &previous_, nullptr);
    }

private:
    struct sigaction previous_ {};
    std::thread thread_;
};

}  // namespace

TEST_F(GtpClientTest, SignalBreaksOffAWait) {
    // The fake reads the request and never answers; the thrown BrokenOff leaves a half-finished
    // exchange, so the client turns out of step.
    GtpClient client = start_fake({"read", "hang"});
    HookLog log;
    log.breaks = true;
    {
        SignalLater later(pthread_self(), std::chrono::milliseconds(100));
        EXPECT_THROW((void)client.send_command("genmove", {"black"}, log.hooks()), HookLog::BrokenOff);
    }
    EXPECT_EQ(log.signals_seen, 1);
    EXPECT_EQ(log.released, log.reacquired);
    EXPECT_TRUE(client.out_of_step());
    EXPECT_EQ(outcome(client.send_command("name", {})),
              "GTP protocol error: engine is out of step after an exchange that was broken off; it must be shut down");
}

TEST_F(GtpClientTest, SignalThatDoesNotBreakOffIsWaitedThrough) {
    // breaks is false, so the signal at 100 ms is counted and the wait goes on until the answer at
    // 300 ms.
    GtpClient client = start_fake({"read", "sleep=300", "out==1 late\\n\\n", "echo"});
    HookLog log;
    {
        SignalLater later(pthread_self(), std::chrono::milliseconds(100));
        EXPECT_EQ(outcome(client.send_command("genmove", {"black"}, log.hooks())), "ok:late");
    }
    EXPECT_EQ(log.signals_seen, 1);
    // Each check is tied to a release and retake, with one release more than checks.
    EXPECT_EQ(log.released, log.checks + 1);
    EXPECT_EQ(log.reacquired, log.released);
    EXPECT_FALSE(client.out_of_step());
}

TEST_F(GtpClientTest, SignalIsNoticedWhateverTheEngineDoes) {
    struct Case {
        const char* name;
        std::vector<std::string> script;
        std::string argument;
        std::optional<std::chrono::milliseconds> signal_after;  // none: noted before the call
    };
    // 1 MiB that the fake never reads, so the client blocks while writing the request.
    const std::string long_argument(std::size_t(1) << 20, 'a');
    const Case cases[] = {
        {"never answers", {"read", "hang"}, "a", std::chrono::milliseconds(300)},
        {"reads nothing of a long request", {"hang"}, long_argument, std::chrono::milliseconds(300)},
        {"writes blank lines before its answer", {"read", "babble=20000", "out==1 late\n\n"}, "a",
         std::chrono::milliseconds(300)},
        // No interruption will come: the signal landed before the wait blocked.
        {"signal noted just before the wait", {"read", "hang"}, "a", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GtpClient client = start_fake(c.script);
        HookLog log;
        log.breaks = true;
        double noticed_after = 0;
        {
            std::optional<SignalLater> later;
            if (c.signal_after) {
                later.emplace(pthread_self(), *c.signal_after);
            } else {
                // Setting the flag by hand means the check must run before the first blocking
                // call, since no interruption follows.
                signal_arrived = 1;
            }
            const auto start = Clock::now();
            EXPECT_THROW((void)client.send_command("x", {c.argument}, log.hooks()), HookLog::BrokenOff);
            // Subtracting the scheduled delay leaves how long the client took to notice the
            // signal.
            noticed_after = seconds_since(start) - (c.signal_after ? c.signal_after->count() / 1000.0 : 0);
        }
        EXPECT_LT(noticed_after, 0.25);
        EXPECT_EQ(log.signals_seen, 1);
        EXPECT_EQ(log.released, log.reacquired);
        EXPECT_TRUE(client.out_of_step());
        client.shutdown();
    }
}

TEST_F(GtpClientTest, IdleWaitWakesOnlyAFewTimesASecond) {
    // The answer comes after 1000 ms; 4 to 8 checks in that time mean the idle wait wakes every
    // 125 to 250 ms or so.
    GtpClient client = start_fake({"read", "sleep=1000", "out==1 late\n\n"});
    HookLog log;
    EXPECT_EQ(outcome(client.send_command("genmove", {"black"}, log.hooks())), "ok:late");
    EXPECT_GE(log.checks, 4);
    EXPECT_LE(log.checks, 8);
}

TEST_F(GtpClientTest, ShutdownIsBounded) {
    struct Case {
        const char* name;
        std::vector<std::string> script;
        bool quit_twice;
        double at_most;  // seconds
    };
    // Shutdown steps through quit, closing the input and SIGTERM, each stage bounded; the limits
    // grow with each stage the engine ignores. A grandchild holding standard error must not hold
    // up the shutdown.
    const Case cases[] = {
        {"answers quit", {"echo"}, true, 0.9},
        {"ignores quit, ends at the end of input", {"read", "read"}, false, 1.5},
        {"dies by SIGTERM", {"read", "hang"}, false, 2.8},
        {"ignores quit, end of input and SIGTERM", {"ignore=15", "read", "hang"}, false, 4.0},
        {"the same, quit twice", {"ignore=15", "read", "hang"}, true, 5.0},
        {"leaves a process holding its standard error", {"grandchild=5000", "echo"}, false, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GtpClient client = start_fake(c.script);
        HookLog log;
        const auto start = Clock::now();
        if (c.quit_twice) {
            (void)client.send_command("quit", {}, log.hooks());
        }
        client.shutdown(log.hooks());
        EXPECT_LT(seconds_since(start), c.at_most);
        EXPECT_EQ(log.released, log.reacquired);
        EXPECT_GE(log.released, 1);
        siginfo_t info{};
        // waitid failing with WNOHANG shows the child is already reaped, so no zombie remains.
        EXPECT_EQ(waitid(P_PID, id_t(client.pid()), &info, WEXITED | WNOHANG), -1) << "the engine is reaped";
        client.shutdown();  // a second call does nothing
    }
}

TEST_F(GtpClientTest, DeadlineCutsAWaitShort) {
    struct Case {
        const char* cmd;
        std::optional<std::chrono::milliseconds> deadline;
        double at_least, at_most;  // seconds
    };
    // A 200 ms deadline ends the genmove wait; a quit with no deadline gives up after about a
    // second on its own.
    const Case cases[] = {
        {"genmove", std::chrono::milliseconds(200), 0.15, 0.9},
        // A quit waits a bounded time of its own.
        {"quit", std::nullopt, 0.9, 1.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        GtpClient client = start_fake({"read", "hang"});
        const auto start = Clock::now();
        std::optional<GtpClock::time_point> deadline;
        if (c.deadline) deadline = Clock::now() + *c.deadline;
        EXPECT_EQ(outcome(client.send_command(c.cmd, {}, no_wait_hooks, deadline)),
                  "GTP protocol error: timed out waiting for the engine");
        EXPECT_GT(seconds_since(start), c.at_least);
        EXPECT_LT(seconds_since(start), c.at_most);
        EXPECT_TRUE(client.out_of_step());
    }
}

TEST_F(GtpClientTest, SignalThatBreaksOffAShutdownKillsTheEngine) {
    // The engine ignores quit, the end of its input and SIGTERM; the signal lands while
    // the shutdown waits for the quit answer, for the end after closing the input, and
    // for the end after SIGTERM.
    for (const int delay_ms : {200, 1300, 2300}) {
        SCOPED_TRACE(delay_ms);
        GtpClient client = start_fake({"ignore=15", "read", "hang"});
        HookLog log;
        log.breaks = true;
        Clock::time_point start;
        {
            SignalLater later(pthread_self(), std::chrono::milliseconds(delay_ms));
            start = Clock::now();
            EXPECT_THROW(client.shutdown(log.hooks()), HookLog::BrokenOff);
            EXPECT_LT(seconds_since(start), delay_ms / 1000.0 + 0.45);
        }
        EXPECT_EQ(log.signals_seen, 1);
        EXPECT_EQ(log.released, log.reacquired);
        siginfo_t info{};
        EXPECT_EQ(waitid(P_PID, id_t(client.pid()), &info, WEXITED | WNOHANG), -1) << "the engine is reaped";
        EXPECT_EQ(outcome(client.send_command("name", {})), "GTP protocol error: engine has been shut down");
        client.shutdown(log.hooks());  // a second call does nothing
    }
}

TEST_F(GtpClientTest, KillNowEndsAnEngineThatIgnoresEverything) {
    GtpClient client = start_fake({"ignore=15", "grandchild=5000", "read", "hang"});
    HookLog log;
    const auto start = Clock::now();
    // Skips quit and SIGTERM, so it ends within 0.3 s even though the engine ignores SIGTERM and
    // has a grandchild.
    client.kill_now(log.hooks());
    EXPECT_LT(seconds_since(start), 0.3);
    EXPECT_GE(log.released, 1);
    EXPECT_EQ(log.released, log.reacquired);
    EXPECT_EQ(outcome(client.send_command("name", {})), "GTP protocol error: engine has been shut down");
}

TEST_F(GtpClientTest, ForkedCopyLeavesTheEngineToItsOwner) {
    TempLog log;
    GtpClient client = start_fake({log.step(), "read", "out==1 first\n\n", "read", "err=late words", "exit=3"});
    EXPECT_EQ(outcome(client.send_command("a", {})), "ok:first");
    // The child holds a copy of the client but not the engine. Sending is refused with a message
    // naming the parent's pid, and shutdown and kill_now must do nothing.
    const pid_t forked = fork();
    if (forked == 0) {
        // Nothing may be sent, waited for, signalled or joined here; every failure
        // shows in the exit status.
        int failures = 0;
        const GtpResult<std::string> refused = client.send_command("b", {});
        failures += refused || to_string(refused.error()).find("engine belongs to the process that started it (pid " +
                                                               std::to_string(getppid()) + "), not to this process") ==
                                   std::string::npos;
        client.shutdown();
        client.kill_now();
        // _exit skips destructors, so the copy never runs the client destructor that would send
        // quit.
        _exit(failures);
    }
    ASSERT_GT(forked, 0);
    int status = 0;
    const auto start = Clock::now();
    // Polling with WNOHANG for up to 5 s; a hung child is then killed so the test still ends.
    while (waitpid(forked, &status, WNOHANG) == 0 && seconds_since(start) < 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (seconds_since(start) >= 5) {
        kill(forked, SIGKILL);
        waitpid(forked, &status, 0);
        FAIL() << "the forked copy hung";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << exit_status_text(status);
    EXPECT_LT(seconds_since(start), 1.0);
    // The owner's engine still answers, and its standard error is still captured.
    const GtpResult<std::string> answer = client.send_command("c", {});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().as<GtpError::ProcessExited>().stderr, "late words");
    EXPECT_EQ(log.contents(), "1 a\n2 c\n");
}

TEST_F(GtpClientTest, CommandsAfterShutdownFail) {
    GtpClient client = start_fake({"echo"});
    client.shutdown();
    // After shutdown, commands fail without reaching any engine.
    EXPECT_EQ(outcome(client.send_command("name", {})), "GTP protocol error: engine has been shut down");
}

TEST_F(GtpClientTest, GnuGo) {
    // Needs the real engine on the PATH.
    GtpResult<GtpClient> started = GtpClient::create("gnugo", {"--mode", "gtp", "--level", "0"});
    ASSERT_TRUE(started) << to_string(started.error()) << " (GNU Go must be on the PATH)";
    GtpClient& client = started.value();
    EXPECT_EQ(outcome(client.send_command("name", {})), "ok:GNU Go");
    EXPECT_EQ(outcome(client.send_command("protocol_version", {})), "ok:2");
    EXPECT_EQ(outcome(client.send_command("boardsize", {"9"})), "ok:");
    EXPECT_EQ(outcome(client.send_command("clear_board", {})), "ok:");
    EXPECT_TRUE(client.komi(6.5f));
    EXPECT_EQ(outcome(client.send_command("get_komi", {})), "ok:6.5");
    EXPECT_EQ(outcome(client.send_command("play", {"black", "E5"})), "ok:");
    EXPECT_EQ(outcome(client.send_command("play", {"white", "E5"})), "GTP engine error: illegal move");
    EXPECT_EQ(outcome(client.send_command("no_such_command", {})), "GTP engine error: unknown command");
    const GtpResult<std::string> generated = client.send_command("genmove", {"white"});
    ASSERT_TRUE(generated);
    EXPECT_FALSE(generated.value().empty());
    const GtpResult<std::string> commands = client.send_command("list_commands", {});
    ASSERT_TRUE(commands);
    EXPECT_NE(commands.value().find("\ngenmove\n"), std::string::npos);
    const GtpResult<std::string> board = client.send_command("showboard", {});
    ASSERT_TRUE(board);
    // The board's column letters skip I.
    EXPECT_EQ(board.value().substr(0, 17), "A B C D E F G H J");
    const auto start = Clock::now();
    client.shutdown();
    EXPECT_LT(seconds_since(start), 0.9);
}
