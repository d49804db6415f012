#include "OutputGeneration.h"

#include "Step5Page.h"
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

constexpr int kResultMoh = 10161;
constexpr int kResultKor = 10162;
constexpr int kResultKorHq = 10163;
constexpr int kResultLun = 10164;

// What tells the two coder routes apart.
struct CoderRoute {
    const char* library;
    const char* entry;
    const char* codec;
    const char* name; // in the log lines
    const char* output;
    int result;
};

constexpr CoderRoute kTessel{"coder_1.dll", "Coder_1", KorCodecTessel, "Tessel", TempFile::EncText, kResultKor};
constexpr CoderRoute kPpcm16{"coder_2.dll", "Coder_2", KorCodecPpcm16, "PPCM16", TempFile::EncWav, kResultKorHq};

bool WriteAll(std::FILE* file, const void* bytes, size_t size)
{
    return size == 0 || std::fwrite(bytes, 1, size, file) == size;
}

class Generation {
public:
    Generation(Wizard& wizard, Step5Page& page, const OutputEnvironment& environment)
        : wizard_(wizard), state_(wizard.state), page_(page), environment_(environment)
    {
    }

    void Run()
    {
        wizard_.SetNavigation(Nav::Locked);
        if (state_.targetType == TargetType::Moh || state_.targetType == TargetType::Lun)
            ALawRoute();
        else if (state_.targetType == TargetType::Kor)
            CoderRouteFor(kTessel);
        else if (state_.targetType == TargetType::KorHq)
            CoderRouteFor(kPpcm16);
    }

private:
    void Fail(const std::string& text)
    {
        wizard_.log().Error(kPrefix, text);
        wizard_.ShowStatus(Status::Failure);
    }

    void ALawRoute()
    {
        WaveFile& wave = state_.wave;
        int formatRead = 0;
        const bool moh = state_.targetType == TargetType::Moh;
        const bool written = wave.Open(state_.PathOf(TempFile::Mix)) &&
                             (static_cast<void>(wave.Analyse(formatRead)), formatRead == 1) &&
                             (moh ? WriteMoh() : wave.ConvertToALaw(page_.outputFile));
        if (!written) {
            Fail(wave.lastError);
            wave.Close();
            return;
        }
        page_.resultText = moh ? kResultMoh : kResultLun;
        wave.Close();
        Succeed(nullptr);
    }

    // A-law with the chunk that carries the program version.
    bool WriteMoh()
    {
        WaveFile& wave = state_.wave;
        const uint32_t version = environment_.versionValue ? environment_.versionValue() : ProgramVersionValue();
        const std::string alaw = state_.PathOf(TempFile::ALaw);
        if (!wave.ConvertToALaw(alaw) || !wave.Open(alaw))
            return false;
        // An A-law file is not analysed (it would be refused): the bit is set by hand.
        wave.allowedOps |= CanAddSpecChunk;
        return wave.AddSpecChunk(page_.outputFile, version);
    }

    void CoderRouteFor(const CoderRoute& route)
    {
        state_.wave.Close();
        const std::string input = state_.PathOf(TempFile::Mix);
        const std::string output = state_.PathOf(route.output);
        KorFileHeader header = KorFileHeader::At(environment_.clock ? environment_.clock() : CurrentLocalTime());

        const std::string& coderDir = environment_.coderDir.empty() ? state_.programDir : environment_.coderDir;
        SharedLibrary library = SharedLibrary::Load(coderDir + route.library);
        if (!library.IsLoaded())
            return Fail(Format("Unable to load %s Coder DLL", route.name));
        const auto entry = reinterpret_cast<CoderEntry>(library.Find(route.entry));
        if (!entry)
            return Fail(Format("Unable to get %s Coder function", route.name));

        CoderRecord information{};
        if (const int32_t rc = entry(CODER_COMMAND_INFORMATION, &information)) {
            if (&route == &kTessel)
                return Fail("Unable to get Tessel Coder info (rc)");
            return Fail(Format("Unable to get %s Coder info (%d)", route.name, static_cast<int>(rc)));
        }
        CoderRecord parameters{};
        const CoderInformation& info = information.information;
        if (&route == &kTessel)
            parameters.coder1 = {info.field44, input.c_str(), output.c_str(), info.field72, info.field48};
        else
            parameters.coder2 = {info.field44, info.field48, input.c_str(), output.c_str(), info.field60};
        header.SetCodec(route.codec);

        std::error_code error;
        if (std::filesystem::exists(PathFromUtf8(output), error) && !RemoveFile(output))
            return Fail(Format("%s outfile access violation", route.name));
        if (const int32_t rc = entry(CODER_COMMAND_ENCODE, &parameters))
            return Fail(Format("%s generation failed (%d)", route.name, static_cast<int>(rc)));

        const bool written = &route == &kTessel ? WriteTessel(header, output) : WritePpcm16(header, output);
        if (!written)
            return;
        page_.resultText = route.result;
        Succeed(&library);
    }

    bool WriteTessel(const KorFileHeader& header, const std::string& encoded)
    {
        std::FILE* text = OpenFile(encoded, "r");
        std::FILE* out = OpenFile(page_.outputFile, "wb");
        if (!text || !out) {
            Fail("Failed to open files for TESSEL encoding");
            if (text)
                std::fclose(text);
            if (out)
                std::fclose(out);
            return false;
        }
        bool written = WriteAll(out, header.bytes.data(), header.bytes.size());
        CoderTextReader reader(text);
        uint16_t word = 0;
        while (written && reader.Next(word)) {
            const uint8_t bytes[2] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)};
            written = WriteAll(out, bytes, 2);
        }
        std::fclose(text);
        written = std::fclose(out) == 0 && written;
        if (!written)
            Fail(Format("Error while writing %s", page_.outputFile.c_str()));
        return written;
    }

    bool WritePpcm16(const KorFileHeader& header, const std::string& encoded)
    {
        WaveFile& wave = state_.wave;
        int formatRead = 0;
        DataBuffer samples;
        if (wave.Open(encoded) && (static_cast<void>(wave.Analyse(formatRead)), formatRead == 1))
            samples = wave.GetData(0, 0);
        if (!samples) {
            Fail(wave.lastError);
            wave.Close();
            return false;
        }
        std::FILE* out = OpenFile(page_.outputFile, "wb");
        if (!out) {
            Fail("Failed to open files for encoding");
            return false;
        }
        bool written =
            WriteAll(out, header.bytes.data(), header.bytes.size()) && WriteAll(out, samples.data(), samples.size);
        written = std::fclose(out) == 0 && written;
        if (!written) {
            Fail(Format("Error while writing %s", page_.outputFile.c_str()));
            return false;
        }
        wave.Close();
        return true;
    }

    void Succeed(SharedLibrary* library)
    {
        state_.outputWritten = true;
        wizard_.window.ShowCloseButton(Texts::CloseButtonAfterSuccess);
        page_.successShown = true;
        wizard_.log().Write(kPrefix, "Success");
        if (library)
            library->Unload();
        state_.DeleteTemporaryFiles();
    }

    Wizard& wizard_;
    ConversionState& state_;
    Step5Page& page_;
    const OutputEnvironment& environment_;
};

} // namespace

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
        value = static_cast<uint16_t>(value * 10 + (c - '0'));
        c = std::fgetc(file_);
    }
    if (c != EOF)
        std::ungetc(c, file_);
    word = negative ? static_cast<uint16_t>(0u - value) : value;
    return true;
}

void GenerateOutput(Wizard& wizard, Step5Page& page, const OutputEnvironment& environment)
{
    Generation(wizard, page, environment).Run();
}

} // namespace sonaris
