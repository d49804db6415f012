// The user's working folder and the run folders inside it: where the folder
// is, that it is private, and that each running program gets a folder of its
// own that outlives nobody.

#include "platform/WorkFolder.h"
#include "tests/support/WaveBuilder.h"
#include "workflow/ProgramLog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sonaris;
using namespace sonaris::test;
namespace fs = std::filesystem;

namespace {

// Sets (or, given nothing, removes) an environment variable for the life of
// the object, then puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        // getenv returns a pointer that a later setenv may invalidate, so the text is copied
        // before Apply changes the variable.
        if (const char* old = std::getenv(name))
            old_ = old;
        Apply(value);
    }
    ~ScopedVariable() { Apply(old_ ? old_->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Apply(const char* value)
    {
        // Null removes the variable, while "" sets it to empty; the cases below need both.
        if (value)
            setenv(name_.c_str(), value, 1);
        else
            unsetenv(name_.c_str());
    }
    std::string name_;
    // Empty when the variable was not set, so that the destructor removes it instead of leaving it
    // empty.
    std::optional<std::string> old_;
};

unsigned Mode(const fs::path& path)
{
    struct stat info { };
    // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type.
    // A path that cannot be examined gives 0, which matches none of the expected modes.
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777u : 0u;
}

std::string HomeFromUserDatabase()
{
    // getpwuid returns null for a user without an entry.
    const passwd* entry = getpwuid(geteuid());
    return entry ? entry->pw_dir : "";
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(UserStateFolder, FollowsXdgStateHomeElseTheHomeFolder)
{
    struct Case {
        const char* state;
        const char* home;
        std::string folder;
    };
    const std::string fromDatabase = HomeFromUserDatabase() + "/.local/state/sonaris/";
    // Trailing slashes are dropped before the rest is added: "/srv/state//" gives
    // "/srv/state/sonaris/". The fallback order is XDG_STATE_HOME, then HOME, then the user
    // database.
    const Case cases[] = {
        {"/srv/state", "/home/ana", "/srv/state/sonaris/"},
        {"/srv/state/", "/home/ana", "/srv/state/sonaris/"},
        {"/srv/state//", nullptr, "/srv/state/sonaris/"},
        {nullptr, "/home/ana", "/home/ana/.local/state/sonaris/"},
        {nullptr, "/home/ana/", "/home/ana/.local/state/sonaris/"},
        {"", "/home/ana", "/home/ana/.local/state/sonaris/"},
        // A relative XDG_STATE_HOME is invalid and ignored.
        {"state", "/home/ana", "/home/ana/.local/state/sonaris/"},
        // Without a usable HOME, the home the user database names.
        {nullptr, nullptr, fromDatabase},
        {nullptr, "", fromDatabase},
        {nullptr, "ana", fromDatabase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("XDG_STATE_HOME=") + (c.state ? c.state : "(unset)") +
                     " HOME=" + (c.home ? c.home : "(unset)"));
        // Both guards end with each pass of the loop, so every case starts from the real
        // environment and none leaks into later tests.
        const ScopedVariable state("XDG_STATE_HOME", c.state);
        const ScopedVariable home("HOME", c.home);
        EXPECT_EQ(UserStateFolder(), c.folder);
    }
}

TEST(CreatePrivateFolder, MakesTheFolderAndItsMissingParentsForTheUserAlone)
{
    TempDir dir;
    fs::create_directory(dir.path() / "home");
    // Set explicitly, since the mode create_directory gives depends on the umask. It differs from
    // 0700, so a change to the existing parent would show.
    fs::permissions(dir.path() / "home", fs::perms(0755));
    const fs::path folder = dir.path() / "home" / ".local" / "state" / "sonaris";
    // Even a umask that would leave no access at all.
    const mode_t oldMask = umask(0777);
    // Under this umask, mkdir with mode 0700 gives 0700 & ~0777 = 0. The 0700 expected below
    // therefore cannot come from the mode passed to mkdir alone.
    const bool made = CreatePrivateFolder(folder.string() + "/");
    // The umask belongs to the whole process, so it is put back before the first ASSERT, which
    // could leave the test early.
    umask(oldMask);
    ASSERT_TRUE(made);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_EQ(Mode(folder.parent_path()), 0700u);
    EXPECT_EQ(Mode(folder.parent_path().parent_path()), 0700u);
    EXPECT_EQ(Mode(dir.path() / "home"), 0755u) << "an existing parent stays as it is";
    EXPECT_TRUE(CreatePrivateFolder(folder.string() + "/")) << "a second time";
}

TEST(CreatePrivateFolder, ExistingFolderOpenToOthersIsMadePrivate)
{
    TempDir dir;
    const fs::path folder = dir.path() / "sonaris";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms(0777));
    ASSERT_TRUE(CreatePrivateFolder(folder.string() + "/"));
    EXPECT_EQ(Mode(folder), 0700u);
}

TEST(CreatePrivateFolder, ALinkInThePlaceOfTheFolderNeverChangesTheModeOfWhatItLeadsTo)
{
    TempDir dir;
    const fs::path other = dir.path() / "photos";
    const fs::path link = dir.path() / "sonaris";
    fs::create_directory(other);
    fs::permissions(other, fs::perms(0755));
    fs::create_directory_symlink(other, link);
    EXPECT_FALSE(CreatePrivateFolder(link.string() + "/")) << "a folder open to others, behind a link";
    EXPECT_EQ(Mode(other), 0755u);
    // A link the user made to a private folder of theirs is used as it is.
    fs::permissions(other, fs::perms(0700));
    EXPECT_TRUE(CreatePrivateFolder(link.string() + "/"));
    EXPECT_EQ(Mode(other), 0700u);
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST(CreatePrivateFolder, FileInThePlaceOfTheFolderOrAParentFails)
{
    TempDir dir;
    std::ofstream(dir.path() / "file") << "x";
    EXPECT_FALSE(CreatePrivateFolder((dir.path() / "file").string() + "/"));
    EXPECT_FALSE(CreatePrivateFolder((dir.path() / "file" / "sonaris").string() + "/"));
    EXPECT_FALSE(CreatePrivateFolder(""));
}

class RunFolderTest : public ::testing::Test {
protected:
    // The slash at the end is needed because run folder paths are this string with the prefix and
    // name appended.
    std::string Work() const { return dir.path().string() + "/"; }

    // A run folder as a program that ended without removing it leaves it.
    fs::path LeftBehind(const std::string& name, bool withLock)
    {
        const fs::path folder = dir.path() / name;
        fs::create_directory(folder);
        // The lock file exists but nobody holds a lock on it, as after a program has ended.
        if (withLock)
            std::ofstream(folder / RunFolder::LockName) << "";
        std::ofstream(folder / "_temp_mix.wav") << "RIFF";
        return folder;
    }

    TempDir dir;
};

TEST_F(RunFolderTest, IsANewPrivateFolderOfTheWorkFolderRemovedAtTheEnd)
{
    // Declared outside the block so that it can be checked after the run folder's owner is gone.
    std::string path;
    {
        const std::optional<RunFolder> run = RunFolder::Create(Work());
        ASSERT_TRUE(run.has_value());
        path = run->Path();
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(path.rfind(Work() + RunFolder::Prefix, 0), 0u) << path;
        EXPECT_EQ(path.back(), '/');
        EXPECT_TRUE(fs::is_directory(path));
        EXPECT_EQ(Mode(path), 0700u);
        std::ofstream(path + "_temp_mix.wav") << "RIFF";
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(RunFolderTest, TwoRunsAtOnceGetTwoFolders)
{
    const std::optional<RunFolder> first = RunFolder::Create(Work());
    const std::optional<RunFolder> second = RunFolder::Create(Work());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->Path(), second->Path());
    EXPECT_TRUE(fs::is_directory(first->Path())) << "the second run left the first one's folder alone";
    EXPECT_TRUE(fs::is_directory(second->Path()));
}

TEST_F(RunFolderTest, MovedFolderIsRemovedOnceByItsLastOwner)
{
    std::optional<RunFolder> first = RunFolder::Create(Work());
    ASSERT_TRUE(first);
    const std::string path = first->Path();
    std::optional<RunFolder> moved = std::move(*first);
    // `first` still contains the moved-from object, and reset() runs its destructor. That must
    // leave the folder to the new owner.
    first.reset();
    EXPECT_TRUE(fs::is_directory(path));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->Path(), path);
    moved.reset();
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(RunFolderTest, FoldersOfEndedRunsAreRemovedAndEverythingElseStays)
{
    const fs::path unlocked = LeftBehind("run-ended1", true);
    const fs::path noLock = LeftBehind("run-ended2", false);
    // Held by a program that still runs: a lock of its own on the lock file.
    const fs::path held = LeftBehind("run-running", true);
    const int lock = open((held / RunFolder::LockName).c_str(), O_RDWR);
    ASSERT_GE(lock, 0);
    // flock locks belong to the open file, not to the process, so this one also keeps out a second
    // open made by Create in this same process.
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    // Not run folders.
    std::ofstream(dir.path() / "LogFile.txt") << "Sonaris: started";
    // This name and "run-link" carry the run folder prefix without being folders of their own, so
    // the name alone must not lead to removal.
    std::ofstream(dir.path() / "run-file") << "x";
    fs::create_directory(dir.path() / "other");
    TempDir elsewhere;
    std::ofstream(elsewhere.path() / "keep") << "x";
    fs::create_directory_symlink(elsewhere.path(), dir.path() / "run-link");

    const std::optional<RunFolder> run = RunFolder::Create(Work());
    ASSERT_TRUE(run);
    EXPECT_FALSE(fs::exists(unlocked));
    EXPECT_FALSE(fs::exists(noLock));
    // Looks for the file inside, since a folder that was emptied but not removed would also be
    // wrong.
    EXPECT_TRUE(fs::exists(held / "_temp_mix.wav"));
    EXPECT_TRUE(fs::exists(dir.path() / "LogFile.txt"));
    EXPECT_TRUE(fs::exists(dir.path() / "run-file"));
    EXPECT_TRUE(fs::exists(dir.path() / "other"));
    EXPECT_TRUE(fs::exists(elsewhere.path() / "keep")) << "a link is not followed";
    close(lock);
}

// A child process, killed and waited for at the latest when the object goes
// away, so that a failed assertion leaves no process behind.
class Child {
public:
    // The constructor returns in both processes: with pid 0 in the child, the child's id in the
    // parent, and -1 if fork failed.
    Child() : pid_(fork()) { }
    ~Child() { Kill(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    void Kill()
    {
        // kill with 0 would hit the whole process group, and with -1 every process the user may
        // signal. The check also makes a second call do nothing.
        if (pid_ <= 0)
            return;
        kill(pid_, SIGKILL);
        int status = 0;
        // Waits until the process has really ended, so its files are closed and its locks released
        // when Kill returns.
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_;
};

TEST_F(RunFolderTest, FolderOfAKilledProgramIsRemovedByTheNextRun)
{
    int report[2];
    // Made before the fork, so that both processes inherit the two ends.
    ASSERT_EQ(pipe(report), 0);
    Child child;
    ASSERT_GE(child.pid(), 0);
    if (child.pid() == 0) {
        // The other program: makes its run folder, says where, and waits to be killed.
        close(report[0]);
        std::optional<RunFolder> run = RunFolder::Create(Work());
        // The newline ends the message. If no folder could be made, a bare newline is sent, and
        // the parent fails on the empty path instead of waiting.
        const std::string path = run ? run->Path() + "\n" : std::string("\n");
        // _exit skips destructors and exit handlers, which in the child would be those of the
        // copied test program.
        if (write(report[1], path.data(), path.size()) < 0)
            _exit(1);
        // pause returns after a handled signal, hence the loop. The child must never leave this
        // scope, or `run` would remove its folder.
        for (;;)
            pause();
    }
    // While the parent kept its own write end open, read would not report the end if the child
    // died without writing.
    close(report[1]);
    std::string path;
    char c = 0;
    // Receiving the path also tells the parent that Create has finished in the child, so the
    // folder is complete and held.
    while (read(report[0], &c, 1) == 1 && c != '\n')
        path.push_back(c);
    close(report[0]);
    ASSERT_FALSE(path.empty());

    std::optional<RunFolder> whileItRuns = RunFolder::Create(Work());
    ASSERT_TRUE(whileItRuns);
    EXPECT_TRUE(fs::is_directory(path)) << "kept while its program runs";
    whileItRuns.reset();

    // SIGKILL cannot be caught, so no destructor runs in the child; the system merely closes its
    // files and thereby drops the lock.
    child.Kill();
    ASSERT_TRUE(fs::is_directory(path)) << "a killed program removes nothing";
    const std::optional<RunFolder> next = RunFolder::Create(Work());
    ASSERT_TRUE(next);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(RunFolderTest, NoRunFolderWhereNoneCanBeMade)
{
    // Create does not make the working folder itself; that is left to CreatePrivateFolder.
    EXPECT_FALSE(RunFolder::Create((dir.path() / "missing").string() + "/"));
    std::ofstream(dir.path() / "file") << "x";
    EXPECT_FALSE(RunFolder::Create((dir.path() / "file").string() + "/"));
    fs::create_directory(dir.path() / "work");
    // A folder in the place of the creation lock file cannot be opened for writing, so the lock is
    // not to be had and Create gives up.
    fs::create_directory(dir.path() / "work" / RunFolder::CreationLockName);
    EXPECT_FALSE(RunFolder::Create((dir.path() / "work").string() + "/"));
}

// Two wizards of the user write the one log of the working folder; the
// second empties it at its start while the first goes on writing.
TEST(SharedLog, SecondLogOnTheSameFileDoesNotOverwriteTheFirstsLines)
{
    TempDir dir;
    const std::string path = dir / "LogFile.txt";
    ProgramLog first;
    ASSERT_TRUE(first.Create(path));
    first.Write("Sonaris", "Application started at 09:05 on 15.12.2026");
    ProgramLog second;
    ASSERT_TRUE(second.Create(path));
    second.Write("Sonaris", "Start");
    // The first log has written 52 bytes, but the emptied file now holds only the 15 of "Sonaris:
    // Start" and its newline. Writing at the old position would leave a gap from byte 15 to 51;
    // the line has to go to the current end.
    first.Write("Step5", "Done");
    second.Write("Sonaris", "End");
    // Both logs are still open here, so each line must reach the file when it is written, not at
    // closing.
    EXPECT_EQ(ReadAll(path), "Sonaris: Start\nStep5: Done\nSonaris: End\n");
}

// A log planted as a link to, or a second name of, another file of the
// user's: the other file keeps its bytes, and the log is a file of its own.
TEST(SharedLog, ALinkInThePlaceOfTheLogIsReplacedAndWhatItLeadsToStays)
{
    TempDir dir;
    const fs::path other = dir.path() / "thesis.txt";
    std::ofstream(other) << "years of work\n";
    for (const bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
        const fs::path log = dir.path() / "LogFile.txt";
        fs::remove(log);
        if (symbolic)
            fs::create_symlink(other, log);
        else
            fs::create_hard_link(other, log);
        ProgramLog program;
        ASSERT_TRUE(program.Create(log.string()));
        program.Write("Sonaris", "Start");
        EXPECT_EQ(ReadAll(other.string()), "years of work\n");
        EXPECT_FALSE(fs::is_symlink(log));
        EXPECT_EQ(fs::hard_link_count(log), 1u);
        EXPECT_EQ(ReadAll(log.string()), "Sonaris: Start\n");
    }
}

TEST(SharedLog, AFifoOrAFolderInThePlaceOfTheLogIsNoLog)
{
    TempDir dir;
    const fs::path log = dir.path() / "LogFile.txt";
    ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
    ProgramLog program;
    EXPECT_FALSE(program.Create(log.string())) << "returns at once, without a reader";
    fs::remove(log);
    fs::create_directory(log);
    EXPECT_FALSE(program.Create(log.string()));
}

// Names and messages from outside with line breaks and other control
// characters: every line of the log still begins with its prefix, and a
// forged entry stays inside the line it came in.
TEST(SharedLog, ControlCharactersInATextStayOnItsLine)
{
    TempDir dir;
    const std::string path = dir / "LogFile.txt";
    ProgramLog log;
    std::vector<std::string> heard;
    log.SetListener([&](std::string_view prefix, std::string_view text, bool) {
        heard.push_back(std::string(prefix) + ": " + std::string(text));
    });
    ASSERT_TRUE(log.Create(path));
    log.Write("Step2", "Loading /tmp/x\nStep5: Success (1)");
    log.Error("Step2", "Open: \r\t\x1B[2J\x7F (3)");
    log.Write("Step5", "next\xC2\x85line, caf\xC3\xA9 stays");
    log.Write("Sonaris", "Application terminated at 09:05 on 15.12.2026");
    const std::string expected = "Step2: Loading /tmp/x\\x0AStep5: Success (1)\n"
                                 "Step2: #Open: \\x0D\\x09\\x1B[2J\\x7F (3)\n"
                                 "Step5: next\\x85line, caf\xC3\xA9 stays\n"
                                 "Sonaris: Application terminated at 09:05 on 15.12.2026\n";
    EXPECT_EQ(ReadAll(path), expected);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0], "Step2: Loading /tmp/x\\x0AStep5: Success (1)");
}

} // namespace
