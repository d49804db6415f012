/*
 * Names the outputs for a set of recordings and finds clashes among them before anything is
 * written. RecordingsIn collects the files of a folder that LooksLikeRecording accepts,
 * OutputPathIn derives an output path for a recording, and FindOutputClash walks the pairs in
 * order and stops at the first clash. These functions only look at the file system and keep no
 * state between calls.
 */
#include "OutputNaming.h"

#include "TargetFacts.h"
#include "platform/Files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <system_error>

namespace sonaris {

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 19> kRecordingExtensions = {
    ".wav",  ".wave", ".flac", ".ogg", ".oga", ".opus", ".mp3", ".mp2", ".aif", ".aiff",
    ".aifc", ".au",   ".snd",  ".caf", ".w64", ".rf64", ".voc", ".sd2", ".wv"};

std::string Lower(std::string text)
{
    // The parameter is unsigned because tolower is undefined for negative values, which the bytes
    // of a UTF-8 name can be as plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Whether two paths name the same file, also through links or "./".
bool SameFile(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    // This needs existing files, and an output often does not exist yet; the paths are then
    // resolved as far as they exist and compared.
    if (fs::equivalent(a, b, error))
        return true;
    std::error_code errorA;
    std::error_code errorB;
    const fs::path canonicalA = fs::weakly_canonical(a, errorA);
    const fs::path canonicalB = fs::weakly_canonical(b, errorB);
    return !errorA && !errorB && canonicalA == canonicalB;
}

} // namespace

bool LooksLikeRecording(const fs::path& file)
{
    const std::string extension = Lower(Utf8FromPath(file.extension()));
    return std::find_if(kRecordingExtensions.begin(), kRecordingExtensions.end(),
                        [&](const char* known) { return extension == known; }) != kRecordingExtensions.end();
}

std::vector<fs::path> RecordingsIn(const fs::path& folder, std::string& error)
{
    std::vector<fs::path> files;
    std::error_code code;
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        const fs::path& file = it->path();
        std::error_code ignored;
        if (Utf8FromPath(file.filename()).starts_with(".") || !fs::is_regular_file(file, ignored) ||
            !LooksLikeRecording(file))
            continue;
        files.push_back(file);
    }
    // A failure midway also ends the loop, so the files found until then are still returned along
    // with the error.
    if (code)
        error = Utf8FromPath(folder) + ": " + code.message();
    std::sort(files.begin(), files.end());
    return files;
}

std::string OutputPathIn(const std::string& folder, const std::string& recording, TargetType target)
{
    // Only the last extension is dropped, so "a.wav" and "a.mp3" get the same output, which
    // FindOutputClash reports.
    return Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(recording).stem()) + FactsOf(target).extension;
}

std::optional<OutputClash> FindOutputClash(const std::vector<NamedOutput>& outputs)
{
    std::map<std::string, size_t> written; // output → index of its recording
    for (size_t index = 0; index < outputs.size(); ++index) {
        const NamedOutput& named = outputs[index];
        const fs::path output = PathFromUtf8(named.output);
        // The normalised path is the key, so "out/./a" and "out/a" meet. A failed emplace keeps
        // the earlier entry, whose index names the other recording.
        if (const auto [it, added] = written.emplace(Utf8FromPath(output.lexically_normal()), index); !added)
            return OutputClash{index, OutputClash::Kind::SameOutput, it->second,
                               outputs[it->second].recording + " and " + named.recording +
                                   " would both be written to " + named.output};
        if (SameFile(output, PathFromUtf8(named.recording)) ||
            (!named.partner.empty() && SameFile(output, PathFromUtf8(named.partner))))
            return OutputClash{index, OutputClash::Kind::ReplacesRecording, index,
                               named.output + ": the output would replace the recording it is made from"};
    }
    return std::nullopt;
}

} // namespace sonaris
