// Loaded (LD_PRELOAD) into the arm64 build's test programs under qemu-user, by
// scripts/arm64/qemu-run.sh. Debian 12's qemu-user answers waitid(P_PIDFD) as Linux does,
// but refuses clone() with CLONE_PIDFD (it takes that flag from version 8.0 on). Qt's
// QProcess asks the first to learn whether it may use the second, and then every process a
// test starts (a private server, the fault proxy) fails with EINVAL. Here that question is
// answered "no pidfds", and QProcess starts its processes with a plain fork() instead.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <sys/wait.h>

namespace {

constexpr long pidfdIdType = 3; // P_PIDFD

// The programs this starts are the host's own (bash, python3, mariadbd): not for them.
__attribute__((constructor)) void forgetPreload()
{
    unsetenv("LD_PRELOAD");
}

} // namespace

extern "C" long syscall(long number, ...)
{
    va_list list;
    va_start(list, number);
    long arguments[6];
    for (long& argument : arguments) {
        argument = va_arg(list, long);
    }
    va_end(list);
    if (number == SYS_waitid && arguments[0] == pidfdIdType) {
        errno = EINVAL;
        return -1;
    }
    using Syscall = long (*)(long, ...);
    static const auto next = reinterpret_cast<Syscall>(dlsym(RTLD_NEXT, "syscall"));
    return next(number, arguments[0], arguments[1], arguments[2], arguments[3], arguments[4], arguments[5]);
}
