#include "RecentRecordings.h"

#include "platform/Files.h"

#include <algorithm>

namespace sonaris {

void RememberRecording(ConversionState& state, const std::string& path)
{
    const std::filesystem::path file = PathFromUtf8(path);
    if (file.has_parent_path())
        state.lastFolder = Utf8FromPath(file.parent_path());
    std::vector<std::string>& recent = state.recentRecordings;
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    recent.insert(recent.begin(), path);
    if (recent.size() > RecentRecordingCount)
        recent.resize(RecentRecordingCount);
}

void RememberFolder(ConversionState& state, const std::string& folder)
{
    if (!folder.empty())
        state.lastFolder = folder;
}

} // namespace sonaris
