// sonaris-convert: the wizard's whole conversion from the command line, for
// one recording or a batch of them.

#include "BatchRunner.h"
#include "Cleanup.h"
#include "Console.h"
#include "JobPlan.h"
#include "Options.h"
#include "WorkFiles.h"

#include "platform/ProgramVersion.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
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
    if (plan.outputIsFolder) {
        std::error_code error;
        std::filesystem::create_directories(options.output, error);
        if (error) {
            std::fprintf(stderr, "%s: %s: cannot create the output folder: %s\n", ProgramName, options.output.c_str(),
                         error.message().c_str());
            return kExitSomeFailed;
        }
    }

    // A closed pipe on stdout (| head) must not end the program halfway
    // through a job; the lines are simply lost.
    std::signal(SIGPIPE, SIG_IGN);
    InstallInterruptCleanup();
    RunSettings settings;
    settings.workRoot = WorkRoot(options.workRoot);
    settings.keepWork = options.keepWork;
    settings.environment.coderDir = ProgramFolder();

    Console console(plan.jobs, options.quiet, IsTerminal(stderr));
    theConsole = &console;
    SetInterruptNotice(ClearConsoleOnInterrupt);
    const BatchOutcome outcome = RunBatch(plan.jobs, options.jobs, settings, &console);
    console.Summary(outcome);
    SetInterruptNotice(nullptr);
    theConsole = nullptr;
    return outcome.failed == 0 ? kExitAllConverted : kExitSomeFailed;
}
