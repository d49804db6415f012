// The window's list of recordings: the check of each row, the names of the
// outputs and their clashes, the run on its own thread with Cancel between
// recordings, and the report as CSV.

#include "WorkflowFixture.h"

#include "workflow/BatchList.h"
#include "workflow/BatchRun.h"
#include "workflow/SourceCheck.h"
#include "workflow/SourceRefusal.h"
#include "workflow/Step2Page.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace sonaris;
using namespace sonaris::test;
using ::testing::ElementsAre;

namespace {

// Makes the recordings, folders and lists that the tests below start from. Wave and Text write
// real files below the program directory and return their paths, which go into a list made by
// List. In spells the paths a list is expected to give back, so that they can be compared as
// strings.
class BatchListTest : public WorkflowTest {
protected:
    // Creates the folder first, so a name such as "set/a.wav" works without further setup. The
    // defaults are mono at 8000 Hz.
    std::string Wave(const std::string& name, double seconds, uint32_t rate = 8000, uint16_t channels = 1)
    {
        std::filesystem::create_directories(FromUtf8(Path(name)).parent_path());
        return WriteSource(name, channels, rate, seconds);
    }
    // Writes five bytes of plain text whatever the name says, so "notes.wav" becomes a file with a
    // recording's extension and no recording in it.
    std::string Text(const std::string& name)
    {
        std::filesystem::create_directories(FromUtf8(Path(name)).parent_path());
        WriteFile(FromUtf8(Path(name)), Bytes{'h', 'e', 'l', 'l', 'o'});
        return Path(name);
    }
    // Each call gives a new list with no rows and no output folder, so CanConvert stays false
    // until SetOutputFolder is called.
    BatchList List(TargetType target = TargetType::Moh) { return BatchList(target, nullptr, Path("scratch.wav")); }
    // A file in a folder of the program directory, with the system's separator.
    std::string In(const std::string& folder, const std::string& name) const
    {
        return Utf8(FromUtf8(Path(folder)) / FromUtf8(name));
    }
};

TEST_F(BatchListTest, EveryRowIsCheckedAsASingleSourceIs)
{
    BatchList list = List();
    const std::string good = Wave("good.wav", 2.5, 16000, 2);
    const std::string shortOne = Wave("short.wav", 0.5);
    const std::string text = Text("notes.wav");
    // Add returns the number of rows added, not of recordings accepted: refused files get a row as
    // well, so that their reason can be shown.
    EXPECT_EQ(list.Add({good, shortOne, text}), 3u);
    ASSERT_EQ(list.rows().size(), 3u);
    EXPECT_TRUE(list.rows()[0].accepted);
    EXPECT_EQ(list.rows()[0].durationMs, 2500u);
    EXPECT_FALSE(list.rows()[0].cutToLimit);
    // The reasons are the messages of the single source's check, and for
    // the window the reasons its refusal box words.
    for (size_t row : {1u, 2u}) {
        // A new WaveFile for each row keeps one check from leaving anything behind for the next.
        WaveFile wave;
        EXPECT_FALSE(list.rows()[row].accepted);
        const SourceVerdict verdict = TestSource(wave, list.rows()[row].path);
        EXPECT_EQ(list.rows()[row].reason, verdict.reason);
        EXPECT_EQ(list.rows()[row].reasonText, RefusalText(verdict.refusal));
    }
    EXPECT_EQ(list.rows()[1].reason, TooShortMessage);
    EXPECT_EQ(list.rows()[1].reasonText, RefusalText(SourceRefusal::TooShort));
    EXPECT_EQ(list.rows()[2].reasonText, RefusalText(SourceRefusal::Unreadable));
    EXPECT_EQ(list.AcceptedCount(), 1u);
    // Added again, a recording keeps its one row; removed, it goes.
    EXPECT_EQ(list.Add({good, state.programDir + "./good.wav"}), 0u);
    list.Remove(1);
    EXPECT_EQ(list.rows().size(), 2u);
    // With row 1 gone the later rows move up: the text file was at index 2 and is now at 1.
    // Indexes taken before Remove no longer hold.
    EXPECT_EQ(list.rows()[1].path, text);
}

// A FIFO among the recordings is refused from its kind: opening it would
// wait for a writer for good.
TEST_F(BatchListTest, AFifoIsRefusedWithoutBeingOpened)
{
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no FIFOs in its file system";
#else
    const std::string fifo = Path("pipe.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    BatchList list = List();
    // Add runs on another thread so that a blocked open shows up as a timeout here and doesn't
    // hang the whole test run.
    auto added = std::async(std::launch::async, [&] { return list.Add({fifo}); });
    if (added.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the list opened the FIFO";
        // Opening the FIFO for writing releases a reader blocked in open, and closing it gives
        // that reader the end of the file. Without this, get() below would wait forever after the
        // failure is noted.
        close(open(fifo.c_str(), O_WRONLY));
    }
    EXPECT_EQ(added.get(), 1u);
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_FALSE(list.rows()[0].accepted);
    EXPECT_EQ(list.rows()[0].reason, NotARecordingFile(fifo));
    EXPECT_EQ(list.rows()[0].reasonText, RefusalText(SourceRefusal::NotAFile));
#endif
}

TEST_F(BatchListTest, AFolderAddsItsRecordingsByNameAndAnEmptyOneSaysSo)
{
    BatchList list = List();
    // b is written before a, so the order expected below can't come from the order of creation.
    // The hidden file and the text file must add no rows at all, not even refused ones.
    Wave("set/b.wav", 1.5);
    Wave("set/a.wav", 1.5);
    Wave("set/.hidden.wav", 1.5);
    Text("set/readme.txt");
    std::filesystem::create_directories(FromUtf8(Path("empty")));
    list.Add({Path("set"), Path("empty")});
    // Two rows come from "set" and one stands for the empty folder, refused, so that a folder
    // without recordings doesn't vanish silently.
    ASSERT_EQ(list.rows().size(), 3u);
    EXPECT_EQ(list.rows()[0].path, In("set", "a.wav"));
    EXPECT_EQ(list.rows()[1].path, In("set", "b.wav"));
    EXPECT_FALSE(list.rows()[2].accepted);
    EXPECT_EQ(list.rows()[2].reason, Path("empty") + ": no recordings in this folder");
    EXPECT_EQ(list.rows()[2].reasonText, TextId{10429});
}

TEST_F(BatchListTest, TheRowSaysWhenTheTargetTakesOnlyThePartUpToItsLimit)
{
    BatchList list = List(TargetType::Moh);
    // The limit itself still fits: 85.0 seconds is taken whole, and 86.0 is marked as cut.
    EXPECT_EQ(list.LimitSeconds(), 85u);
    list.Add({Wave("long.wav", 86.0), Wave("exact.wav", 85.0)});
    EXPECT_TRUE(list.rows()[0].cutToLimit);
    EXPECT_FALSE(list.rows()[1].cutToLimit);
}

TEST_F(BatchListTest, OutputsAreNamedAsTheConverterNamesThemAndClashesAreRefused)
{
    // The extension depends on the target alone. Only the last extension of the recording is
    // replaced, so "welcome.flac.wav" gives "welcome.flac.wav" or "welcome.flac.bin".
    for (const auto& [target, extension] : {std::pair{TargetType::Moh, ".wav"}, std::pair{TargetType::Kor, ".bin"},
                                            std::pair{TargetType::KorHq, ".bin"}, std::pair{TargetType::Lun, ".wav"}}) {
        BatchList list = List(target);
        list.Add({Wave("in/welcome.flac.wav", 1.5)});
        EXPECT_FALSE(list.CanConvert()) << "no folder yet";
        list.SetOutputFolder(Path("out"));
        EXPECT_EQ(list.rows()[0].output, In("out", "welcome.flac") + extension);
        EXPECT_TRUE(list.CanConvert());
    }

    BatchList list = List(TargetType::Kor);
    const std::string first = Wave("a/menu.wav", 1.5);
    const std::string second = Wave("b/menu.wav", 1.5);
    const std::string refusedTwin = Wave("c/menu.wav", 0.5);
    // The refused recording sits between the two that clash, so index 2 shows that clashes are
    // numbered by the list's rows and not by the accepted recordings.
    list.Add({first, refusedTwin, second});
    list.SetOutputFolder(Path("out"));
    ASSERT_TRUE(list.clash());
    EXPECT_EQ(list.clash()->index, 2u) << "the refused recording has no output to clash with";
    EXPECT_EQ(list.clash()->other, 0u);
    EXPECT_EQ(list.clash()->kind, OutputClash::Kind::SameOutput);
    EXPECT_EQ(list.clash()->message, first + " and " + second + " would both be written to " + In("out", "menu.bin"));
    EXPECT_FALSE(list.CanConvert());
    // Removing either of the two frees the name; the clash is worked out again without setting the
    // folder anew.
    list.Remove(2);
    EXPECT_FALSE(list.clash());
    EXPECT_TRUE(list.CanConvert());

    // A MOH output in the recording's own folder would replace it.
    BatchList same = List(TargetType::Moh);
    // This needs a target that writes ".wav": with Kor the output would be "menu.bin", which
    // differs from the recording even in the same folder.
    same.Add({first});
    same.SetOutputFolder(Path("a"));
    ASSERT_TRUE(same.clash());
    EXPECT_EQ(same.clash()->kind, OutputClash::Kind::ReplacesRecording);
    EXPECT_EQ(same.clash()->message, In("a", "menu.wav") + ": the output would replace the recording it is made from");
}

// Writes a small file per recording; the second one waits at a gate, so
// that a test can cancel while it is in hand.
class GatedConverter : public RecordingConverter {
public:
    // Called by the run for one recording at a time, on the run's own thread. The end of the
    // recording's name decides the outcome: "2.wav" waits at the gate and brings notices,
    // "bad.wav" fails, and "one.wav" has a speech level.
    BatchItemResult Convert(const BatchItem& item, const std::function<void(double)>& progress) override
    {
        // Reported before the gate, so that once WaitUntilInHand returns, the half step is already
        // counted in the run's progress.
        progress(0.5);
        if (item.recording.ends_with("2.wav")) {
            std::unique_lock lock(mutex);
            inHand = true;
            changed.notify_all();
            // The wait gives up the mutex, which lets Open and WaitUntilInHand take it. If the
            // gate was opened earlier, the condition already holds and the thread goes straight
            // on.
            changed.wait(lock, [&] { return open; });
        }
        BatchItemResult result;
        if (item.recording.ends_with("bad.wav")) {
            // Returns before anything is written and leaves the state as it was constructed; the
            // report is expected to show this as Failed. The quotation marks in the text also make
            // the CSV escape them.
            result.error = "cannot read \"bad.wav\"";
            return result;
        }
        WriteFile(FromUtf8(item.output), Bytes{1, 2, 3});
        result.state = BatchItemResult::State::Written;
        result.lengthBytes = 24000;
        // Speech found in the first announcement, none in the second.
        if (item.recording.ends_with("one.wav"))
            result.speechDbov = -26.25;
        if (item.recording.ends_with("2.wav"))
            result.notices = {"first notice", "second notice"};
        return result;
    }
    // Returns at once if the recording is already in hand, so it doesn't matter which thread gets
    // there first. It would wait forever in a run without a recording ending in "2.wav".
    void WaitUntilInHand()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return inHand; });
    }
    // Opens the gate for good. The flag is set under the mutex so that a converter about to wait
    // can't miss the change; calling this before the run starts is allowed.
    void Open()
    {
        const std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }

    // Guards both flags below. The one condition variable serves the test waiting for `inHand` and
    // the converter waiting for `open`, hence notify_all and a condition on each wait.
    std::mutex mutex;
    std::condition_variable changed;
    // Neither flag is ever set back, so a converter with a fresh gate has to be a new object.
    bool inHand = false;
    bool open = false;
};

TEST_F(BatchListTest, CancelStopsBeforeTheNextRecordingAndKeepsWhatWasWritten)
{
    std::vector<BatchItem> items;
    // The recordings needn't exist on disk, since GatedConverter looks only at their names and
    // writes the outputs itself.
    for (int n = 1; n <= 4; ++n)
        items.push_back({Path(Format("%d.wav", n)), Path(Format("out%d.wav", n))});
    // Declared before the run that uses it, so it is destroyed after the run.
    GatedConverter converter;
    BatchRun run(items, converter);
    run.Start();
    converter.WaitUntilInHand();
    EXPECT_EQ(run.progress().current, 1u);
    // One recording is done and the second is half done: (1 + 0.5) / 4 = 0.375. The figure is
    // steady here because the converter is held at the gate.
    EXPECT_DOUBLE_EQ(run.progress().overall, 1.5 / 4);
    // Cancel must come before Open. The other way round, the run could go on to the third
    // recording before it heard of the cancellation.
    run.Cancel();
    converter.Open();
    run.Wait();
    using State = BatchItemResult::State;
    std::vector<State> states;
    for (const BatchItemResult& result : run.results())
        states.push_back(result.state);
    // The recording in hand is finished and counts as written; only those not yet begun are
    // NotRun.
    EXPECT_THAT(states, ElementsAre(State::Written, State::Written, State::NotRun, State::NotRun));
    EXPECT_TRUE(run.progress().finished);
    EXPECT_TRUE(run.progress().cancelled);
    EXPECT_TRUE(Exists("out2.wav"));
    EXPECT_FALSE(Exists("out3.wav"));
}

// Speech levels in the CSV: tenths with a point, rounded half away from
// zero, no sign on a level that rounds to zero.
TEST(SpeechLevelTenths, RoundsToATenthWithADecimalPoint)
{
    // -26.25 and 1.25 are exact in binary, so they are true halves and show the rounding away from
    // zero. -0.04 would print as "-0.0" if its sign were kept, and -60.96 carries over into the
    // whole number.
    const std::pair<double, const char*> cases[] = {{-26.25, "-26.3"}, {-26.24, "-26.2"}, {-9.0, "-9.0"},
                                                    {-0.04, "0.0"},    {-60.96, "-61.0"}, {1.25, "1.3"}};
    for (const auto& [dbov, text] : cases)
        EXPECT_EQ(SpeechLevelTenths(dbov), text) << dbov;
}

TEST_F(BatchListTest, TheReportListsEveryRowAndSavesAsCsv)
{
    BatchList list = List();
    // Each name has a purpose: the comma in "too, short.wav" forces quoting, and the other three
    // pick the outcomes in GatedConverter.
    list.Add({Wave("in/one.wav", 1.5), Wave("in/too, short.wav", 0.5), Wave("in/bad.wav", 1.5), Wave("in/2.wav", 1.5)});
    list.SetOutputFolder(Path("out"));
    GatedConverter converter;
    // Opened before the start because nobody would do it later: Wait would otherwise never return,
    // with "2.wav" held at the gate.
    converter.Open();
    // Only accepted rows become items, so the short recording is missing from the run and the
    // items' indexes are not the list's.
    BatchRun run(BatchRun::ItemsOf(list), converter);
    EXPECT_EQ(run.items().size(), 3u);
    run.Start();
    run.Wait();
    // Puts the run's three results back among the list's four rows, in the order of the list. The
    // refused row takes its reason from the list's check, the failed one from the converter.
    const std::vector<ReportRow> rows = BuildReport(list, run);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].result, ReportRow::Result::Written);
    EXPECT_EQ(rows[0].durationMs, 1500u);
    EXPECT_EQ(rows[0].speechDbov, -26.25);
    EXPECT_EQ(rows[1].result, ReportRow::Result::Refused);
    EXPECT_EQ(rows[1].reasonText, RefusalText(SourceRefusal::TooShort));
    EXPECT_EQ(rows[2].result, ReportRow::Result::Failed);
    EXPECT_EQ(rows[2].reason, "cannot read \"bad.wav\"");
    EXPECT_EQ(rows[3].speechDbov, std::nullopt);

    // The labels are not in column order: the speech level comes last here, but its column stands
    // before the reason.
    const ReportLabels labels{"Recording", "Output",  "Result", "Duration (s)",  "Reason",
                              "written",   "refused", "failed", "not converted", "Speech level (dBov)"};
    // A field is quoted only where it needs to be, with inner quotation marks doubled; the
    // notices, joined by "; ", stay bare. Durations are seconds with three decimals, so 1500 ms is
    // "1.500". The failed row still names its output but has no duration, and each row ends in CR
    // LF, the last one too.
    const std::string csv = ReportCsv(rows, labels);
    // The CSV keeps the check's own words; the speech level is empty where
    // no speech was found.
    EXPECT_EQ(csv, "Recording,Output,Result,Duration (s),Speech level (dBov),Reason\r\n" + Path("in/one.wav") + "," +
                       In("out", "one.wav") + ",written,1.500,-26.3,\r\n\"" + Path("in/too, short.wav") +
                       "\",,refused,,," + "\"" + TooShortMessage + "\"\r\n" + Path("in/bad.wav") + "," +
                       In("out", "bad.wav") + ",failed,,,\"cannot read \"\"bad.wav\"\"\"\r\n" + Path("in/2.wav") + "," +
                       In("out", "2.wav") + ",written,1.500,,first notice; second notice\r\n");
    ASSERT_TRUE(SaveText(Path("report.csv"), csv));
    // Read back as bytes, to show that saving neither changes the line ends nor adds anything in
    // front.
    const Bytes saved = ReadFile(FromUtf8(Path("report.csv")));
    EXPECT_EQ(std::string(saved.begin(), saved.end()), csv);
}

} // namespace

namespace {

using BatchPageTest = HeadlessTest;

// The sources page with several recordings: its log, its buttons before,
// during and after the conversion, the folder it remembers, and the list
// gone when one source is chosen again.
TEST_F(BatchPageTest, SeveralRecordingsOnTheSourcesPage)
{
    std::filesystem::create_directories(FromUtf8(Path("set")));
    const std::string good = WriteSource("set/good.wav", 1, 8000, 1.5);
    const std::string shortOne = WriteSource("set/short.wav", 1, 8000, 0.5);
    ToStep2(TargetType::Moh);
    Step2Page& page = *wizard.step2();
    // Remembers how long the log is, so that only the lines written from here on are compared.
    const size_t first = LogLines().size();
    page.SelectSeveralRecordings();
    EXPECT_TRUE(page.severalRecordings());
    EXPECT_EQ(state.sourceCount, 0);
    EXPECT_EQ(wizard.navigationCode(), Nav::BackOnly);
    EXPECT_EQ(page.AddRecordings({good, shortOne}), 2u);
    // A "#" after the step's name marks the lines about refused or failed recordings. Next stays
    // off with several recordings, even when one was accepted.
    EXPECT_THAT(LogFrom(first),
                ElementsAre("Step2: Several recordings selected", "Dialog: Next 0, Back 1", "Step2: Listed " + good,
                            "Step2: #Not listed " + shortOne + ": " + TooShortMessage));
    EXPECT_EQ(state.lastFolder, Path("set"));
    // Only the accepted recording is remembered as recent; the refused one is not.
    EXPECT_THAT(state.recentRecordings, ElementsAre(good));
    // No run takes place here. The test tells the page of the start and the end itself, and in
    // between neither Next nor Back may be used.
    page.BatchStarted();
    EXPECT_EQ(wizard.navigationCode(), Nav::None);
    const size_t beforeEnd = LogLines().size();
    // The rows carry only what the log prints: the output for a written recording, the recording
    // and its reason for a failed one.
    ReportRow written;
    written.result = ReportRow::Result::Written;
    written.output = Path("out/good.wav");
    ReportRow failed;
    failed.result = ReportRow::Result::Failed;
    failed.recording = good;
    failed.reason = "cannot write";
    page.BatchEnded({written, failed});
    EXPECT_EQ(wizard.navigationCode(), Nav::BackOnly);
    EXPECT_THAT(LogFrom(beforeEnd),
                ElementsAre("Step2: Written " + Path("out/good.wav"), "Step2: #" + good + ": cannot write",
                            "Step2: List converted", "Dialog: Next 0, Back 1"));
    // Going back to one source drops the list itself, so a pointer from batch() must not be kept
    // across this call.
    page.SelectOneSource();
    EXPECT_FALSE(page.severalRecordings());
    EXPECT_EQ(page.batch(), nullptr);
}

} // namespace
