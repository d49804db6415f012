#include "Files.h"

#include <system_error>

namespace sonaris {

// A path made from char8_t text is UTF-8 on every system.
std::filesystem::path PathFromUtf8(const std::string& path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool RemoveFile(const std::string& path)
{
    std::error_code error;
    std::filesystem::remove(PathFromUtf8(path), error);
    return !error;
}

} // namespace sonaris
