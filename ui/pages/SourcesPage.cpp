/*
 * Lets the user say which recordings to work on: one, two, or a list that ListPanel handles. For
 * one or two sources, the folder button, the recent menu and a drop all call the model's
 * BeginChooseFile and then Choose, which ends the choice with EndChooseFile and redraws. Handlers
 * change the Step2Page model first and call Refresh afterwards, which brings the controls in line
 * with the model and the wizard's state. The model is looked up at each use, since it can be
 * absent. Sources are numbered from 1 while rows_ is indexed from 0, hence the "source - 1"
 * throughout.
 */
#include "SourcesPage.h"

#include "ui/app/AccessibleControls.h"
#include "ui/app/DialogUnits.h"
#include "ui/app/Dialogs.h"
#include "ui/pages/ListPanel.h"

#include <QButtonGroup>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QSvgWidget>
#include <QToolButton>

namespace sonaris {

namespace {
constexpr TextId kOneSource{10096};
constexpr TextId kTwoSources{10097};
constexpr TextId kChannel1OfTwo{10098};
constexpr TextId kChannel2{10099};
constexpr TextId kSingleSource{10102};
constexpr TextId kAudioFiles{10104};
constexpr TextId kAllFiles{10105};
constexpr TextId kAccepted{10106};
constexpr TextId kRefused{10107};
constexpr TextId kOpensChooser{10604};
constexpr TextId kSeveralSources{10400};
constexpr TextId kRecent{10426};

// The local files of a drop; none when it carries anything else.
QStringList LocalFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        // One address that is not a local file empties the whole result: two local files and a web
        // link give no files, so the drop is not taken in part.
        if (!url.isLocalFile())
            return {};
        files << url.toLocalFile();
    }
    return files;
}
} // namespace

QStringList SourcesPage::SourcePatterns()
{
    // WAVE, and what the decoder of a source reads besides through
    // libsndfile: MPEG layer III, FLAC, Ogg Vorbis and Opus, AIFF, Sun/NeXT
    // audio, Core Audio and Sony Wave64 files.
    return {QStringLiteral("*.wav"), QStringLiteral("*.mp3"),  QStringLiteral("*.flac"), QStringLiteral("*.ogg"),
            QStringLiteral("*.oga"), QStringLiteral("*.opus"), QStringLiteral("*.aif"),  QStringLiteral("*.aiff"),
            QStringLiteral("*.au"),  QStringLiteral("*.caf"),  QStringLiteral("*.w64")};
}

QString SourcesPage::SourceFilter(const UiTexts& texts)
{
    // The chooser matches names in any letter case.
    return QStringLiteral("%1 (%2);;%3 (*)")
        .arg(texts.Get(kAudioFiles), SourcePatterns().join(QLatin1Char(' ')), texts.Get(kAllFiles));
}

// The second row has one fixed heading, while the first row's depends on the count: with two
// sources it is named as a channel, and with any other count, 0 included, as the single source.
TextId SourcesPage::HeadingText(int source) const
{
    if (source == 2)
        return kChannel2;
    return wizard_.state.sourceCount == 2 ? kChannel1OfTwo : kSingleSource;
}

SourcesPage::SourcesPage(QWidget* parent, Wizard& wizard, WizardPages& pages)
    : PageWidget(parent, wizard, pages),
      oneSource_(new QRadioButton(this)),
      twoSources_(new QRadioButton(this)),
      severalSources_(new QRadioButton(this)),
      listPanel_(new ListPanel(this, wizard, pages))
{
    setAcceptDrops(true);
    // A run's start and end both lead to Refresh, which locks the three mode buttons and frees
    // them again.
    connect(listPanel_, &ListPanel::runChanged, this, &SourcesPage::Refresh);
    severalSources_->setObjectName(QStringLiteral("severalSourcesButton"));
    const DialogUnits units(this);
    oneSource_->setObjectName(QStringLiteral("oneSourceButton"));
    twoSources_->setObjectName(QStringLiteral("twoSourcesButton"));
    ClickOnToggleAction(oneSource_);
    ClickOnToggleAction(twoSources_);
    ClickOnToggleAction(severalSources_);
    auto* group = new QButtonGroup(this);
    group->addButton(oneSource_);
    group->addButton(twoSources_);
    group->addButton(severalSources_);
    // The handlers listen to clicked, which a setChecked call does not emit, so Refresh can set
    // the buttons without choosing a mode again.
    connect(oneSource_, &QRadioButton::clicked, this, [this] {
        if (Step2Page* page = pages_.step2(); page && oneSource_->isChecked()) {
            page->SelectOneSource();
            Refresh();
        }
    });
    connect(twoSources_, &QRadioButton::clicked, this, [this] {
        if (Step2Page* page = pages_.step2(); page && twoSources_->isChecked()) {
            page->SelectTwoSources();
            Refresh();
        }
    });
    // The last condition keeps a click on the mode already in force from selecting it in the model
    // a second time.
    connect(severalSources_, &QRadioButton::clicked, this, [this] {
        if (Step2Page* page = pages_.step2(); page && severalSources_->isChecked() && !page->severalRecordings()) {
            page->SelectSeveralRecordings();
            Refresh();
        }
    });

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(units.x(18), units.y(15), units.x(7), units.y(7));
    layout->setHorizontalSpacing(units.x(4));
    layout->setVerticalSpacing(units.y(3));
    layout->addWidget(oneSource_, 0, 0, 1, 4);
    layout->addWidget(twoSources_, 1, 0, 1, 4);
    layout->addWidget(severalSources_, 2, 0, 1, 4);
    // The list takes the place of the rows of one and two sources.
    layout->addWidget(listPanel_, 4, 0, 6, 4);
    listPanel_->hide();
    for (int source = 1; source <= 2; ++source) {
        Row& row = rows_[static_cast<size_t>(source - 1)];
        const QString n = QString::number(source);
        row.heading = new QLabel(this);
        row.heading->setObjectName(QStringLiteral("heading") + n);
        row.browse = new QToolButton(this);
        row.browse->setObjectName(QStringLiteral("browseButton") + n);
        row.browse->setIcon(QIcon(QStringLiteral(":/pictures/folder-open.svg")));
        row.browse->setIconSize(units.size(12, 10));
        row.browse->setMinimumSize(units.size(19, 14));
        row.path = new QLineEdit(this);
        row.path->setObjectName(QStringLiteral("path") + n);
        row.path->setReadOnly(true);
        row.path->setMinimumWidth(units.x(311));
        // Alt and the heading's key go to the row's folder button.
        row.heading->setBuddy(row.browse);
        row.accepted = new QSvgWidget(QStringLiteral(":/pictures/check.svg"), this);
        row.accepted->setObjectName(QStringLiteral("acceptedMark") + n);
        row.refused = new QSvgWidget(QStringLiteral(":/pictures/warning.svg"), this);
        row.refused->setObjectName(QStringLiteral("refusedMark") + n);
        for (QSvgWidget* mark : {row.accepted, row.refused}) {
            mark->setFixedSize(units.y(16), units.y(16));
            mark->hide();
        }
        // Each source takes three grid rows: heading, controls and a gap. Source 1 gets top = 4
        // and rows 4 to 6, source 2 gets top = 7 and rows 7 to 9; together they are the six rows
        // the list spans. A change to this sum must be matched in the list's span and in the
        // stretch rows of ShowRows.
        const int top = 4 + (source - 1) * 3;
        layout->addWidget(row.heading, top, 0, 1, 4);
        layout->addWidget(row.browse, top + 1, 0);
        layout->addWidget(row.path, top + 1, 1);
        // The two marks share one place beside the path.
        layout->addWidget(row.accepted, top + 1, 2);
        layout->addWidget(row.refused, top + 1, 2);
        layout->setRowMinimumHeight(top + 2, units.y(8));
        // The source number is captured by value because the loop variable is gone by the time the
        // button is clicked.
        connect(row.browse, &QToolButton::clicked, this, [this, source] { Browse(source); });
    }
    layout->setRowMinimumHeight(3, units.y(8));
    layout->setColumnStretch(1, 1);
    // Row 11 lies below everything and takes the spare height, so the rows stay at the top;
    // ShowRows moves this stretch while the list is shown.
    layout->setRowStretch(11, 1);
}

void SourcesPage::ReloadTexts()
{
    oneSource_->setText(texts_.Get(kOneSource));
    twoSources_->setText(texts_.Get(kTwoSources));
    severalSources_->setText(texts_.Get(kSeveralSources));
    listPanel_->ReloadTexts();
    ShowHeadings();
    ShowRows();
    UpdateAccessKeys();
}

void SourcesPage::ShowHeadings()
{
    for (int source = 1; source <= 2; ++source) {
        Row& row = rows_[static_cast<size_t>(source - 1)];
        const QString heading = texts_.Get(HeadingText(source));
        row.heading->setText(heading);
        row.browse->setAccessibleName(heading);
        row.browse->setAccessibleDescription(texts_.Get(kOpensChooser));
        row.path->setAccessibleName(heading);
        for (QSvgWidget* mark : {row.accepted, row.refused})
            mark->setAccessibleDescription(heading);
        row.accepted->setAccessibleName(texts_.Get(kAccepted));
        row.refused->setAccessibleName(texts_.Get(kRefused));
    }
}

void SourcesPage::ShowRows()
{
    const int count = wizard_.state.sourceCount;
    for (int source = 1; source <= 2; ++source) {
        Row& row = rows_[static_cast<size_t>(source - 1)];
        // A count of 1 shows the first row, 2 shows both, and 0 shows neither. The marks are not
        // touched here, as ShowMarks governs them.
        const bool shown = source == 1 ? count == 1 || count == 2 : count == 2;
        for (QWidget* widget : std::initializer_list<QWidget*>{row.heading, row.browse, row.path})
            widget->setVisible(shown);
    }
    Step2Page* page = pages_.step2();
    const bool several = page && page->severalRecordings();
    listPanel_->setVisible(several);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        // Row 8 lies within the list's span of rows 4 to 9, so stretching it lets the list grow
        // with the window. Without the list, the empty row 11 gets the stretch instead. One of the
        // two must be reset whenever the other is set, or they would share the spare height.
        grid->setRowStretch(8, several ? 1 : 0);
        grid->setRowStretch(11, several ? 0 : 1);
    }
    ShowRecentMenus();
}

// Runs at every ShowRows, so the menus follow both the wizard's recent recordings and the current
// language.
void SourcesPage::ShowRecentMenus()
{
    const std::vector<std::string>& recent = wizard_.state.recentRecordings;
    for (int source = 1; source <= 2; ++source) {
        QToolButton* browse = rows_[static_cast<size_t>(source - 1)].browse;
        // With nothing recent, the button loses its menu and its arrow and is a plain folder
        // button again.
        if (recent.empty()) {
            browse->setPopupMode(QToolButton::DelayedPopup);
            delete browse->menu();
            browse->setMenu(nullptr);
            continue;
        }
        // The menu is made once for each button and only refilled afterwards.
        QMenu* menu = browse->menu();
        if (!menu) {
            menu = new QMenu(browse);
            menu->setObjectName(QStringLiteral("recentMenu") + QString::number(source));
            browse->setMenu(menu);
            // In this mode a click on the button itself still opens the chooser; only the arrow
            // beside it opens the menu.
            browse->setPopupMode(QToolButton::MenuButtonPopup);
        }
        menu->clear();
        menu->setTitle(texts_.Get(kRecent));
        menu->addSection(texts_.Get(kRecent));
        for (const std::string& path : recent) {
            const QString file = QString::fromStdString(path);
            menu->addAction(file, this, [this, source, file] {
                // The same steps as in Browse without the chooser: the choice must be begun before
                // Choose ends it. The model is looked up when the entry is clicked, not when the
                // menu is filled.
                if (Step2Page* page = pages_.step2()) {
                    page->BeginChooseFile(source);
                    Choose(source, file);
                }
            });
        }
    }
}

// Both marks lie in the same grid cell, so callers must never pass true for both.
void SourcesPage::ShowMarks(int source, bool accepted, bool refused)
{
    Row& row = rows_[static_cast<size_t>(source - 1)];
    row.accepted->setVisible(accepted);
    row.refused->setVisible(refused);
}

void SourcesPage::Refresh()
{
    Step2Page* page = pages_.step2();
    if (!page)
        return;
    const int count = wizard_.state.sourceCount;
    const bool several = page->severalRecordings();
    oneSource_->setChecked(count == 1);
    twoSources_->setChecked(count == 2);
    severalSources_->setChecked(several);
    if (count == 0 && !several) {
        // Nothing chosen yet: no button is selected.
        for (QRadioButton* button : {oneSource_, twoSources_, severalSources_}) {
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    }
    // The mode cannot be changed while the list is being converted.
    for (QRadioButton* button : {oneSource_, twoSources_, severalSources_})
        button->setEnabled(!listPanel_->running());
    listPanel_->Refresh();
    ShowHeadings();
    for (int source = 1; source <= 2; ++source) {
        rows_[static_cast<size_t>(source - 1)].path->setText(QString::fromStdString(page->ShownFile(source)));
        // An accepted source shows its check mark; a refused one keeps its warning.
        const bool ok = page->SourceOk(source) && !page->ShownFile(source).empty();
        // An empty path gives neither mark: a source that has not been chosen is not shown as
        // refused, even though SourceOk may be false for it.
        const bool refused = !page->SourceOk(source) && !page->ShownFile(source).empty();
        // ShowRows hides the second row's other controls but not its marks, so they are cleared
        // here when there are not two sources.
        if (source == 2 && count != 2)
            ShowMarks(source, false, false);
        else
            ShowMarks(source, ok, refused);
    }
    ShowRows();
    UpdateAccessKeys();
}

void SourcesPage::Browse(int source)
{
    Step2Page* page = pages_.step2();
    if (!page)
        return;
    page->BeginChooseFile(source);
    // The former file's mark and path are taken away while the chooser is open. If it is
    // cancelled, the Refresh in Choose restores what the model still holds.
    ShowMarks(source, false, false);
    rows_[static_cast<size_t>(source - 1)].path->clear();
    Dialogs::SetStartFolder(QString::fromStdString(wizard_.state.lastFolder));
    const std::optional<QString> path =
        Dialogs::Current().OpenFile(window(), texts_.Get(HeadingText(source)), SourceFilter(texts_));
    window()->activateWindow();
    // The page may have closed while the chooser ran its own loop.
    page = pages_.step2();
    if (!page)
        return;
    // Called after a cancel as well, with no path, so that every BeginChooseFile above that still
    // has its model is followed by EndChooseFile.
    Choose(source, path);
}

void SourcesPage::Choose(int source, const std::optional<QString>& path)
{
    Step2Page* page = pages_.step2();
    if (!page)
        return;
    // The chosen path is in its field before the check, whose refusal box
    // is about it.
    if (path)
        rows_[static_cast<size_t>(source - 1)].path->setText(*path);
    // The model tests the file within this call and returns whether it took it. The page pointer
    // is not used afterwards; Refresh looks the model up anew.
    const bool accepted =
        page->EndChooseFile(source, path ? std::optional<std::string>(path->toStdString()) : std::nullopt);
    Refresh();
    // This must come after Refresh, which sets the marks from the model and would overwrite the
    // warning. A cancelled choice has no path and so raises no warning.
    if (path && !accepted)
        ShowMarks(source, false, true);
}

bool SourcesPage::TakeDrop(const QStringList& paths, const QPoint& position)
{
    Step2Page* page = pages_.step2();
    if (!page || paths.isEmpty() || listPanel_->running())
        return false;
    // A single folder does not count as one file, because only the list can take folders.
    const bool oneFile = paths.size() == 1 && !QFileInfo(paths.front()).isDir();
    // The list takes the drop if it is already in use, or if nothing is chosen yet and the drop is
    // more than one file. So with nothing chosen, two files or one folder open the list, while a
    // single file goes on below and becomes the one source.
    if (page->severalRecordings() || (wizard_.state.sourceCount == 0 && !oneFile)) {
        if (!page->severalRecordings())
            page->SelectSeveralRecordings();
        // The panel is shown with the model's list before the paths are added to it.
        Refresh();
        listPanel_->AddPaths(paths);
        return true;
    }
    // With one or two sources already chosen, a folder or several files are turned down rather
    // than changing the mode.
    if (!oneFile)
        return false;
    if (wizard_.state.sourceCount == 0)
        page->SelectOneSource();
    // The row whose place holds the drop; the first row above the second.
    const Row& second = rows_[1];
    // The top edge of the second heading divides the page: if it lies at 150, a drop at 149 goes
    // to source 1 and one at 150 to source 2. With one source, the position does not matter.
    const int source = wizard_.state.sourceCount == 2 && position.y() >= second.heading->geometry().top() ? 2 : 1;
    page->BeginChooseFile(source);
    Choose(source, paths.front());
    // The drop counts as taken even if the check refused the file; the row then shows the warning.
    return true;
}

// Looks only at what is dragged and whether a run is on. Whether the chosen mode can take that
// many files is decided by TakeDrop when they are let go.
void SourcesPage::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty() && !listPanel_->running())
        event->acceptProposedAction();
}

void SourcesPage::dropEvent(QDropEvent* event)
{
    // A drop with anything but local files arrives as an empty list, which TakeDrop turns down.
    // The position is in this page's coordinates, as is the heading's geometry it is compared
    // with.
    if (TakeDrop(LocalFiles(event->mimeData()), event->position().toPoint()))
        event->acceptProposedAction();
}

} // namespace sonaris
