// Process services: the single-instance claim, terminals, interrupts, sleep.
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/posix/posix_platform.h"

namespace kanafix::platform {
namespace {

constexpr char kInstancePrefix[] = "kanafix-instance:";

volatile std::sig_atomic_t g_interruptRequested = 0;

void OnInterrupt(int) {
    g_interruptRequested = 1;
}

// The socket name after the leading zero byte. It carries the effective user
// id: the abstract namespace is shared by every user of the machine, and
// another user holding the name must not keep this user's copy from running.
// Names too long for a socket address keep their beginning and get a hash of
// the whole name, so distinct long names stay distinct.
std::string InstanceSocketName(const std::string& name) {
    constexpr std::size_t kMaxLength = sizeof(sockaddr_un::sun_path) - 1;
    std::string full = kInstancePrefix + std::to_string(geteuid()) + ":" + name;
    if (full.size() <= kMaxLength) {
        return full;
    }
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const unsigned char c : name) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    char suffix[18];
    std::snprintf(suffix, sizeof suffix, "#%016llx", static_cast<unsigned long long>(hash));
    full.resize(kMaxLength - (sizeof suffix - 1));
    return full + suffix;
}

}  // namespace

// The claim is a UNIX socket bound to a name in the abstract namespace.
// Binding is one system call that either takes the name or fails with
// EADDRINUSE, so two copies started together cannot both pass (an
// open-then-create test leaves a gap between the two). The name is not a
// file: nothing can be planted in advance or left behind, and the kernel
// releases it when the last descriptor closes, which at the latest is when
// the process ends, however it ends. The descriptor is therefore kept open
// on purpose (close-on-exec, so programs we start do not inherit the claim).
bool PosixProcess::ClaimSingleInstance(const std::string& name) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return true;  // no claim possible: go on without one
    }
    const std::string socketName = InstanceSocketName(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    address.sun_path[0] = '\0';
    socketName.copy(address.sun_path + 1, socketName.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + socketName.size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        return true;  // fd stays open until the process ends
    }
    const bool taken = errno == EADDRINUSE;
    ::close(fd);
    return !taken;
}

bool PosixProcess::IsTerminal(int stream) {
    return ::isatty(stream) == 1;
}

// Ctrl-C (SIGINT), a stop (SIGTERM: timeout, a service manager) and a
// hang-up (SIGHUP: the terminal or the remote session went away) all become
// the same stop request, so every stop ends with the report of what is on
// disk. A signal the process was started with ignored (nohup, a background
// job) stays ignored; one a parent left blocked is unblocked, so a stop sent
// meanwhile is seen now.
void PosixProcess::CatchInterrupt() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigset_t unblock;
    sigemptyset(&unblock);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        ::sigaction(signal, &action, nullptr);
        sigaddset(&unblock, signal);
    }
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
}

bool PosixProcess::InterruptRequested() {
    return g_interruptRequested != 0;
}

// The stop signals are blocked while the flag is read and unblocked only
// inside the wait itself (ppoll does both at once), so a stop that comes
// between the reading and the waiting still ends the wait.
bool PosixProcess::WaitForInputUnlessStopped() {
    sigset_t stops;
    sigset_t previous;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&stops, signal);
    }
    ::sigprocmask(SIG_BLOCK, &stops, &previous);
    pollfd input{0, POLLIN, 0};
    while (g_interruptRequested == 0 && ::ppoll(&input, 1, nullptr, &previous) < 0 && errno == EINTR) {
    }
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    return g_interruptRequested == 0;
}

void PosixProcess::SleepMs(int milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

}  // namespace kanafix::platform
