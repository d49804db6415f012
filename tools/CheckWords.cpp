/*
 * Turns the results of a file check into English text. DescribeCheck writes a heading and then one
 * line per item through DescribeCheckItem, which puts the subject's name before a sentence from
 * Passed or Failed. Passed picks its sentence by the item's subject, Failed by its problem, and
 * the target adds its label or changes the wording. That choice also decides what an item's fields
 * mean: the same number can be a byte count, a rate, a packed date or milliseconds. Nothing here
 * judges a file; the verdicts arrive with the items.
 */
#include "tools/CheckWords.h"

#include <cstdio>

namespace sonaris {

namespace {

// The remainder is padded to three digits, so 1050 gives "1.050" and not "1.50". Whole-number
// arithmetic keeps the text exact, with no rounding.
std::string Seconds(uint64_t milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%03llu", static_cast<unsigned long long>(milliseconds / 1000),
                  static_cast<unsigned long long>(milliseconds % 1000));
    return text;
}

// Drops the fraction: 85000 gives "85", and so would 85999. Used for limits, while measured
// lengths go through Seconds.
std::string Whole(uint64_t milliseconds) { return std::to_string(milliseconds / 1000); }

const char* SubjectName(CheckSubject subject, TargetType target)
{
    // There is no default case, so a compiler can warn when a new subject has no name here. The
    // return after the switch serves values outside the list.
    switch (subject) {
    case CheckSubject::Format: return "Format";
    case CheckSubject::Chunks: return target == TargetType::Moh ? "Version chunk" : "Chunks";
    case CheckSubject::KorHeader: return "KOR header";
    case CheckSubject::Size: return "Size";
    case CheckSubject::Duration: return "Duration";
    case CheckSubject::Name: return "Name";
    case CheckSubject::Speech: return "Speech level";
    }
    return "";
}

std::string NameRule(uint64_t length)
{
    return "a portable name has only ASCII letters, digits, '.', '_' and '-', no spaces, and at most " +
           std::to_string(length) + " characters";
}

// The active speech level, to a tenth of a dB.
std::string Dbov(const CheckItem& item)
{
    char text[32];
    // An item without a level would print as 0.0 dBov, so Passed answers for that case before it
    // comes here.
    std::snprintf(text, sizeof text, "%.1f dBov", item.dbov.value_or(0.0));
    return text;
}

const char* kUsualBand = "telephone prompts are usually at -26 dBov, give or take 3 dB";

// The sentence for an item without a problem. item.text changes its meaning with the subject: a
// codec for the format and the KOR header, a program version for the chunks of MOH.
std::string Passed(const CheckItem& item, TargetType target)
{
    const std::string label = TargetLabel(target);
    switch (item.subject) {
    case CheckSubject::Format:
        if (target == TargetType::Kor || target == TargetType::KorHq)
            return "KOR file with the codec " + item.text + ", as " + label + " needs";
        // The rate and the channel count are fixed words, not read from the item; only the codec
        // is.
        return "8000 Hz mono " + item.text + ", as " + label + " needs";
    case CheckSubject::Chunks:
        if (target == TargetType::Moh)
            return "RAZA, program version " + item.text;
        return "only fmt and data, as " + label + " needs";
    case CheckSubject::KorHeader: {
        // The number holds the date and time as decimal digits, year first and two digits for each
        // later part. Dividing drops the parts to the right and the remainder by 100 drops those
        // to the left: 202403151230 gives 2024, 03, 15, 12 and 30, printed as "2024-03-15 12:30".
        const uint64_t t = item.actual;
        char date[64];
        std::snprintf(
            date, sizeof date, "%04llu-%02llu-%02llu %02llu:%02llu", static_cast<unsigned long long>(t / 100000000),
            static_cast<unsigned long long>(t / 1000000 % 100), static_cast<unsigned long long>(t / 10000 % 100),
            static_cast<unsigned long long>(t / 100 % 100), static_cast<unsigned long long>(t % 100));
        return "codec " + item.text + ", written " + date + ", magic in place";
    }
    case CheckSubject::Size:
        if (target == TargetType::Kor || target == TargetType::KorHq)
            return std::to_string(item.actual) + " bytes: the header and whole 16-bit words";
        return std::to_string(item.actual) + " bytes, as the headers announce";
    case CheckSubject::Duration:
        return Seconds(item.actual) + " s, within the " + Whole(item.expected) + " s that " + label + " takes";
    case CheckSubject::Name:
        return "\"" + item.is + "\" is portable: ASCII letters, digits, '.', '_' and '-', at most " +
               std::to_string(item.expected) + " characters";
    case CheckSubject::Speech:
        // An item can pass without a level, which means silence. This must come before Dbov, which
        // would make it a level of 0.0.
        if (!item.dbov)
            return "no speech found: the file is silent";
        return Dbov(item) + ", usual for telephone prompts";
    }
    return "";
}

// The sentence for an item that did not pass, chosen by the problem and not by the subject. None
// leads to an empty text; DescribeCheckItem does not come here for a passed item.
std::string Failed(const CheckItem& item, TargetType target)
{
    switch (item.problem) {
    case CheckProblem::None: break;
    case CheckProblem::NotAnnouncement: return "neither a WAVE file nor a KOR file";
    case CheckProblem::Unreadable: return "cannot be read: " + item.text;
    case CheckProblem::OtherTarget: return std::string("a ") + item.text + " file, not " + TargetLabel(target);
    case CheckProblem::Rate:
        return std::to_string(item.actual) + " Hz instead of " + std::to_string(item.expected) + " Hz";
    case CheckProblem::Field: return "the field " + item.text + " holds " + item.is + " instead of " + item.should;
    case CheckProblem::NoVersion: return "missing: MOH needs the RAZA chunk with the program version";
    case CheckProblem::ExtraChunk: return "an extra chunk \"" + item.text + "\" that the telephone system may refuse";
    case CheckProblem::Truncated:
        return "the data ends after " + std::to_string(item.actual) + " of the " + std::to_string(item.expected) +
               " bytes its header announces";
    case CheckProblem::RiffSize:
        return std::to_string(item.actual) + " bytes, but the RIFF header announces " + std::to_string(item.expected);
    // The count leaves out the header here, whereas the passed Size line of a KOR file counts the
    // header too.
    case CheckProblem::OddPayload:
        return std::to_string(item.actual) + " bytes after the header: no whole number of 16-bit words";
    case CheckProblem::TooLong:
        // The measured length keeps its milliseconds so that a small excess still shows: 85001
        // against 85000 reads "85.001 s, longer than the 85 s".
        return Seconds(item.actual) + " s, longer than the " + Whole(item.expected) + " s that " + TargetLabel(target) +
               " takes";
    // The three name problems all end with the full rule, so that a new name can be chosen to meet
    // every part of it and not just the one that failed.
    case CheckProblem::NameSpace: return "\"" + item.is + "\" holds a space; " + NameRule(item.expected);
    case CheckProblem::NameCharacter:
        return "\"" + item.is + "\" holds \"" + item.text + "\"; " + NameRule(item.expected);
    case CheckProblem::NameLength:
        return "\"" + item.is + "\" has " + std::to_string(item.actual) + " characters; " + NameRule(item.expected);
    case CheckProblem::QuietSpeech: return Dbov(item) + ", quiet: " + kUsualBand;
    case CheckProblem::LoudSpeech: return Dbov(item) + ", loud: " + kUsualBand;
    }
    return "";
}

} // namespace

std::string DescribeCheckItem(const CheckItem& item, TargetType target)
{
    return std::string(SubjectName(item.subject, target)) + ": " +
           (item.passed() ? Passed(item, target) : Failed(item, target));
}

std::string DescribeCheck(const std::string& path, const OutputCheck& check)
{
    std::string text = "Check: " + path;
    // Without a target the heading goes straight from the path to the verdict.
    if (check.target != TargetType::None)
        text += std::string(" as ") + TargetLabel(check.target);
    text += check.passed() ? ": ready for the telephone system\n" : ": WARNING, the telephone system may refuse it\n";
    // Both marks are eleven characters wide, so the descriptions line up; a new mark needs the
    // same width.
    for (const CheckItem& item : check.items)
        text +=
            std::string(item.passed() ? "  ok       " : "  WARNING  ") + DescribeCheckItem(item, check.target) + "\n";
    return text;
}

} // namespace sonaris
