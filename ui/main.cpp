// sonaris: the desktop wizard.

#include "platform/Settings.h"
#include "ui/DesktopSystem.h"
#include "ui/app/SoundFileDecoder.h"
#include "ui/app/UiTexts.h"
#include "ui/dialogs/LanguageDialog.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The desktop system whose main window is the wizard.
class WizardSystem : public sonaris::DesktopSystem {
public:
    explicit WizardSystem(sonaris::ConversionState& state) : state_(state) { }

    void RunMainWindow() override
    {
        sonaris::InstallQtTranslation(state_.languageId);
        sonaris::MainWindow window(state_, *this);
        window.wizard().decoder = &decoder_;
        window.show();
        window.exec();
    }

private:
    sonaris::ConversionState& state_;
    sonaris::SoundFileDecoder decoder_;
};

// `sonaris [FILE]`: a recording named on the command line (as a file manager
// does when the user opens one with Sonaris) becomes the one source once a
// target is chosen. Read before the window system is asked for, so that
// --help and --version work without a display.
void ReadCommandLine(int& argc, char* argv[], sonaris::ConversionState& state)
{
    const QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Turns recordings into announcement files for a telephone system."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A recording to start with."),
                                 QStringLiteral("[file]"));
    parser.process(application);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        parser.showHelp(2);
    if (!files.isEmpty())
        state.proposedSource = QFileInfo(files.first()).absoluteFilePath().toStdString();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("Sonaris"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SONARIS_VERSION));
    sonaris::ConversionState state;
    ReadCommandLine(argc, argv, state);
    QApplication application(argc, argv);
    sonaris::RegisterResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/sonaris.svg")));
    WizardSystem system(state);
    sonaris::Settings settings;
    return sonaris::RunProgram(state, system, settings) ? 0 : 1;
}
