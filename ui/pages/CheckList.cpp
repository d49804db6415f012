/*
 * Turns the result of checking an output into the lines, heading and summary shown to the user.
 * CheckLines walks the items and pairs each subject's name with a sentence, from PassedText or
 * FailedText depending on whether the item passed. The sentences come from the text library in the
 * current language, and the helpers above them only format the values put into the placeholders.
 * Nothing is measured or judged here, and no state is kept between calls.
 */
#include "CheckList.h"

#include "workflow/StartUp.h"

#include <algorithm>
#include <cmath>

namespace sonaris {

namespace {

// Keys into the text library. The order of the arguments given to arg() below has to match the
// numbered placeholders of each text, in every language. A text the library lacks comes back empty
// and stays empty through arg(), so its line is kept but has no wording.
constexpr TextId kHeading{10470};
constexpr TextId kAllPassed{10471};
constexpr TextId kWarning{10472};
constexpr TextId kFormat{10473};
constexpr TextId kVersionChunk{10474};
constexpr TextId kChunks{10475};
constexpr TextId kKorHeader{10476};
constexpr TextId kSize{10477};
constexpr TextId kDuration{10478};
constexpr TextId kName{10479};
constexpr TextId kAlawFormat{10480};
constexpr TextId kKorFormat{10481};
constexpr TextId kVersionPassed{10482};
constexpr TextId kChunksPassed{10483};
constexpr TextId kKorHeaderPassed{10484};
constexpr TextId kWaveSize{10485};
constexpr TextId kKorSize{10486};
constexpr TextId kDurationPassed{10487};
constexpr TextId kNamePassed{10488};
constexpr TextId kNotAnnouncement{10489};
constexpr TextId kUnreadable{10490};
constexpr TextId kOtherTarget{10491};
constexpr TextId kRate{10492};
constexpr TextId kField{10493};
constexpr TextId kNoVersion{10494};
constexpr TextId kExtraChunk{10495};
constexpr TextId kTruncated{10496};
constexpr TextId kRiffSize{10497};
constexpr TextId kOddPayload{10498};
constexpr TextId kTooLong{10499};
constexpr TextId kNameSpace{10500};
constexpr TextId kNameCharacter{10501};
constexpr TextId kNameLength{10502};
constexpr TextId kSpeech{10506};
constexpr TextId kSpeechUsual{10507};
constexpr TextId kSpeechQuiet{10508};
constexpr TextId kSpeechLoud{10509};
constexpr TextId kNoSpeech{10510};

// The two targets that share the format and size sentences; the others get the A-law and wave
// ones.
bool IsKor(TargetType target) { return target == TargetType::Kor || target == TargetType::KorHq; }

// MOH, KOR, KOR HQ, LUN, as the window's texts write them.
QString Label(TargetType target) { return QString::fromLatin1(TargetLabel(target)).replace(QLatin1Char('_'), ' '); }
QString Label(const std::string& label) { return QString::fromStdString(label).replace(QLatin1Char('_'), ' '); }

// One decimal is kept: 12340 gives "12.3", or "12,3" with a decimal comma. QString::number writes
// a point whatever the locale, which is why the comma is put in by hand.
QString Seconds(uint64_t milliseconds, bool decimalComma)
{
    QString text = QString::number(static_cast<double>(milliseconds) / 1000.0, 'f', 1);
    if (decimalComma)
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString Number(uint64_t value) { return QString::number(value); }
// The speech level in whole dB below full scale, as the levels page shows it.
QString SpeechDecibels(const CheckItem& item) { return QString::number(std::max(0L, std::lround(-*item.dbov))); }
QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// The target matters only for Chunks, where Moh has a name of its own. The final return is reached
// only by a value outside the enumeration.
TextId SubjectText(CheckSubject subject, TargetType target)
{
    switch (subject) {
    case CheckSubject::Format: return kFormat;
    case CheckSubject::Chunks: return target == TargetType::Moh ? kVersionChunk : kChunks;
    case CheckSubject::KorHeader: return kKorHeader;
    case CheckSubject::Size: return kSize;
    case CheckSubject::Duration: return kDuration;
    case CheckSubject::Name: return kName;
    case CheckSubject::Speech: return kSpeech;
    }
    return kFormat;
}

QString PassedText(const CheckItem& item, TargetType target, const UiTexts& texts, bool decimalComma)
{
    switch (item.subject) {
    case CheckSubject::Format:
        // Both values go into one arg() call, which fills the placeholders in a single pass; with
        // chained calls, a "%2" inside the first value would be replaced too.
        return texts.Get(IsKor(target) ? kKorFormat : kAlawFormat).arg(Utf8(item.text), Label(target));
    case CheckSubject::Chunks:
        if (target == TargetType::Moh)
            return texts.Get(kVersionPassed).arg(Utf8(item.text));
        return texts.Get(kChunksPassed).arg(Label(target));
    case CheckSubject::KorHeader: {
        // The time is packed as decimal digits, year first and two digits for each later part:
        // 202612312359 is split by division and remainder into 2026, 12, 31, 23 and 59 and shown
        // as "2026-12-31 23:59". Such a number does not fit in 32 bits.
        const uint64_t t = item.actual;
        const QString date = QStringLiteral("%1-%2-%3 %4:%5")
                                 .arg(t / 100000000)
                                 .arg(t / 1000000 % 100, 2, 10, QLatin1Char('0'))
                                 .arg(t / 10000 % 100, 2, 10, QLatin1Char('0'))
                                 .arg(t / 100 % 100, 2, 10, QLatin1Char('0'))
                                 .arg(t % 100, 2, 10, QLatin1Char('0'));
        return texts.Get(kKorHeaderPassed).arg(Utf8(item.text), date);
    }
    case CheckSubject::Size: return texts.Get(IsKor(target) ? kKorSize : kWaveSize).arg(Number(item.actual));
    // Both lengths are in milliseconds. The actual one is shown with a decimal, the limit in whole
    // seconds with any remainder cut off: 90500 would read 90.
    case CheckSubject::Duration:
        return texts.Get(kDurationPassed)
            .arg(Seconds(item.actual, decimalComma), Number(item.expected / 1000), Label(target));
    case CheckSubject::Name: return texts.Get(kNamePassed).arg(Utf8(item.is), Number(item.expected));
    case CheckSubject::Speech:
        // An item can pass without a level; it then gets the sentence for no speech instead of a
        // number.
        return item.dbov ? texts.Get(kSpeechUsual).arg(SpeechDecibels(item)) : texts.Get(kNoSpeech);
    }
    return {};
}

// The meaning of actual, expected, text, is and should depends on the problem, so each case picks
// the fields its sentence needs. None gives an empty string.
QString FailedText(const CheckItem& item, TargetType target, const UiTexts& texts, bool decimalComma)
{
    switch (item.problem) {
    case CheckProblem::None: break;
    case CheckProblem::NotAnnouncement: return texts.Get(kNotAnnouncement);
    case CheckProblem::Unreadable: return texts.Get(kUnreadable).arg(Utf8(item.text));
    case CheckProblem::OtherTarget: return texts.Get(kOtherTarget).arg(Label(item.text), Label(target));
    case CheckProblem::Rate: return texts.Get(kRate).arg(Number(item.actual));
    case CheckProblem::Field: return texts.Get(kField).arg(Utf8(item.text), Utf8(item.is), Utf8(item.should));
    case CheckProblem::NoVersion: return texts.Get(kNoVersion);
    case CheckProblem::ExtraChunk: return texts.Get(kExtraChunk).arg(Utf8(item.text));
    case CheckProblem::Truncated: return texts.Get(kTruncated).arg(Number(item.actual), Number(item.expected));
    case CheckProblem::RiffSize: return texts.Get(kRiffSize).arg(Number(item.actual), Number(item.expected));
    case CheckProblem::OddPayload: return texts.Get(kOddPayload).arg(Number(item.actual));
    case CheckProblem::TooLong:
        return texts.Get(kTooLong).arg(Seconds(item.actual, decimalComma), Number(item.expected / 1000), Label(target));
    case CheckProblem::NameSpace: return texts.Get(kNameSpace).arg(Utf8(item.is));
    case CheckProblem::NameCharacter: return texts.Get(kNameCharacter).arg(Utf8(item.is), Utf8(item.text));
    case CheckProblem::NameLength:
        return texts.Get(kNameLength).arg(Utf8(item.is), Number(item.actual), Number(item.expected));
    // For this problem and the next, dbov must hold a value, since SpeechDecibels reads it
    // unchecked. A level of -23.4 is shown as 23, and one above full scale as 0.
    case CheckProblem::QuietSpeech: return texts.Get(kSpeechQuiet).arg(SpeechDecibels(item));
    case CheckProblem::LoudSpeech: return texts.Get(kSpeechLoud).arg(SpeechDecibels(item));
    }
    return {};
}

} // namespace

std::vector<CheckLine> CheckLines(const OutputCheck& check, const UiTexts& texts, bool decimalComma)
{
    std::vector<CheckLine> lines;
    // One line for each item, in the order of the check, with failed items left among the passed
    // ones.
    for (const CheckItem& item : check.items)
        lines.push_back({item.passed(), texts.Get(SubjectText(item.subject, check.target)),
                         item.passed() ? PassedText(item, check.target, texts, decimalComma)
                                       : FailedText(item, check.target, texts, decimalComma)});
    return lines;
}

QString CheckHeading(const UiTexts& texts) { return texts.Get(kHeading); }

// Says only whether the whole check passed; the reasons are in the lines.
QString CheckSummary(const OutputCheck& check, const UiTexts& texts)
{
    return texts.Get(check.passed() ? kAllPassed : kWarning);
}

bool UsesDecimalComma(const ConversionState& state)
{
    // The index may point at no row of the table, in which case the decimal point is used.
    const int row = state.languageIndex;
    if (row < 0 || row >= static_cast<int>(Languages.size()))
        return false;
    // The low ten bits of a Windows language identifier are the primary language, and 0x09 is
    // English. So 0x0809 gives 0x09 and keeps the point, while 0x0407 gives 0x07 and takes the
    // comma. Any language added to the table gets the comma unless it is a form of English.
    return (Languages[static_cast<size_t>(row)].id & 0x3FF) != 0x09;
}

} // namespace sonaris
