#include "LevelsPage.h"

#include "ui/app/AccessibleControls.h"
#include "ui/app/DialogUnits.h"
#include "workflow/LevelColour.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace sonaris {

namespace {
constexpr TextId kDuration{10144};
constexpr TextId kChannel1{10098};
constexpr TextId kChannel2{10099};
constexpr TextId kMixing{10146};
constexpr TextId kDelay{10147};
constexpr TextId kReduction{10148};
constexpr TextId kSourceLevel{10601};
constexpr TextId kAsCaller{10503};
constexpr TextId kTelephoneBand{10504};
// The speech readout, by verdict: usual, quiet, loud.
constexpr TextId kSpeechUsual{10520};
constexpr TextId kSpeechQuiet{10521};
constexpr TextId kSpeechLoud{10522};
constexpr TextId kNoSpeech{10523};
constexpr TextId kUsualButton{10524};
constexpr TextId kLowered{10525};
constexpr TextId kLoweredSilent{10526};
// The warnings, in a short line each, explained in their tooltips.
constexpr TextId kMuchBassWhy{10527};
constexpr TextId kComfortNoiseWhy{10528};
constexpr TextId kMuchBass{10550};
constexpr TextId kComfortNoise{10551};

QString Decibels(int32_t position) { return QStringLiteral("- %1 dB").arg(LevelColour::For(position).decibels); }

// A level below full scale in whole dB, without its minus sign, which the
// texts write before it as the slider's label does.
QString SpeechDecibels(double value) { return QString::number(std::max(0L, std::lround(-value))); }
} // namespace

LevelsPage::LevelsPage(QWidget* parent, Wizard& wizard, WizardPages& pages)
    : PageWidget(parent, wizard, pages),
      mixingHeading_(new QLabel(this)),
      delayLabel_(new QLabel(this)),
      delayField_(new QSpinBox(this)),
      reductionLabel_(new QLabel(this)),
      reductionList_(new QComboBox(this)),
      asCallerBox_(new QCheckBox(this)),
      telephoneBandBox_(new QCheckBox(this)),
      lowered_(new QLabel(this)),
      bassWarning_(new QLabel(this)),
      comfortWarning_(new QLabel(this))
{
    const DialogUnits units(this);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(units.x(1), units.y(12), units.x(7), units.y(3));
    layout->setHorizontalSpacing(units.x(4));
    // Tighter than the other pages: this one holds the most rows.
    layout->setVerticalSpacing(units.y(1));
    layout->setColumnMinimumWidth(0, units.x(14));
    for (size_t index = 0; index < rows_.size(); ++index) {
        ChannelRow& row = rows_[index];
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
        row.level->setPageStep(1);
        row.level->setMinimumSize(units.size(90, 20));
        // A screen reader hears the level as the box beside it shows it.
        SpeakSliderValue(row.level, Decibels, [](int position) { return -LevelColour::For(position).decibels; });
        row.levelLabel = new QLabel(this);
        row.levelLabel->setObjectName(QStringLiteral("levelLabel") + n);
        row.levelLabel->setAlignment(Qt::AlignCenter);
        row.levelLabel->setAutoFillBackground(true);
        row.levelLabel->setMinimumWidth(units.x(28));
        // The number keeps clear of its coloured box's edges.
        row.levelLabel->setMargin(units.x(2));
        row.speech = new QLabel(this);
        row.speech->setObjectName(QStringLiteral("speechLevel") + n);
        row.usual = new QPushButton(this);
        row.usual->setObjectName(QStringLiteral("usualLevelButton") + n);
        // The channel's heading names its slider and takes Alt to it.
        row.heading->setBuddy(row.level);
        const int top = static_cast<int>(index) * 3;
        layout->addWidget(row.heading, top, 0, 1, 4);
        layout->addWidget(row.durationLabel, top + 1, 1);
        layout->addWidget(row.duration, top + 1, 2);
        layout->addWidget(row.level, top + 1, 4);
        layout->addWidget(row.levelLabel, top + 1, 5);
        layout->addWidget(row.usual, top + 1, 6, Qt::AlignLeft);
        layout->addWidget(row.speech, top + 2, 4, 1, 3, Qt::AlignTop);
        layout->setRowMinimumHeight(top + 2, units.y(6));
        connect(row.usual, &QPushButton::clicked, this, [this, index] {
            const ChannelRow& r = rows_[index];
            if (r.section)
                r.level->setValue(PositionForUsualLevel(*r.section, LevelRules::LowestLevel, LevelRules::HighestLevel,
                                                        r.level->value()));
        });
        connect(row.level, &QSlider::valueChanged, this, [this, index](int position) {
            if (filling_)
                return;
            if (Step4Page* page = pages_.step4()) {
                index == 0 ? page->MoveLevel1(position) : page->MoveLevel2(position);
                ShowLevel(rows_[index], page->channels[index].levelPos);
                ShowSpeech(index);
            }
        });
    }
    mixingHeading_->setObjectName(QStringLiteral("mixingHeading"));
    delayLabel_->setObjectName(QStringLiteral("delayLabel"));
    delayField_->setObjectName(QStringLiteral("delayField"));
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
    for (int percent = 0; percent <= 100; percent += 10)
        reductionList_->addItem(QStringLiteral("%1 %").arg(percent));
    reductionList_->setMinimumWidth(units.x(40));
    reductionLabel_->setBuddy(reductionList_);
    layout->addWidget(mixingHeading_, 6, 0, 1, 4);
    layout->addWidget(delayLabel_, 7, 1, 1, 2);
    layout->addWidget(delayField_, 7, 3);
    layout->addWidget(reductionLabel_, 8, 1, 1, 2);
    layout->addWidget(reductionList_, 8, 3);
    lowered_->setObjectName(QStringLiteral("loweredLevel"));
    bassWarning_->setObjectName(QStringLiteral("bassWarning"));
    comfortWarning_->setObjectName(QStringLiteral("comfortNoiseWarning"));
    // The warnings wrap rather than run under the preview panel.
    bassWarning_->setWordWrap(true);
    comfortWarning_->setWordWrap(true);
    layout->addWidget(lowered_, 8, 4);
    layout->addWidget(bassWarning_, 9, 1, 1, 4);
    layout->addWidget(comfortWarning_, 10, 1, 1, 4);
    asCallerBox_->setObjectName(QStringLiteral("asCallerBox"));
    telephoneBandBox_->setObjectName(QStringLiteral("telephoneBandBox"));
    // How the preview is heard, below the mixing and its warnings.
    layout->addWidget(asCallerBox_, 11, 1, 1, 4);
    layout->addWidget(telephoneBandBox_, 12, 1, 1, 4);
    layout->setColumnStretch(6, 1);
    layout->setRowStretch(13, 1);
    const auto chooseCaller = [this] {
        if (Step4Page* page = pages_.step4(); page && !filling_)
            page->ChooseCallerPreview({asCallerBox_->isChecked(), telephoneBandBox_->isChecked()});
        telephoneBandBox_->setEnabled(asCallerBox_->isChecked());
    };
    connect(asCallerBox_, &QCheckBox::clicked, this, chooseCaller);
    connect(telephoneBandBox_, &QCheckBox::clicked, this, chooseCaller);
    // Tab runs as the page reads: each level with its button from the top,
    // then the mixing, then how the preview is heard.
    setTabOrder(rows_[0].level, rows_[0].usual);
    setTabOrder(rows_[0].usual, rows_[1].level);
    setTabOrder(rows_[1].level, rows_[1].usual);
    setTabOrder(rows_[1].usual, delayField_);
    setTabOrder(delayField_, reductionList_);
    setTabOrder(reductionList_, asCallerBox_);
    setTabOrder(asCallerBox_, telephoneBandBox_);
    // Keystroke by keystroke, as the user types.
    connect(delayField_, &QSpinBox::valueChanged, this, &LevelsPage::DelayEdited);
    connect(reductionList_, &QComboBox::activated, this, [this](int index) {
        if (Step4Page* page = pages_.step4(); page && !filling_) {
            page->ChangeReduction(index);
            ShowBed();
        }
    });
}

void LevelsPage::MeasureSections(const Step4Page& page)
{
    if (measured_ == &page || !page.sectionsOpen)
        return;
    measured_ = &page;
    rows_[0].section = MeasureSectionFile(wizard_.state.PathOf(TempFile::Cut1));
    rows_[1].section.reset();
    if (wizard_.state.sourceCount == 2)
        rows_[1].section = MeasureSectionFile(wizard_.state.PathOf(TempFile::Cut2));
}

void LevelsPage::ShowSpeech(size_t index)
{
    ChannelRow& row = rows_[index];
    row.usual->setEnabled(row.section && row.section->speech.activeDbov);
    const LevelReadout readout = row.section ? ReadoutAt(*row.section, row.level->value()) : LevelReadout{};
    if (!row.section) {
        row.speech->clear();
    } else if (readout.speechDbov) {
        const SpeechVerdict verdict = VerdictFor(*readout.speechDbov);
        const TextId text = verdict == SpeechVerdict::Usual   ? kSpeechUsual
                            : verdict == SpeechVerdict::Quiet ? kSpeechQuiet
                                                              : kSpeechLoud;
        row.speech->setText(
            texts_.Get(text).arg(SpeechDecibels(*readout.speechDbov), SpeechDecibels(readout.peakDbfs)));
    } else {
        row.speech->setText(texts_.Get(kNoSpeech));
    }
    row.speech->setVisible(index == 0 || wizard_.state.sourceCount == 2);
    if (index == 0)
        ShowBed();
}

void LevelsPage::ShowBed()
{
    const ChannelRow& row = rows_[0];
    const LevelReadout readout = row.section ? ReadoutAt(*row.section, row.level->value()) : LevelReadout{};
    const bool two = wizard_.state.sourceCount == 2;
    std::optional<double> lowered;
    if (two && readout.speechDbov) {
        lowered = LoweredLevel(*readout.speechDbov, static_cast<int>(wizard_.state.reduction1));
        lowered_->setText(lowered ? texts_.Get(kLowered).arg(SpeechDecibels(*lowered)) : texts_.Get(kLoweredSilent));
    }
    lowered_->setVisible(two && readout.speechDbov);
    const bool moh = wizard_.state.targetType == TargetType::Moh;
    texts_.Apply(bassWarning_, kMuchBass);
    texts_.Apply(comfortWarning_, kComfortNoise);
    bassWarning_->setToolTip(texts_.Get(kMuchBassWhy));
    comfortWarning_->setToolTip(texts_.Get(kComfortNoiseWhy));
    bassWarning_->setVisible(moh && row.section && row.section->bassShare >= MuchBassShare);
    // A bed silenced altogether is not music that could be taken for silence.
    comfortWarning_->setVisible(moh && lowered && *lowered < ComfortNoiseLevel);
}

void LevelsPage::ShowLevel(ChannelRow& row, int32_t position)
{
    const LevelColour colour = LevelColour::For(position);
    QPalette palette = row.levelLabel->palette();
    palette.setColor(QPalette::Window, QColor(colour.red, colour.green, colour.blue));
    palette.setColor(QPalette::WindowText, Qt::black);
    row.levelLabel->setPalette(palette);
    row.levelLabel->setText(Decibels(position));
    // The colour says how loud; a screen reader gets the number.
    row.level->setAccessibleDescription(row.levelLabel->text());
}

void LevelsPage::DelayEdited(int seconds)
{
    Step4Page* page = pages_.step4();
    if (!page || filling_)
        return;
    if (!page->ChangeDelay(seconds)) {
        // A refused delay gives way to the last one accepted.
        filling_ = true;
        delayField_->setValue(page->delaySeconds);
        filling_ = false;
    }
}

void LevelsPage::ReloadTexts()
{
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
    texts_.Apply(rows_[0].usual, kUsualButton);
    texts_.Apply(rows_[1].usual, kUsualButton);
    rows_[0].level->setAccessibleName(texts_.Get(two ? kChannel1 : kSourceLevel));
    rows_[1].level->setAccessibleName(texts_.Get(kChannel2));
    texts_.Apply(asCallerBox_, kAsCaller);
    texts_.Apply(telephoneBandBox_, kTelephoneBand);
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
    MeasureSections(*page);
    filling_ = true;
    rows_[0].duration->setText(QStringLiteral("%1 s").arg(page->channels[0].durationSeconds));
    rows_[0].level->setValue(page->channels[0].levelPos);
    ShowLevel(rows_[0], page->channels[0].levelPos);
    if (two) {
        rows_[1].duration->setText(QStringLiteral("%1 s").arg(page->channels[1].durationSeconds));
        rows_[1].level->setValue(page->channels[1].levelPos);
        ShowLevel(rows_[1], page->channels[1].levelPos);
        delayField_->setValue(page->delaySeconds);
        reductionList_->setCurrentIndex(wizard_.state.reduction1 / 10);
    }
    asCallerBox_->setChecked(wizard_.state.callerPreview.asCaller);
    telephoneBandBox_->setChecked(wizard_.state.callerPreview.telephoneBand);
    telephoneBandBox_->setEnabled(wizard_.state.callerPreview.asCaller);
    filling_ = false;
    // They belong to the preview, which needs a sound output.
    asCallerBox_->setVisible(wizard_.state.playbackAvailable);
    telephoneBandBox_->setVisible(wizard_.state.playbackAvailable);
    ShowSpeech(0);
    ShowSpeech(1);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{rows_[1].heading, rows_[1].durationLabel, rows_[1].duration, rows_[1].level,
                                         rows_[1].levelLabel, rows_[1].speech, rows_[1].usual, mixingHeading_,
                                         delayLabel_, delayField_, reductionLabel_, reductionList_})
        widget->setVisible(two);
    // A section that could not be opened leaves what was set up so far.
    rows_[0].levelLabel->setVisible(true);
    UpdateAccessKeys();
}

} // namespace sonaris
