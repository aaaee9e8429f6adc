/*
 * Launches helper programs through posix_spawn and collects their exit statuses. startProgram
 * prepares descriptors and signals for both ways of running: runProgram drains the child's output
 * and then waits for it, while startDetached only notes the pid. Noted pids sit in one list under
 * a mutex until reapDetachedChildren finds them ended. That happens at the next detached start or
 * on a direct call.
 */
#include "platform/os/Spawn.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Platform::OS
{

namespace
{

// Guards gDetached and is not recursive, so reapDetachedChildren must be called without holding
// it.
std::mutex gDetachedLock;
std::vector<pid_t> gDetached;

bool isExecutableFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string findProgram(const char* name)
{
    if (!name || !name[0]) return {};
    std::string plain(name);
    if (plain.find('/') != std::string::npos) return isExecutableFile(plain) ? plain : std::string();
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string list(path);
    // An entry may be empty: for "/usr/bin:" the second round starts at 9, equal to the size,
    // yields an empty folder that is skipped, and start becomes 10, which ends the loop.
    size_t start = 0;
    while (start <= list.size())
    {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string folder = list.substr(start, end - start);
        // An empty or relative entry would make the current folder decide what runs.
        if (!folder.empty() && folder[0] == '/')
        {
            std::string candidate = folder + "/" + plain;
            if (isExecutableFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    return {};
}

pid_t startProgram(const std::vector<std::string>& argv, int stdoutFd)
{
    if (argv.empty() || argv[0].empty()) return -1;
    // The pointers lead into argv's own strings, so argv must stay unchanged until the spawn call
    // returns.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (posix_spawnattr_init(&attributes) != 0)
    {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The duplicate on descriptor 1 does not inherit close-on-exec, so a pipe end opened with
    // O_CLOEXEC still serves as the child's output.
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // The host's sockets and files are none of the child's business.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    // A blocked or ignored signal would stay so across exec; the child gets an empty mask and
    // default actions instead.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    // posix_spawnp returns the error number itself, so pid counts only when the result is 0.
    int failed = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

int runProgram(const std::vector<std::string>& argv, std::string* out)
{
    int pipeFds[2] = {-1, -1};
    if (out && pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    pid_t pid = startProgram(argv, out ? pipeFds[1] : -1);
    if (out)
    {
        // Our own copy of the write end must go first, or the read below would never see the end
        // of the output.
        close(pipeFds[1]);
        if (pid > 0)
        {
            char chunk[512];
            for (;;)
            {
                ssize_t n = read(pipeFds[0], chunk, sizeof chunk);
                if (n > 0)
                {
                    // Reading goes on past the limit, dropping the data, so the child cannot block
                    // on a full pipe. The check comes before the append, so out may end at up to
                    // 65535 + 512 = 66047 bytes.
                    if (out->size() < 65536) out->append(chunk, static_cast<size_t>(n));
                }
                else if (n == 0 || errno != EINTR)
                    break;
            }
        }
        close(pipeFds[0]);
    }
    if (pid <= 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
    {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int reapDetachedChildren()
{
    std::lock_guard<std::mutex> hold(gDetachedLock);
    for (size_t i = 0; i < gDetached.size();)
    {
        int status = 0;
        // Waiting for one pid at a time leaves the host's other children alone; 0 means still
        // running, and the entry stays.
        pid_t done = waitpid(gDetached[i], &status, WNOHANG);
        // ECHILD: the host reaps its children itself (or ignores SIGCHLD); nothing left for us.
        if (done == gDetached[i] || (done < 0 && errno == ECHILD))
            gDetached.erase(gDetached.begin() + static_cast<long>(i));
        else
            ++i;
    }
    return static_cast<int>(gDetached.size());
}

bool startDetached(const std::vector<std::string>& argv)
{
    reapDetachedChildren();
    pid_t pid = startProgram(argv);
    if (pid <= 0) return false;
    std::lock_guard<std::mutex> hold(gDetachedLock);
    gDetached.push_back(pid);
    return true;
}

} // namespace Platform::OS
