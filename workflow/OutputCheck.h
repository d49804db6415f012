#pragma once

// The check of a written announcement file before it goes to the telephone
// system: the file is opened again with the project's own reader and every
// property the target needs is looked at, one item each. The items are
// typed; the window and the command-line tools word them.

#include "ConversionState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sonaris {

// A file name is portable when it holds only the characters of the portable
// file name set (the ASCII letters, digits, ".", "_" and "-"), so no spaces,
// and is no longer than DefaultPortableNameLength characters unless a
// setting says more or less: 31 is what the most limited file systems and
// loading tools of telephone systems take (ISO 9660 level 2 names).

// What one item of the check is about.
enum class CheckSubject {
    Format,    // headers, rate and coding of the target
    Chunks,    // A-law: the version chunk of MOH, none besides fmt and data for LUN
    KorHeader, // the 200-byte header's fields
    Size,      // the file's length against what its headers announce
    Duration,  // within the target's longest announcement
    Name,      // a portable file name
    Speech,    // the speech level of the decoded audio
};

// Why an item failed; None when it passed.
enum class CheckProblem {
    None,
    NotAnnouncement, // neither a RIFF/WAVE file nor a KOR file
    Unreadable,      // the reader refused it; `text` holds its message
    OtherTarget,     // a file of `found` where `target` was asked for
    Rate,            // `actual` Hz instead of 8000
    Field,           // the field `text` holds `is` instead of `should`
    NoVersion,       // MOH without its "RAZA" chunk of 4 bytes
    ExtraChunk,      // a chunk `text` besides fmt and data (and RAZA for MOH)
    Truncated,       // the data ends after `actual` of `expected` bytes
    RiffSize,        // the RIFF header announces `expected` bytes, the file holds `actual`
    OddPayload,      // `actual` bytes after the KOR header: not whole words
    TooLong,         // `actual` milliseconds, more than `expected`
    NameSpace,       // the name holds a space
    NameCharacter,   // the name holds the character `text`
    NameLength,      // `actual` characters, more than `expected`
    QuietSpeech,     // the speech, at `dbov`, is below the usual band
    LoudSpeech,      // the speech, at `dbov`, is above the usual band
};

struct CheckItem {
    CheckSubject subject = CheckSubject::Format;
    CheckProblem problem = CheckProblem::None;
    // The numbers and the word the wording needs; see CheckProblem. When the
    // item passed: Format has the coding in `text` ("A-law", the codec);
    // Chunks the version in `text` for MOH; KorHeader the codec in `text`
    // and the date and time in `actual` as YYYYMMDDhhmm; Size the file's
    // bytes in `actual`; Duration milliseconds in `actual` and the
    // target's limit in `expected`; Name the name in `text` and the length
    // rule in `expected`; Speech the active speech level in `dbov`, none
    // when no speech was found. Every Name item has the name in `is`.
    std::string text;
    uint64_t actual = 0;
    uint64_t expected = 0;
    std::string is;
    std::string should;
    std::optional<double> dbov;

    bool passed() const { return problem == CheckProblem::None; }
    bool operator==(const CheckItem&) const = default;
};

// What the check is told besides the file.
struct CheckRules {
    // The target the file is meant for; none: the one the file looks like.
    std::optional<TargetType> target;
    uint32_t nameLength = DefaultPortableNameLength;
};

struct OutputCheck {
    // The target checked against: the one asked for, or the one the file
    // looks like (None when it looks like none).
    TargetType target = TargetType::None;
    // The kind the file itself looks like.
    TargetType found = TargetType::None;
    std::vector<CheckItem> items;

    bool passed() const;
    // The first failed item, or null.
    const CheckItem* firstFailure() const;
    bool operator==(const OutputCheck&) const = default;
};

// Checks the file at `path` (UTF-8).
OutputCheck CheckAnnouncement(const std::string& path, const CheckRules& rules = {});

// The name item alone, for the last part of `path`.
CheckItem CheckFileName(const std::string& path, uint32_t nameLength);

// The longest announcement of a target in milliseconds.
uint64_t LongestAnnouncementMs(TargetType target);

// The label a target goes by: MOH, KOR, KOR_HQ, LUN.
const char* TargetLabel(TargetType target);

} // namespace sonaris
