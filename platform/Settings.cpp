/*
 * Turns a setting's stored text into a 32-bit number, and falls back to the user's own folder when
 * no root is given.
 */
#include "Settings.h"

#include <cerrno>
#include <cstdlib>

namespace sonaris {

namespace {

std::optional<uint32_t> ParseNumber(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    // Base 0 reads the prefix: "0x10" gives 16 and "010" gives 8. Overflow shows in errno, hence
    // the reset before.
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value > UINT32_MAX || text[0] == '-' || text[0] == '+')
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

} // namespace

Settings::Settings(std::string root) : root_(std::move(root))
{
    if (root_.empty())
        root_ = UserConfigFolder();
}

std::optional<uint32_t> Settings::Read(const std::string& name) const
{
    const auto it = values_.find(name);
    return it == values_.end() ? std::nullopt : ParseNumber(it->second);
}

} // namespace sonaris
