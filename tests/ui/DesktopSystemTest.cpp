/*
 * Queries a DesktopSystem under a live QApplication, with only the main window stubbed out, and
 * checks its answers.
 */
#include "ui/DesktopSystem.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>

using namespace sonaris;

namespace {

// The application runs the main window; here there is none.
class WithoutWindow : public DesktopSystem {
    void RunMainWindow() override { }
};

TEST(DesktopSystem, AnswersWhatStartUpAsks)
{
    // QApplication keeps using argc and argv by reference, so they are declared first and outlive
    // it.
    int argc = 1;
    char name[] = "desktop_system_tests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    WithoutWindow system;
    EXPECT_TRUE(std::filesystem::exists(system.ProgramFile()));
    // Zero passes, so a machine without audio outputs is accepted.
    EXPECT_GE(system.AudioOutputCount(), 0);
    const LocalTime now = system.Now();
    EXPECT_GE(now.year, 2024);
    EXPECT_TRUE(system.CurrentOsVersion().has_value());
    EXPECT_EQ(system.CurrentOsVersion()->platform, PlatformUnix);
    ASSERT_TRUE(system.BrowserPath().has_value());
}

} // namespace
