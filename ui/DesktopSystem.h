#pragma once

#include "workflow/StartUp.h"

namespace sonaris {

// The system as the desktop program finds it: its own file, the user's
// working folder, the clock, the kernel and the locale, the audio outputs Qt Multimedia lists, the browser,
// and a message box for the one fatal error. Running the main window is left
// to the application.
class DesktopSystem : public StartUpSystem {
public:
    std::string ProgramFile() override;
    std::string UserWorkFolder() override;
    LocalTime Now() override;
    std::optional<OsVersion> CurrentOsVersion() override;
    uint16_t UserLanguageId() override;
    int AudioOutputCount() override;
    std::optional<std::string> BrowserPath() override;
    void ShowFatalError(const std::string& text) override;
    void StartProgram(const std::string& program, const std::string& argument) override;
};

} // namespace sonaris
