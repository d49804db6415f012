/*
 * Finds the text entry of a loaded library and cuts the texts it gives to whole UTF-8 characters.
 */
#include "TextLibrary.h"

namespace sonaris {

std::optional<TextLibrary> TextLibrary::Load(const std::string& path)
{
    SharedLibrary library = SharedLibrary::Load(path);
    if (!library.IsLoaded())
        return std::nullopt;
    const auto entry = reinterpret_cast<Entry>(library.Find("SonarisText"));
    if (!entry)
        return std::nullopt;
    // The entry points into the library, so the two stay in one object and the library remains
    // loaded.
    return TextLibrary(std::move(library), entry);
}

std::optional<std::string> TextLibrary::LoadText(int number, size_t buffer) const
{
    const char* text = entry_ ? entry_(number) : nullptr;
    if (!text)
        return std::nullopt;
    // One place goes to the terminator; without the test, a buffer of 0 would wrap round to a huge
    // count.
    return FirstCharacters(text, buffer == 0 ? 0 : buffer - 1);
}

std::string FirstCharacters(const std::string& text, size_t characters)
{
    size_t end = 0;
    for (size_t count = 0; end < text.size() && count < characters; ++count) {
        // Step over one character: its lead byte and the continuation bytes.
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return text.substr(0, end);
}

} // namespace sonaris
