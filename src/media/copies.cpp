// Other copies of this program, started from its own executable with an
// argument vector: the window's video export runs in one, headless, so the
// game it shows keeps its state and the video is made exactly as the
// command line makes it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "media/media.h"

extern char** environ;

namespace media {

namespace {

struct Copy {
    pid_t pid = -1;
    int out = -1;     // its standard output, non-blocking
    int status = -1;  // once it has ended
};
std::vector<Copy> g_copies;

// Copies asked to end and not yet reaped, with when they were asked: a copy
// ends within a moment of SIGTERM (every wait of its export looks at the
// request), and one that has not after kStopGrace is killed.
struct Stopping {
    pid_t pid;
    std::chrono::steady_clock::time_point asked;
};
std::vector<Stopping> g_stopping;
constexpr auto kStopGrace = std::chrono::seconds(5);

Copy* Find(int copy) {
    if (copy < 0 || copy >= int(g_copies.size()) || g_copies[size_t(copy)].pid < 0) return nullptr;
    return &g_copies[size_t(copy)];
}

}  // namespace

int StartCopy(const std::vector<std::string>& args) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return kNone;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    // Its messages come the same way, so that the window can show a failure
    // in words a player started from a menu would never see on a terminal.
    posix_spawn_file_actions_adddup2(&fa, out[1], 2);
    std::vector<std::string> all = {"lun-tavo"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (const std::string& s : all) argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int err = posix_spawn(&pid, "/proc/self/exe", &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    if (err) {
        close(out[0]);
        return kNone;
    }
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    for (size_t i = 0; i < g_copies.size(); ++i)
        if (g_copies[i].pid < 0) {
            g_copies[i] = Copy{pid, out[0], -1};
            return int(i);
        }
    g_copies.push_back(Copy{pid, out[0], -1});
    return int(g_copies.size() - 1);
}

std::string ReadCopy(int copy) {
    Copy* c = Find(copy);
    std::string got;
    if (!c || c->out < 0) return got;
    char buf[4096];
    ssize_t n;
    while ((n = read(c->out, buf, sizeof buf)) > 0) got.append(buf, size_t(n));
    return got;
}

int CopyStatus(int copy) {
    Copy* c = Find(copy);
    if (!c) return -1;
    int status = 0;
    if (c->status < 0 && waitpid(c->pid, &status, WNOHANG) == c->pid)
        c->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return c->status;
}

void StopCopy(int copy) {
    Copy* c = Find(copy);
    if (!c) return;
    if (CopyStatus(copy) < 0) {
        kill(c->pid, SIGTERM);
        g_stopping.push_back({c->pid, std::chrono::steady_clock::now()});
    }
    if (c->out >= 0) close(c->out);
    *c = Copy{};
    TidyCopies();
}

void TidyCopies() {
    const auto now = std::chrono::steady_clock::now();
    for (size_t i = 0; i < g_stopping.size();) {
        Stopping& s = g_stopping[i];
        if (now - s.asked > kStopGrace) kill(s.pid, SIGKILL);
        const pid_t got = waitpid(s.pid, nullptr, WNOHANG);
        if (got == s.pid || (got < 0 && errno == ECHILD)) {
            g_stopping.erase(g_stopping.begin() + long(i));
        } else {
            ++i;
        }
    }
}

void EndWithParent() {
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) raise(SIGTERM);  // it ended before we asked
}

}  // namespace media
