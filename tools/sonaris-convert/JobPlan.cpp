#include "JobPlan.h"

#include "workflow/TargetFacts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <system_error>

namespace sonaris::convert {

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 19> kRecordingExtensions = {
    ".wav",  ".wave", ".flac", ".ogg", ".oga", ".opus", ".mp3", ".mp2", ".aif", ".aiff",
    ".aifc", ".au",   ".snd",  ".caf", ".w64", ".rf64", ".voc", ".sd2", ".wv"};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsFolder(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

// Whether two paths name the same file, also through links or "./".
bool SameFile(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    if (fs::equivalent(a, b, error))
        return true;
    std::error_code errorA;
    std::error_code errorB;
    const fs::path canonicalA = fs::weakly_canonical(a, errorA);
    const fs::path canonicalB = fs::weakly_canonical(b, errorB);
    return !errorA && !errorB && canonicalA == canonicalB;
}

// The recordings of a folder, sorted by name; hidden files are left out.
std::vector<fs::path> RecordingsIn(const fs::path& folder, std::string& error)
{
    std::vector<fs::path> files;
    std::error_code code;
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        const fs::path& file = it->path();
        std::error_code ignored;
        if (file.filename().string().starts_with(".") || !fs::is_regular_file(file, ignored) ||
            !LooksLikeRecording(file))
            continue;
        files.push_back(file);
    }
    if (code)
        error = folder.string() + ": " + code.message();
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

bool LooksLikeRecording(const fs::path& file)
{
    const std::string extension = Lower(file.extension().string());
    return std::find_if(kRecordingExtensions.begin(), kRecordingExtensions.end(),
                        [&](const char* known) { return extension == known; }) != kRecordingExtensions.end();
}

JobPlan PlanJobs(const Options& options)
{
    JobPlan plan;
    auto refuse = [&plan](std::string why) {
        plan.jobs.clear();
        plan.error = std::move(why);
        return plan;
    };
    std::vector<fs::path> recordings;
    bool anyFolder = false;
    for (const std::string& source : options.sources) {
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
    const bool endsAsFolder = output.back() == '/';
    plan.outputIsFolder = recordings.size() > 1 || anyFolder || IsFolder(output) || endsAsFolder;
    // "file.wav/" names a folder, but the system looks at it as an error.
    std::string outputName = output;
    while (outputName.size() > 1 && outputName.back() == '/')
        outputName.pop_back();
    std::error_code ignored;
    if (plan.outputIsFolder && fs::exists(fs::symlink_status(outputName, ignored)) && !IsFolder(outputName))
        return refuse(endsAsFolder ? output + ": ends in '/' as a folder does, but " + outputName + " is no folder"
                                   : output + ": not a folder, but the outputs of several recordings go into one");
    // A new folder named like a file is more likely a slip than a wish.
    const std::string outputExtension = Lower(fs::path(output).extension().string());
    if (plan.outputIsFolder && !fs::exists(output) && (LooksLikeRecording(output) || outputExtension == ".bin"))
        return refuse(output + ": the outputs of several recordings go into a folder, and this names a file");

    const char* extension = FactsOf(options.settings.target).extension;
    std::map<std::string, std::string> outputs; // output → recording
    for (const fs::path& recording : recordings) {
        Job job = options.settings;
        job.channel1.source = recording.string();
        job.output = plan.outputIsFolder ? (fs::path(output) / recording.stem()).string() + extension : output;
        if (const auto [it, added] =
                outputs.emplace(fs::path(job.output).lexically_normal().string(), job.channel1.source);
            !added)
            return refuse(it->second + " and " + job.channel1.source + " would both be written to " + job.output);
        if (SameFile(job.output, recording) || (job.channel2 && SameFile(job.output, job.channel2->source)))
            return refuse(job.output + ": the output would replace the recording it is made from");
        plan.jobs.push_back(std::move(job));
    }
    return plan;
}

} // namespace sonaris::convert
