/*
 * Converts text between UTF-8 and UTF-16 for the Windows calls. Both directions measure first,
 * then fill a string of exactly that length; empty input and a failed measurement both give an
 * empty string.
 */
#include "WindowsText.h"

#include <windows.h>

namespace sonaris {

std::wstring WideFromUtf8(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // The explicit size keeps a terminator out of the count: "é" is 2 bytes here and gives length
    // 1.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8FromWide(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // With flags 0 an unpaired surrogate becomes U+FFFD instead of failing the call, unlike the
    // strict direction above.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

} // namespace sonaris
