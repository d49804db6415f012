#include "LibraryImage.h"

#include "Files.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <system_error>

namespace sonaris {

namespace {

// Larger than any library the program loads by far; a bigger file is not
// read into memory to be looked at.
constexpr uint64_t kLargestLibrary = uint64_t{256} << 20;

// Little- or big-endian numbers at offsets of a byte buffer; a read past the
// end is nothing.
class Reader {
public:
    Reader(const std::vector<uint8_t>& bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) { }

    uint64_t size() const { return bytes_.size(); }

    // Whether `length` bytes from `offset` lie within the buffer.
    bool Holds(uint64_t offset, uint64_t length) const
    {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }

    std::optional<uint64_t> Number(uint64_t offset, unsigned width) const
    {
        if (!Holds(offset, width))
            return std::nullopt;
        uint64_t value = 0;
        for (unsigned i = 0; i < width; ++i) {
            const unsigned shift = 8 * (bigEndian_ ? width - 1 - i : i);
            value |= uint64_t{bytes_[offset + i]} << shift;
        }
        return value;
    }

private:
    const std::vector<uint8_t>& bytes_;
    bool bigEndian_;
};

// a + b without wrapping past 2^64.
bool AddFits(uint64_t a, uint64_t b, uint64_t& sum)
{
    sum = a + b;
    return sum >= a;
}

// --- ELF -------------------------------------------------------------------

constexpr uint32_t kPtLoad = 1;
constexpr uint32_t kPtDynamic = 2;
constexpr uint32_t kPtTls = 7;
constexpr uint32_t kPtGnuRelro = 0x6474e552;
constexpr uint32_t kPfExecute = 1;
constexpr uint32_t kPfWrite = 2;
constexpr uint64_t kPage = 4096;

// Whether the loader knows a program header of `type`: the generic ones and
// those of the system and processor ranges. A damaged type would make it
// pass over a segment that the library needs.
bool KnownSegmentType(uint32_t type) { return type <= kPtTls || (type >= 0x60000000 && type <= 0x7fffffff); }

constexpr int64_t kDtNull = 0;
constexpr int64_t kDtNeeded = 1;
constexpr int64_t kDtPltRelSize = 2;
constexpr int64_t kDtHash = 4;
constexpr int64_t kDtStrTab = 5;
constexpr int64_t kDtSymTab = 6;
constexpr int64_t kDtRela = 7;
constexpr int64_t kDtRelaSize = 8;
constexpr int64_t kDtRelaEnt = 9;
constexpr int64_t kDtStrSize = 10;
constexpr int64_t kDtSymEnt = 11;
constexpr int64_t kDtSoName = 14;
constexpr int64_t kDtRPath = 15;
constexpr int64_t kDtRel = 17;
constexpr int64_t kDtRelSize = 18;
constexpr int64_t kDtRelEnt = 19;
constexpr int64_t kDtPltRel = 20;
constexpr int64_t kDtJmpRel = 23;
constexpr int64_t kDtInitArray = 25;
constexpr int64_t kDtFiniArray = 26;
constexpr int64_t kDtInitArraySize = 27;
constexpr int64_t kDtFiniArraySize = 28;
constexpr int64_t kDtRunPath = 29;
constexpr int64_t kDtRelrSize = 35;
constexpr int64_t kDtRelr = 36;
constexpr int64_t kDtRelrEnt = 37;
constexpr int64_t kDtInit = 12;
constexpr int64_t kDtFini = 13;
constexpr int64_t kDtTextRel = 22;
constexpr int64_t kDtGnuHash = 0x6ffffef5;
constexpr int64_t kDtRelaCount = 0x6ffffff9;
constexpr int64_t kDtVerSym = 0x6ffffff0;
constexpr int64_t kDtVerDef = 0x6ffffffc;
constexpr int64_t kDtVerDefNum = 0x6ffffffd;
constexpr int64_t kDtVerNeed = 0x6ffffffe;
constexpr int64_t kDtVerNeedNum = 0x6fffffff;

// The relocations that the x86-64 loader does in shared objects: none, a
// word, a symbol's address, a PLT slot, the load address plus the addend,
// the thread-local ones, and a resolver function run at load (whose address
// must then lie in the code).
constexpr uint16_t kMachineX86_64 = 62;
constexpr uint32_t kX86_64Relative = 8;
constexpr uint32_t kX86_64IRelative = 37;
bool KnownX86_64Relocation(uint32_t type)
{
    return type == 0 || type == 1 || type == 6 || type == 7 || type == kX86_64Relative || (type >= 16 && type <= 18) ||
           type == 36 || type == kX86_64IRelative;
}

struct Segment {
    uint32_t flags = 0;
    uint64_t offset = 0;
    uint64_t address = 0;
    uint64_t fileSize = 0;
    uint64_t memorySize = 0;
};

class ElfImage {
public:
    ElfImage(const std::vector<uint8_t>& bytes)
        : wide_(bytes[4] == 2), in_(bytes, bytes[5] == 2), word_(wide_ ? 8u : 4u)
    {
    }

    std::string Fault()
    {
        if (std::string fault = ReadHeader(); !fault.empty())
            return fault;
        if (std::string fault = ReadSegments(); !fault.empty())
            return fault;
        if (dynamic_)
            return ReadDynamic();
        return {};
    }

private:
    uint64_t Word(uint64_t offset) const { return in_.Number(offset, word_).value_or(0); }

    std::string ReadHeader()
    {
        const uint64_t headerSize = wide_ ? 64 : 52;
        if (!in_.Holds(0, headerSize))
            return "cut short in its ELF header";
        machine_ = *in_.Number(18, 2);
        phoff_ = Word(wide_ ? 32 : 28);
        const uint64_t shoff = Word(wide_ ? 40 : 32);
        const uint64_t at = wide_ ? 54 : 42;
        phentsize_ = *in_.Number(at, 2);
        phnum_ = *in_.Number(at + 2, 2);
        const uint64_t shentsize = *in_.Number(at + 4, 2);
        const uint64_t shnum = *in_.Number(at + 6, 2);
        if (phnum_ == 0 || phentsize_ < (wide_ ? 56u : 32u) || !in_.Holds(phoff_, phentsize_ * phnum_))
            return "its program headers lie outside the file";
        // The loader does not read the sections, but a table named and not
        // there means the file has lost its end.
        if (shnum != 0 && (shentsize < (wide_ ? 64u : 40u) || !in_.Holds(shoff, shentsize * shnum)))
            return "cut short: its section headers lie outside the file";
        return {};
    }

    std::string ReadSegments()
    {
        for (uint64_t i = 0; i < phnum_; ++i) {
            const uint64_t at = phoff_ + i * phentsize_;
            const auto type = static_cast<uint32_t>(*in_.Number(at, 4));
            if (!KnownSegmentType(type))
                return "a program header is of no known kind";
            Segment s;
            uint64_t align = 0;
            s.flags = static_cast<uint32_t>(*in_.Number(at + (wide_ ? 4 : 24), 4));
            if (wide_) {
                s.offset = Word(at + 8);
                s.address = Word(at + 16);
                s.fileSize = Word(at + 32);
                s.memorySize = Word(at + 40);
                align = Word(at + 48);
            } else {
                s.offset = Word(at + 4);
                s.address = Word(at + 8);
                s.fileSize = Word(at + 16);
                s.memorySize = Word(at + 20);
                align = Word(at + 28);
            }
            if (type == kPtLoad) {
                uint64_t end = 0;
                if (!in_.Holds(s.offset, s.fileSize))
                    return "cut short: a segment it loads lies outside the file";
                if (s.fileSize > s.memorySize || !AddFits(s.address, s.memorySize, end))
                    return "a segment it loads has sizes that do not fit";
                if (align > 1 && ((align & (align - 1)) != 0 || (s.offset % align) != (s.address % align)))
                    return "a segment it loads is not aligned as it says";
                // The memory past the file's part is zeroed by writing to it.
                if (s.memorySize > s.fileSize && !(s.flags & kPfWrite))
                    return "a segment it loads has sizes that do not fit";
                // In ascending order and apart, page by page, as the loader
                // maps them one over the span of all.
                if (!loads_.empty()) {
                    const Segment& last = loads_.back();
                    if (s.address / kPage < (last.address + last.memorySize + kPage - 1) / kPage)
                        return "the segments it loads overlap or are out of order";
                }
                loads_.push_back(s);
            } else if (type == kPtDynamic) {
                if (!in_.Holds(s.offset, s.fileSize))
                    return "cut short: its dynamic section lies outside the file";
                dynamic_ = s;
            } else if (type == kPtGnuRelro) {
                relro_ = s;
            }
        }
        if (loads_.empty())
            return "it has no segment to load";
        if (std::none_of(loads_.begin(), loads_.end(), [](const Segment& s) { return s.flags & kPfExecute; }))
            return "it has no code to load";
        // Made read-only after the relocations: within one writable segment.
        if (relro_ && !InSegment(relro_->address, relro_->memorySize, kPfWrite))
            return "its read-only part after relocation lies outside its writable segments";
        return {};
    }

    // Whether `length` bytes at `address` lie in the memory of one loaded
    // segment that has all of `flags`.
    bool InSegment(uint64_t address, uint64_t length, uint32_t flags) const
    {
        return std::any_of(loads_.begin(), loads_.end(), [&](const Segment& s) {
            return (s.flags & flags) == flags && address >= s.address && address - s.address <= s.memorySize &&
                   length <= s.memorySize - (address - s.address);
        });
    }

    // The file offset of the `length` bytes at `address` when a loaded
    // segment holds them from the file.
    std::optional<uint64_t> FileOffset(uint64_t address, uint64_t length) const
    {
        for (const Segment& s : loads_) {
            if (address >= s.address && address - s.address <= s.fileSize &&
                length <= s.fileSize - (address - s.address))
                return s.offset + (address - s.address);
        }
        return std::nullopt;
    }

    std::string ReadDynamic()
    {
        const uint64_t entry = 2 * word_;
        std::optional<uint64_t> table[64];
        std::optional<uint64_t> gnuHash;
        std::optional<uint64_t> versions[kDtVerNeedNum - kDtVerSym + 1];
        std::vector<uint64_t> names;
        bool ended = false;
        // The loader finds the section by its address, the check by its offset.
        if (FileOffset(dynamic_->address, dynamic_->fileSize) != dynamic_->offset)
            return "its dynamic section lies outside the segments it loads";
        for (uint64_t at = dynamic_->offset; at + entry <= dynamic_->offset + dynamic_->fileSize; at += entry) {
            const uint64_t raw = Word(at);
            const auto tag = static_cast<int64_t>(wide_ ? raw : static_cast<uint64_t>(static_cast<int32_t>(raw)));
            const uint64_t value = Word(at + word_);
            if (tag == kDtNull) {
                ended = true;
                break;
            }
            if (tag == kDtNeeded || tag == kDtSoName || tag == kDtRPath || tag == kDtRunPath)
                names.push_back(value);
            else if (tag == kDtGnuHash)
                gnuHash = value;
            else if (tag == kDtRelaCount)
                relativeCount_ = value;
            else if (tag >= kDtVerSym && tag <= kDtVerNeedNum)
                versions[tag - kDtVerSym] = value;
            else if (tag > 0 && tag < 64)
                table[tag] = value;
        }
        if (!ended)
            return "its dynamic section has no end";

        // The loader takes each of these tables with its size and entry size
        // without asking whether they are there.
        if (!table[kDtStrTab] || !table[kDtSymTab])
            return "its dynamic section lacks its string or symbol table";
        const uint64_t rela = wide_ ? 24 : 12;
        const uint64_t rel = wide_ ? 16 : 8;
        const struct {
            int64_t start;
            int64_t size;
            int64_t entrySize;
            uint64_t expected;
        } paired[] = {{kDtInitArray, kDtInitArraySize, 0, 0},    {kDtFiniArray, kDtFiniArraySize, 0, 0},
                      {kDtRela, kDtRelaSize, kDtRelaEnt, rela},  {kDtRel, kDtRelSize, kDtRelEnt, rel},
                      {kDtRelr, kDtRelrSize, kDtRelrEnt, word_}, {kDtJmpRel, kDtPltRelSize, 0, 0}};
        for (const auto& [start, size, entrySize, expected] : paired) {
            if (table[start].has_value() != table[size].has_value())
                return "its dynamic section names a table without its size";
            if (table[start] && entrySize != 0 && table[entrySize] != expected)
                return "a table of its dynamic section has entries of a size it cannot have";
            if (table[start] && *table[start] % (start == kDtJmpRel ? 1 : word_) != 0)
                return "a table of its dynamic section is not aligned";
        }
        if (table[kDtJmpRel] && table[kDtPltRel] != uint64_t{kDtRela} && table[kDtPltRel] != uint64_t{kDtRel})
            return "its dynamic section names relocations of no known kind";
        if (relativeCount_ != 0 && !table[kDtRela])
            return "it counts more relocations than it has";
        if (*table[kDtSymTab] % word_ != 0 || (table[kDtHash] && *table[kDtHash] % 4 != 0) ||
            (gnuHash && *gnuHash % word_ != 0))
            return "a table of its dynamic section is not aligned";

        const uint64_t strings = table[kDtStrTab].value_or(0);
        const uint64_t stringSize = table[kDtStrSize].value_or(0);
        if (table[kDtStrTab] && !FileOffset(strings, stringSize))
            return "its string table lies outside the file";
        for (uint64_t name : names)
            if (name >= stringSize)
                return "a name in its dynamic section lies outside its string table";

        // Tables of the given size that the loader reads or writes.
        const struct {
            int64_t start;
            int64_t size;
        } sized[] = {{kDtRela, kDtRelaSize},           {kDtRel, kDtRelSize},
                     {kDtJmpRel, kDtPltRelSize},       {kDtInitArray, kDtInitArraySize},
                     {kDtFiniArray, kDtFiniArraySize}, {kDtRelr, kDtRelrSize}};
        for (const auto& [start, size] : sized)
            if (table[start] && !FileOffset(*table[start], table[size].value_or(0)))
                return "a table of its dynamic section lies outside the file";

        const uint64_t symbolSize = table[kDtSymEnt].value_or(wide_ ? 24 : 16);
        if (table[kDtSymTab] && symbolSize < (wide_ ? 24u : 16u))
            return "its symbols have a size that does not fit";
        const std::optional<uint64_t> symbols = SymbolCount(table[kDtHash], gnuHash);
        if (!symbols)
            return "its hash table lies outside the file";
        if (*symbols > 0) {
            if (!table[kDtSymTab])
                return "it has symbols but no symbol table";
            const auto first = FileOffset(*table[kDtSymTab], *symbols * symbolSize);
            if (!first)
                return "its symbol table lies outside the file";
            for (uint64_t i = 0; i < *symbols; ++i)
                if (*in_.Number(*first + i * symbolSize, 4) >= std::max<uint64_t>(stringSize, 1))
                    return "a symbol's name lies outside its string table";
        }

        // The code run at load: the init and fini functions and arrays.
        for (int64_t function : {kDtInit, kDtFini})
            if (table[function] && !InSegment(*table[function], 1, kPfExecute))
                return "a function it runs at start lies outside its code";
        writable_ = table[kDtTextRel] ? 0 : kPfWrite;
        for (const auto& [start, size] : {std::pair{kDtInitArray, kDtInitArraySize}, {kDtFiniArray, kDtFiniArraySize}})
            if (table[start])
                arrays_.emplace_back(*table[start], table[size].value_or(0));

        if (std::string fault = ReadVersions(versions, stringSize, *symbols); !fault.empty())
            return fault;

        const bool plainRela = table[kDtPltRel].value_or(kDtRela) == kDtRela;
        if (std::string fault = ReadRelocations(table[kDtRela], table[kDtRelaSize], true, *symbols); !fault.empty())
            return fault;
        if (std::string fault = ReadRelocations(table[kDtRel], table[kDtRelSize], false, *symbols); !fault.empty())
            return fault;
        relativeCount_ = 0;
        if (std::string fault = ReadRelocations(table[kDtJmpRel], table[kDtPltRelSize], plainRela, *symbols);
            !fault.empty())
            return fault;
        return ReadArrays();
    }

    // The symbol versions: the versions needed from other libraries and
    // those defined, walked as the loader walks them, and the version of
    // each symbol among them.
    std::string ReadVersions(const std::optional<uint64_t>* versions, uint64_t stringSize, uint64_t symbols) const
    {
        const auto& symbolVersions = versions[0];
        const auto& defined = versions[kDtVerDef - kDtVerSym];
        const auto& definedCount = versions[kDtVerDefNum - kDtVerSym];
        const auto& needed = versions[kDtVerNeed - kDtVerSym];
        const auto& neededCount = versions[kDtVerNeedNum - kDtVerSym];
        const char* broken = "its symbol versions lie outside the file";
        if (defined.has_value() != definedCount.has_value() || needed.has_value() != neededCount.has_value() ||
            symbolVersions.has_value() != (defined || needed))
            return broken;
        uint64_t highest = 1;
        // Entries chained by their offsets, each with a chain of its own.
        auto walk = [&](uint64_t address, uint64_t count, bool definitions) -> bool {
            const uint64_t entrySize = definitions ? 20 : 16;
            for (uint64_t i = 0; i < count; ++i) {
                const auto at = FileOffset(address, entrySize);
                if (!at || *in_.Number(*at, 2) != 1)
                    return false;
                const uint64_t auxCount = *in_.Number(*at + (definitions ? 6 : 2), 2);
                const uint64_t auxOffset = *in_.Number(*at + (definitions ? 12 : 8), 4);
                const uint64_t next = *in_.Number(*at + (definitions ? 16 : 12), 4);
                if (definitions)
                    highest = std::max<uint64_t>(highest, *in_.Number(*at + 4, 2) & 0x7fff);
                else if (*in_.Number(*at + 4, 4) >= stringSize)
                    return false;
                uint64_t aux = address + auxOffset;
                for (uint64_t j = 0; j < auxCount; ++j) {
                    const auto auxAt = FileOffset(aux, definitions ? 8 : 16);
                    if (!auxAt || *in_.Number(*auxAt + (definitions ? 0 : 8), 4) >= stringSize)
                        return false;
                    if (!definitions)
                        highest = std::max<uint64_t>(highest, *in_.Number(*auxAt + 6, 2) & 0x7fff);
                    aux += *in_.Number(*auxAt + (definitions ? 4 : 12), 4);
                }
                if (next == 0 && i + 1 < count)
                    return false;
                address += next;
            }
            return true;
        };
        if ((defined && !walk(*defined, *definedCount, true)) || (needed && !walk(*needed, *neededCount, false)))
            return broken;
        if (symbolVersions) {
            const auto at = FileOffset(*symbolVersions, 2 * symbols);
            if (!at || *symbolVersions % 2 != 0)
                return broken;
            for (uint64_t i = 0; i < symbols; ++i)
                if ((*in_.Number(*at + 2 * i, 2) & 0x7fff) > highest)
                    return "a symbol has a version it does not name";
        }
        return {};
    }

    // The entries of the init and fini arrays are called at load and unload:
    // each must lead into the code, as the file holds it or as a relocation
    // sets it.
    std::string ReadArrays() const
    {
        for (const auto& [address, size] : arrays_) {
            const auto at = FileOffset(address, size);
            if (!at)
                return "a table of its dynamic section lies outside the file";
            for (uint64_t slot = 0; slot + word_ <= size; slot += word_) {
                const auto set = relativeSet_.find(address + slot);
                if (set != relativeSet_.end() && !set->second)
                    continue;
                const uint64_t function = set != relativeSet_.end() ? *set->second : Word(*at + slot);
                if (!InSegment(function, 1, kPfExecute))
                    return "a function it runs at start lies outside its code";
            }
        }
        return {};
    }

    // The number of dynamic symbols as the hash tables give it; nothing when
    // a hash table lies outside the file. Both tables are checked where both
    // are present: the loader reads the GNU one when it has it.
    std::optional<uint64_t> SymbolCount(std::optional<uint64_t> hash, std::optional<uint64_t> gnuHash)
    {
        std::optional<uint64_t> gnuCount = 0;
        if (gnuHash) {
            gnuCount = GnuSymbolCount(*gnuHash, !hash);
            if (!gnuCount)
                return std::nullopt;
        }
        if (!hash)
            return gnuCount;
        const auto at = FileOffset(*hash, 8);
        if (!at)
            return std::nullopt;
        const uint64_t buckets = *in_.Number(*at, 4);
        const uint64_t chains = *in_.Number(*at + 4, 4);
        if (!FileOffset(*hash, 8 + 4 * (buckets + chains)))
            return std::nullopt;
        return chains;
    }

    // The number of dynamic symbols as the GNU hash table at `gnuHash` gives
    // it; nothing when the table lies outside the file. `only`: no other hash
    // table counts the symbols.
    std::optional<uint64_t> GnuSymbolCount(uint64_t gnuHash, bool only)
    {
        const auto at = FileOffset(gnuHash, 16);
        if (!at)
            return std::nullopt;
        const uint64_t buckets = *in_.Number(*at, 4);
        const uint64_t offset = *in_.Number(*at + 4, 4);
        const uint64_t bloomWords = *in_.Number(*at + 8, 4);
        const uint64_t bucketsAt = 16 + bloomWords * word_;
        if (!FileOffset(gnuHash, bucketsAt + 4 * buckets))
            return std::nullopt;
        uint64_t last = 0;
        for (uint64_t i = 0; i < buckets; ++i)
            last = std::max(last, *in_.Number(*at + bucketsAt + 4 * i, 4));
        if (last == 0) {
            // No symbol of its own: the undefined ones before them are not
            // counted anywhere.
            if (only)
                symbolsCounted_ = false;
            return offset;
        }
        if (last < offset)
            return std::nullopt;
        // The chain of the highest bucket ends at the last symbol.
        const uint64_t chainsAt = *at + bucketsAt + 4 * buckets;
        for (uint64_t index = last;; ++index) {
            const auto value = in_.Number(chainsAt + 4 * (index - offset), 4);
            if (!value)
                return std::nullopt;
            if (*value & 1)
                return index + 1;
        }
    }

    std::string ReadRelocations(std::optional<uint64_t> address, std::optional<uint64_t> size, bool withAddend,
                                uint64_t symbols)
    {
        if (!address)
            return {};
        const uint64_t entry = (withAddend ? 3 : 2) * word_;
        const uint64_t bytes = size.value_or(0);
        const auto first = FileOffset(*address, bytes);
        if (!first)
            return "a table of its dynamic section lies outside the file";
        const bool x86_64 = wide_ && machine_ == kMachineX86_64;
        if (x86_64 && withAddend && relativeCount_ > bytes / entry)
            return "it counts more relocations than it has";
        uint64_t index = 0;
        for (uint64_t at = *first; at + entry <= *first + bytes; at += entry, ++index) {
            const uint64_t where = Word(at);
            const uint64_t info = Word(at + word_);
            const uint64_t symbol = wide_ ? info >> 32 : info >> 8;
            const auto type = static_cast<uint32_t>(wide_ ? info & 0xFFFFFFFF : info & 0xFF);
            if (!InSegment(where, word_, writable_))
                return "a relocation writes outside the segments it loads";
            if (symbolsCounted_ && symbol >= std::max<uint64_t>(symbols, 1) && symbol != 0)
                return "a relocation names a symbol it does not have";
            if (x86_64 && (!KnownX86_64Relocation(type) || (index < relativeCount_ && type != kX86_64Relative)))
                return "a relocation is of a kind it cannot have";
            if (x86_64 && withAddend && type == kX86_64Relative)
                relativeSet_[where] = Word(at + 2 * word_);
            else if (x86_64 && withAddend && type == kX86_64IRelative &&
                     !InSegment(Word(at + 2 * word_), 1, kPfExecute))
                return "a function it runs at start lies outside its code";
            else
                // Set from a symbol, or in a way not followed here.
                relativeSet_[where] = std::nullopt;
        }
        return {};
    }

    bool wide_;
    Reader in_;
    unsigned word_;
    uint64_t machine_ = 0;
    uint64_t relativeCount_ = 0;
    // Whether the hash tables give the number of all symbols.
    bool symbolsCounted_ = true;
    uint32_t writable_ = kPfWrite;
    std::optional<Segment> relro_;
    std::vector<std::pair<uint64_t, uint64_t>> arrays_;
    // What the relocations set, by the address they set: the value of a
    // load-address one, nothing for others.
    std::map<uint64_t, std::optional<uint64_t>> relativeSet_;
    uint64_t phoff_ = 0;
    uint64_t phentsize_ = 0;
    uint64_t phnum_ = 0;
    std::vector<Segment> loads_;
    std::optional<Segment> dynamic_;
};

// --- PE --------------------------------------------------------------------

std::string PeFault(const std::vector<uint8_t>& bytes)
{
    const Reader in(bytes, false);
    const auto peAt = in.Number(0x3C, 4);
    if (!peAt || !in.Holds(*peAt, 24))
        return "cut short before its PE header";
    if (std::memcmp(bytes.data() + *peAt, "PE\0\0", 4) != 0)
        return "it has no PE header";
    const uint64_t sections = *in.Number(*peAt + 6, 2);
    const uint64_t optionalSize = *in.Number(*peAt + 20, 2);
    const uint64_t optional = *peAt + 24;
    if (optionalSize < 64 || !in.Holds(optional, optionalSize))
        return "cut short in its PE header";
    const uint64_t magic = *in.Number(optional, 2);
    if (magic != 0x10B && magic != 0x20B)
        return "its PE header is of no known kind";
    const uint64_t headers = *in.Number(optional + 60, 4);
    if (headers > in.size())
        return "cut short: its headers lie outside the file";
    const uint64_t table = optional + optionalSize;
    if (sections == 0 || !in.Holds(table, 40 * sections))
        return "cut short: its section table lies outside the file";
    for (uint64_t i = 0; i < sections; ++i) {
        const uint64_t at = table + 40 * i;
        const uint64_t rawSize = *in.Number(at + 16, 4);
        const uint64_t rawAt = *in.Number(at + 20, 4);
        if (rawSize > 0 && !in.Holds(rawAt, rawSize))
            return "cut short: a section lies outside the file";
    }
    // The loader does not read the symbols, but a table named and not there
    // (with the string table after it) means the file has lost its end.
    const uint64_t symbolsAt = *in.Number(*peAt + 12, 4);
    const uint64_t symbols = *in.Number(*peAt + 16, 4);
    if (symbolsAt != 0) {
        const auto strings = in.Number(symbolsAt + 18 * symbols, 4);
        if (!strings || !in.Holds(symbolsAt + 18 * symbols, *strings))
            return "cut short: its symbol table lies outside the file";
    }
    return {};
}

} // namespace

std::string LibraryImageFault(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() >= 6 && std::memcmp(bytes.data(),
                                         "\x7F"
                                         "ELF",
                                         4) == 0) {
        if ((bytes[4] != 1 && bytes[4] != 2) || (bytes[5] != 1 && bytes[5] != 2))
            return "its ELF header is of no known kind";
        return ElfImage(bytes).Fault();
    }
    if (bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z')
        return PeFault(bytes);
    return "not a library: neither an ELF nor a PE file";
}

std::string LibraryFileFault(const std::string& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(PathFromUtf8(path), error);
    if (error)
        return error.message();
    if (!std::filesystem::is_regular_file(status))
        return "not a regular file";
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    const std::unique_ptr<std::FILE, Closer> file(OpenFile(path, "rb"));
    if (!file)
        return "cannot be opened";
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    for (size_t got; (got = std::fread(block, 1, sizeof block, file.get())) > 0;) {
        if (bytes.size() + got > kLargestLibrary)
            return "larger than any library";
        bytes.insert(bytes.end(), block, block + got);
    }
    if (std::ferror(file.get()))
        return "cannot be read";
    return LibraryImageFault(bytes);
}

} // namespace sonaris
