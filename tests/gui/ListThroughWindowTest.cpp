// Several recordings converted from the window's list: added by the chooser
// and by drops, refused with their reason, converted off the window's thread
// into the bytes the command-line converter gives, stopped between files,
// reported and saved as CSV; drops on the rows of one and two sources; the
// folder the choosers remember.

#include "GuiFixture.h"

#include "measure/FileMeasure.h"
#include "ui/app/SoundFileDecoder.h"
#include "ui/pages/SourcesPage.h"
#include "workflow/SourceCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QTableWidget>
#include <QUrl>

#include <chrono>
#include <cstdlib>

using namespace sonaris;
using namespace sonaris::test;

namespace {

namespace fs = std::filesystem;

class ListThroughWindow : public GuiTest {
protected:
    // Recordings of a set of prompts, each a different tone and length.
    std::vector<std::string> Prompts(const std::string& folder, int count, double seconds = 1.5)
    {
        fs::create_directories(state.programDir + folder);
        std::vector<std::string> paths;
        for (int n = 0; n < count; ++n) {
            const std::string path = state.programDir + folder + Format("/%s%02d.wav", folder.c_str(), n);
            const uint32_t rate = n % 3 == 0 ? 16000 : 8000;
            WaveBuilder()
                .Pcm(static_cast<uint16_t>(1 + n % 2), rate)
                .Data(Tone(seconds + 0.1 * (n % 4), rate, static_cast<uint16_t>(1 + n % 2), 200.0 + 40 * n))
                .WriteTo(path);
            paths.push_back(path);
        }
        return paths;
    }

    // The window on the list page of the sources step.
    void OpenList(const char* targetButton, RecordingDecoder* decoder = nullptr)
    {
        Open();
        window->wizard().decoder = decoder;
        Click(targetButton);
        Click("forwardButton");
        Click("severalSourcesButton");
        ASSERT_TRUE(Find<QWidget>("listPanel")->isVisible());
    }

    // Files dropped on the sources page at `position`, as a file manager drops them.
    void Drop(const QStringList& paths, QPoint position = {10, 10})
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        auto* page = window->findChild<SourcesPage*>();
        ASSERT_NE(page, nullptr);
        QDragEnterEvent enter(position, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(position), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page, &drop);
        QCoreApplication::processEvents();
    }

    void ChooseOutputFolder(const std::string& folder)
    {
        dialogs.nextFiles.push_back(QString::fromStdString(folder));
        Click("folderButton");
    }

    QTableWidget* Table() const { return Find<QTableWidget>("recordingList"); }
    QString Cell(int row, int column) const { return Table()->item(row, column)->text(); }

    void ConvertAndWait()
    {
        ASSERT_TRUE(Button("convertButton")->isEnabled());
        Click("convertButton");
        ASSERT_TRUE(QTest::qWaitFor([&] { return Button("saveCsvButton")->isVisible(); }, 60000));
    }

    // What sonaris-convert writes for the same recordings into `folder`.
    void ConvertWithTheConverter(const std::vector<std::string>& recordings, const std::string& arguments,
                                 const std::string& folder)
    {
        std::string command = std::string(SONARIS_PROGRAM_DIR) + "/sonaris-convert -q " + arguments + " -o " + folder +
                              "/ --work-dir " + state.programDir;
        for (const std::string& recording : recordings)
            command += " " + recording;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    static std::string Name(const std::string& path, const char* extension)
    {
        return fs::path(path).stem().string() + extension;
    }
};

TEST_F(ListThroughWindow, AddedByChooserAndDropTheGoodOnesGiveTheConvertersBytes)
{
    std::vector<std::string> chosen = Prompts("chosen", 2);
    // A rate the chain has no way from: decoded as the converter decodes it.
    chosen.push_back(state.programDir + "chosen/old-tape.wav");
    WaveBuilder().Pcm(2, 11025).Data(Tone(2.5, 11025, 2, 440.0)).WriteTo(chosen.back());
    const std::vector<std::string> dropped = Prompts("dropped", 2);
    const std::string tooShort = state.programDir + "chosen/short.wav";
    WaveBuilder().Pcm(1, 8000).Data(Tone(0.5, 8000, 1)).WriteTo(tooShort);
    SoundFileDecoder decoder;
    // In German: a refused row gives its reason in the window's language.
    UseLanguage(0x0407);
    OpenList("korHqButton", &decoder);

    dialogs.nextFileLists.push_back({QString::fromStdString(chosen[0]), QString::fromStdString(tooShort),
                                     QString::fromStdString(chosen[1]), QString::fromStdString(chosen[2])});
    Click("addButton");
    // A folder dropped from a file manager adds its recordings.
    Drop({QString::fromStdString(state.programDir + "dropped")});
    ASSERT_EQ(Table()->rowCount(), 6);
    EXPECT_EQ(Cell(1, 0).toStdString(), tooShort);
    EXPECT_EQ(Cell(1, 1), TextOf(state, 10107) + QStringLiteral(" – ") + TextOf(state, 10531));
    EXPECT_EQ(Cell(0, 1), TextOf(state, 10106));
    EXPECT_EQ(Cell(3, 1), TextOf(state, 10106));
    EXPECT_EQ(Cell(4, 0).toStdString(), dropped[0]);
    EXPECT_FALSE(Button("convertButton")->isEnabled()) << "no output folder yet";

    const std::string out = state.programDir + "out";
    ChooseOutputFolder(out);
    EXPECT_EQ(Cell(0, 2).toStdString(), out + "/chosen00.bin");
    auto* level = Find<QComboBox>("listLevel");
    level->setCurrentIndex(level->findData(-20));
    ConvertAndWait();
    EXPECT_EQ(Find<QProgressBar>("allBar")->value(), Find<QProgressBar>("allBar")->maximum());

    // The report: every row, the refused one with its reason and no
    // speech level.
    ASSERT_EQ(Table()->rowCount(), 6);
    EXPECT_EQ(Table()->horizontalHeaderItem(3)->text(), TextOf(state, 10430));
    EXPECT_EQ(Cell(0, 1), TextOf(state, 10418));
    EXPECT_EQ(Cell(1, 1), TextOf(state, 10419));
    EXPECT_EQ(Cell(1, 3), QString());
    EXPECT_EQ(Cell(1, 4), TextOf(state, 10531));

    std::vector<std::string> good = chosen;
    good.insert(good.end(), dropped.begin(), dropped.end());
    const std::string expected = state.programDir + "expected";
    ConvertWithTheConverter(good, "-t kor-hq -l -20", expected);
    const int rowOf[] = {0, 2, 3, 4, 5};
    for (size_t n = 0; n < good.size(); ++n) {
        const std::string& recording = good[n];
        SCOPED_TRACE(recording);
        const Bytes converted = ReadFile(fs::path(expected) / Name(recording, ".bin"));
        ASSERT_FALSE(converted.empty());
        EXPECT_EQ(ReadFile(fs::path(out) / Name(recording, ".bin")), converted);
        // The speech level of the announcement written, with the German
        // decimal comma.
        FileMeasurement measured;
        std::string error;
        ASSERT_TRUE(MeasureFile((fs::path(expected) / Name(recording, ".bin")).string(), measured, error)) << error;
        ASSERT_TRUE(measured.speech.activeDbov.has_value());
        EXPECT_EQ(Cell(rowOf[n], 3), QString::number(*measured.speech.activeDbov, 'f', 1).replace('.', ','));
    }
    EXPECT_EQ(fs::exists(fs::path(out) / "short.bin"), false);

    Click("openFolderButton");
    EXPECT_THAT(dialogs.shownFolders, ::testing::ElementsAre(QString::fromStdString(out)));
}

// A set of fifty prompts in one go, as an IVR menu has them; the report's
// table saved as CSV.
TEST_F(ListThroughWindow, FiftyPromptsInOneGoWithTheirReportAsCsv)
{
    const std::vector<std::string> prompts = Prompts("menu", 50, 1.2);
    OpenList("mohButton");
    Drop({QString::fromStdString(state.programDir + "menu")});
    ASSERT_EQ(Table()->rowCount(), 50);
    const std::string out = state.programDir + "out";
    ChooseOutputFolder(out);
    const auto start = std::chrono::steady_clock::now();
    ConvertAndWait();
    const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("50 prompts converted from the window in %.2f s\n", took);

    const std::string expected = state.programDir + "expected";
    ConvertWithTheConverter({state.programDir + "menu"}, "-t moh", expected);
    for (const std::string& recording : prompts) {
        SCOPED_TRACE(recording);
        EXPECT_EQ(ReadFile(fs::path(out) / Name(recording, ".wav")),
                  ReadFile(fs::path(expected) / Name(recording, ".wav")));
    }

    const std::string csv = state.programDir + "report.csv";
    dialogs.nextFiles.push_back(QString::fromStdString(csv));
    Click("saveCsvButton");
    std::ifstream in(csv, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 51u);
    EXPECT_EQ(lines[0], "Source file,Output file,Result,Duration (s),Speech level (dBov),Reason\r");
    // Each prompt lasts 1.2 s to 1.5 s; its speech level is in tenths of a dB.
    EXPECT_THAT(lines[1], ::testing::MatchesRegex(
                              ".*/menu/menu00\\.wav,.*/out/menu00\\.wav,Written,1\\.[2-5]00,-[0-9]+\\.[0-9],\r"));

    // A new list starts afresh.
    Click("oneSourceButton");
    Click("severalSourcesButton");
    EXPECT_TRUE(Button("addButton")->isVisible());
    EXPECT_FALSE(Button("saveCsvButton")->isVisible());
    EXPECT_FALSE(Table()->isVisible());
}

// With the speech brought to the usual level, each output is what the
// converter writes with --speech-level -26 at the same peak level, and the
// report gives the level reached.
TEST_F(ListThroughWindow, SpeechBroughtToTheUsualLevelGivesTheConvertersBytes)
{
    const std::vector<std::string> prompts = Prompts("set", 3, 1.5);
    OpenList("mohButton");
    Drop({QString::fromStdString(state.programDir + "set")});
    ASSERT_EQ(Table()->rowCount(), 3);
    auto* level = Find<QComboBox>("listLevel");
    level->setCurrentIndex(level->findData(-8));
    Find<QCheckBox>("listSpeechTarget")->setChecked(true);
    const std::string out = state.programDir + "out";
    ChooseOutputFolder(out);
    ConvertAndWait();

    const std::string expected = state.programDir + "expected";
    ConvertWithTheConverter(prompts, "-t moh -l -8 --speech-level -26", expected);
    const std::string plain = state.programDir + "plain";
    ConvertWithTheConverter(prompts, "-t moh -l -8", plain);
    for (const std::string& recording : prompts) {
        SCOPED_TRACE(recording);
        const Bytes written = ReadFile(fs::path(out) / Name(recording, ".wav"));
        EXPECT_EQ(written, ReadFile(fs::path(expected) / Name(recording, ".wav")));
        EXPECT_NE(written, ReadFile(fs::path(plain) / Name(recording, ".wav")));
    }
}

TEST_F(ListThroughWindow, StopBetweenFilesLeavesWholeFilesOnly)
{
    const std::vector<std::string> prompts = Prompts("menu", 12, 20.0);
    OpenList("mohButton");
    Drop({QString::fromStdString(state.programDir + "menu")});
    const std::string out = state.programDir + "out";
    ChooseOutputFolder(out);
    Click("convertButton");
    ASSERT_TRUE(Button("stopButton")->isVisible());
    EXPECT_FALSE(Button("backButton")->isEnabled()) << "the buttons wait for the list";
    EXPECT_FALSE(Button("oneSourceButton")->isEnabled());
    EXPECT_FALSE(Button("addButton")->isEnabled());
    EXPECT_FALSE(Button("removeButton")->isEnabled());
    // Stopped while the first recordings are converted.
    Click("stopButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Button("saveCsvButton")->isVisible(); }, 60000));
    EXPECT_TRUE(Button("backButton")->isEnabled());

    const std::string expected = state.programDir + "expected";
    ConvertWithTheConverter(prompts, "-t moh", expected);
    int written = 0;
    for (int row = 0; row < Table()->rowCount(); ++row) {
        const std::string& recording = prompts[static_cast<size_t>(row)];
        const fs::path output = fs::path(out) / Name(recording, ".wav");
        if (Cell(row, 1) == TextOf(state, 10421)) {
            EXPECT_FALSE(fs::exists(output)) << output;
            continue;
        }
        EXPECT_EQ(Cell(row, 1), TextOf(state, 10418));
        EXPECT_EQ(ReadFile(output), ReadFile(fs::path(expected) / Name(recording, ".wav"))) << output;
        ++written;
    }
    std::printf("%d of 12 recordings written before the stop took effect\n", written);
    EXPECT_LT(written, 12);
    // Nothing but whole outputs in the folder: no temporary file is left.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
        ++files;
    }
    EXPECT_EQ(files, static_cast<size_t>(written));
}

// Closing the window while the list converts finishes the file in hand and
// starts no other.
TEST_F(ListThroughWindow, ClosingTheWindowWhileTheListConvertsLeavesWholeFiles)
{
    const std::vector<std::string> prompts = Prompts("menu", 12, 20.0);
    OpenList("mohButton");
    Drop({QString::fromStdString(state.programDir + "menu")});
    const std::string out = state.programDir + "out";
    ChooseOutputFolder(out);
    Click("convertButton");
    window.reset();

    const std::string expected = state.programDir + "expected";
    ConvertWithTheConverter(prompts, "-t moh", expected);
    size_t written = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
        EXPECT_EQ(ReadFile(entry.path()), ReadFile(fs::path(expected) / entry.path().filename())) << entry.path();
        ++written;
    }
    EXPECT_LT(written, prompts.size());
}

TEST_F(ListThroughWindow, TwoRecordingsWithOneOutputAreRefusedBeforeAnyWork)
{
    fs::create_directories(state.programDir + "a");
    fs::create_directories(state.programDir + "b");
    const std::string first = WriteSource("a/menu.wav", 1.5);
    const std::string second = WriteSource("b/menu.wav", 1.5);
    OpenList("mohButton");
    Drop({QString::fromStdString(first), QString::fromStdString(second)});
    ChooseOutputFolder(state.programDir + "out");
    auto* clash = Find<QLabel>("clashLabel");
    EXPECT_TRUE(clash->isVisible());
    EXPECT_EQ(clash->text(), TextOf(state, 10409)
                                 .replace(QStringLiteral("%1"), QString::fromStdString(first))
                                 .replace(QStringLiteral("%2"), QString::fromStdString(second)));
    EXPECT_FALSE(Button("convertButton")->isEnabled());
    Table()->selectRow(1);
    QTest::keyClick(Table(), Qt::Key_Delete);
    EXPECT_EQ(Table()->rowCount(), 1);
    EXPECT_FALSE(clash->isVisible());
    EXPECT_TRUE(Button("convertButton")->isEnabled());
}

// A recording dropped on the sources page becomes the source of the row it
// is dropped on.
TEST_F(ListThroughWindow, DropsOnTheRowsOfOneAndTwoSources)
{
    const std::string music = WriteSource("music.wav", 2.0);
    const std::string speech = WriteSource("speech.wav", 2.0);
    Open();
    Click("mohButton");
    Click("forwardButton");
    // Before any choice, one file dropped is the one source.
    Drop({QString::fromStdString(music)});
    EXPECT_EQ(state.sourceCount, 1);
    EXPECT_EQ(Find<QLineEdit>("path1")->text().toStdString(), music);
    EXPECT_TRUE(Find<QWidget>("acceptedMark1")->isVisible());
    EXPECT_TRUE(Button("forwardButton")->isEnabled());

    Click("twoSourcesButton");
    const QWidget* row2 = Find<QWidget>("path2");
    Drop({QString::fromStdString(speech)}, row2->geometry().center());
    EXPECT_EQ(Find<QLineEdit>("path2")->text().toStdString(), speech);
    EXPECT_EQ(Find<QLineEdit>("path1")->text().toStdString(), music);
    EXPECT_TRUE(Button("forwardButton")->isEnabled());
    Drop({QString::fromStdString(speech)}, Find<QWidget>("path1")->geometry().center());
    EXPECT_EQ(Find<QLineEdit>("path1")->text().toStdString(), speech);
}

// The choosers open in the folder chosen from last, in this run and after
// the next start; the recent recordings are offered on the folder button.
TEST_F(ListThroughWindow, TheChoosersRememberTheLastFolder)
{
    fs::create_directories(state.programDir + "prompts");
    const std::string source = WriteSource("prompts/hello.wav", 2.0);
    state.lastFolder = state.programDir + "stored";
    OpenWithOneSource("mohButton", source);
    ASSERT_FALSE(dialogs.startFolders.empty());
    EXPECT_EQ(dialogs.startFolders.back().toStdString(), state.programDir + "stored");
    EXPECT_EQ(state.lastFolder, state.programDir + "prompts");
    EXPECT_THAT(state.recentRecordings, ::testing::ElementsAre(source));
    Click("browseButton1");
    EXPECT_EQ(dialogs.startFolders.back().toStdString(), state.programDir + "prompts");
    // The chooser was cancelled; the recent recording is one click away.
    auto* menu = Button("browseButton1")->findChild<QMenu*>(QStringLiteral("recentMenu1"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2); // its heading, then the recording
    menu->actions().back()->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(Find<QLineEdit>("path1")->text().toStdString(), source);
    EXPECT_TRUE(Button("forwardButton")->isEnabled());

    // The list offers it too.
    Click("severalSourcesButton");
    ASSERT_TRUE(Button("recentButton")->isVisible());
    auto* listMenu = Button("recentButton")->findChild<QMenu*>(QStringLiteral("recentMenu"));
    ASSERT_NE(listMenu, nullptr);
    ASSERT_EQ(listMenu->actions().size(), 1);
    listMenu->actions().front()->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(Table()->rowCount(), 1);
    EXPECT_EQ(Cell(0, 0).toStdString(), source);
}

} // namespace
