/*
 * Lets the user choose the file to write and shows how the writing went. Browse runs the save
 * chooser between the model's BeginChooseOutputFile and EndChooseOutputFile, then Refresh copies
 * the model's state into the controls. The model is looked up through pages_.step5() at each use
 * and may be absent, in which case Browse and Refresh do nothing. ReloadTexts renews the captions
 * but leaves the result text to Refresh.
 */
#include "OutputPage.h"

#include "ui/app/DialogUnits.h"
#include "ui/app/Dialogs.h"
#include "workflow/TargetFacts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSvgWidget>
#include <QToolButton>

namespace sonaris {

namespace {
constexpr TextId kOutputFile{10160};
constexpr TextId kAudioFiles{10104};
constexpr TextId kAllFiles{10105};
constexpr TextId kWritten{10165};
constexpr TextId kOpensChooser{10604};
// The result texts are longer than the usual buffer.
constexpr size_t kResultRoom = 200;
} // namespace

// An extension of ".wav" gives "wav"; FilterFor puts its own "*." in front of it.
QString OutputPage::SuffixFor(TargetType target)
{
    // The table's extension without its dot.
    return QString::fromLatin1(FactsOf(target).extension).mid(1);
}

QString OutputPage::FilterFor(TargetType target, const UiTexts& texts)
{
    // One arg() call fills all places in a single pass, so a percent sign within a name is not
    // taken for another place. Names "Audio" and "All" with suffix "wav" give "Audio (*.wav);;All
    // (*)", where ";;" parts the two filters.
    return QStringLiteral("%1 (*.%2);;%3 (*)").arg(texts.Get(kAudioFiles), SuffixFor(target), texts.Get(kAllFiles));
}

OutputPage::OutputPage(QWidget* parent, Wizard& wizard, WizardPages& pages)
    : PageWidget(parent, wizard, pages),
      outputLabel_(new QLabel(this)),
      browse_(new QToolButton(this)),
      path_(new QLineEdit(this)),
      successMark_(new QSvgWidget(QStringLiteral(":/pictures/check.svg"), this)),
      result_(new QLabel(this))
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

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(units.x(18), units.y(15), units.x(7), units.y(3));
    layout->setHorizontalSpacing(units.x(4));
    layout->setVerticalSpacing(units.y(3));
    layout->addWidget(outputLabel_, 0, 0, 1, 3);
    layout->addWidget(browse_, 1, 0);
    layout->addWidget(path_, 1, 1);
    layout->addWidget(successMark_, 1, 2);
    // Row 2 holds no widget; it is the gap between the path and the result.
    layout->setRowMinimumHeight(2, units.y(20));
    layout->addWidget(result_, 3, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    // The empty row 4 takes the spare height, which keeps the other rows at the top.
    layout->setRowStretch(4, 1);
    connect(browse_, &QToolButton::clicked, this, &OutputPage::Browse);
}

void OutputPage::Browse()
{
    Step5Page* page = pages_.step5();
    if (!page)
        return;
    page->BeginChooseOutputFile();
    // After a cancelled choice, Refresh fills the field again from the model's outputFile.
    path_->clear();
    const TargetType target = wizard_.state.targetType;
    const std::optional<QString> path =
        Dialogs::Current().SaveFile(window(), texts_.Get(kOutputFile), FilterFor(target, texts_), SuffixFor(target));
    window()->activateWindow();
    if ((page = pages_.step5()) == nullptr)
        return;
    // A cancelled chooser is reported too, as no path, so that the begun choice is ended.
    page->EndChooseOutputFile(path ? std::optional<std::string>(path->toStdString()) : std::nullopt);
    Refresh();
}

void OutputPage::ReloadTexts()
{
    texts_.Apply(outputLabel_, kOutputFile);
    browse_->setAccessibleName(texts_.Get(kOutputFile));
    browse_->setAccessibleDescription(texts_.Get(kOpensChooser));
    path_->setAccessibleName(texts_.Get(kOutputFile));
    successMark_->setAccessibleName(texts_.Get(kWritten));
    // The close button's caption follows the outcome.
    wizard_.window.ShowCloseButton(wizard_.state.outputWritten ? Texts::CloseButtonAfterSuccess : Texts::CloseButton);
    UpdateAccessKeys();
}

// May run repeatedly: a result is written only while its label is empty, and a text that is not
// found leaves the label empty for the next call.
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
    // Once the output is written, no other file can be chosen here.
    browse_->setEnabled(!wizard_.state.outputWritten);
    UpdateAccessKeys();
}

} // namespace sonaris
