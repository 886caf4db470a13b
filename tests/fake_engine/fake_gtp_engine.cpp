// A stand-in for an engine program, driven by its arguments, one step each, in order:
//   log=PATH       append every byte read from standard input to PATH
//   read           read one line (at the end of input: exit 0)
//   out=TEXT       write TEXT to standard output (escapes \n \r \t \\ \xHH)
//   err=TEXT       write TEXT to standard error
//   outrepeat=N:TEXT, errrepeat=N:TEXT   write TEXT N times
//   exit=N         exit with code N
//   signal=N       die by signal N
//   closeout       close standard output
//   ignore=N       ignore signal N
//   sleep=MS       sleep
//   babble=MS      write blank lines to standard output for MS
//   hang           wait for ever
//   grandchild=MS  leave a process behind that holds standard error for MS
//   report         answer "=1 {SIGPIPE at its default action: default, or ignored} {open descriptors above 2}"
//   echo           answer every command "={id} {command line}" until "quit" or the end of input
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>

namespace {

int log_fd = -1;

std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == 'n') out += '\n';
        else if (c == 'r') out += '\r';
        else if (c == 't') out += '\t';
        else if (c == 'x' && i + 2 < text.size()) {
            out += char(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else out += c;
    }
    return out;
}

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) _exit(70);
        bytes.remove_prefix(std::size_t(n));
    }
}

// One line with its line feed; false at the end of input.
bool read_line(std::string& line) {
    line.clear();
    char c;
    for (;;) {
        const ssize_t n = read(0, &c, 1);
        if (n <= 0) return !line.empty();
        if (log_fd >= 0) write_all(log_fd, std::string_view(&c, 1));
        line += c;
        if (c == '\n') return true;
    }
}

void repeat(int fd, std::string_view count_and_text) {
    const std::size_t colon = count_and_text.find(':');
    const long count = std::stol(std::string(count_and_text.substr(0, colon)));
    const std::string text = unescape(count_and_text.substr(colon + 1));
    std::string all;
    for (long i = 0; i < count; ++i) all += text;
    write_all(fd, all);
}

void babble(std::string_view milliseconds) {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(std::atoi(std::string(milliseconds).c_str()));
    const std::string lines(256, '\n');
    while (std::chrono::steady_clock::now() < until) write_all(1, lines);
}

void report() {
    struct sigaction current {};
    sigaction(SIGPIPE, nullptr, &current);
    std::string text = current.sa_handler == SIG_DFL ? "default" : "ignored";
    DIR* dir = opendir("/proc/self/fd");
    while (const dirent* entry = readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] != '.' && fd > 2 && fd != dirfd(dir) && fd != log_fd) text += " " + std::to_string(fd);
    }
    closedir(dir);
    write_all(1, "=1 " + text + "\n\n");
}

void echo() {
    std::string line;
    while (read_line(line)) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        const std::size_t space = line.find(' ');
        const std::string id = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        write_all(1, "=" + id + " " + rest + "\n\n");
        if (rest == "quit") _exit(0);
    }
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view step = argv[i];
        const std::size_t eq = step.find('=');
        const std::string_view name = step.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? "" : step.substr(eq + 1);
        if (name == "log") {
            log_fd = open(std::string(value).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        } else if (name == "read") {
            if (!read_line(line)) _exit(0);
        } else if (name == "out") {
            write_all(1, unescape(value));
        } else if (name == "err") {
            write_all(2, unescape(value));
        } else if (name == "outrepeat") {
            repeat(1, value);
        } else if (name == "errrepeat") {
            repeat(2, value);
        } else if (name == "exit") {
            _exit(std::atoi(std::string(value).c_str()));
        } else if (name == "signal") {
            const int number = std::atoi(std::string(value).c_str());
            signal(number, SIG_DFL);
            raise(number);
            _exit(71);
        } else if (name == "closeout") {
            close(1);
        } else if (name == "ignore") {
            signal(std::atoi(std::string(value).c_str()), SIG_IGN);
        } else if (name == "sleep") {
            usleep(useconds_t(std::atoi(std::string(value).c_str())) * 1000);
        } else if (name == "babble") {
            babble(value);
        } else if (name == "hang") {
            for (;;) pause();
        } else if (name == "grandchild") {
            if (fork() == 0) {
                close(0);
                close(1);
                usleep(useconds_t(std::atoi(std::string(value).c_str())) * 1000);
                _exit(0);
            }
        } else if (name == "report") {
            report();
        } else if (name == "echo") {
            echo();
        } else {
            std::fprintf(stderr, "fake engine: unknown step %s\n", argv[i]);
            return 64;
        }
    }
    return 0;
}
