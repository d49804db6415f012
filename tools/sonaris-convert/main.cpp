// sonaris-convert: the wizard's whole conversion from the command line, for
// one recording or a batch of them.

#include "BatchRunner.h"
#include "Cleanup.h"
#include "CoderCheck.h"
#include "Console.h"
#include "JobPlan.h"
#include "Options.h"
#include "WorkFiles.h"

#include "platform/ProgramVersion.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace sonaris;
using namespace sonaris::convert;

namespace {

constexpr int kExitAllConverted = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;

Console* theConsole = nullptr;

void ClearConsoleOnInterrupt()
{
    if (theConsole)
        theConsole->ClearBoard();
}

int UsageError(const std::string& why)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", ProgramName, why.c_str(), ProgramName);
    return kExitUsage;
}

int PrintVersion()
{
    const auto version = ReadProductVersion(ProgramFilePath());
    if (!version) {
        std::printf("%s (version unknown)\n", ProgramName);
        return kExitAllConverted;
    }
    std::printf("%s %u.%u.%u.%u\n", ProgramName, (*version)[0], (*version)[1], (*version)[2], (*version)[3]);
    return kExitAllConverted;
}

// The folder of this program's file, where the build puts the coder libraries.
std::string ProgramFolder()
{
    const std::filesystem::path program(ProgramFilePath());
    return program.has_parent_path() ? program.parent_path().string() + "/" : std::string("./");
}

// Quiet: the libraries' own lines on standard error (the MP3 decoder's
// warnings) go nowhere, while the program's error lines go on to the real
// standard error through a copy of it, which is returned.
std::FILE* SilenceLibraries()
{
    const int copy = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (copy < 0)
        return stderr;
    std::FILE* errors = fdopen(copy, "w");
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (!errors || nowhere < 0) {
        if (errors)
            std::fclose(errors);
        else
            close(copy);
        if (nowhere >= 0)
            close(nowhere);
        return stderr;
    }
    std::fflush(stderr);
    dup2(nowhere, STDERR_FILENO);
    close(nowhere);
    return errors;
}

// Whether an output is the file that standard output goes to, such as
// /dev/stdout.
bool WritesToStandardOutput(const std::vector<Job>& jobs)
{
    struct stat out { };
    if (fstat(STDOUT_FILENO, &out) != 0)
        return false;
    for (const Job& job : jobs) {
        struct stat output { };
        if (stat(job.output.c_str(), &output) == 0 && output.st_dev == out.st_dev && output.st_ino == out.st_ino)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok())
        return UsageError(parsed.error);
    const Options& options = parsed.options;
    if (options.action == Options::Action::Help) {
        std::fputs(HelpText().c_str(), stdout);
        return kExitAllConverted;
    }
    if (options.action == Options::Action::Version)
        return PrintVersion();

    const JobPlan plan = PlanJobs(options);
    if (!plan.ok())
        return UsageError(plan.error);

    // A closed pipe on stdout (| head) must not end the program halfway
    // through a job; the lines are simply lost.
    std::signal(SIGPIPE, SIG_IGN);
    std::FILE* errors = options.quiet ? SilenceLibraries() : stderr;
    SetMessageStream(errors);
    RunSettings settings;
    settings.workRoot = WorkRoot(options.workRoot);
    // --keep-work converts through the wizard's chain of files and keeps them.
    settings.engine = options.keepWork ? ConversionEngine::FileChain : ConversionEngine::InMemory;
    settings.keepWork = options.keepWork;
    settings.environment.coderDir = ProgramFolder();
    // Every job would need the coder: without it none starts.
    if (std::string error; !CoderAvailable(options.settings.target, settings.environment.coderDir, error)) {
        std::fprintf(errors, "%s: %s\n", ProgramName, error.c_str());
        return kExitSomeFailed;
    }
    if (plan.outputIsFolder) {
        std::error_code error;
        std::filesystem::create_directories(options.output, error);
        if (error) {
            std::fprintf(errors, "%s: %s: cannot create the output folder: %s\n", ProgramName, options.output.c_str(),
                         error.message().c_str());
            return kExitSomeFailed;
        }
    }
    InstallInterruptCleanup();

    // An output written to standard output keeps it for itself.
    std::FILE* lines = WritesToStandardOutput(plan.jobs) ? errors : stdout;
    Console console(plan.jobs, options.quiet, IsTerminal(errors), lines, errors);
    theConsole = &console;
    SetInterruptNotice(ClearConsoleOnInterrupt);
    const BatchOutcome outcome = RunBatch(plan.jobs, options.jobs, settings, &console);
    console.Summary(outcome);
    SetInterruptNotice(nullptr);
    theConsole = nullptr;
    return outcome.failed == 0 ? kExitAllConverted : kExitSomeFailed;
}
