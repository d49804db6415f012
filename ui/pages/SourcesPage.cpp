#include "SourcesPage.h"

#include "ui/app/AccessibleControls.h"
#include "ui/app/DialogUnits.h"
#include "ui/app/Dialogs.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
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

TextId SourcesPage::HeadingText(int source) const
{
    if (source == 2)
        return kChannel2;
    return wizard_.state.sourceCount == 2 ? kChannel1OfTwo : kSingleSource;
}

SourcesPage::SourcesPage(QWidget* parent, Wizard& wizard, WizardPages& pages)
    : PageWidget(parent, wizard, pages), oneSource_(new QRadioButton(this)), twoSources_(new QRadioButton(this))
{
    const DialogUnits units(this);
    oneSource_->setObjectName(QStringLiteral("oneSourceButton"));
    twoSources_->setObjectName(QStringLiteral("twoSourcesButton"));
    ClickOnToggleAction(oneSource_);
    ClickOnToggleAction(twoSources_);
    auto* group = new QButtonGroup(this);
    group->addButton(oneSource_);
    group->addButton(twoSources_);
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

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(units.x(18), units.y(15), units.x(7), units.y(7));
    layout->setHorizontalSpacing(units.x(4));
    layout->setVerticalSpacing(units.y(3));
    layout->addWidget(oneSource_, 0, 0, 1, 4);
    layout->addWidget(twoSources_, 1, 0, 1, 4);
    layout->setRowMinimumHeight(2, units.y(12));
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
        const int top = 3 + (source - 1) * 3;
        layout->addWidget(row.heading, top, 0, 1, 4);
        layout->addWidget(row.browse, top + 1, 0);
        layout->addWidget(row.path, top + 1, 1);
        // The two marks share one place beside the path.
        layout->addWidget(row.accepted, top + 1, 2);
        layout->addWidget(row.refused, top + 1, 2);
        layout->setRowMinimumHeight(top + 2, units.y(8));
        connect(row.browse, &QToolButton::clicked, this, [this, source] { Browse(source); });
    }
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(9, 1);
}

void SourcesPage::ReloadTexts()
{
    oneSource_->setText(texts_.Get(kOneSource));
    twoSources_->setText(texts_.Get(kTwoSources));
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
        const bool shown = source == 1 ? count == 1 || count == 2 : count == 2;
        for (QWidget* widget : std::initializer_list<QWidget*>{row.heading, row.browse, row.path})
            widget->setVisible(shown);
    }
}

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
    oneSource_->setChecked(count == 1);
    twoSources_->setChecked(count == 2);
    if (count == 0) {
        // Nothing chosen yet: neither button is selected.
        oneSource_->setAutoExclusive(false);
        twoSources_->setAutoExclusive(false);
        oneSource_->setChecked(false);
        twoSources_->setChecked(false);
        oneSource_->setAutoExclusive(true);
        twoSources_->setAutoExclusive(true);
    }
    ShowHeadings();
    for (int source = 1; source <= 2; ++source) {
        rows_[static_cast<size_t>(source - 1)].path->setText(QString::fromStdString(page->ShownFile(source)));
        // An accepted source shows its check mark; a refused one keeps its warning.
        const bool ok = page->SourceOk(source) && !page->ShownFile(source).empty();
        const bool refused = !page->SourceOk(source) && !page->ShownFile(source).empty();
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
    ShowMarks(source, false, false);
    rows_[static_cast<size_t>(source - 1)].path->clear();
    const std::optional<QString> path =
        Dialogs::Current().OpenFile(window(), texts_.Get(HeadingText(source)), SourceFilter(texts_));
    window()->activateWindow();
    // The page may have closed while the chooser ran its own loop.
    page = pages_.step2();
    if (!page)
        return;
    const bool accepted =
        page->EndChooseFile(source, path ? std::optional<std::string>(path->toStdString()) : std::nullopt);
    Refresh();
    if (path && !accepted)
        ShowMarks(source, false, true);
}

} // namespace sonaris
