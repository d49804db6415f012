// sonaris: the desktop wizard.

#include "platform/Settings.h"
#include "ui/DesktopSystem.h"
#include "ui/app/UiTexts.h"
#include "ui/dialogs/LanguageDialog.h"
#include "ui/window/MainWindow.h"

#include <QApplication>

namespace {

// The desktop system whose main window is the wizard.
class WizardSystem : public sonaris::DesktopSystem {
public:
    explicit WizardSystem(sonaris::ConversionState& state) : state_(state) { }

    void RunMainWindow() override
    {
        // Runs before the window is built, so that its widgets are created with the translator and
        // the default locale already in place.
        sonaris::InstallQtTranslation(state_.languageId);
        sonaris::MainWindow window(state_, *this);
        window.show();
        // Blocks until the window closes; the window lives on this stack frame.
        window.exec();
    }

private:
    sonaris::ConversionState& state_;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonaris"));
    // Must come before the icon below, whose path lies in these resources.
    sonaris::RegisterResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/sonaris.svg")));
    // Declared before the system, which keeps a reference to it, and so destroyed after it.
    sonaris::ConversionState state;
    WizardSystem system(state);
    sonaris::Settings settings;
    return sonaris::RunProgram(state, system, settings) ? 0 : 1;
}
