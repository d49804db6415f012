#pragma once

// The wizard's window on a program directory of its own, offscreen, with
// scripted file choosers and message boxes.

#include "tests/support/WaveBuilder.h"
#include "tests/workflow/WorkflowFixture.h"
#include "ui/DesktopSystem.h"
#include "ui/app/AccessKeys.h"
#include "ui/app/Dialogs.h"
#include "ui/window/MainWindow.h"
#include "workflow/StartUp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

// Test failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace sonaris::test {

// Text `number` of the current language, as a widget shows it.
inline QString TextOf(const ConversionState& state, int number)
{
    const auto text = LoadText(state, number);
    return text ? QString::fromUtf8(text->c_str()) : QString();
}

// The program directory of the build: the text libraries lie there.
inline const std::filesystem::path& BuiltProgramDir()
{
    static const std::filesystem::path dir = SONARIS_PROGRAM_DIR;
    return dir;
}

// Answers the choosers with paths given in advance and records the boxes.
class ScriptedDialogs : public Dialogs {
public:
    std::deque<std::optional<QString>> nextFiles;
    // The answers of the choosers of several files.
    std::deque<QStringList> nextFileLists;
    std::vector<QString> warnings;
    std::vector<QString> filters;
    // The folder each chooser opened in, and the folders shown.
    std::vector<QString> startFolders;
    std::vector<QString> shownFolders;

    std::optional<QString> OpenFile(QWidget*, const QString&, const QString& filter) override
    {
        filters.push_back(filter);
        startFolders.push_back(StartFolder());
        return Next();
    }
    std::optional<QString> SaveFile(QWidget*, const QString&, const QString& filter, const QString&) override
    {
        filters.push_back(filter);
        return Next();
    }
    // Runs while a warning is shown, as the box would stand before the window.
    std::function<void()> whileWarning;

    void Warning(QWidget*, const QString&, const QString& text) override
    {
        warnings.push_back(text);
        if (whileWarning)
            whileWarning();
    }
    QStringList OpenFiles(QWidget*, const QString&, const QString& filter) override
    {
        filters.push_back(filter);
        startFolders.push_back(StartFolder());
        if (nextFileLists.empty())
            return {};
        QStringList next = nextFileLists.front();
        nextFileLists.pop_front();
        return next;
    }
    std::optional<QString> OpenFolder(QWidget*, const QString&) override { return Next(); }
    void ShowFolder(const QString& folder) override { shownFolders.push_back(folder); }

private:
    std::optional<QString> Next()
    {
        if (nextFiles.empty())
            return std::nullopt;
        std::optional<QString> next;
        next.swap(nextFiles.front());
        nextFiles.pop_front();
        return next;
    }
};

// A desktop system whose help goes nowhere.
class QuietSystem : public DesktopSystem {
public:
    void RunMainWindow() override { }
    void StartProgram(const std::string& program, const std::string& argument) override
    {
        started.emplace_back(program, argument);
    }
    std::vector<std::pair<std::string, std::string>> started;
};

class GuiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "gui_tests";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }

    GuiTest()
    {
        namespace fs = std::filesystem;
        state.programDir = dir.path().string() + "/";
        for (const Language& language : Languages)
            fs::create_symlink(BuiltProgramDir() / language.library, dir.path() / language.library);
        for (const char* coder : {"coder_1.dll", "coder_2.dll"})
            fs::create_symlink(BuiltProgramDir() / coder, dir.path() / coder);
        state.logFile.Create(state.programDir + "LogFile.txt");
        UseLanguage(0x0809);
        state.browserPath = "/usr/bin/true";
        Dialogs::Replace(&dialogs);
    }
    ~GuiTest() override
    {
        window.reset();
        Dialogs::Replace(nullptr);
        Dialogs::SetStartFolder({});
    }

    void UseLanguage(uint16_t id)
    {
        const int row = LanguageRow(id);
        state.languageId = id;
        state.languageIndex = row;
        state.textLibrary = TextLibrary::Load(state.programDir + Languages[static_cast<size_t>(row)].library);
    }

    // The window after its start picture, on the page of the first step.
    MainWindow& Open()
    {
        window = std::make_unique<MainWindow>(state, system);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        startSize = window->size();
        window->EndStartPicture();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    template <typename T = QWidget>
    T* Find(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QAbstractButton* Button(const char* name) const { return Find<QAbstractButton>(name); }
    // A button's caption as the text library has it, without its access key.
    QString Caption(const char* name) const { return WithoutAccessKey(Button(name)->text()); }
    void Click(const char* name)
    {
        QAbstractButton* button = Button(name);
        ASSERT_NE(button, nullptr) << name;
        // Near the left edge: a radio button takes clicks on its mark and
        // text only, not on the free width its layout gives it.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(std::min(8, button->width() / 2), button->height() / 2));
        QCoreApplication::processEvents();
    }

    // The language dialog, opened as the menu opens it, answered with `id`.
    void SwitchLanguage(uint16_t id)
    {
        QTimer::singleShot(0, [id] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* list = dialog->findChild<QComboBox*>(QStringLiteral("languageList"));
            const int row = list->findData(id);
            ASSERT_GE(row, 0);
            list->setCurrentIndex(row);
            emit list->activated(row);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
        });
        window->OpenLanguageDialog();
        QCoreApplication::processEvents();
    }

    // The window on the sources step with one source chosen.
    void OpenWithOneSource(const char* targetButton, const std::string& source)
    {
        Open();
        Click(targetButton);
        Click("forwardButton");
        Click("oneSourceButton");
        dialogs.nextFiles.push_back(QString::fromStdString(source));
        Click("browseButton1");
    }

    // Next, then the preparation of the trimming step to its end.
    void NextAndPrepare()
    {
        Click("forwardButton");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Find<QWidget>("endSlider") && Find<QWidget>("endSlider")->isVisible(); }, 15000));
    }

    std::vector<std::string> LogLines() const
    {
        std::ifstream in(state.programDir + "LogFile.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    size_t LogSize() const { return LogLines().size(); }
    std::vector<std::string> LogFrom(size_t first) const
    {
        auto lines = LogLines();
        return {lines.begin() + static_cast<long>(std::min(first, lines.size())), lines.end()};
    }

    std::string WriteSource(const std::string& name, double seconds)
    {
        const std::string path = state.programDir + name;
        WaveBuilder().Pcm(1, 8000).Data(Tone(seconds, 8000, 1)).WriteTo(path);
        return path;
    }

    TempDir dir;
    ConversionState state;
    QuietSystem system;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window;
    // The window's size during its start picture.
    QSize startSize;
};

} // namespace sonaris::test
