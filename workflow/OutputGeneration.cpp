/*
 * Turns the prepared mix into the announcement file of the target type. GenerateOutput runs one
 * Generation, which picks the route from the target's facts: the A-law route leaves the whole job
 * to the wizard's WaveFile, the coder route goes through WriteKorFile to a KorWriter. Both routes
 * share that one WaveFile object, so which file it has open matters at each step. A route ends in
 * Fail, which logs the reason, or in Succeed, which marks the output as written and has the
 * temporary files deleted.
 */
#include "OutputGeneration.h"

#include "TargetFacts.h"
#include "coders/CoderRecord.h"
#include "platform/Files.h"
#include "platform/ProgramVersion.h"
#include "platform/SharedLibrary.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace sonaris {

namespace {

constexpr const char* kPrefix = "Step5";

// An empty buffer counts as written without a call to fwrite, so its pointer may be null.
bool WriteAll(OpenedFile& file, const void* bytes, size_t size)
{
    return size == 0 || std::fwrite(bytes, 1, size, file.get()) == size;
}

// The coder route of a KOR target: the coder library encodes the mix into its
// own output file, which becomes the output after the KOR header.
class KorWriter {
public:
    KorWriter(const CoderRoute& route, const std::string& outputFile, WaveFile& wave)
        : route_(route), outputFile_(outputFile), wave_(wave)
    {
    }

    // Calls the library twice through one entry point: the first call fills a record whose fields
    // go into the parameters of the second, which encodes. The coder's file is then rewrapped
    // behind the KOR header. An empty string means success.
    std::string Write(const std::string& input, const std::string& output, const std::string& coderDir,
                      const OutputEnvironment& environment)
    {
        // The time is taken before the encoding, so the header carries the start of the run,
        // however long the coder takes.
        KorFileHeader header = KorFileHeader::At(environment.clock ? environment.clock() : CurrentLocalTime());
        SharedLibrary library = SharedLibrary::Load(coderDir + route_.library);
        if (!library.IsLoaded())
            return Format("Unable to load %s Coder DLL", route_.name);
        // The pointer leads into the loaded library, so `library` has to stay in scope until the
        // last call of `entry`.
        const auto entry = reinterpret_cast<CoderEntry>(library.Find(route_.entry));
        if (!entry)
            return Format("Unable to get %s Coder function", route_.name);

        CoderRecord information{};
        if (const int32_t rc = entry(CODER_COMMAND_INFORMATION, &information)) {
            // Coder 1's failure is logged without its code.
            if (route_.textOutput)
                return Format("Unable to get %s Coder info (rc)", route_.name);
            return Format("Unable to get %s Coder info (%d)", route_.name, static_cast<int>(rc));
        }
        CoderRecord parameters{};
        const CoderInformation& info = information.information;
        // The two coders take differently laid out parameters. The path pointers are borrowed from
        // `input` and `output`, which must stay unchanged until the encode call returns.
        if (route_.textOutput)
            parameters.coder1 = {info.field44, input.c_str(), output.c_str(), info.field72, info.field48};
        else
            parameters.coder2 = {info.field44, info.field48, input.c_str(), output.c_str(), info.field60};
        header.SetCodec(route_.codec);

        // An output left by an earlier run is removed first, so the file read back below can only
        // come from this encode call.
        std::error_code error;
        if (std::filesystem::exists(PathFromUtf8(output), error) && !RemoveFile(output))
            return Format("%s outfile access violation", route_.name);
        if (const int32_t rc = entry(CODER_COMMAND_ENCODE, &parameters))
            return Format("%s generation failed (%d)", route_.name, static_cast<int>(rc));
        return route_.textOutput ? WriteTessel(header, output) : WritePpcm16(header, output);
    }

private:
    std::string WriteTessel(const KorFileHeader& header, const std::string& encoded)
    {
        OpenedFile text = OpenStream(encoded, "r");
        OpenedFile out = OpenStream(outputFile_, "wb");
        if (!text || !out)
            return "Failed to open files for TESSEL encoding";
        bool written = WriteAll(out, header.bytes.data(), header.bytes.size());
        CoderTextReader reader(text.get());
        uint16_t word = 0;
        while (written && reader.Next(word)) {
            // Each word goes out low byte first, whatever the machine's byte order: the text "-2"
            // is read as 65534 and written as FE FF.
            const uint8_t bytes[2] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)};
            written = WriteAll(out, bytes, 2);
        }
        text.reset();
        // CloseFile stands first so that && cannot skip it after a failed write. Its result counts
        // too, because buffered bytes may fail to reach the disk only at the close.
        written = CloseFile(out) && written;
        return written ? std::string() : Format("Error while writing %s", outputFile_.c_str());
    }

    std::string WritePpcm16(const KorFileHeader& header, const std::string& encoded)
    {
        int formatRead = 0;
        DataBuffer samples;
        // The result of Analyse is dropped on purpose; only the format it reports through
        // `formatRead` decides whether the samples are read.
        if (wave_.Open(encoded) && (static_cast<void>(wave_.Analyse(formatRead)), formatRead == 1))
            samples = wave_.GetData(0, 0);
        if (!samples) {
            // The message is copied before Close, so nothing that Close does to the object can
            // change what is returned.
            const std::string failure = wave_.lastError;
            wave_.Close();
            return failure;
        }
        // Opening with "wb" empties an existing file, so this waits until the samples have been
        // read: a coder output that cannot be read leaves the old file untouched.
        OpenedFile out = OpenStream(outputFile_, "wb");
        if (!out)
            return "Failed to open files for encoding";
        bool written =
            WriteAll(out, header.bytes.data(), header.bytes.size()) && WriteAll(out, samples.data(), samples.size);
        written = CloseFile(out) && written;
        if (!written)
            return Format("Error while writing %s", outputFile_.c_str());
        wave_.Close();
        return {};
    }

    // These are references, so the writer must not outlive its arguments; WriteKorFile uses it
    // within a single expression.
    const CoderRoute& route_;
    const std::string& outputFile_;
    WaveFile& wave_;
};

class Generation {
public:
    Generation(Wizard& wizard, const std::string& outputFile, const OutputEnvironment& environment)
        : wizard_(wizard), state_(wizard.state), outputFile_(outputFile), environment_(environment)
    {
    }

    OutputResult Run()
    {
        // Nothing in this class unlocks the navigation again, after a failure or a success.
        wizard_.SetNavigation(Nav::Locked);
        const TargetFacts& target = FactsOf(state_.targetType);
        if (target.type == TargetType::None)
            return result_;
        if (target.coder)
            CoderRouteFor(target);
        else
            ALawRoute(target);
        return result_;
    }

private:
    // Leaves `result_` as it was built, with `written` false, and keeps the temporary files.
    void Fail(const std::string& text)
    {
        wizard_.log().Error(kPrefix, text);
        wizard_.ShowStatus(Status::Failure);
    }

    void ALawRoute(const TargetFacts& target)
    {
        WaveFile& wave = state_.wave;
        int formatRead = 0;
        const bool moh = target.versionChunk;
        // The chain stops at the first step that fails, and `lastError` is then logged as the
        // reason. LUN is converted straight into the output file, while MOH takes a detour through
        // a temporary A-law file.
        const bool written = wave.Open(state_.PathOf(TempFile::Mix)) &&
                             (static_cast<void>(wave.Analyse(formatRead)), formatRead == 1) &&
                             (moh ? WriteMoh() : wave.ConvertToALaw(outputFile_));
        if (!written) {
            Fail(wave.lastError);
            wave.Close();
            return;
        }
        wave.Close();
        Succeed(target);
    }

    // A-law with the chunk that carries the program version.
    bool WriteMoh()
    {
        WaveFile& wave = state_.wave;
        const uint32_t version = environment_.versionValue ? environment_.versionValue() : ProgramVersionValue();
        const std::string alaw = state_.PathOf(TempFile::ALaw);
        // One object does both steps: it converts the mix it has open, then is opened on the
        // result, to which the chunk is added.
        if (!wave.ConvertToALaw(alaw) || !wave.Open(alaw))
            return false;
        // An A-law file is not analysed (it would be refused): the bit is set by hand.
        wave.allowedOps |= CanAddSpecChunk;
        return wave.AddSpecChunk(outputFile_, version);
    }

    void CoderRouteFor(const TargetFacts& target)
    {
        // Lets go of a file the object may still have open before the coder library opens the mix
        // by its path.
        state_.wave.Close();
        const std::string failure = WriteKorFile(
            target.type, state_.PathOf(TempFile::Mix), state_.PathOf(target.coder->output), outputFile_,
            environment_.coderDir.empty() ? state_.programDir : environment_.coderDir, environment_, state_.wave);
        if (!failure.empty())
            return Fail(failure);
        Succeed(target);
    }

    void Succeed(const TargetFacts& target)
    {
        result_.written = true;
        result_.resultText = target.written;
        state_.outputWritten = true;
        wizard_.window.ShowCloseButton(Texts::CloseButtonAfterSuccess);
        wizard_.log().Write(kPrefix, "Success");
        state_.DeleteTemporaryFiles();
    }

    Wizard& wizard_;
    ConversionState& state_;
    const std::string& outputFile_;
    const OutputEnvironment& environment_;
    OutputResult result_;
};

} // namespace

std::string WriteKorFile(TargetType target, const std::string& input, const std::string& coderOutput,
                         const std::string& outputFile, const std::string& coderDir,
                         const OutputEnvironment& environment, WaveFile& wave)
{
    // A target without a coder route, such as an A-law one, is refused here before any file is
    // touched.
    const CoderRoute* route = FactsOf(target).coder;
    if (!route)
        return Format("%s is not encoded by a coder", FactsOf(target).label);
    return KorWriter(*route, outputFile, wave).Write(input, coderOutput, coderDir, environment);
}

// Leaves `word` unchanged when it returns false. A sign without a digit right after it ends the
// reading.
bool CoderTextReader::Next(uint16_t& word)
{
    int c = std::fgetc(file_);
    while (c != EOF && std::isspace(c))
        c = std::fgetc(file_);
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = std::fgetc(file_);
    }
    if (c == EOF || !std::isdigit(c))
        return false;
    // Only the low 16 bits count, so the number is kept modulo 2^16 and any
    // length of digits is fine.
    uint16_t value = 0;
    while (c != EOF && std::isdigit(c)) {
        // The cast drops the high bits at each digit: "65537" reaches 6553, then 65537, which is
        // kept as 1.
        value = static_cast<uint16_t>(value * 10 + (c - '0'));
        c = std::fgetc(file_);
    }
    // The character after the number is put back for the next call, so "5-3" gives 5 and then
    // 65533.
    if (c != EOF)
        std::ungetc(c, file_);
    word = negative ? static_cast<uint16_t>(0u - value) : value;
    return true;
}

OutputResult GenerateOutput(Wizard& wizard, const std::string& outputFile, const OutputEnvironment& environment)
{
    return Generation(wizard, outputFile, environment).Run();
}

} // namespace sonaris
