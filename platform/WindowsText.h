#pragma once

// The program keeps text and paths in UTF-8; the wide-character calls of the
// Windows API take and give UTF-16. Used by the Windows files of this layer only.

#include <string>

namespace sonaris {

// Empty when `text` is not valid UTF-8, so that a damaged path names no file
// rather than a wrong one.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

} // namespace sonaris
