#pragma once

// A look at a library file before the system's loader maps it. The loader
// trusts the file's headers: a library cut short, or one with a damaged
// header, makes it map pages past the end of the file or follow tables that
// are not there, and the program dies inside the loader (SIGBUS, SIGSEGV)
// instead of hearing that the library cannot be loaded. Both kinds the
// program loads are read here on every system: ELF shared objects and PE
// DLLs.

#include <cstdint>
#include <string>
#include <vector>

namespace sonaris {

// Why the bytes of a library file cannot be handed to the loader; empty when
// its headers hold together: every segment that the loader maps (ELF program
// headers), and every section with its raw data (PE), lies within the file,
// and so do the tables the loader reads at start (ELF dynamic section, its
// string, symbol and relocation tables).
std::string LibraryImageFault(const std::vector<uint8_t>& bytes);

// The same of the file at `path`, which must be a regular file: a FIFO or a
// device is refused without being opened, since opening one can block for
// good. Files larger than any library the program ships are refused unread.
std::string LibraryFileFault(const std::string& path);

} // namespace sonaris
