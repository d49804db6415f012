/*
 * Makes the list of jobs in three steps: it expands the sources into recordings, decides whether
 * the output is a folder or a file, and gives each recording a copy of the common settings with
 * its own source and output. The order matters, since the number of recordings helps to decide
 * what the output is. The clash test comes last because it compares all outputs with each other.
 * Any refusal ends the planning with an error and no jobs.
 */
#include "JobPlan.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <system_error>

namespace sonaris::convert {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsFolder(const std::string& path)
{
    // With an error code the call does not throw; a path that cannot be looked at counts as no
    // folder.
    std::error_code error;
    return fs::is_directory(path, error);
}

} // namespace

JobPlan PlanJobs(const Options& options)
{
    JobPlan plan;
    auto refuse = [&plan](std::string why) {
        // Jobs already planned are dropped, so a refused plan cannot be run in part.
        plan.jobs.clear();
        plan.error = std::move(why);
        return plan;
    };
    std::vector<fs::path> recordings;
    bool anyFolder = false;
    for (const std::string& source : options.sources) {
        // Whatever is not a folder is taken as a recording, even a path that does not exist; that
        // is not reported here.
        if (!IsFolder(source)) {
            recordings.emplace_back(source);
            continue;
        }
        anyFolder = true;
        std::string error;
        std::vector<fs::path> found = RecordingsIn(source, error);
        if (!error.empty())
            return refuse(error);
        if (found.empty())
            return refuse(source + ": no recordings in this folder");
        recordings.insert(recordings.end(), found.begin(), found.end());
    }

    const std::string& output = options.output;
    // Needs a non-empty output, as back() on an empty string is undefined.
    const bool endsAsFolder = output.back() == '/';
    plan.outputIsFolder = recordings.size() > 1 || anyFolder || IsFolder(output) || endsAsFolder;
    // "file.wav/" names a folder, but the system looks at it as an error.
    std::string outputName = output;
    // Stops at one character, so that "/" stays the root folder.
    while (outputName.size() > 1 && outputName.back() == '/')
        outputName.pop_back();
    std::error_code ignored;
    // symlink_status looks at the link itself, so a link that leads nowhere counts as existing and
    // is refused, while a link to a folder passes.
    if (plan.outputIsFolder && fs::exists(fs::symlink_status(outputName, ignored)) && !IsFolder(outputName))
        return refuse(endsAsFolder ? output + ": ends in '/' as a folder does, but " + outputName + " is no folder"
                                   : output + ": not a folder, but the outputs of several recordings go into one");
    // A new folder named like a file is more likely a slip than a wish.
    const std::string outputExtension = Lower(fs::path(output).extension().string());
    if (plan.outputIsFolder && !fs::exists(output) && (LooksLikeRecording(output) || outputExtension == ".bin"))
        return refuse(output + ": the outputs of several recordings go into a folder, and this names a file");

    std::vector<NamedOutput> outputs;
    for (const fs::path& recording : recordings) {
        Job job = options.settings;
        job.channel1.source = recording.string();
        // A single recording named directly, with an output that is no folder, keeps the output
        // path as given.
        job.output = plan.outputIsFolder ? OutputPathIn(output, job.channel1.source, job.target) : output;
        // Noted before the job is moved into the plan, since its strings may be empty afterwards.
        // The second recording is included for the clash test.
        outputs.push_back({job.channel1.source, job.output, job.channel2 ? job.channel2->source : std::string()});
        plan.jobs.push_back(std::move(job));
    }
    if (const std::optional<OutputClash> clash = FindOutputClash(outputs))
        return refuse(clash->message);
    return plan;
}

} // namespace sonaris::convert
