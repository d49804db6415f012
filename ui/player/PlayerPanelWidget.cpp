/*
 * Builds the player panel's controls and joins them to a PreviewPlayer. Clicks go straight to the
 * player, and the player answers through the private PlayerView methods, which set pictures, texts
 * and progress; the widget itself decides nothing about playback. Caption, label and checkbox text
 * arrive through that view, while ApplyOwnTexts() loads the accessible names and tooltips. The
 * order of construction matters: pictures, then controls, then the player, which gets this widget
 * as its view. A text that cannot be loaded leaves its control as it was.
 */
#include "PlayerPanelWidget.h"

#include "ui/app/DialogUnits.h"
#include "ui/app/UiTexts.h"

#include "ui/player/QtAudioDevice.h"
#include "workflow/StartUp.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// The pictures are compiled into the static Qt library; they are registered
// by name before their first use.
static void RegisterPlayerPictures() { Q_INIT_RESOURCE(pictures); }

namespace sonaris {

namespace {

// Texts of the panel's own: the names a screen reader gives the picture
// buttons and the progress bar.
constexpr TextId PlayName{10190};
constexpr TextId PauseName{10191};
constexpr TextId StopName{10192};
constexpr TextId ForwardName{10193};
constexpr TextId SetDelayName{10194};
constexpr TextId ProgressName{10195};

// The picture on a button, in pixels.
constexpr QSize PictureSize{20, 18};

QPushButton* PictureButton(QWidget* parent, const char* name, QSize minimum)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIconSize(PictureSize);
    button->setMinimumSize(minimum);
    // Enter never clicks a button of the panel, not even the focused one.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Tells a missing text from an empty one through found; an empty QString alone could mean either.
QString Load(const ConversionState& state, TextId text, bool& found)
{
    const std::optional<std::string> loaded = LoadText(state, TextNumber(text));
    found = loaded.has_value();
    return found ? QString::fromStdString(*loaded) : QString();
}

} // namespace

// Gives the path inside the registered resource. The switch has no default, so a compiler can warn
// about a Picture left out; the empty path at the end serves values outside the enumeration.
const char* PicturePath(Picture picture)
{
    switch (picture) {
    case Picture::Play: return ":/pictures/play.svg";
    case Picture::PlayGrey: return ":/pictures/play-grey.svg";
    case Picture::Pause: return ":/pictures/pause.svg";
    case Picture::PauseGrey: return ":/pictures/pause-grey.svg";
    case Picture::Stop: return ":/pictures/stop.svg";
    case Picture::StopGrey: return ":/pictures/stop-grey.svg";
    case Picture::Forward: return ":/pictures/forward.svg";
    case Picture::ForwardGrey: return ":/pictures/forward-grey.svg";
    case Picture::SetDelay: return ":/pictures/set-delay.svg";
    case Picture::SetDelayGrey: return ":/pictures/set-delay-grey.svg";
    }
    return "";
}

PlayerPanelWidget::PlayerPanelWidget(QWidget* parentPage, Wizard& wizard, StepJobs& jobs, TimerFactory& timers,
                                     PreviewPlayer::LevelsPage levelsPage, PreviewPlayer::DelayTaken delayTaken)
    : PlayerPanelWidget(parentPage, wizard, jobs, timers, std::make_unique<QtAudioDevice>(), std::move(levelsPage),
                        std::move(delayTaken))
{
}

// Takes the device over, which must not be null, as it is dereferenced for the player.
PlayerPanelWidget::PlayerPanelWidget(QWidget* parentPage, Wizard& wizard, StepJobs& jobs, TimerFactory& timers,
                                     std::unique_ptr<AudioDevice> device, PreviewPlayer::LevelsPage levelsPage,
                                     PreviewPlayer::DelayTaken delayTaken)
    : QWidget(parentPage), wizard_(wizard), device_(std::move(device))
{
    // Comes before BuildControls(), which loads the loudspeaker picture. The function stands
    // outside the namespace because Q_INIT_RESOURCE does not work inside one.
    RegisterPlayerPictures();
    setObjectName(QStringLiteral("playerPanel"));
    BuildControls();
    // The cast is made here because PlayerView is a private base: make_unique, being outside the
    // class, could not convert the widget itself.
    player_ = std::make_unique<PreviewPlayer>(wizard, jobs, timers, *device_, static_cast<PlayerView&>(*this),
                                              std::move(levelsPage), std::move(delayTaken));
    ApplyOwnTexts();

    connect(playButton_, &QPushButton::clicked, this, [this] { player_->Play(); });
    connect(pauseButton_, &QPushButton::clicked, this, [this] { player_->Pause(); });
    connect(stopButton_, &QPushButton::clicked, this, [this] { player_->Stop(); });
    connect(forwardButton_, &QPushButton::clicked, this, [this] { player_->Forward(); });
    connect(setDelayButton_, &QPushButton::clicked, this, [this] { player_->SetDelay(); });
    // Only the user's clicks: ticking the box when the panel opens is no choice.
    connect(onlyChannel1Box_, &QCheckBox::clicked, this, [this](bool ticked) { player_->OnlyChannel1Clicked(ticked); });

    const DialogUnits units(fontMetrics());
    // The page may still move it: TrimPage puts the panel into its grid.
    move(units.x(230), units.y(100));
    adjustSize();
    show();
}

// reset() clears the pointer before it deletes the player, so livePanel() gives null and
// changeEvent() leaves the texts alone while the player shuts down.
PlayerPanelWidget::~PlayerPanelWidget()
{
    // The player stops and closes the device and writes its last line while
    // the controls and the device still exist.
    player_.reset();
}

// Creates the controls as children of the frame, so they go with the widget. The delay button, the
// checkbox and the loudspeaker start hidden; ShowTwoSourceControls() picks which of them appear.
void PlayerPanelWidget::BuildControls()
{
    const DialogUnits units(fontMetrics());

    PaintGrey(this);
    setMinimumSize(units.size(175, 60));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(units.x(7), units.y(1), units.x(8), units.y(3));
    frame_ = new QGroupBox(this);
    frame_->setObjectName(QStringLiteral("playerFrame"));
    outer->addWidget(frame_);

    auto* grid = new QGridLayout(frame_);
    grid->setHorizontalSpacing(units.x(4));
    grid->setVerticalSpacing(units.y(9));

    label_ = new QLabel(frame_);
    label_->setObjectName(QStringLiteral("delayLabel"));
    label_->setMinimumSize(units.size(40, 18));
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    setDelayButton_ = PictureButton(frame_, "setDelayButton", units.size(16, 14));
    setDelayButton_->hide();
    label_->setBuddy(setDelayButton_);

    speaker_ = new QLabel(frame_);
    speaker_->setObjectName(QStringLiteral("speakerPicture"));
    const QSize speakerSize = units.size(32, 30);
    speaker_->setPixmap(QIcon(QStringLiteral(":/pictures/speaker-wave.svg")).pixmap(speakerSize));
    speaker_->setMinimumSize(speakerSize);
    speaker_->setAlignment(Qt::AlignCenter);
    speaker_->hide();

    onlyChannel1Box_ = new QCheckBox(frame_);
    onlyChannel1Box_->setObjectName(QStringLiteral("onlyChannel1Box"));
    onlyChannel1Box_->setMinimumWidth(units.x(74));
    onlyChannel1Box_->hide();

    const QSize buttonSize = units.size(16, 14);
    playButton_ = PictureButton(frame_, "playButton", buttonSize);
    pauseButton_ = PictureButton(frame_, "pauseButton", buttonSize);
    stopButton_ = PictureButton(frame_, "stopButton", buttonSize);
    forwardButton_ = PictureButton(frame_, "forwardButton", buttonSize);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    for (QPushButton* button : {playButton_, pauseButton_, stopButton_, forwardButton_})
        buttons->addWidget(button);

    progress_ = new QProgressBar(frame_);
    progress_->setObjectName(QStringLiteral("progressBar"));
    progress_->setTextVisible(false);
    progress_->setMinimumSize(units.size(64, 6));
    progress_->setMaximumHeight(units.y(10));
    // Empty but not busy until SetProgressRange() brings the real length.
    progress_->setRange(0, 1);
    progress_->setValue(0);

    // Left: the delay label and button over the checkbox, or the picture in
    // their place; right: the buttons over the progress bar.
    grid->addWidget(label_, 0, 0);
    grid->addWidget(setDelayButton_, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(speaker_, 0, 0, 2, 2, Qt::AlignCenter);
    grid->addWidget(onlyChannel1Box_, 1, 0, 1, 2);
    // Column 2 holds no control and takes the spare width, which keeps the left and right groups
    // apart.
    grid->setColumnStretch(2, 1);
    grid->setColumnMinimumWidth(2, units.x(4));
    grid->addLayout(buttons, 0, 3);
    grid->addWidget(progress_, 1, 3, Qt::AlignVCenter);

    // Each call puts its second control right after its first, so the chain is built from the
    // front. Without it Tab would follow the order of creation and reach setDelayButton_ before
    // the play button.
    setTabOrder(playButton_, pauseButton_);
    setTabOrder(pauseButton_, stopButton_);
    setTabOrder(stopButton_, forwardButton_);
    setTabOrder(forwardButton_, setDelayButton_);
    setTabOrder(setDelayButton_, onlyChannel1Box_);
}

void PlayerPanelWidget::ReloadTexts()
{
    player_->ReloadTexts();
    ApplyOwnTexts();
}

void PlayerPanelWidget::ApplyOwnTexts()
{
    const struct {
        QWidget* control;
        TextId text;
    } names[] = {
        {playButton_, PlayName},       {pauseButton_, PauseName},       {stopButton_, StopName},
        {forwardButton_, ForwardName}, {setDelayButton_, SetDelayName}, {progress_, ProgressName},
    };
    for (const auto& name : names) {
        bool found = false;
        const QString text = Load(wizard_.state, name.text, found);
        if (!found)
            continue;
        name.control->setAccessibleName(text);
        name.control->setToolTip(text);
    }
}

// Picks the setter by the control's real type; the three classes are unrelated, so the order of
// the casts is free. A control of another type is left alone.
void PlayerPanelWidget::SetText(QWidget* control, TextId text)
{
    bool found = false;
    const QString loaded = Load(wizard_.state, text, found);
    if (!found)
        return;
    if (auto* box = qobject_cast<QGroupBox*>(control))
        box->setTitle(loaded);
    else if (auto* check = qobject_cast<QCheckBox*>(control))
        check->setText(loaded);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(loaded);
}

void PlayerPanelWidget::changeEvent(QEvent* event)
{
    // The event can arrive while the constructor has not yet made the player or after the
    // destructor has dropped it, and ReloadTexts() needs one.
    if (event->type() == QEvent::LanguageChange && player_)
        ReloadTexts();
    QWidget::changeEvent(event);
}

// An accepted event stops here. Ignored, it would travel to the parent widgets, where Enter may
// press a dialog's default button. Key_Return is the main key, Key_Enter the one on the keypad.
void PlayerPanelWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PlayerPanelWidget::ShowPictures(const PanelPictures& pictures)
{
    const auto show = [](QPushButton* button, Picture picture) {
        button->setIcon(QIcon(QString::fromLatin1(PicturePath(picture))));
        button->setProperty("picture", static_cast<int>(picture));
    };
    show(playButton_, pictures.play);
    show(pauseButton_, pictures.pause);
    show(stopButton_, pictures.stop);
    show(forwardButton_, pictures.forward);
    if (pictures.setDelay)
        show(setDelayButton_, *pictures.setDelay);
}

void PlayerPanelWidget::SetProgressRange(uint32_t maximum)
{
    // Keeps the true length, even 0, while the bar gets at least 1. Qt takes an int, so 3000000000
    // seconds become 2147483647.
    progressSeconds_ = static_cast<int>(std::min<uint32_t>(maximum, INT32_MAX));
    // A range of 0 … 0 would make Qt's bar run as a busy indicator.
    progress_->setRange(0, std::max(progressSeconds_, 1));
}

// Limits to progressSeconds_, not to the bar's own maximum: with a length of 7, second 8 shows as
// 7, and with a length of 0 the bar, which then runs from 0 to 1, stays at 0.
void PlayerPanelWidget::SetProgressPosition(uint32_t seconds)
{
    // The count may run past a range rounded down to whole seconds.
    progress_->setValue(std::min(static_cast<int>(std::min<uint32_t>(seconds, INT32_MAX)), progressSeconds_));
}

void PlayerPanelWidget::ShowCaption(TextId text) { SetText(frame_, text); }

void PlayerPanelWidget::ShowCheckboxText(TextId text) { SetText(onlyChannel1Box_, text); }

void PlayerPanelWidget::ShowLabel(std::optional<TextId> text)
{
    if (text)
        SetText(label_, *text);
    else
        label_->clear();
}

// The delay controls and the loudspeaker share grid cells, so only one set may be visible. The
// label is not touched here; ShowLabel() sets or empties it.
void PlayerPanelWidget::ShowTwoSourceControls(bool shown)
{
    setDelayButton_->setVisible(shown);
    onlyChannel1Box_->setVisible(shown);
    // setChecked() does not send clicked, so the player does not take this for the user's choice.
    if (shown)
        onlyChannel1Box_->setChecked(true);
    speaker_->setVisible(!shown);
}

} // namespace sonaris
