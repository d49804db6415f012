#include "OutputPage.h"

#include "CheckList.h"
#include "ui/app/DialogUnits.h"
#include "ui/app/Dialogs.h"
#include "workflow/TargetFacts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSvgWidget>
#include <QToolButton>

namespace sonaris {

namespace {
constexpr TextId kOutputFile{10160};
constexpr TextId kAudioFiles{10104};
constexpr TextId kAllFiles{10105};
constexpr TextId kWritten{10165};
constexpr TextId kOpensChooser{10604};
constexpr TextId kHearAsCaller{10505};
constexpr TextId kTelephoneBand{10504};
// The result texts are longer than the usual buffer.
constexpr size_t kResultRoom = 200;
} // namespace

QString OutputPage::SuffixFor(TargetType target)
{
    // The table's extension without its dot.
    return QString::fromLatin1(FactsOf(target).extension).mid(1);
}

QString OutputPage::FilterFor(TargetType target, const UiTexts& texts)
{
    return QStringLiteral("%1 (*.%2);;%3 (*)").arg(texts.Get(kAudioFiles), SuffixFor(target), texts.Get(kAllFiles));
}

OutputPage::OutputPage(QWidget* parent, Wizard& wizard, WizardPages& pages)
    : PageWidget(parent, wizard, pages),
      outputLabel_(new QLabel(this)),
      browse_(new QToolButton(this)),
      path_(new QLineEdit(this)),
      successMark_(new QSvgWidget(QStringLiteral(":/pictures/check.svg"), this)),
      result_(new QLabel(this)),
      callerButton_(new QPushButton(this)),
      telephoneBandBox_(new QCheckBox(this)),
      checkList_(new QWidget(this))
{
    const DialogUnits units(this);
    outputLabel_->setObjectName(QStringLiteral("outputLabel"));
    browse_->setObjectName(QStringLiteral("browseButton"));
    browse_->setIcon(QIcon(QStringLiteral(":/pictures/folder-open.svg")));
    browse_->setIconSize(units.size(12, 10));
    browse_->setMinimumSize(units.size(19, 14));
    outputLabel_->setBuddy(browse_);
    path_->setObjectName(QStringLiteral("outputPath"));
    path_->setReadOnly(true);
    path_->setMinimumWidth(units.x(311));
    successMark_->setObjectName(QStringLiteral("successMark"));
    successMark_->setFixedSize(units.y(16), units.y(16));
    successMark_->hide();
    result_->setObjectName(QStringLiteral("resultText"));
    result_->setWordWrap(true);
    result_->setMinimumWidth(units.x(340));
    result_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    callerButton_->setObjectName(QStringLiteral("hearAsCallerButton"));
    callerButton_->setAutoDefault(false);
    callerButton_->setVisible(wizard_.state.playbackAvailable);
    telephoneBandBox_->setVisible(wizard_.state.playbackAvailable);
    connect(callerButton_, &QPushButton::clicked, this, [this] {
        if (Step5Page* page = pages_.step5())
            page->OpenCallerPreview();
    });
    telephoneBandBox_->setObjectName(QStringLiteral("telephoneBandBox"));
    connect(telephoneBandBox_, &QCheckBox::clicked, this, [this](bool ticked) {
        if (Step5Page* page = pages_.step5())
            page->ChooseTelephoneBand(ticked);
    });
    checkList_->setObjectName(QStringLiteral("checkList"));
    checkList_->setMinimumWidth(units.x(340));
    auto* checkLayout = new QGridLayout(checkList_);
    checkLayout->setContentsMargins(0, units.y(4), 0, 0);
    checkLayout->setHorizontalSpacing(units.x(3));
    checkLayout->setVerticalSpacing(units.y(1));
    checkLayout->setColumnStretch(2, 1);
    checkList_->hide();

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(units.x(18), units.y(15), units.x(7), units.y(3));
    layout->setHorizontalSpacing(units.x(4));
    layout->setVerticalSpacing(units.y(3));
    layout->addWidget(outputLabel_, 0, 0, 1, 3);
    layout->addWidget(browse_, 1, 0);
    layout->addWidget(path_, 1, 1);
    layout->addWidget(successMark_, 1, 2);
    auto* callerRow = new QHBoxLayout;
    callerRow->setContentsMargins(0, units.y(4), 0, 0);
    callerRow->setSpacing(units.x(6));
    callerRow->addWidget(callerButton_);
    callerRow->addWidget(telephoneBandBox_);
    callerRow->addStretch(1);
    layout->addLayout(callerRow, 2, 1, Qt::AlignTop);
    layout->setRowMinimumHeight(2, units.y(20));
    layout->addWidget(result_, 3, 0, 1, 3);
    layout->addWidget(checkList_, 4, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(5, 1);
    connect(browse_, &QToolButton::clicked, this, &OutputPage::Browse);
}

void OutputPage::Browse()
{
    Step5Page* page = pages_.step5();
    if (!page)
        return;
    page->BeginChooseOutputFile();
    path_->clear();
    const TargetType target = wizard_.state.targetType;
    const std::optional<QString> path =
        Dialogs::Current().SaveFile(window(), texts_.Get(kOutputFile), FilterFor(target, texts_), SuffixFor(target));
    window()->activateWindow();
    if ((page = pages_.step5()) == nullptr)
        return;
    page->EndChooseOutputFile(path ? std::optional<std::string>(path->toStdString()) : std::nullopt);
    Refresh();
}

void OutputPage::ReloadTexts()
{
    texts_.Apply(outputLabel_, kOutputFile);
    texts_.Apply(callerButton_, kHearAsCaller);
    texts_.Apply(telephoneBandBox_, kTelephoneBand);
    browse_->setAccessibleName(texts_.Get(kOutputFile));
    browse_->setAccessibleDescription(texts_.Get(kOpensChooser));
    path_->setAccessibleName(texts_.Get(kOutputFile));
    successMark_->setAccessibleName(texts_.Get(kWritten));
    // The close button's caption follows the outcome.
    wizard_.window.ShowCloseButton(wizard_.state.outputWritten ? Texts::CloseButtonAfterSuccess : Texts::CloseButton);
    ShowCheck();
    UpdateAccessKeys();
}

void OutputPage::ShowCheck()
{
    const Step5Page* page = pages_.step5();
    const bool shown = page && page->check;
    checkList_->setVisible(shown);
    if (!shown)
        return;
    auto* layout = static_cast<QGridLayout*>(checkList_->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const DialogUnits units(this);
    const OutputCheck& check = *page->check;
    auto* heading = new QLabel(CheckHeading(texts_), checkList_);
    heading->setObjectName(QStringLiteral("checkHeading"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading, 0, 0, 1, 3);
    const QColor warning(160, 0, 0);
    int row = 1;
    for (const CheckLine& line : CheckLines(check, texts_, UsesDecimalComma(wizard_.state))) {
        const QString picture =
            line.passed ? QStringLiteral(":/pictures/check.svg") : QStringLiteral(":/pictures/warning.svg");
        auto* mark = new QSvgWidget(picture, checkList_);
        mark->setFixedSize(units.y(8), units.y(8));
        mark->setObjectName(QStringLiteral("checkMark%1").arg(row));
        auto* subject = new QLabel(line.subject, checkList_);
        subject->setObjectName(QStringLiteral("checkSubject%1").arg(row));
        auto* said = new QLabel(line.said, checkList_);
        said->setObjectName(QStringLiteral("checkSaid%1").arg(row));
        said->setWordWrap(true);
        said->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A screen reader hears the subject with what was found.
        said->setAccessibleName(line.subject);
        if (!line.passed) {
            for (QLabel* label : {subject, said}) {
                QPalette palette = label->palette();
                palette.setColor(QPalette::WindowText, warning);
                label->setPalette(palette);
                label->setFont(bold);
            }
        }
        layout->addWidget(mark, row, 0, Qt::AlignTop);
        layout->addWidget(subject, row, 1, Qt::AlignTop);
        layout->addWidget(said, row, 2, Qt::AlignTop);
        ++row;
    }
    auto* summary = new QLabel(CheckSummary(check, texts_), checkList_);
    summary->setObjectName(QStringLiteral("checkSummary"));
    summary->setWordWrap(true);
    if (!check.passed()) {
        QPalette palette = summary->palette();
        palette.setColor(QPalette::WindowText, warning);
        summary->setPalette(palette);
        summary->setFont(bold);
    }
    layout->addWidget(summary, row, 0, 1, 3);
}

void OutputPage::Refresh()
{
    Step5Page* page = pages_.step5();
    if (!page)
        return;
    path_->setText(QString::fromStdString(page->outputFile));
    // The result keeps the language it was written in.
    if (page->resultText != TextId{0} && result_->text().isEmpty())
        result_->setText(texts_.Find(page->resultText, kResultRoom).value_or(QString()));
    successMark_->setVisible(page->successShown);
    ShowCheck();
    browse_->setEnabled(!wizard_.state.outputWritten);
    const bool caller = wizard_.state.playbackAvailable && !wizard_.state.outputWritten;
    callerButton_->setVisible(caller);
    telephoneBandBox_->setVisible(caller);
    telephoneBandBox_->setChecked(wizard_.state.callerPreview.telephoneBand);
    UpdateAccessKeys();
}

} // namespace sonaris
