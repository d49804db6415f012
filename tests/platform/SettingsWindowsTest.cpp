// The settings as DWORD values of HKEY_CURRENT_USER\<root>\Norvik\Sonaris\Settings:
// creating the levels, the level that fails, values stored and read back,
// values of other types. Each test works below a key of its own, removed
// when it ends.

#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>

using namespace sonaris;

namespace {

// A key of its own below HKEY_CURRENT_USER\Software\Sonaris tests.
class TestKey {
public:
    // Makes up a name from two random numbers and does not touch the registry, so two runs are
    // very unlikely to share a key. A test that needs the key to exist calls Create, or lets
    // Settings open it.
    TestKey()
    {
        std::random_device seed;
        name_ = "Software\\Sonaris tests\\" + std::to_string(seed()) + std::to_string(seed());
    }
    // Removes the key with everything below it. The result is ignored because the key may not
    // exist, as after WriteBeforeOpenFails. The tests declare their Settings after the TestKey, so
    // those are destroyed before the tree goes.
    ~TestKey() { RegDeleteTreeA(HKEY_CURRENT_USER, name_.c_str()); }
    // A copy would carry the same name, and the first of the two to be destroyed would delete the
    // key under the other.
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    const std::string& Name() const { return name_; }
    std::string SettingsKey() const { return name_ + "\\Norvik\\Sonaris\\Settings"; }

    // Creates `below` (a path below this key; empty for the key itself),
    // volatile or not.
    bool Create(const std::string& below, bool isVolatile) const
    {
        HKEY key = nullptr;
        // Without the empty case the path would end in a backslash instead of naming the key
        // itself.
        const std::string path = below.empty() ? name_ : name_ + "\\" + below;
        // Opens the key if it is already there, and then the volatile option has no effect. A
        // level that must be volatile therefore has to be new when Create is called for it.
        const LSTATUS status = RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                                               isVolatile ? REG_OPTION_VOLATILE : REG_OPTION_NON_VOLATILE,
                                               KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (status != ERROR_SUCCESS)
            return false;
        // Closing the handle leaves the key in place; a volatile one stays until the session ends.
        RegCloseKey(key);
        return true;
    }

    bool SetValue(const char* name, DWORD type, const void* data, DWORD size) const
    {
        // The size counts bytes, and for REG_SZ it includes the terminating zero. The settings key
        // is created if it does not exist yet.
        return RegSetKeyValueA(HKEY_CURRENT_USER, SettingsKey().c_str(), name, type, data, size) == ERROR_SUCCESS;
    }

    // The type and the 32-bit number of a value, as the registry holds it.
    std::optional<std::pair<DWORD, DWORD>> Value(const char* name) const
    {
        DWORD type = 0;
        DWORD value = 0;
        DWORD size = sizeof value;
        // Accepts any type, so four bytes of REG_BINARY come back as a number together with their
        // type. Longer data does not fit the buffer and fails the call; shorter data succeeds but
        // is caught by the size check.
        if (RegGetValueA(HKEY_CURRENT_USER, SettingsKey().c_str(), name, RRF_RT_ANY, &type, &value, &size) !=
                ERROR_SUCCESS ||
            size != sizeof value)
            return std::nullopt;
        return std::make_pair(type, value);
    }

    // Takes a path below HKEY_CURRENT_USER, not below this key, and opens without creating.
    bool Exists(const std::string& path) const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

private:
    std::string name_;
};

} // namespace

TEST(Settings, OpenCreatesEveryLevelBelowTheRoot)
{
    const TestKey root;
    Settings settings(root.Name());
    // Open returns -1 for success, otherwise the index of the level that failed: 0 for the root, 1
    // for Norvik, 2 for Sonaris, 3 for Settings.
    ASSERT_EQ(settings.Open(), -1);
    EXPECT_EQ(settings.FilePath(), root.SettingsKey());
    EXPECT_TRUE(root.Exists(root.SettingsKey()));
    EXPECT_EQ(settings.Read("Language"), std::nullopt);
}

TEST(Settings, TheUsersOwnKeyIsBelowSoftware)
{
    EXPECT_EQ(Settings::UserConfigFolder(), "Software");
    // An empty root stands for the user's own folder, so this opens the real settings key and
    // creates it if it is missing. No TestKey removes it, which is why the test writes no value.
    Settings own("");
    ASSERT_EQ(own.Open(), -1);
    EXPECT_EQ(own.FilePath(), "Software\\Norvik\\Sonaris\\Settings");
}

TEST(Settings, OpenNamesTheLevelThatCannotBeCreated)
{
    // A volatile key (one that lives until the session ends) can have no
    // lasting key below it, so it blocks the level after it; a name longer
    // than the registry's 255 characters blocks level 0.
    struct Case {
        const char* volatileLevel; // below the root
        int level;
    };
    const Case cases[] = {{"", 1}, {"Norvik", 2}, {"Norvik\\Sonaris", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volatileLevel);
        const TestKey root;
        const std::string volatileLevel = c.volatileLevel;
        // The root itself is volatile just for the empty case; otherwise it has to be lasting so
        // that the levels under test can be created below it.
        ASSERT_TRUE(root.Create("", volatileLevel.empty()));
        if (!volatileLevel.empty()) {
            const size_t separator = volatileLevel.find('\\');
            if (separator != std::string::npos) {
                // For "Norvik\Sonaris" the parent Norvik is made lasting first, so that Open gets
                // past it and stops at level 3.
                ASSERT_TRUE(root.Create(volatileLevel.substr(0, separator), false));
            }
            ASSERT_TRUE(root.Create(volatileLevel, true));
        }
        Settings settings(root.Name());
        EXPECT_EQ(settings.Open(), c.level);
        EXPECT_FALSE(settings.Write("Lun", 1));
    }
    const TestKey root;
    Settings tooLong(root.Name() + "\\" + std::string(300, 'k'));
    EXPECT_EQ(tooLong.Open(), 0);
}

TEST(Settings, WriteBeforeOpenFails)
{
    const TestKey root;
    Settings settings(root.Name());
    EXPECT_FALSE(settings.Write("Language", 1031));
    // Neither the constructor nor the refused Write may leave a key behind.
    EXPECT_FALSE(root.Exists(root.Name()));
}

TEST(Settings, ValuesComeBackAfterTheNextOpenAsDwords)
{
    // The values lie on both sides of the sign bit; 0xFFFFFFF6 is -10 when read as a signed
    // number. Each pass overwrites the same value name.
    const uint32_t values[] = {0, 1, 1031, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF6u, UINT32_MAX};
    const TestKey root;
    for (const uint32_t value : values) {
        SCOPED_TRACE(value);
        Settings writer(root.Name());
        ASSERT_EQ(writer.Open(), -1);
        ASSERT_TRUE(writer.Write("Top", value));
        EXPECT_EQ(writer.Read("Top"), value);
        // Looks past Settings into the registry, so a mistake that Write and Read share would
        // still show.
        EXPECT_EQ(root.Value("Top"), std::make_pair(static_cast<DWORD>(REG_DWORD), static_cast<DWORD>(value)));
        Settings reader(root.Name());
        ASSERT_EQ(reader.Open(), -1);
        EXPECT_EQ(reader.Read("Top"), value);
    }
}

TEST(Settings, ValuesOfOtherTypesReadAsMissingAndStay)
{
    const TestKey root;
    ASSERT_TRUE(root.Create("Norvik\\Sonaris\\Settings", false));
    const DWORD dword = 12;
    // Each wrong value also holds a 12 in its own form, so a reader that converted it would return
    // 12 instead of nothing. "Binary" has the right size and the wrong type, "Short" the right
    // type and the wrong size.
    const uint64_t qword = 12;
    const char text[] = "12";
    const BYTE bytes[4] = {12, 0, 0, 0};
    const BYTE shortBytes[2] = {12, 0};
    ASSERT_TRUE(root.SetValue("Dword", REG_DWORD, &dword, sizeof dword));
    ASSERT_TRUE(root.SetValue("Qword", REG_QWORD, &qword, sizeof qword));
    ASSERT_TRUE(root.SetValue("Text", REG_SZ, text, sizeof text));
    ASSERT_TRUE(root.SetValue("Binary", REG_BINARY, bytes, sizeof bytes));
    ASSERT_TRUE(root.SetValue("Short", REG_DWORD, shortBytes, sizeof shortBytes));
    // The limit of 255 characters holds for key names; value names may be longer, so this one has
    // to be found.
    const std::string longName(300, 'n');
    ASSERT_TRUE(root.SetValue(longName.c_str(), REG_DWORD, &dword, sizeof dword));

    Settings settings(root.Name());
    ASSERT_EQ(settings.Open(), -1);
    EXPECT_EQ(settings.Read("Dword"), 12u);
    EXPECT_EQ(settings.Read(longName), 12u);
    for (const char* name : {"Qword", "Text", "Binary", "Short", "Missing"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(settings.Read(name), std::nullopt);
    }
    // Storing one value leaves the others as they are.
    ASSERT_TRUE(settings.Write("Lun", 1));
    EXPECT_EQ(root.Value("Qword"), std::nullopt); // eight bytes: not a 32-bit number
    EXPECT_EQ(root.Value("Binary"), std::make_pair(static_cast<DWORD>(REG_BINARY), static_cast<DWORD>(12)));
    EXPECT_EQ(root.Value("Lun"), std::make_pair(static_cast<DWORD>(REG_DWORD), static_cast<DWORD>(1)));
}

TEST(Settings, TextValuesAreStringsBesideTheDwords)
{
    const TestKey root;
    const std::string folder = "C:\\Users\\Anna\\Ansagen für Zürich";
    {
        Settings writer(root.Name());
        ASSERT_EQ(writer.Open(), -1);
        ASSERT_TRUE(writer.Write("Language", 1031));
        ASSERT_TRUE(writer.WriteText("Folder", folder));
        // Text with a line break is refused, and the folder stored before it must survive, as the
        // next line checks.
        EXPECT_FALSE(writer.WriteText("Folder", "C:\\one\nTop=5"));
        EXPECT_EQ(writer.ReadText("Folder"), folder);
    }
    DWORD type = 0;
    // Asks for the type alone; without a buffer no size is needed.
    ASSERT_EQ(
        RegGetValueA(HKEY_CURRENT_USER, root.SettingsKey().c_str(), "Folder", RRF_RT_ANY, &type, nullptr, nullptr),
        ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    Settings reader(root.Name());
    ASSERT_EQ(reader.Open(), -1);
    EXPECT_EQ(reader.ReadText("Folder"), folder);
    // Each reader treats the other kind of value as missing: a text is no number and a number is
    // no text.
    EXPECT_EQ(reader.Read("Folder"), std::nullopt);
    EXPECT_EQ(reader.Read("Language"), 1031u);
    EXPECT_EQ(reader.ReadText("Language"), std::nullopt);
}
