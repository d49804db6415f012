#include "DesktopSystem.h"

#include "platform/ProgramVersion.h"
#include "platform/WorkFolder.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QMessageBox>
#include <QString>

namespace sonaris {

std::string DesktopSystem::ProgramFile() { return ProgramFilePath(); }

// The log and the temporary files go where the user may write, whether or
// not the program folder can be written.
std::string DesktopSystem::UserWorkFolder() { return UserStateFolder(); }

LocalTime DesktopSystem::Now() { return CurrentLocalTime(); }

std::optional<OsVersion> DesktopSystem::CurrentOsVersion() { return sonaris::CurrentOsVersion(); }

uint16_t DesktopSystem::UserLanguageId() { return sonaris::UserLanguageId(); }

int DesktopSystem::AudioOutputCount() { return static_cast<int>(QMediaDevices::audioOutputs().size()); }

// Without a browser Help simply does nothing; the program still starts.
std::optional<std::string> DesktopSystem::BrowserPath() { return FindBrowser(); }

void DesktopSystem::ShowFatalError(const std::string& text)
{
    QMessageBox::critical(nullptr, QString(), QString::fromUtf8(text.c_str()), QMessageBox::Ok);
}

void DesktopSystem::StartProgram(const std::string& program, const std::string& argument)
{
    sonaris::StartProgram(program, argument);
}

} // namespace sonaris
