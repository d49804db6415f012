/*
 * Reads the command line into a set of options or a single reason for refusing it, and holds the
 * help text. The parser walks the arguments once, looks each option up in a table and lets that
 * entry's function store the value or return why it cannot. The first refusal ends the walk. Rules
 * that involve several options are checked only after the last argument, so options can come in
 * any order; which rules apply depends on the action that was chosen.
 */
#include "Options.h"

#include "Targets.h"
#include "TimeValue.h"

#include "workflow/SpeechTarget.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>
#include <string_view>

namespace sonaris::convert {

namespace {

// The upper limit for --jobs. 0 is accepted besides and stored as it is, standing for one job per
// processor.
constexpr unsigned kMostJobs = 256;

// Reads a whole number that fills the entire text: "12x" and " 12" give no value, and neither does
// a number too large for int.
std::optional<int> ParseInteger(std::string_view text)
{
    // from_chars accepts a minus sign but no plus, so the plus is taken off first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Takes one unit off the end of a value, in upper or lower case, with the spaces around it: "-14
// DB " becomes "-14". A text without the unit loses only its trailing spaces, so the unit stays
// optional.
std::string_view WithoutSuffix(std::string_view text, std::string_view suffix)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.size() >= suffix.size()) {
        const std::string_view tail = text.substr(text.size() - suffix.size());
        bool same = true;
        // Setting bit 0x20 makes an ASCII capital equal to its small letter: 'D' is 0x44 and 'd'
        // is 0x64.
        for (size_t i = 0; i < suffix.size(); ++i)
            same = same && (tail[i] | 0x20) == (suffix[i] | 0x20);
        if (same)
            text.remove_suffix(suffix.size());
    }
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// A level in dB: −8 … −28 in steps of 2, "dB" allowed after the number.
std::string ParseLevel(std::string_view option, std::string_view text, int& level)
{
    const auto value = ParseInteger(WithoutSuffix(text, "dB"));
    // A level typed without its minus gets a message of its own: 14 is answered with a hint at
    // -14. This has to come before the general test, which would refuse every positive number as
    // no level. 15 is odd and gets the general message.
    if (value && *value > 0 && -*value >= QuietestLevelDb && -*value <= LoudestLevelDb && *value % 2 == 0)
        return std::string(option) + ": a level is given below full scale, as a negative number: -" +
               std::to_string(*value);
    if (!value || *value > LoudestLevelDb || *value < QuietestLevelDb || *value % 2 != 0)
        return std::string(option) + ": '" + std::string(text) +
               "' is no level; use -8, -10, -12, ... -28 (dB below full scale)";
    // The level is written only after every test has passed, so a refused value leaves the earlier
    // one in place.
    level = *value;
    return {};
}

// Stores a time as a byte count and returns an empty text, or returns the reason and leaves the
// count as it was.
std::string ParseTimeOption(std::string_view option, std::string_view text, uint32_t& bytes)
{
    // A time past the limit is asked about first, so that it is answered with the longest time
    // allowed and not with the hint on how to write one.
    const TimeReading reading = ReadTime(text);
    if (reading.tooLarge)
        return std::string(option) + ": '" + std::string(text) + "' is too large; a time can be at most " +
               FormatTime(LongestTimeBytes);
    if (!reading.bytes)
        return std::string(option) + ": '" + std::string(text) +
               "' is no time; use seconds such as 12, 12.5 or 0.000125, or minutes as 1:30";
    bytes = *reading.bytes;
    return {};
}

// A speech level in dBov, "dBov" allowed after the number.
std::string ParseSpeechLevel(std::string_view option, std::string_view text, std::optional<double>& level)
{
    // Only the full unit is taken off. "-26 dB" keeps its " dB", which the number does not cover,
    // and is refused.
    std::string_view number = WithoutSuffix(text, "dBov");
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    const bool read = !number.empty() && error == std::errc{} && end == number.data() + number.size();
    // The hint repeats the digits as they were typed: 26.5 is answered with -26.5.
    if (read && value > 0.0 && -value >= QuietestSpeechLevel && -value <= LoudestSpeechLevel)
        return std::string(option) + ": a speech level is given below full scale, as a negative number: -" +
               std::string(number);
    // The range is tested as "not inside" because from_chars also reads "nan". Each comparison
    // with that value is false, so asking whether it lies below or above the range would let it
    // through.
    if (!read || !(value >= QuietestSpeechLevel && value <= LoudestSpeechLevel))
        return std::string(option) + ": '" + std::string(text) +
               "' is no speech level; use -50 to -10 (dBov), such as -26";
    level = value;
    return {};
}

// One option of the command line. The functions in the table hold a pointer to the parser that
// made them, so an entry must not outlive that parser.
struct OptionSpec {
    const char* shortName; // without '-', or nullptr
    const char* longName;  // without "--"
    // When false, apply is called with an empty value and "--name=value" is refused.
    bool takesValue;
    // Stores the value; returns why it was refused, or nothing.
    std::function<std::string(std::string_view name, std::string_view value)> apply;
};

// Collects the result of one command line. Run moves the result out at its end, so a parser serves
// for one run only.
class Parser {
public:
    // Handles the arguments from left to right, then applies the rules of the chosen action. Help
    // and version have no rules of their own, yet a malformed option beside them is still refused.
    ParsedOptions Run(const std::vector<std::string>& args)
    {
        bool optionsEnded = false;
        // ParseOption may move i on when an option takes the next argument as its value. The loop
        // ends at the first refusal, so what follows a wrong option is not looked at.
        for (size_t i = 0; i < args.size() && result_.ok(); ++i) {
            const std::string& arg = args[i];
            // A lone "-" and an empty argument are too short to be options and count as
            // recordings. After "--" everything does, so a file named "-a.wav" can be given as "--
            // -a.wav".
            if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
                options().sources.push_back(arg);
            } else if (arg == "--") {
                optionsEnded = true;
            } else {
                ParseOption(args, i);
            }
        }
        // These checks wait until all arguments are read, because a later option can supply what
        // an earlier one needs or change the action.
        if (result_.ok() && options().action == Options::Action::Convert)
            Check();
        if (result_.ok() && options().action == Options::Action::Check && options().sources.empty())
            Refuse("--check needs the files to check");
        if (result_.ok() && options().action == Options::Action::Measure)
            CheckMeasure();
        // The result is a member, which a plain return would copy.
        return std::move(result_);
    }

private:
    Options& options() { return result_.options; }
    Job& settings() { return result_.options.settings; }
    // Keeps the first reason and drops later ones. It is also handed the result of apply directly,
    // so an empty text has to mean that nothing was refused.
    void Refuse(std::string why)
    {
        if (result_.ok())
            result_.error = std::move(why);
    }

    // Creates the second channel when one of its options first needs it, so --mix-begin may come
    // before --mix. The channel can therefore exist without a source, which Check looks for at the
    // end.
    ChannelSettings& Channel2()
    {
        if (!settings().channel2)
            settings().channel2.emplace();
        return *settings().channel2;
    }

    // The table of all options. Each function receives the long name with its dashes, even when
    // the short form was typed, so a wrong "-l 3" is reported under --level. It returns an empty
    // text when the value was accepted.
    std::vector<OptionSpec> Specs()
    {
        return {
            {"o", "output", true,
             [this](auto, auto v) {
                 // An empty path is not refused here; for a conversion, Check then reports that no
                 // output was given.
                 options().output = std::string(v);
                 return std::string();
             }},
            {"t", "target", true,
             [this](auto name, auto v) {
                 const auto target = TargetByName(v);
                 if (!target)
                     return std::string(name) + ": '" + std::string(v) + "' is no target; use moh, kor, kor-hq or lun";
                 settings().target = target->type;
                 // Records that the target was chosen and is not just the default, which the
                 // target's value alone cannot tell for moh.
                 options().targetGiven = true;
                 return std::string();
             }},
            {"b", "begin", true,
             [this](auto name, auto v) { return ParseTimeOption(name, v, settings().channel1.selection.begin); }},
            {"e", "end", true,
             [this](auto name, auto v) {
                 // The end is optional in the selection, so it is read into a local first. Without
                 // --end it stays without a value, which is different from an end at 0. After a
                 // refused time the stored 0 does no harm, as the refusal ends the parse.
                 uint32_t end = 0;
                 std::string why = ParseTimeOption(name, v, end);
                 settings().channel1.selection.end = end;
                 return why;
             }},
            {"l", "level", true,
             [this](auto name, auto v) { return ParseLevel(name, v, settings().channel1.levelDb); }},
            {nullptr, "speech-level", true,
             [this](auto name, auto v) {
                 // Noted so that Check can name the option in its message; --match-level uses the
                 // same field.
                 speechDetail_ = name;
                 return ParseSpeechLevel(name, v, settings().speechLevelDbov);
             }},
            {nullptr, "match-level", true,
             [this](auto name, auto v) {
                 speechDetail_ = name;
                 if (v.empty())
                     return std::string(name) + " needs a file";
                 // Only the file's name is kept; nothing is measured while the options are read.
                 options().matchReference = std::string(v);
                 return std::string();
             }},
            {"m", "mix", true,
             [this](auto name, auto v) {
                 // Refusing an empty name here lets Check take an empty source to mean that --mix
                 // was not given.
                 if (v.empty())
                     return std::string(name) + " needs a file";
                 Channel2().source = std::string(v);
                 return std::string();
             }},
            {nullptr, "mix-begin", true,
             [this](auto name, auto v) {
                 // Each option that depends on a second recording puts its name here, replacing an
                 // earlier one. Check uses the name when --mix is missing.
                 mixDetail_ = name;
                 return ParseTimeOption(name, v, Channel2().selection.begin);
             }},
            {nullptr, "mix-end", true,
             [this](auto name, auto v) {
                 mixDetail_ = name;
                 uint32_t end = 0;
                 std::string why = ParseTimeOption(name, v, end);
                 Channel2().selection.end = end;
                 return why;
             }},
            {nullptr, "mix-level", true,
             [this](auto name, auto v) {
                 mixDetail_ = name;
                 return ParseLevel(name, v, Channel2().levelDb);
             }},
            {"d", "delay", true,
             [this](auto name, auto v) {
                 // The delay and the reduction belong to the job and not to the second channel, so
                 // they do not create it. Without --mix, this name is the only trace that they
                 // were given.
                 mixDetail_ = name;
                 return ParseTimeOption(name, v, settings().delay2);
             }},
            {"r", "reduction", true,
             [this](auto name, auto v) {
                 mixDetail_ = name;
                 // "70", "70%" and "70 %" all give 70; 75 is refused because it is no step of 10.
                 const auto value = ParseInteger(WithoutSuffix(v, "%"));
                 if (!value || *value < 0 || *value > 100 || *value % 10 != 0)
                     return std::string(name) + ": '" + std::string(v) +
                            "' is no reduction; use 0, 10, 20, ... 100 (percent)";
                 settings().reductionPercent = *value;
                 return std::string();
             }},
            {"j", "jobs", true,
             [this](auto name, auto v) {
                 // The value is read as a signed number so that -1 is seen as negative and
                 // refused, and is converted only after the range test.
                 const auto value = ParseInteger(v);
                 if (!value || *value < 0 || *value > static_cast<int>(kMostJobs))
                     return std::string(name) + ": '" + std::string(v) + "' is no number of jobs; use 1 to " +
                            std::to_string(kMostJobs) + ", or 0 for one per processor";
                 options().jobs = static_cast<unsigned>(*value);
                 return std::string();
             }},
            {"k", "keep-work", false,
             [this](auto, auto) {
                 options().keepWork = true;
                 return std::string();
             }},
            {nullptr, "work-dir", true,
             [this](auto name, auto v) {
                 if (v.empty())
                     return std::string(name) + " needs a folder";
                 options().workRoot = std::string(v);
                 return std::string();
             }},
            {nullptr, "check", false,
             [this](auto, auto) {
                 // Replaces whichever action was set before, whereas --measure and --version give
                 // way to some.
                 options().action = Options::Action::Check;
                 return std::string();
             }},
            {nullptr, "name-length", true,
             [this](auto name, auto v) {
                 const auto value = ParseInteger(v);
                 if (!value || *value < 1 || *value > 255)
                     return std::string(name) + ": '" + std::string(v) + "' is no name length; use 1 to 255";
                 options().nameLength = static_cast<uint32_t>(*value);
                 return std::string();
             }},
            {"q", "quiet", false,
             [this](auto, auto) {
                 options().quiet = true;
                 return std::string();
             }},
            {nullptr, "measure", false,
             [this](auto, auto) {
                 // Only the default action gives way, so "--check --measure" still checks and
                 // "--help --measure" still shows the help.
                 if (options().action == Options::Action::Convert)
                     options().action = Options::Action::Measure;
                 return std::string();
             }},
            {nullptr, "format", true,
             [this](auto name, auto v) {
                 // Noted so that Check can refuse the option for a conversion. As that happens
                 // after the last argument, --format may stand before --measure.
                 formatDetail_ = name;
                 if (v == "table")
                     options().measureFormat = MeasureFormat::Table;
                 else if (v == "csv")
                     options().measureFormat = MeasureFormat::Csv;
                 else if (v == "json")
                     options().measureFormat = MeasureFormat::Json;
                 else
                     return std::string(name) + ": '" + std::string(v) + "' is no format; use table, csv or json";
                 return std::string();
             }},
            {"h", "help", false,
             [this](auto, auto) {
                 options().action = Options::Action::Help;
                 return std::string();
             }},
            {"V", "version", false,
             [this](auto, auto) {
                 // Help wins over version in either order: "-h -V" and "-V -h" both show the help.
                 if (options().action != Options::Action::Help)
                     options().action = Options::Action::Version;
                 return std::string();
             }},
        };
    }

    // "--name", "--name=value" or "--name value".
    void ParseLongOption(const std::vector<std::string>& args, size_t& i)
    {
        const std::string& arg = args[i];
        std::string_view key = std::string_view(arg).substr(2);
        std::optional<std::string_view> value;
        // Only the first '=' separates, so a value may contain more: "--output=a=b.wav" names the
        // file a=b.wav.
        if (const size_t eq = key.find('='); eq != std::string_view::npos) {
            // The value has to be cut out before the key is shortened, since both are taken from
            // the same view.
            value = key.substr(eq + 1);
            key = key.substr(0, eq);
        }
        for (const OptionSpec& spec : Specs()) {
            // The whole name must match; a shortened one such as "--out" is unknown.
            if (key != spec.longName)
                continue;
            const std::string name = std::string("--") + spec.longName;
            // The value is tested for being there, not for having text, so "--quiet=" is refused
            // too.
            if (!spec.takesValue)
                return Refuse(value ? name + " takes no value" : spec.apply(name, {}));
            if (!value && i + 1 >= args.size())
                return Refuse(name + " needs a value");
            // The next argument is taken whatever it looks like, because a level begins with '-':
            // in "--level -8" the -8 is the value. Moving i on keeps Run from reading it again as
            // an option.
            return Refuse(spec.apply(name, value ? *value : std::string_view(args[++i])));
        }
        Refuse("unknown option '" + arg + "'");
    }

    // "-x", a cluster of flags "-qk", and a value joined or following:
    // "-j4", "-j 4", "-qj4".
    void ParseShortOptions(const std::vector<std::string>& args, size_t& i)
    {
        const std::string& arg = args[i];
        // Kept in a local for the whole cluster, as the search below returns an iterator into it.
        const std::vector<OptionSpec> specs = Specs();
        // Starts behind the dash and takes one letter at a time. Flags let the loop go on; the
        // first option with a value ends it, since the rest of the argument or the next argument
        // belongs to that option.
        for (size_t at = 1; at < arg.size(); ++at) {
            const auto spec = std::find_if(specs.begin(), specs.end(), [&](const OptionSpec& s) {
                // Options with only a long name have a null short name, which must not be read.
                return s.shortName && s.shortName[0] == arg[at];
            });
            // The whole argument is quoted only when it holds more than the one letter, to show
            // where in a cluster the unknown one stands.
            if (spec == specs.end())
                return Refuse("unknown option '-" + std::string(1, arg[at]) + "'" +
                              (arg.size() > 2 ? " in '" + arg + "'" : std::string()));
            const std::string name = std::string("--") + spec->longName;
            if (!spec->takesValue) {
                Refuse(spec->apply(name, {}));
                continue;
            }
            // Everything behind the letter is the value: "-qj4" sets quiet and then passes "4" to
            // --jobs. An '=' is not skipped here, so "-j=4" passes "=4" and is refused.
            if (at + 1 < arg.size())
                return Refuse(spec->apply(name, std::string_view(arg).substr(at + 1)));
            if (i + 1 >= args.size())
                return Refuse(name + " needs a value");
            return Refuse(spec->apply(name, args[++i]));
        }
    }

    // Run has already sorted out "--" alone and arguments shorter than two characters, so at least
    // one character follows the dash or dashes.
    void ParseOption(const std::vector<std::string>& args, size_t& i)
    {
        if (args[i].rfind("--", 0) == 0)
            ParseLongOption(args, i);
        else
            ParseShortOptions(args, i);
    }

    // --measure reads files and writes nothing.
    void CheckMeasure()
    {
        if (options().sources.empty())
            return Refuse("--measure needs a file to measure");
        // An output is refused instead of ignored, so that nobody waits for a file that will not
        // appear.
        if (!options().output.empty())
            return Refuse("--measure writes nothing; it takes no output");
    }

    // Rules that involve more than one option.
    void Check()
    {
        // The rules are tried in order and the first one broken gives the message.
        const Job& job = settings();
        if (!formatDetail_.empty())
            return Refuse(formatDetail_ + " goes with --measure");
        // The two options store into different fields, a number and a file name, so neither
        // overwrites the other and both can be seen here.
        if (settings().speechLevelDbov && !options().matchReference.empty())
            return Refuse("--speech-level and --match-level both set the speech level; give one");
        // Keeping the work means converting through the file chain, which sets no speech level.
        // Refusing the pair here spares the user a job that fails later.
        if (!speechDetail_.empty() && options().keepWork)
            return Refuse(speechDetail_ + " sets the level in memory; it does not go with --keep-work");
        if (options().sources.empty())
            return Refuse("no recording given");
        if (options().output.empty())
            return Refuse("no output given; name it with -o FILE (or -o FOLDER for several recordings)");
        // An end equal to the begin is refused as well, since the section would be empty: "-b 2 -e
        // 2" fails. Without --end there is nothing to compare yet.
        if (job.channel1.selection.end && *job.channel1.selection.end <= job.channel1.selection.begin)
            return Refuse("--end must come after --begin");
        // The channel exists without a source when only --mix-begin, --mix-end or --mix-level was
        // given. Each of these sets mixDetail_, so the message has a name to start with.
        if (job.channel2 && job.channel2->source.empty())
            return Refuse(mixDetail_ + " needs a second recording, given with --mix FILE");
        if (job.channel2 && job.channel2->selection.end &&
            *job.channel2->selection.end <= job.channel2->selection.begin)
            return Refuse("--mix-end must come after --mix-begin");
        // Reached with --delay or --reduction alone, which leave the second channel unmade and so
        // pass the test for an empty source above.
        if (!job.channel2 && !mixDetail_.empty())
            return Refuse(mixDetail_ + " needs a second recording, given with --mix FILE");
    }

    // Options and error together; the first refusal stays in it until Run hands it out.
    ParsedOptions result_;
    // The first option seen that only makes sense with a second source.
    std::string mixDetail_;
    // Set when --format was given, which only --measure takes.
    std::string formatDetail_;
    // Set when a speech level was asked for.
    std::string speechDetail_;
};

} // namespace

// Each call gets a new parser, so nothing carries over from one command line to the next.
ParsedOptions ParseOptions(const std::vector<std::string>& args) { return Parser().Run(args); }

std::string HelpText()
{
    // A raw string, printed exactly as it stands here, line breaks and indents included. The
    // ranges, steps and defaults in it are written out by hand, so a change to an option's limits
    // or to the table in Specs has to be repeated here.
    return R"(usage: sonaris-convert [OPTIONS] RECORDING -o OUTPUT
       sonaris-convert [OPTIONS] RECORDING... -o FOLDER
       sonaris-convert --measure [--format FORMAT] FILE...

Turns recordings into announcement files for the telephone system, with the
same preparation, cutting, levels, mixing and encoding as the Sonaris wizard:
for the same recording and the same choices the file is the same, byte for
byte. Several recordings, or a folder of them, go into an output folder, one
file each, named after the recording with the target's extension.

Recordings: a WAVE file of 16-bit PCM, mono or stereo, at 8000, 16000, 22050,
24000, 32000, 40000, 44100 or 48000 Hz goes in as it is. Anything else that
libsndfile reads (WAVE with 8, 24 or 32 bits, floating point, A-law or mu-law;
FLAC, Ogg Vorbis, Opus, MP3, AIFF, ...) is first decoded to 16-bit PCM; a rate
not in that list is resampled to 48000 Hz, and more than two channels are
mixed down to mono (the average of all channels). Rates below 1000 Hz or above
768000 Hz are refused. A WAVE file whose header gives a data size it does not
hold (written to a pipe, or cut off) is taken to the end of the file, which a
line says. A recording may be a FIFO; it is read once.

Target:
  -t, --target NAME      moh     music on hold: A-law WAVE carrying the
                                 program version, .wav (default)
                         kor     voice-mail announcement, normal quality, .bin
                         kor-hq  voice-mail announcement, high quality, .bin
                         lun     voice-mail system LUN: A-law WAVE, .wav
  -o, --output PATH      the output file; with several recordings, or when
                         PATH is a folder, the folder the outputs go into

Channel 1 (the recording):
  -b, --begin TIME       start of the section to keep (default 0)
  -e, --end TIME         end of the section (default: the end of the
                         recording, but no more than the target holds after
                         the begin: 85 s for moh, 180 s for kor and kor-hq,
                         1200 s for lun); an end past the recording stands
                         for its end
  -l, --level DB         peak level, -8 to -28 in steps of 2 (default -14)
      --speech-level DBOV
                         bring each recording's speech to this active speech
                         level (ITU-T P.56, -50 to -10 dBov; -26 is usual for
                         telephone prompts) with one gain, the peak level
                         staying the ceiling: a recording that would pass it
                         is held at the peak level, and its line says how far
                         short it stayed. Without it the peak sets the level
      --match-level FILE the same, to the speech level measured in FILE (a
                         recording or an announcement file)

Channel 2 (a second recording mixed in):
  -m, --mix FILE         the second recording
      --mix-begin TIME   start of its section (default 0)
      --mix-end TIME     end of its section (default: the end of the
                         recording, but no more than fits into channel 1's
                         section after the delay); the section can be no
                         longer than channel 1's
      --mix-level DB     its peak level, -8 to -28 in steps of 2 (default -14)
  -d, --delay TIME       when channel 2 starts within channel 1 (default 0).
                         In whole seconds it is taken as the wizard's delay
                         field takes it: up to the length of channel 1's
                         section less channel 2's, each in whole seconds;
                         channel 2 is cut off where it runs past the end of
                         channel 1, which a line says. Other times must let
                         channel 2 end within channel 1's section
  -r, --reduction PCT    how far channel 1 is lowered while channel 2 sounds,
                         0 to 100 in steps of 10 (default 100)

A TIME is in seconds, exact to the sample (1/8000 s) of the prepared 8 kHz
audio: 12, 12.5, 0.000125; or minutes and seconds: 1:30, 1:02:03.5.

Measuring (writes nothing):
      --measure FILE...  one row of figures per file: duration, sample peak,
                         true peak, speech level (ITU-T P.56, dBov) and the
                         share of the file that is speech, loudness and
                         loudness range (ITU-R BS.1770, EBU R128), the noise
                         floor (the quietest half second), and the silence
                         before the first and after the last speech. Files
                         are recordings of any format above, or MOH, LUN,
                         KOR and KOR_HQ files, which are decoded first. A
                         figure without a value (the speech level of digital
                         silence, the loudness of less than 0.4 s) is "-"
      --format FORMAT    table (default), csv or json: JSON gives one object
                         per file with the keys file, duration_s,
                         sample_peak_dbfs, true_peak_dbtp, speech_level_dbov,
                         activity (0 to 1), loudness_lufs, loudness_range_lu,
                         noise_floor_dbfs, lead_silence_s and tail_silence_s,
                         null where a figure has no value

Running:
  -j, --jobs N           use N processors: convert N recordings at the same
                         time, and fewer each in pieces side by side
                         (default 1; 0: one per processor)
  -k, --keep-work        convert through the wizard's chain of intermediate
                         files, as the wizard itself does, and keep each
                         recording's working folder (its log and those
                         files); without it the conversion runs in memory
      --work-dir DIR     where the working folders go (default $TMPDIR, or
                         /tmp)
  -q, --quiet            print nothing but errors
  -h, --help             this text
  -V, --version          the program's version, which MOH files carry

A progress bar shows on a terminal only. An output file is written under a
temporary name next to it and renamed when complete, so a failed or
interrupted run never leaves a partial file under the output's name; a file
it replaces keeps its mode, and a read-only one is not replaced. A symbolic
link is followed to the file it names; a character device or a FIFO (such as
/dev/stdout) is written into. A recording that changes while it is converted
gives no output.

Checking written files:
      --check FILE...    opens each announcement file again and checks what
                         the telephone system needs: the format of its target
                         (headers, 8000 Hz, A-law or the KOR codec, the version
                         chunk of MOH, the KOR header's fields), the size
                         against its headers, the duration within the
                         target's limit and a portable name; with --target,
                         against that target, otherwise the one each file
                         looks like. A failed item is a WARNING line
      --name-length N    the longest portable file name (default 31
                         characters)

Exit status: 0 all recordings converted, 1 some failed, 2 wrong usage.
With --check: 0 every item of every file passed, 1 an item failed.

Examples:
  sonaris-convert greeting.wav -o greeting-moh.wav
  sonaris-convert -t kor -b 2 -e 14.5 speech.flac -o speech.bin
  sonaris-convert -t lun speech.wav --mix music.wav -d 1.5 -r 70 -o mix.wav
  sonaris-convert -t kor-hq -j 4 recordings/ -o announcements/
  sonaris-convert --measure --format csv prompts/*.wav
)";
}

} // namespace sonaris::convert
