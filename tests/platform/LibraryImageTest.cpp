// Damaged libraries, of both kinds the program loads (a text library and a
// coder library), cut short or with a byte of their headers changed: refused
// before the system's loader sees them, and the program goes on.

#include "platform/LibraryImage.h"
#include "platform/SharedLibrary.h"
#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace sonaris;
using namespace sonaris::test;

namespace {

uint64_t GetU64(const Bytes& in, size_t at) { return GetU32(in, at) | (uint64_t{GetU32(in, at + 4)} << 32); }

// Where the fields of a 64-bit little-endian ELF file or of a PE file lie,
// for the damage the tests do to them.
struct Places {
    std::vector<std::pair<const char*, size_t>> fields;
};

Places ElfPlaces(const Bytes& elf)
{
    Places places;
    const size_t phoff = GetU64(elf, 32);
    const size_t phentsize = GetU16(elf, 54);
    const size_t phnum = GetU16(elf, 56);
    places.fields.emplace_back("ProgramHeaderOffset", 32 + 3);
    places.fields.emplace_back("ProgramHeaderCount", 56 + 1);
    places.fields.emplace_back("SectionHeaderOffset", 40 + 3);
    bool firstLoad = true;
    for (size_t i = 0; i < phnum; ++i) {
        const size_t at = phoff + i * phentsize;
        const uint32_t type = GetU32(elf, at);
        if (type == 1 && firstLoad) {
            places.fields.emplace_back("LoadedSegmentFileSize", at + 32 + 2);
            places.fields.emplace_back("LoadedSegmentOffset", at + 8 + 2);
            firstLoad = false;
        }
        if (type != 2)
            continue;
        places.fields.emplace_back("DynamicSectionSize", at + 32 + 2);
        const size_t dynamic = GetU64(elf, at + 8);
        // The dynamic entries the loader follows first.
        for (size_t entry = dynamic; GetU64(elf, entry) != 0; entry += 16) {
            const uint64_t tag = GetU64(elf, entry);
            if (tag == 5)
                places.fields.emplace_back("StringTable", entry + 8 + 3);
            else if (tag == 10)
                places.fields.emplace_back("StringTableSize", entry + 8 + 3);
            else if (tag == 6)
                places.fields.emplace_back("SymbolTable", entry + 8 + 3);
            else if (tag == 0x6ffffef5)
                places.fields.emplace_back("GnuHashTable", entry + 8 + 3);
            else if (tag == 7)
                places.fields.emplace_back("Relocations", entry + 8 + 3);
            else if (tag == 8)
                places.fields.emplace_back("RelocationsSize", entry + 8 + 3);
            else if (tag == 1)
                places.fields.emplace_back("NeededLibraryName", entry + 8 + 3);
        }
    }
    return places;
}

Places PePlaces(const Bytes& pe)
{
    Places places;
    const size_t header = GetU32(pe, 0x3C);
    places.fields.emplace_back("PeHeaderOffset", 0x3C + 2);
    places.fields.emplace_back("SectionCount", header + 6 + 1);
    places.fields.emplace_back("OptionalHeaderSize", header + 20 + 1);
    const size_t table = header + 24 + GetU16(pe, header + 20);
    places.fields.emplace_back("SectionRawDataSize", table + 16 + 2);
    places.fields.emplace_back("SectionRawDataOffset", table + 20 + 2);
    places.fields.emplace_back("SizeOfHeaders", header + 24 + 60 + 2);
    return places;
}

Places PlacesOf(const Bytes& library) { return library.at(0) == 0x7F ? ElfPlaces(library) : PePlaces(library); }

struct Kind {
    const char* name;
    const char* path;
};

const Kind kKinds[] = {{"TextLibrary", TEXT_LIBRARY_PATH}, {"CoderLibrary", CODER_2_PATH}};

class DamagedLibrary : public ::testing::TestWithParam<Kind> {
protected:
    Bytes original = ReadFile(GetParam().path);
    TempDir dir;

    std::string Damaged(const Bytes& bytes, const std::string& name)
    {
        const std::filesystem::path path = dir / (name + ".dll");
        WriteFile(path, bytes);
        return Utf8(path);
    }
};

} // namespace

TEST_P(DamagedLibrary, TheWholeLibraryPassesAndLoads)
{
    ASSERT_GT(original.size(), 4096u);
    EXPECT_EQ(LibraryImageFault(original), "");
    const std::string path = Damaged(original, "whole");
    EXPECT_EQ(LibraryFileFault(path), "");
    EXPECT_TRUE(SharedLibrary::Load(path).IsLoaded());
}

TEST_P(DamagedLibrary, ACopyCutShortIsRefusedBeforeLoading)
{
    const size_t size = original.size();
    for (size_t length : {size_t{0}, size_t{3}, size_t{64}, size_t{700}, size_t{4096}, size_t{9000}, size_t{20000},
                          size / 2, size - 4096, size - 1}) {
        if (length >= size)
            continue;
        SCOPED_TRACE(length);
        const Bytes cut(original.begin(), original.begin() + static_cast<long>(length));
        EXPECT_NE(LibraryImageFault(cut), "");
        const std::string path = Damaged(cut, "cut-" + std::to_string(length));
        EXPECT_NE(LibraryFileFault(path), "");
        EXPECT_FALSE(SharedLibrary::Load(path).IsLoaded());
    }
}

TEST_P(DamagedLibrary, AHeaderFieldWithAFlippedBitIsRefusedBeforeLoading)
{
    const Places places = PlacesOf(original);
    ASSERT_GE(places.fields.size(), 6u);
    for (const auto& [field, at] : places.fields) {
        SCOPED_TRACE(field);
        Bytes flipped = original;
        flipped.at(at) ^= 0x40;
        EXPECT_NE(LibraryImageFault(flipped), "");
        EXPECT_FALSE(SharedLibrary::Load(Damaged(flipped, field)).IsLoaded());
    }
}

TEST_P(DamagedLibrary, NoFlippedByteOfTheHeadersKillsTheProgram)
{
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no fork to load a damaged copy apart from the test";
#else
    // Every byte of the headers the loader follows (the file header, the
    // program headers and the dynamic section), flipped in turn and loaded
    // in a child process: it loads or is refused, and the child always ends
    // by itself. (A changed byte of code, or of a pointer into the code, is
    // beyond what any look at a file can tell.)
    std::vector<size_t> places;
    const size_t phoff = GetU64(original, 32);
    const size_t phentsize = GetU16(original, 54);
    const size_t phnum = GetU16(original, 56);
    for (size_t at = 0; at < phoff + phentsize * phnum; ++at)
        places.push_back(at);
    for (size_t i = 0; i < phnum; ++i) {
        const size_t header = phoff + i * phentsize;
        if (GetU32(original, header) != 2)
            continue;
        const size_t dynamic = GetU64(original, header + 8);
        for (size_t entry = dynamic; entry < dynamic + GetU64(original, header + 32); entry += 16) {
            const uint64_t tag = GetU64(original, entry);
            // The addresses of the init and fini functions lead into code.
            for (size_t at = entry; at < entry + (tag == 12 || tag == 13 ? 8 : 16); ++at)
                places.push_back(at);
        }
    }
    std::vector<size_t> killed;
    for (size_t at : places) {
        Bytes flipped = original;
        flipped[at] ^= 0xFF;
        const std::string path = Damaged(flipped, "flip");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const SharedLibrary library = SharedLibrary::Load(path);
            _exit(library.IsLoaded() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (!WIFEXITED(status))
            killed.push_back(at);
    }
    EXPECT_EQ(killed, std::vector<size_t>{}) << ::testing::PrintToString(killed);
#endif
}

TEST(LibraryImage, AFifoOrAFolderIsRefusedWithoutBeingOpened)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "folder.dll");
    EXPECT_NE(LibraryFileFault(Utf8(dir / "folder.dll")), "");
    EXPECT_NE(LibraryFileFault(Utf8(dir / "missing.dll")), "");
#if !defined(_WIN32)
    // Opening a FIFO for reading waits for a writer that never comes.
    const std::string fifo = Utf8(dir / "fifo.dll");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(LibraryFileFault(fifo), "not a regular file");
    EXPECT_FALSE(SharedLibrary::Load(fifo).IsLoaded());
#endif
}

TEST(LibraryImage, APeFileIsReadOnEverySystem)
{
    // The headers of a small DLL: DOS stub, PE signature, file header,
    // optional header (PE32+) and one section whose raw data follows.
    Bytes pe(0x400, 0);
    pe[0] = 'M';
    pe[1] = 'Z';
    const size_t header = 0x80;
    pe[0x3C] = header;
    std::memcpy(&pe[header], "PE\0\0", 4);
    pe[header + 6] = 1;    // one section
    pe[header + 20] = 240; // optional header size
    pe[header + 24] = 0x0B;
    pe[header + 25] = 0x02;
    pe[header + 24 + 60] = 0x00; // headers: 0x200 bytes
    pe[header + 24 + 61] = 0x02;
    const size_t section = header + 24 + 240;
    std::memcpy(&pe[section], ".text\0\0\0", 8);
    pe[section + 17] = 0x02; // 0x200 raw bytes
    pe[section + 21] = 0x02; // at 0x200
    EXPECT_EQ(LibraryImageFault(pe), "");

    Bytes cut(pe.begin(), pe.begin() + 0x300);
    EXPECT_EQ(LibraryImageFault(cut), "cut short: a section lies outside the file");
    Bytes moved = pe;
    moved[section + 22] ^= 0x01;
    EXPECT_EQ(LibraryImageFault(moved), "cut short: a section lies outside the file");
    Bytes lost(pe.begin(), pe.begin() + 0x100);
    EXPECT_EQ(LibraryImageFault(lost), "cut short in its PE header");
    EXPECT_EQ(LibraryImageFault(Bytes{'M', 'Z'}), "cut short before its PE header");
    EXPECT_EQ(LibraryImageFault(Bytes{'n', 'o', ' ', 'D', 'L', 'L'}), "not a library: neither an ELF nor a PE file");
}

INSTANTIATE_TEST_SUITE_P(BothKinds, DamagedLibrary, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& kind) { return std::string(kind.param.name); });
