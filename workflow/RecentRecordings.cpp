/*
 * Keeps the wizard's last folder and its list of recent recordings, newest first.
 */
#include "RecentRecordings.h"

#include "platform/Files.h"

namespace sonaris {

void RememberRecording(ConversionState& state, const std::string& path)
{
    const std::filesystem::path file = PathFromUtf8(path);
    if (file.has_parent_path())
        state.lastFolder = Utf8FromPath(file.parent_path());
    // Starting with the new path and skipping its earlier entry avoids duplicates: C added to A,
    // B, C gives C, A, B.
    std::vector<std::string> recent{path};
    for (const std::string& earlier : state.recentRecordings)
        if (earlier != path && recent.size() < RecentRecordingCount)
            recent.push_back(earlier);
    state.recentRecordings = std::move(recent);
}

void RememberFolder(ConversionState& state, const std::string& folder)
{
    if (!folder.empty())
        state.lastFolder = folder;
}

} // namespace sonaris
