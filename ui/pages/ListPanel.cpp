/*
 * Shows recordings that are to be converted together, runs the conversion and then shows the
 * results in the same table. The recordings are kept in the BatchList of Step2Page, which list()
 * looks up and which may be absent. Edits go to that object and end in Refresh, which fills the
 * table and lets ShowState decide what is visible and enabled. Convert starts a BatchRun and a
 * timer; Poll reads the progress and, at the end, builds report_ and sets finished_. From then on
 * Refresh calls ShowReport instead of ShowRows, and SaveCsv writes that same report_.
 */
#include "ListPanel.h"

#include "SourcesPage.h"
#include "ui/app/DialogUnits.h"
#include "ui/app/Dialogs.h"
#include "ui/app/ListConverter.h"
#include "workflow/Job.h"
#include "workflow/RecentRecordings.h"
#include "workflow/SpeechReadout.h"
#include "workflow/StartUp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace sonaris {

namespace {
constexpr TextId kAccepted{10106};
constexpr TextId kRefused{10107};
constexpr TextId kAdd{10401};
constexpr TextId kRemove{10402};
constexpr TextId kSourceColumn{10403};
constexpr TextId kCheckColumn{10404};
constexpr TextId kOutputColumn{10405};
// %1 takes the limit in seconds.
constexpr TextId kFirstSeconds{10406};
constexpr TextId kLevel{10407};
constexpr TextId kFolder{10408};
// %1 takes the path of the other recording in the clash, %2 that of the one found.
constexpr TextId kSameOutput{10409};
constexpr TextId kReplacesSource{10410};
constexpr TextId kConvert{10411};
constexpr TextId kStop{10412};
// %1 takes the number of the recording in hand, counted from 1, and %2 the number of items.
constexpr TextId kFileOf{10413};
constexpr TextId kThisFile{10414};
constexpr TextId kAllFiles{10415};
constexpr TextId kSaveCsv{10416};
constexpr TextId kOpenFolder{10417};
constexpr TextId kWritten{10418};
constexpr TextId kRefusedResult{10419};
constexpr TextId kFailed{10420};
constexpr TextId kNotConverted{10421};
constexpr TextId kResultColumn{10422};
constexpr TextId kDurationColumn{10423};
constexpr TextId kReasonColumn{10424};
constexpr TextId kHint{10425};
constexpr TextId kRecent{10426};
constexpr TextId kOpensChooser{10604};
constexpr TextId kCsvTable{10427};
// %1 takes the number of files written, %2 the number of rows in the report.
constexpr TextId kSummary{10428};
constexpr TextId kSpeechColumn{10430};
constexpr TextId kSpeechTarget{10431};

constexpr int kPollMs = 100;
// The bars take whole numbers while the progress comes as fractions of 1: a share of 0.256 is
// shown as 256 of 1000.
constexpr int kBarSteps = 1000;

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }
} // namespace

ListPanel::ListPanel(QWidget* parent, Wizard& wizard, WizardPages& pages)
    : QWidget(parent),
      wizard_(wizard),
      pages_(pages),
      texts_(wizard.state),
      hint_(new QLabel(this)),
      table_(new QTableWidget(this)),
      addButton_(new QPushButton(this)),
      removeButton_(new QPushButton(this)),
      recentButton_(new QToolButton(this)),
      levelLabel_(new QLabel(this)),
      levelList_(new QComboBox(this)),
      speechBox_(new QCheckBox(this)),
      folderLabel_(new QLabel(this)),
      folderField_(new QLineEdit(this)),
      folderButton_(new QToolButton(this)),
      clashLabel_(new QLabel(this)),
      convertButton_(new QPushButton(this)),
      stopButton_(new QPushButton(this)),
      progressLabel_(new QLabel(this)),
      fileBarLabel_(new QLabel(this)),
      fileBar_(new QProgressBar(this)),
      allBarLabel_(new QLabel(this)),
      allBar_(new QProgressBar(this)),
      saveButton_(new QPushButton(this)),
      openFolderButton_(new QPushButton(this))
{
    const DialogUnits units(this);
    setObjectName(QStringLiteral("listPanel"));
    hint_->setObjectName(QStringLiteral("listHint"));
    hint_->setWordWrap(true);
    table_->setObjectName(QStringLiteral("recordingList"));
    // Three columns for the list being edited. ShowReport widens the table to five, and Refresh
    // sets it back when another list takes over.
    table_->setColumnCount(3);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    addButton_->setObjectName(QStringLiteral("addButton"));
    removeButton_->setObjectName(QStringLiteral("removeButton"));
    recentButton_->setObjectName(QStringLiteral("recentButton"));
    recentButton_->setPopupMode(QToolButton::InstantPopup);
    // setMenu does not take ownership, so the button is made the menu's parent and deletes it. The
    // entries are filled in by ShowRecentMenu.
    recentButton_->setMenu(new QMenu(recentButton_));
    recentButton_->menu()->setObjectName(QStringLiteral("recentMenu"));
    levelLabel_->setObjectName(QStringLiteral("listLevelLabel"));
    levelList_->setObjectName(QStringLiteral("listLevel"));
    // The levels of the levels step: −8 … −28 dB in steps of 2.
    for (int db = LoudestLevelDb; db >= QuietestLevelDb; db -= 2)
        levelList_->addItem(QStringLiteral("- %1 dB").arg(-db), db);
    // The entry is found by the signed value stored with it. A default that is not one of the
    // steps would give index -1, leave nothing selected and make levelDb return 0.
    levelList_->setCurrentIndex(levelList_->findData(DefaultLevelDb));
    levelLabel_->setBuddy(levelList_);
    speechBox_->setObjectName(QStringLiteral("listSpeechTarget"));
    folderLabel_->setObjectName(QStringLiteral("folderLabel"));
    folderField_->setObjectName(QStringLiteral("folderField"));
    // The folder changes through the button alone, which is why the label's buddy is the button
    // and not this field.
    folderField_->setReadOnly(true);
    folderButton_->setObjectName(QStringLiteral("folderButton"));
    folderButton_->setIcon(QIcon(QStringLiteral(":/pictures/folder-open.svg")));
    folderButton_->setIconSize(units.size(12, 10));
    folderButton_->setMinimumSize(units.size(19, 14));
    folderLabel_->setBuddy(folderButton_);
    clashLabel_->setObjectName(QStringLiteral("clashLabel"));
    clashLabel_->setWordWrap(true);
    convertButton_->setObjectName(QStringLiteral("convertButton"));
    stopButton_->setObjectName(QStringLiteral("stopButton"));
    progressLabel_->setObjectName(QStringLiteral("progressLabel"));
    fileBarLabel_->setObjectName(QStringLiteral("fileBarLabel"));
    fileBar_->setObjectName(QStringLiteral("fileBar"));
    allBarLabel_->setObjectName(QStringLiteral("allBarLabel"));
    allBar_->setObjectName(QStringLiteral("allBar"));
    for (QProgressBar* bar : {fileBar_, allBar_})
        bar->setRange(0, kBarSteps);
    fileBarLabel_->setBuddy(fileBar_);
    allBarLabel_->setBuddy(allBar_);
    saveButton_->setObjectName(QStringLiteral("saveCsvButton"));
    openFolderButton_->setObjectName(QStringLiteral("openFolderButton"));

    // One row of buttons, the list (or, while it is empty, the hint in its
    // place), the level and the folder, the clash, and the two bars.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(units.x(4));
    layout->setVerticalSpacing(units.y(2));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addButton_);
    buttons->addWidget(removeButton_);
    buttons->addWidget(recentButton_);
    buttons->addWidget(saveButton_);
    buttons->addWidget(openFolderButton_);
    buttons->addStretch(1);
    buttons->addWidget(progressLabel_);
    buttons->addWidget(convertButton_);
    buttons->addWidget(stopButton_);
    layout->addLayout(buttons, 0, 0, 1, 6);
    // The table and the hint share one grid cell. ShowState makes exactly one of them visible; any
    // change to one condition there needs the opposite change to the other.
    layout->addWidget(table_, 1, 0, 1, 6);
    layout->addWidget(hint_, 1, 0, 1, 6, Qt::AlignTop);
    layout->addWidget(levelLabel_, 2, 0);
    layout->addWidget(levelList_, 2, 1);
    layout->addWidget(folderLabel_, 2, 2);
    layout->addWidget(folderButton_, 2, 3);
    layout->addWidget(folderField_, 2, 4, 1, 2);
    layout->addWidget(speechBox_, 3, 1, 1, 5);
    layout->addWidget(clashLabel_, 4, 0, 1, 6);
    auto* bars = new QHBoxLayout;
    bars->addWidget(fileBarLabel_);
    bars->addWidget(fileBar_, 1);
    bars->addSpacing(units.x(6));
    bars->addWidget(allBarLabel_);
    bars->addWidget(allBar_, 1);
    layout->addLayout(bars, 5, 0, 1, 6);
    layout->setColumnStretch(4, 1);
    layout->setRowStretch(1, 1);
    // Long paths lose their middle, so the drive or root and the file name stay readable.
    table_->setTextElideMode(Qt::ElideMiddle);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + units.y(3));
    table_->setMinimumHeight(units.y(40));

    connect(addButton_, &QPushButton::clicked, this, &ListPanel::Add);
    connect(removeButton_, &QPushButton::clicked, this, &ListPanel::RemoveSelected);
    connect(folderButton_, &QToolButton::clicked, this, &ListPanel::ChooseFolder);
    connect(convertButton_, &QPushButton::clicked, this, &ListPanel::Convert);
    connect(stopButton_, &QPushButton::clicked, this, &ListPanel::Stop);
    connect(saveButton_, &QPushButton::clicked, this, &ListPanel::SaveCsv);
    connect(openFolderButton_, &QPushButton::clicked, this, [this] {
        if (BatchList* batch = list())
            Dialogs::Current().ShowFolder(FromUtf8(batch->outputFolder()));
    });
    // The remove button depends on the selection, so a change of selection has to work out the
    // states again.
    connect(table_, &QTableWidget::itemSelectionChanged, this, &ListPanel::ShowState);
    // Delete in the list removes the selected rows.
    table_->installEventFilter(this);
    // The timer is only set up here; Convert starts it and Poll stops it.
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &ListPanel::Poll);
}

// The recording in hand is finished before the window goes; nothing else starts.
ListPanel::~ListPanel() { run_.reset(); }

// Delete acts under the same conditions as the remove button, whose enabled state is the test. The
// handled key is swallowed; other events go on to the table.
bool ListPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && removeButton_->isEnabled()) {
        RemoveSelected();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Null while there is no step 2 or it has no batch. Callers ask again each time instead of keeping
// the pointer; runList_ is kept for comparison only.
BatchList* ListPanel::list() const
{
    Step2Page* page = pages_.step2();
    return page ? page->batch() : nullptr;
}

// Reads the signed number stored with the entry, such as -8, not the text "- 8 dB".
int ListPanel::levelDb() const { return levelList_->currentData().toInt(); }

// No value means that no speech level is aimed at; the converter then gets the chosen level alone.
std::optional<double> ListPanel::speechDbov() const
{
    return speechBox_->isChecked() ? std::optional<double>(UsualSpeechLevel) : std::nullopt;
}

// Uses the text in the window's language if there is one, otherwise the English sentence that came
// with the result.
QString ListPanel::Reason(TextId text, const std::string& english) const
{
    return texts_.Find(text).value_or(FromUtf8(english));
}

// A null second argument leaves %2 untouched, while an empty but non-null one replaces it with
// nothing. Callers with one value leave the second out.
QString ListPanel::Filled(TextId text, const QString& first, const QString& second) const
{
    QString filled = texts_.Get(text).replace(QStringLiteral("%1"), first);
    return second.isNull() ? filled : filled.replace(QStringLiteral("%2"), second);
}

void ListPanel::ReloadTexts()
{
    hint_->setText(texts_.Get(kHint));
    addButton_->setText(texts_.Get(kAdd));
    removeButton_->setText(texts_.Get(kRemove));
    recentButton_->setText(texts_.Get(kRecent));
    levelLabel_->setText(texts_.Get(kLevel));
    levelList_->setAccessibleName(texts_.Get(kLevel));
    texts_.Apply(speechBox_, kSpeechTarget);
    folderLabel_->setText(texts_.Get(kFolder));
    // The button shows an icon and no text, so a screen reader needs this name.
    folderButton_->setAccessibleName(texts_.Get(kFolder));
    folderButton_->setAccessibleDescription(texts_.Get(kOpensChooser));
    addButton_->setAccessibleDescription(texts_.Get(kOpensChooser));
    folderField_->setAccessibleName(texts_.Get(kFolder));
    convertButton_->setText(texts_.Get(kConvert));
    stopButton_->setText(texts_.Get(kStop));
    fileBarLabel_->setText(texts_.Get(kThisFile));
    allBarLabel_->setText(texts_.Get(kAllFiles));
    fileBar_->setAccessibleName(texts_.Get(kThisFile));
    allBar_->setAccessibleName(texts_.Get(kAllFiles));
    saveButton_->setText(texts_.Get(kSaveCsv));
    openFolderButton_->setText(texts_.Get(kOpenFolder));
    table_->setAccessibleName(texts_.Get(kSourceColumn));
    // The table's headings and cells and the progress line also hold words, so they are filled
    // again in the new language.
    Refresh();
}

void ListPanel::Refresh()
{
    // A run that has ended belongs to the list it was started for. Once step 2 holds another list,
    // the run and its report are dropped and the panel can be edited again; a run still going is
    // left alone.
    if (run_ && !running() && list() != runList_) {
        // The run was built on *converter_, so it goes first and the converter after it.
        run_.reset();
        converter_.reset();
        report_.clear();
        finished_ = false;
        table_->setColumnCount(3);
    }
    if (finished_)
        ShowReport();
    else
        ShowRows();
    ShowState();
}

// Table row n shows batch->rows()[n]. RemoveSelected relies on this match, so the table must not
// be sorted or filtered on its own.
void ListPanel::ShowRows()
{
    BatchList* batch = list();
    table_->setHorizontalHeaderLabels({texts_.Get(kSourceColumn), texts_.Get(kCheckColumn), texts_.Get(kOutputColumn)});
    table_->setRowCount(batch ? static_cast<int>(batch->rows().size()) : 0);
    if (!batch)
        return;
    for (int row = 0; row < table_->rowCount(); ++row) {
        const BatchRecording& recording = batch->rows()[static_cast<size_t>(row)];
        QString check;
        // Refusal is tested first, so a refused recording shows its reason even if it is also
        // marked as cut to the limit.
        if (!recording.accepted)
            check = texts_.Get(kRefused) + QStringLiteral(" – ") + Reason(recording.reasonText, recording.reason);
        else if (recording.cutToLimit)
            check = Filled(kFirstSeconds, QString::number(batch->LimitSeconds()));
        else
            check = texts_.Get(kAccepted);
        const QString cells[] = {FromUtf8(recording.path), check, FromUtf8(recording.output)};
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setToolTip(cells[column]);
            // The table takes ownership of the item and deletes the one that was in the cell.
            table_->setItem(row, column, item);
        }
    }
    ShowColumns();
}

// Serves both layouts and tells them apart by the number of columns, so it has to run after
// setColumnCount.
void ListPanel::ShowColumns()
{
    QHeaderView* header = table_->horizontalHeader();
    header->setStretchLastSection(false);
    for (int column = 0; column < table_->columnCount(); ++column) {
        const int count = table_->columnCount();
        // The columns that share the spare width: the source in both layouts, the output path as
        // the last of three and the reason as the last of five.
        const bool path = column == 0 || (column == 2 && count == 3) || (column == 4 && count == 5);
        header->setSectionResizeMode(column, path ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
    // A refusal's reason is a sentence: the check column takes no more than
    // a third of the panel, which leaves the paths their room; the whole
    // reason is in the cell's tooltip.
    if (table_->columnCount() == 3) {
        // A section that sizes itself to its contents cannot be resized by code, hence the change
        // of mode first. In a panel 900 wide, a check column of 480 is cut to 300 and one of 200
        // stays. A width of 0 is skipped.
        header->setSectionResizeMode(1, QHeaderView::Interactive);
        table_->resizeColumnToContents(1);
        if (const int third = width() / 3; third > 0 && header->sectionSize(1) > third)
            header->resizeSection(1, third);
    }
}

void ListPanel::ShowRecentMenu()
{
    QMenu* menu = recentButton_->menu();
    // The menu is rebuilt on each ShowState, so it follows the current state; clear also deletes
    // the old actions, which the menu owns.
    menu->clear();
    for (const std::string& path : wizard_.state.recentRecordings) {
        const QString file = FromUtf8(path);
        // The path is captured by value, as the loop's string is gone when the entry is chosen.
        menu->addAction(file, this, [this, file] { AddPaths({file}); });
    }
}

// Works out the whole state of the controls from three facts: whether there is a batch, whether a
// run is going and whether a report is shown. It changes none of them, so it can be called at any
// time, as Poll does on each tick.
void ListPanel::ShowState()
{
    BatchList* batch = list();
    const bool busy = running();
    // True only with a batch present, so conditions that begin with it may use batch without
    // another test.
    const bool editable = batch && !busy && !finished_;
    addButton_->setVisible(!finished_);
    removeButton_->setVisible(!finished_);
    ShowRecentMenu();
    // Away while the list converts, which leaves room for the progress.
    recentButton_->setVisible(editable && !wizard_.state.recentRecordings.empty());
    addButton_->setEnabled(editable);
    removeButton_->setEnabled(editable && !table_->selectedItems().isEmpty());
    levelList_->setEnabled(editable);
    speechBox_->setEnabled(editable);
    folderButton_->setEnabled(editable);
    folderField_->setText(batch ? FromUtf8(batch->outputFolder()) : QString());
    convertButton_->setVisible(!finished_ && !busy);
    convertButton_->setEnabled(editable && batch->CanConvert());
    stopButton_->setVisible(busy);
    saveButton_->setVisible(finished_);
    openFolderButton_->setVisible(finished_);
    // The bars appear with the run and go when its report is shown.
    for (QWidget* widget : std::initializer_list<QWidget*>{fileBarLabel_, fileBar_, allBarLabel_, allBar_})
        widget->setVisible(run_ != nullptr && !finished_);
    const bool empty = !batch || batch->rows().empty();
    hint_->setVisible(empty && !finished_);
    table_->setVisible(!empty || finished_);

    QString clash;
    if (batch && batch->clash() && !finished_) {
        // index and other are positions in batch->rows(), so they are looked up at once and not
        // kept.
        const OutputClash& found = *batch->clash();
        const QString path = FromUtf8(batch->rows()[found.index].path);
        clash = found.kind == OutputClash::Kind::ReplacesRecording
                    ? Filled(kReplacesSource, path)
                    : Filled(kSameOutput, FromUtf8(batch->rows()[found.other].path), path);
    }
    // Without a clash the label is hidden, and a hidden widget takes no room in the layout.
    clashLabel_->setText(clash);
    clashLabel_->setVisible(!clash.isEmpty());
    if (finished_) {
        const auto written = std::count_if(report_.begin(), report_.end(), [](const ReportRow& row) {
            return row.result == ReportRow::Result::Written;
        });
        progressLabel_->setText(Filled(kSummary, QString::number(written), QString::number(report_.size())));
    } else if (run_) {
        const BatchRun::Progress progress = run_->progress();
        const size_t count = run_->items().size();
        // current counts from 0. With 5 items, current 2 is shown as 3; the limit keeps a current
        // of 5 from being shown as 6.
        progressLabel_->setText(
            Filled(kFileOf, QString::number(std::min(progress.current + 1, count)), QString::number(count)));
    } else {
        progressLabel_->clear();
    }
}

// Shared by the file dialog and the recent menu. Paths are dropped silently while a run is going,
// while a report is shown or when there is no batch.
void ListPanel::AddPaths(const QStringList& paths)
{
    Step2Page* page = pages_.step2();
    if (!page || !page->batch() || running() || finished_ || paths.isEmpty())
        return;
    std::vector<std::string> added;
    for (const QString& path : paths)
        added.push_back(path.toStdString());
    page->AddRecordings(added);
    Refresh();
}

void ListPanel::Add()
{
    Dialogs::SetStartFolder(FromUtf8(wizard_.state.lastFolder));
    const QStringList paths =
        Dialogs::Current().OpenFiles(window(), texts_.Get(kAdd), SourcesPage::SourceFilter(texts_));
    window()->activateWindow();
    // An empty choice needs no test here, since AddPaths returns on an empty list.
    AddPaths(paths);
}

void ListPanel::RemoveSelected()
{
    BatchList* batch = list();
    if (!batch || running())
        return;
    std::vector<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Highest row first, because each removal moves the later rows up. With rows 1 and 3 selected,
    // removing 1 first would turn the old row 3 into row 2, and the wrong recording would go.
    std::sort(rows.rbegin(), rows.rend());
    for (int row : rows)
        batch->Remove(static_cast<size_t>(row));
    Refresh();
}

void ListPanel::ChooseFolder()
{
    BatchList* batch = list();
    if (!batch)
        return;
    Dialogs::SetStartFolder(FromUtf8(wizard_.state.lastFolder));
    const std::optional<QString> folder = Dialogs::Current().OpenFolder(window(), texts_.Get(kFolder));
    window()->activateWindow();
    // Looked up again after the dialog, so that the pointer taken before it is not relied on.
    batch = list();
    if (!folder || !batch)
        return;
    batch->SetOutputFolder(folder->toStdString());
    RememberFolder(wizard_.state, folder->toStdString());
    Refresh();
}

// Starts the run and returns at once; from here on the timer and Poll carry it to its end.
void ListPanel::Convert()
{
    Step2Page* page = pages_.step2();
    BatchList* batch = list();
    if (!page || !batch || !batch->CanConvert() || running())
        return;
    // An empty string means success. On failure no run is made, so the list stays editable and the
    // user can choose another folder.
    if (const std::string error = batch->CreateOutputFolder(); !error.empty()) {
        wizard_.log().Error("Step2", error);
        wizard_.ShowStatus(Status::Failure);
        return;
    }
    const ConversionState& s = wizard_.state;
    // The level and speech target are read once, here, and hold for the whole run. The converter
    // must exist before the run that is built on it.
    converter_ = std::make_unique<ListConverter>(s.targetType, levelDb(), speechDbov(), s.workDir, s.programDir);
    run_ = std::make_unique<BatchRun>(BatchRun::ItemsOf(*batch), *converter_);
    // Remembered so that Refresh can tell when the run's list is no longer the current one.
    runList_ = batch;
    page->BatchStarted();
    wizard_.ShowStatus(Status::Empty);
    // The bars may still hold the values of an earlier run.
    fileBar_->setValue(0);
    allBar_->setValue(0);
    run_->Start();
    poll_.start();
    ShowState();
    emit runChanged();
}

void ListPanel::Stop()
{
    // This only asks the run to end. The timer goes on, and Poll moves to the report once the
    // progress says finished.
    if (run_)
        run_->Cancel();
    stopButton_->setEnabled(false);
}

// Called by the timer. While the run is going it moves the bars and the progress line; the first
// tick that sees it finished does the closing steps once, as it stops the timer.
void ListPanel::Poll()
{
    if (!run_)
        return;
    const BatchRun::Progress progress = run_->progress();
    fileBar_->setValue(static_cast<int>(progress.currentShare * kBarSteps));
    allBar_->setValue(static_cast<int>(progress.overall * kBarSteps));
    if (!progress.finished) {
        ShowState();
        return;
    }
    poll_.stop();
    // Wait comes before BuildReport, so the results are read after the run has ended.
    run_->Wait();
    // Has to be set before Refresh below, which chooses between the list and the report by it.
    finished_ = true;
    BatchList* batch = list();
    if (batch)
        report_ = BuildReport(*batch, *run_);
    if (Step2Page* page = pages_.step2())
        page->BatchEnded(report_);
    wizard_.ShowStatus(Status::Idle);
    Refresh();
    emit runChanged();
}

// The order of the values must match the fields of ReportLabels. The table's result words and the
// CSV file both come from here, so they agree.
ReportLabels ListPanel::Labels() const
{
    auto text = [this](TextId id) { return texts_.Get(id).toStdString(); };
    return {text(kSourceColumn), text(kOutputColumn),  text(kResultColumn), text(kDurationColumn), text(kReasonColumn),
            text(kWritten),      text(kRefusedResult), text(kFailed),       text(kNotConverted),   text(kSpeechColumn)};
}

// Fills the table from report_ and not from the batch.
void ListPanel::ShowReport()
{
    const ReportLabels labels = Labels();
    table_->setColumnCount(5);
    table_->setHorizontalHeaderLabels({texts_.Get(kSourceColumn), texts_.Get(kResultColumn),
                                       texts_.Get(kDurationColumn), texts_.Get(kSpeechColumn),
                                       texts_.Get(kReasonColumn)});
    table_->setRowCount(static_cast<int>(report_.size()));
    // Tenths, with the language's decimal sign (a point in English, a comma
    // in the others).
    auto decimal = [this](double value) {
        // QString::number writes a point whatever the locale, so replacing it is enough: 12.54
        // becomes "12.5" in English and "12,5" otherwise.
        QString text = QString::number(value, 'f', 1);
        if (wizard_.state.languageId != DefaultLanguageId)
            text.replace(QLatin1Char('.'), QLatin1Char(','));
        return text;
    };
    for (int row = 0; row < table_->rowCount(); ++row) {
        const ReportRow& line = report_[static_cast<size_t>(row)];
        const bool written = line.result == ReportRow::Result::Written;
        // Duration and speech level are left blank for a recording that was not written. A
        // duration of 12540 ms gives 12.5 s.
        const QString duration = written ? decimal(static_cast<double>(line.durationMs) / 1000.0) : QString();
        const QString speech = written && line.speechDbov ? decimal(*line.speechDbov) : QString();
        const QString reason =
            line.result == ReportRow::Result::Refused ? Reason(line.reasonText, line.reason) : FromUtf8(line.reason);
        const QString cells[] = {FromUtf8(line.recording), FromUtf8(ResultWord(line.result, labels)), duration, speech,
                                 reason};
        for (int column = 0; column < 5; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setToolTip(cells[column]);
            table_->setItem(row, column, item);
        }
    }
    ShowColumns();
}

void ListPanel::SaveCsv()
{
    const QString filter = texts_.Get(kCsvTable) + QStringLiteral(" (*.csv)");
    // The dialog starts in the folder the converted files went to, or in the last folder used if
    // there is no list.
    Dialogs::SetStartFolder(FromUtf8(list() ? list()->outputFolder() : wizard_.state.lastFolder));
    const std::optional<QString> path =
        Dialogs::Current().SaveFile(window(), texts_.Get(kSaveCsv), filter, QStringLiteral("csv"));
    window()->activateWindow();
    if (!path)
        return;
    // A failed write is logged and shown in the status; report_ is untouched, so saving can be
    // tried again elsewhere.
    if (!SaveText(path->toStdString(), ReportCsv(report_, Labels()))) {
        wizard_.log().Error("Step2", "Cannot write " + path->toStdString());
        wizard_.ShowStatus(Status::Failure);
    }
}

} // namespace sonaris
