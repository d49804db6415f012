/*
 * Lets the user set the level of one or two channels and, with two sources, the delay and the
 * reduction used in mixing them. Refresh copies the values of Step4Page into the controls, and
 * edits travel the other way through the signal handlers into that same object. filling_ is raised
 * while the page writes to its own controls, so that those writes are not taken for edits.
 * Step4Page is looked up again whenever it is needed and may be absent, in which case nothing is
 * changed. ReloadTexts sets the words, Refresh the numbers and what is visible.
 */
#include "LevelsPage.h"

#include "ui/app/AccessibleControls.h"
#include "ui/app/DialogUnits.h"
#include "workflow/LevelColour.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QToolTip>

namespace sonaris {

namespace {
constexpr TextId kDuration{10144};
constexpr TextId kChannel1{10098};
constexpr TextId kChannel2{10099};
constexpr TextId kMixing{10146};
constexpr TextId kDelay{10147};
constexpr TextId kReduction{10148};
constexpr TextId kSourceLevel{10601};

// The minus sign is part of the pattern because decibels holds the size without a sign: 8 becomes
// "- 8 dB".
QString Decibels(int32_t position) { return QStringLiteral("- %1 dB").arg(LevelColour::For(position).decibels); }
} // namespace

// Builds both channel rows and the mixing controls whatever the number of sources; Refresh hides
// what a single source does not need.
LevelsPage::LevelsPage(QWidget* parent, Wizard& wizard, WizardPages& pages)
    : PageWidget(parent, wizard, pages),
      mixingHeading_(new QLabel(this)),
      delayLabel_(new QLabel(this)),
      delayField_(new QSpinBox(this)),
      reductionLabel_(new QLabel(this)),
      reductionList_(new QComboBox(this))
{
    const DialogUnits units(this);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(units.x(1), units.y(12), units.x(7), units.y(3));
    layout->setHorizontalSpacing(units.x(4));
    layout->setVerticalSpacing(units.y(2));
    layout->setColumnMinimumWidth(0, units.x(14));
    for (size_t index = 0; index < rows_.size(); ++index) {
        ChannelRow& row = rows_[index];
        // Object names count from 1 while rows_ counts from 0: rows_[0] holds levelSlider1.
        const QString n = QString::number(index + 1);
        row.heading = new QLabel(this);
        row.heading->setObjectName(QStringLiteral("heading") + n);
        row.durationLabel = new QLabel(this);
        row.durationLabel->setObjectName(QStringLiteral("durationLabel") + n);
        row.duration = new QLabel(this);
        row.duration->setObjectName(QStringLiteral("duration") + n);
        row.duration->setMinimumWidth(units.x(30));
        row.level = new QSlider(Qt::Horizontal, this);
        row.level->setObjectName(QStringLiteral("levelSlider") + n);
        row.level->setRange(LevelRules::LowestLevel, LevelRules::HighestLevel);
        row.level->setTickPosition(QSlider::TicksBothSides);
        row.level->setTickInterval(1);
        // Qt's default page step is 10 positions; here a page key moves the slider by one.
        row.level->setPageStep(1);
        row.level->setMinimumSize(units.size(90, 20));
        // A screen reader hears the level as the box beside it shows it.
        SpeakSliderValue(row.level, Decibels, [](int position) { return -LevelColour::For(position).decibels; });
        row.levelLabel = new QLabel(this);
        row.levelLabel->setObjectName(QStringLiteral("levelLabel") + n);
        row.levelLabel->setAlignment(Qt::AlignCenter);
        // Without this the label would not paint the Window colour that ShowLevel puts into its
        // palette.
        row.levelLabel->setAutoFillBackground(true);
        row.levelLabel->setMinimumWidth(units.x(28));
        // The number keeps clear of its coloured box's edges.
        row.levelLabel->setMargin(units.x(2));
        // The channel's heading names its slider and takes Alt to it.
        row.heading->setBuddy(row.level);
        // Index 0 takes grid rows 0 to 2 and index 1 rows 3 to 5, the third of each being an empty
        // gap. The mixing part therefore starts at row 6; another row per channel would have to
        // move it.
        const int top = static_cast<int>(index) * 3;
        layout->addWidget(row.heading, top, 0, 1, 4);
        layout->addWidget(row.durationLabel, top + 1, 1);
        layout->addWidget(row.duration, top + 1, 2);
        layout->addWidget(row.level, top + 1, 4);
        layout->addWidget(row.levelLabel, top + 1, 5);
        layout->setRowMinimumHeight(top + 2, units.y(6));
        connect(row.level, &QSlider::valueChanged, this, [this, index](int position) {
            if (filling_)
                return;
            if (Step4Page* page = pages_.step4()) {
                index == 0 ? page->MoveLevel1(position) : page->MoveLevel2(position);
                // The label is drawn from the position the step holds after the move, not from the
                // slider's own value.
                ShowLevel(rows_[index], page->channels[index].levelPos);
            }
        });
    }
    mixingHeading_->setObjectName(QStringLiteral("mixingHeading"));
    delayLabel_->setObjectName(QStringLiteral("delayLabel"));
    delayField_->setObjectName(QStringLiteral("delayField"));
    // The range is a first check by the field itself; ChangeDelay can still refuse a value within
    // it, which DelayEdited handles.
    delayField_->setRange(0, LevelRules::LongestDelaySeconds);
    delayField_->setMinimumWidth(units.x(40));
    delayLabel_->setBuddy(delayField_);
    // Keys that cannot make a whole number from 0 to 1200 are refused as
    // they are typed; the field then says what it takes.
    if (auto* edit = delayField_->findChild<QLineEdit*>())
        connect(edit, &QLineEdit::inputRejected, this, [this] {
            QToolTip::showText(delayField_->mapToGlobal(QPoint(0, delayField_->height())), delayField_->toolTip(),
                               delayField_);
        });
    reductionLabel_->setObjectName(QStringLiteral("reductionLabel"));
    reductionList_->setObjectName(QStringLiteral("reductionList"));
    // Eleven entries from 0 % to 100 %, so an entry's index is its percentage divided by 10.
    // Refresh depends on this when it selects the entry.
    for (int percent = 0; percent <= 100; percent += 10)
        reductionList_->addItem(QStringLiteral("%1 %").arg(percent));
    reductionList_->setMinimumWidth(units.x(40));
    reductionLabel_->setBuddy(reductionList_);
    layout->addWidget(mixingHeading_, 6, 0, 1, 4);
    layout->addWidget(delayLabel_, 7, 1, 1, 2);
    layout->addWidget(delayField_, 7, 3);
    layout->addWidget(reductionLabel_, 8, 1, 1, 2);
    layout->addWidget(reductionList_, 8, 3);
    // Column 6 and row 9 hold no control and take the spare room, which keeps the controls
    // together at the top left.
    layout->setColumnStretch(6, 1);
    layout->setRowStretch(9, 1);
    // Tab runs as the page reads: the levels from the top, then the mixing.
    setTabOrder(rows_[0].level, rows_[1].level);
    // Each call puts its second widget after its first, so the pairs must be chained in this
    // order.
    setTabOrder(rows_[1].level, delayField_);
    setTabOrder(delayField_, reductionList_);
    // Keystroke by keystroke, as the user types.
    connect(delayField_, &QSpinBox::valueChanged, this, &LevelsPage::DelayEdited);
    // activated is sent for a choice by the user and not for setCurrentIndex. ChangeReduction gets
    // the index, not the percentage: choosing 30 % passes 3.
    connect(reductionList_, &QComboBox::activated, this, [this](int index) {
        if (Step4Page* page = pages_.step4(); page && !filling_)
            page->ChangeReduction(index);
    });
}

void LevelsPage::ShowLevel(ChannelRow& row, int32_t position)
{
    const LevelColour colour = LevelColour::For(position);
    QPalette palette = row.levelLabel->palette();
    palette.setColor(QPalette::Window, QColor(colour.red, colour.green, colour.blue));
    // The text colour is fixed as well, since the background comes from LevelColour and a light
    // text of the desktop theme could be unreadable on it.
    palette.setColor(QPalette::WindowText, Qt::black);
    row.levelLabel->setPalette(palette);
    row.levelLabel->setText(Decibels(position));
    // The colour says how loud; a screen reader gets the number.
    row.level->setAccessibleDescription(row.levelLabel->text());
}

// Runs on each change of the field's value, so typing 120 can offer 1, 12 and 120 to the step in
// turn.
void LevelsPage::DelayEdited(int seconds)
{
    Step4Page* page = pages_.step4();
    if (!page || filling_)
        return;
    if (!page->ChangeDelay(seconds)) {
        // A refused delay gives way to the last one accepted.
        filling_ = true;
        // setValue sends valueChanged, which leads straight back into this method; the raised
        // filling_ makes that inner call return at once.
        delayField_->setValue(page->delaySeconds);
        filling_ = false;
    }
}

void LevelsPage::ReloadTexts()
{
    // The heading and mixing texts are set for two sources only.
    const bool two = wizard_.state.sourceCount == 2;
    texts_.Apply(rows_[0].durationLabel, kDuration);
    if (two) {
        texts_.Apply(rows_[1].durationLabel, kDuration);
        texts_.Apply(rows_[0].heading, kChannel1);
        texts_.Apply(rows_[1].heading, kChannel2);
        texts_.Apply(reductionLabel_, kReduction);
        texts_.Apply(mixingHeading_, kMixing);
        texts_.Apply(delayLabel_, kDelay);
    }
    // A single source is not called channel 1, so its slider gets a name of its own.
    rows_[0].level->setAccessibleName(texts_.Get(two ? kChannel1 : kSourceLevel));
    rows_[1].level->setAccessibleName(texts_.Get(kChannel2));
    // The tooltip is also what the constructor's inputRejected handler shows when a key is
    // refused. If the text is not found, the field keeps what it had.
    if (const auto rule = texts_.Find(Texts::DelayRule)) {
        delayField_->setToolTip(*rule);
        delayField_->setAccessibleDescription(*rule);
    }
    UpdateAccessKeys();
}

void LevelsPage::Refresh()
{
    Step4Page* page = pages_.step4();
    if (!page)
        return;
    const bool two = wizard_.state.sourceCount == 2;
    filling_ = true;
    rows_[0].duration->setText(QStringLiteral("%1 s").arg(page->channels[0].durationSeconds));
    rows_[0].level->setValue(page->channels[0].levelPos);
    // Called directly because the slider's handler is muted by filling_, and setValue sends
    // nothing when the position is unchanged.
    ShowLevel(rows_[0], page->channels[0].levelPos);
    if (two) {
        rows_[1].duration->setText(QStringLiteral("%1 s").arg(page->channels[1].durationSeconds));
        rows_[1].level->setValue(page->channels[1].levelPos);
        ShowLevel(rows_[1], page->channels[1].levelPos);
        delayField_->setValue(page->delaySeconds);
        // Whole-number division turns the percentage into the entry's index: 30 selects index 3.
        reductionList_->setCurrentIndex(wizard_.state.reduction1 / 10);
    }
    filling_ = false;
    for (QWidget* widget : std::initializer_list<QWidget*>{rows_[1].heading, rows_[1].durationLabel, rows_[1].duration,
                                                           rows_[1].level, rows_[1].levelLabel, mixingHeading_,
                                                           delayLabel_, delayField_, reductionLabel_, reductionList_})
        widget->setVisible(two);
    // A section that could not be opened leaves what was set up so far.
    rows_[0].levelLabel->setVisible(true);
    UpdateAccessKeys();
}

} // namespace sonaris
