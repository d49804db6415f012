#pragma once

#include "LibraryExport.h"
#include "SharedLibrary.h"

#include <optional>
#include <string>

// A text library exports one entry that gives the UTF-8 text of a number, or
// null when it has none.
#define SONARIS_TEXT_EXPORT SONARIS_LIBRARY_EXPORT
#define SONARIS_TEXT_ENTRY SonarisText
extern "C" SONARIS_TEXT_EXPORT const char* SONARIS_TEXT_ENTRY(int number);

namespace sonaris {

// The texts of one language, loaded from its library, by number.
class TextLibrary {
public:
    // Room of the usual text buffer: 119 characters and the terminator.
    static constexpr size_t DefaultBuffer = 120;

    static std::optional<TextLibrary> Load(const std::string& path);

    // Text `number`, cut to fit a buffer of `buffer` characters with its
    // terminator (whole characters, never a part of one); nothing when the
    // library has no such text.
    std::optional<std::string> LoadText(int number, size_t buffer = DefaultBuffer) const;

private:
    using Entry = const char* (*)(int);
    TextLibrary(SharedLibrary library, Entry entry) : library_(std::move(library)), entry_(entry) { }

    SharedLibrary library_;
    Entry entry_ = nullptr;
};

// The first `characters` characters of UTF-8 `text`.
std::string FirstCharacters(const std::string& text, size_t characters);

} // namespace sonaris
