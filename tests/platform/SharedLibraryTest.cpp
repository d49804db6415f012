// Libraries loaded at run time: only from the path named, their entries found
// by name, unloaded once.

#include "platform/SharedLibrary.h"
#include "coders/CoderRecord.h"
#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

using namespace sonaris;
using namespace sonaris::test;

// Puts two questions to every object that comes from a load or a move: IsLoaded tells whether it
// holds a library, and Find gives an entry's address or null. A load that fails still returns an
// object, so the tests call Find on empty objects as well as on full ones. The library at
// CODER_2_PATH serves the cases that succeed, and there an entry is really called. Ownership is
// followed through a move construction, a move assignment and a repeated Unload.
TEST(SharedLibrary, ABareNameIsNotLookedForInTheSystemsFolders)
{
    // The system's own library is loaded already and would be found by its
    // name alone.
#if defined(_WIN32)
    const SharedLibrary library = SharedLibrary::Load("kernel32.dll");
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.Find("GetLastError"), nullptr);
#else
    const SharedLibrary library = SharedLibrary::Load("libc.so.6");
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.Find("printf"), nullptr);
#endif
}

TEST(SharedLibrary, FilesThatAreNoLibraryGiveAnEmptyObject)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "folder.dll");
    WriteFile(dir / "text.dll", Bytes{'n', 'o', ' ', 'E', 'L', 'F'});
    // The first name has no file behind it, the second is a folder, and the third is a regular
    // file of six bytes of plain text.
    for (const std::string name : {"missing.dll", "folder.dll", "text.dll"}) {
        SCOPED_TRACE(name);
        const SharedLibrary library = SharedLibrary::Load(dir / name);
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_EQ(library.Find("Coder_2"), nullptr);
    }
}

TEST(SharedLibrary, FindsTheEntriesOfALoadedLibraryByName)
{
    const SharedLibrary library = SharedLibrary::Load(CODER_2_PATH);
    ASSERT_TRUE(library.IsLoaded());
    // The cast alone gives the address its signature, so CoderEntry must match the library's
    // function. The null check has to stop the test before the call below.
    const auto entry = reinterpret_cast<CoderEntry>(library.Find("Coder_2"));
    ASSERT_NE(entry, nullptr);
    CoderRecord information{};
    EXPECT_EQ(entry(CODER_COMMAND_INFORMATION, &information), 0);
    EXPECT_EQ(information.information.field44, 8000u);
    EXPECT_EQ(library.Find("Coder_1"), nullptr);
    EXPECT_EQ(library.Find(""), nullptr);
}

TEST(SharedLibrary, AMoveHandsTheLibraryOverAndUnloadingTwiceIsHarmless)
{
    SharedLibrary first = SharedLibrary::Load(CODER_2_PATH);
    ASSERT_TRUE(first.IsLoaded());
    SharedLibrary second = std::move(first);
    EXPECT_FALSE(first.IsLoaded()); // NOLINT(bugprone-use-after-move): a moved-from library is empty
    EXPECT_EQ(first.Find("Coder_2"), nullptr);
    ASSERT_TRUE(second.IsLoaded());
    EXPECT_NE(second.Find("Coder_2"), nullptr);

    SharedLibrary third;
    third = std::move(second);
    EXPECT_TRUE(third.IsLoaded());
    third.Unload();
    EXPECT_FALSE(third.IsLoaded());
    EXPECT_EQ(third.Find("Coder_2"), nullptr);
    third.Unload();
    EXPECT_FALSE(third.IsLoaded());
}
