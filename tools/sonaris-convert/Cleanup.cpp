/*
 * Keeps a mutex-guarded list of paths and removes them when an interrupt signal arrives. A
 * detached thread sits in sigwait, so the cleanup runs as ordinary code that may lock and
 * allocate, which a signal handler could not do. Once it holds the mutex, the other functions that
 * use the list block until the process has ended.
 */
#include "Cleanup.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace sonaris::convert {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, bool> paths; // path → is a folder
    void (*notice)() = nullptr;
    std::FILE* messages = stderr;
};

// Never destroyed: the waiting thread may still use it while the program ends.
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

sigset_t InterruptSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

void RemovePaths(const std::map<std::string, bool>& paths)
{
    for (const auto& [path, folder] : paths) {
        std::error_code ignored;
        if (!folder) {
            std::filesystem::remove(path, ignored);
            continue;
        }
        // Without the stripping, "/tmp/job/" would become "/tmp/job/.interrupted", a target inside
        // the folder being renamed; stripped, it becomes the sibling "/tmp/job.interrupted".
        std::string name = path;
        while (name.size() > 1 && name.back() == '/')
            name.pop_back();
        const std::string doomed = name + ".interrupted";
        if (std::filesystem::exists(name, ignored))
            std::filesystem::rename(name, doomed, ignored);
        // Removal can fail when a file appears in the folder while it is being emptied, hence up
        // to three attempts.
        for (int attempt = 0; attempt < 3 && std::filesystem::exists(doomed, ignored); ++attempt)
            std::filesystem::remove_all(doomed, ignored);
    }
}

[[noreturn]] void CleanUpAndExit(int signal)
{
    Registry& registry = TheRegistry();
    // Held until the end: no job registers or unregisters anything meanwhile.
    registry.mutex.lock();
    // Called with the mutex held, so a notice that registers or unregisters a path would deadlock.
    if (registry.notice)
        registry.notice();
    RemovePaths(registry.paths);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    RemovePaths(registry.paths);
    std::fprintf(registry.messages, "sonaris-convert: interrupted\n");
    std::fflush(registry.messages);
    // _exit skips destructors and stream flushing, hence the fflush above; SIGINT, signal 2, ends
    // with 130.
    _exit(128 + signal);
}

} // namespace

void InstallInterruptCleanup()
{
    const sigset_t signals = InterruptSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        int signal = 0;
        while (sigwait(&signals, &signal) != 0) { }
        CleanUpAndExit(signal);
    }).detach();
}

std::string CreateWithCleanup(const std::function<std::string()>& create, bool folder)
{
    Registry& registry = TheRegistry();
    // Held across create, so create must not register or unregister paths itself: the mutex is not
    // recursive.
    std::lock_guard lock(registry.mutex);
    std::string path = create();
    if (!path.empty())
        registry.paths[path] = folder;
    return path;
}

void RemoveFromCleanup(const std::string& path)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.paths.erase(path);
}

void SetInterruptNotice(void (*notice)())
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.notice = notice;
}

void SetMessageStream(std::FILE* stream)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.messages = stream;
}

} // namespace sonaris::convert
