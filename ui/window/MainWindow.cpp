#include "MainWindow.h"

#include "StepHeader.h"
#include "SystemMenu.h"
#include "ui/app/AccessKeys.h"
#include "ui/app/DialogUnits.h"
#include "ui/app/Dialogs.h"
#include "ui/app/QtTimer.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/dialogs/LanguageDialog.h"
#include "ui/pages/LevelsPage.h"
#include "ui/pages/OutputPage.h"
#include "ui/pages/SourcesPage.h"
#include "ui/pages/TargetPage.h"
#include "ui/pages/TrimPage.h"
#include "ui/player/PlayerPanelWidget.h"
#include "workflow/WindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

namespace sonaris {

namespace {

constexpr TextId kTitle{10000};
constexpr TextId kAboutItem{10001};
constexpr TextId kLanguageItem{10002};
constexpr TextId kMenuButton{10010};
constexpr TextId kBack{10006};
constexpr TextId kNext{10007};
constexpr TextId kReady{10008};
constexpr TextId kHelp{10012};
constexpr TextId kNoBrowser{10600};

// The start banner at a size in logical pixels, drawn for the screen's
// pixel ratio so it stays sharp.
QPixmap Banner(const QSize& size, qreal ratio)
{
    // The pixmap is allocated in physical pixels, while the painter below works in logical ones:
    // 520 x 170 at a ratio of 2 gives 1040 x 340 pixels, yet the banner is still drawn into a 520
    // x 170 rectangle.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, so it is cleared before the picture is drawn over it.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/pictures/banner.svg"));
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

// Qt places windows in device-independent pixels; the settings hold screen
// pixels. Each screen keeps its top-left corner in both and scales the rest
// by its pixel ratio (1.5 or 2 on a high-density screen).
QRect InScreenPixels(const QScreen* screen, const QRect& logical)
{
    const QPoint origin = screen->geometry().topLeft();
    const qreal ratio = screen->devicePixelRatio();
    return {origin + (logical.topLeft() - origin) * ratio, logical.size() * ratio};
}

QScreen* PrimaryScreen() { return QGuiApplication::primaryScreen(); }

QPoint ToScreenPixels(const QPoint& logical)
{
    const QScreen* screen = QGuiApplication::screenAt(logical);
    if (!screen)
        screen = PrimaryScreen();
    return screen ? InScreenPixels(screen, QRect(logical, QSize(1, 1))).topLeft() : logical;
}

QPoint FromScreenPixels(const QPoint& pixels)
{
    const QScreen* found = PrimaryScreen();
    for (const QScreen* screen : QGuiApplication::screens())
        if (InScreenPixels(screen, screen->geometry()).contains(pixels))
            found = screen;
    if (!found)
        return pixels;
    const QPoint origin = found->geometry().topLeft();
    return origin + (pixels - origin) / found->devicePixelRatio();
}

} // namespace

MainWindow::MainWindow(ConversionState& state, StartUpSystem& system, QWidget* parent)
    : QDialog(parent),
      state_(state),
      system_(system),
      texts_(state),
      wizard_(state, *this),
      pages_(wizard_, *this),
      sequence_(wizard_, pages_, jobs_)
{
    RegisterResources();
    setObjectName(QStringLiteral("mainWindow"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/pictures/sonaris.svg")));
    PaintGrey(this);
    BuildWindow();
    texts_.ApplyTitle(this, kTitle);
    ApplyTexts();
    Place();

    // The start picture shows for two seconds; the pages follow.
    startTimer_.setObjectName(QStringLiteral("startPictureTimer"));
    startTimer_.setSingleShot(true);
    connect(&startTimer_, &QTimer::timeout, this, &MainWindow::EndStartPicture);
    startTimer_.start(StartPictureMs);
    if (startTimer_.isActive()) {
        texts_.Apply(closeButton_, Texts::CloseButton);
        startPicture_->show();
    } else {
        EndStartPicture();
    }
    // On the first run the language dialog opens over the start picture as
    // soon as the window runs.
    if (state_.languageUnset) {
        state_.languageUnset = false;
        QTimer::singleShot(0, this, &MainWindow::OpenLanguageDialog);
    }
}

// The panel goes before the pages because it is attached to one of them. The header pointer is
// cleared so that a title arriving while the pages close is dropped by ShowStepTitle. After a
// normal close the window is already hidden, and StorePosition then keeps what done() stored.
MainWindow::~MainWindow()
{
    StorePosition();
    ClosePlayerPanel();
    delete header_;
    header_ = nullptr;
    pages_.CloseAll();
}

void MainWindow::BuildWindow()
{
    const DialogUnits units(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(units.x(7), units.y(6), units.x(7), units.y(4));
    layout->setSpacing(units.y(3));

    auto* headerRow = new QHBoxLayout;
    auto* menuButton = new QToolButton(this);
    menuButton->setObjectName(QStringLiteral("systemMenuButton"));
    headerRow->addSpacing(units.x(1));
    headerRow->addStretch(1);
    headerRow->addWidget(menuButton, 0, Qt::AlignTop);
    // The header's line is there from the start, so that the window keeps
    // its size when the pages begin.
    headerRow->addStrut(QFontMetrics(StepHeader::TitleFont(font())).height());
    layout->addLayout(headerRow);
    systemMenu_ = new SystemMenu(
        this, menuButton, [this] { OpenAbout(); }, [this] { OpenLanguageDialog(); });

    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("pages"));
    stack_->setMinimumSize(units.size(400, 170));
    startPicture_ = new QLabel(stack_);
    startPicture_->setObjectName(QStringLiteral("startPicture"));
    startPicture_->setAlignment(Qt::AlignCenter);
    startPicture_->setPixmap(
        Banner(units.size(200 * 2, 92 * 2).boundedTo(QSize(520, 170)).expandedTo(QSize(1, 1)), devicePixelRatioF()));
    startPicture_->hide();
    stack_->addWidget(startPicture_);
    auto* pageRow = new QHBoxLayout;
    pageRow->addSpacing(units.x(8));
    pageRow->addWidget(stack_, 1);
    layout->addLayout(pageRow, 1);

    auto* navigationRow = new QHBoxLayout;
    backButton_ = new QPushButton(this);
    backButton_->setObjectName(QStringLiteral("backButton"));
    forwardButton_ = new QPushButton(this);
    forwardButton_->setObjectName(QStringLiteral("forwardButton"));
    forwardButton_->setDefault(true);
    for (QPushButton* button : {backButton_, forwardButton_}) {
        button->setMinimumSize(units.size(60, 14));
        button->hide();
    }
    navigationRow->addSpacing(units.x(43));
    navigationRow->addWidget(backButton_);
    navigationRow->addSpacing(units.x(20));
    navigationRow->addWidget(forwardButton_);
    navigationRow->addStretch(1);
    layout->addLayout(navigationRow);

    auto* bottomRow = new QHBoxLayout;
    statusLine_ = new QLabel(this);
    statusLine_->setObjectName(QStringLiteral("statusLine"));
    statusLine_->setMinimumSize(units.size(290, 11));
    helpButton_ = new QPushButton(this);
    helpButton_->setObjectName(QStringLiteral("helpButton"));
    helpButton_->hide();
    closeButton_ = new QPushButton(this);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    for (QPushButton* button : {helpButton_, closeButton_}) {
        button->setMinimumSize(units.size(50, 14));
        button->setAutoDefault(false);
    }
    backButton_->setAutoDefault(false);
    // The buttons hidden during the start picture keep their room, so that
    // the window is laid out once at the size it keeps.
    for (QPushButton* button : {backButton_, forwardButton_, helpButton_}) {
        QSizePolicy policy = button->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
    }
    // Cancel keeps its key when Next becomes a caption with the same letter.
    int rank = 0;
    for (QPushButton* button : {closeButton_, helpButton_, backButton_, forwardButton_})
        button->setProperty(kAccessKeyRank, rank++);
    bottomRow->addWidget(statusLine_, 1);
    bottomRow->addSpacing(units.x(13));
    bottomRow->addWidget(helpButton_);
    bottomRow->addSpacing(units.x(15));
    bottomRow->addWidget(closeButton_);
    layout->addLayout(bottomRow);

    // The header takes the top row's free place once the pages begin.
    connect(backButton_, &QPushButton::clicked, this, &MainWindow::Back);
    connect(forwardButton_, &QPushButton::clicked, this, &MainWindow::Forward);
    connect(helpButton_, &QPushButton::clicked, this, &MainWindow::ShowHelp);
    // The desktop's help key does what the Help button does.
    auto* helpKey = new QShortcut(QKeySequence::HelpContents, this);
    connect(helpKey, &QShortcut::activated, this, &MainWindow::ShowHelp);
    connect(closeButton_, &QPushButton::clicked, this, &MainWindow::accept);
}

void MainWindow::EndStartPicture()
{
    startTimer_.stop();
    startPicture_->hide();
    backButton_->show();
    forwardButton_->show();
    helpButton_->show();
    header_ = new StepHeader(this, state_);
    auto* headerRow = static_cast<QHBoxLayout*>(layout()->itemAt(0)->layout());
    headerRow->insertWidget(1, header_, 0, Qt::AlignVCenter);
    // First among the window's children, so that a screen reader reads the
    // step's title before the page.
    header_->lower();
    header_->show();
    sequence_.Begin();
    ApplyTexts();
}

// Works from the remembered close text, forward state and status, so it can run at any time
// without changing what the window currently says. A status with text number 0 means an empty
// line.
void MainWindow::ApplyTexts()
{
    texts_.ApplyTitle(this, kTitle);
    systemMenu_->SetTexts(texts_.Find(kAboutItem), texts_.Find(kLanguageItem), texts_.Find(kMenuButton));
    texts_.Apply(closeButton_, closeText_);
    texts_.Apply(helpButton_, kHelp);
    texts_.Apply(backButton_, kBack);
    forwardButton_->setText(texts_.Get(forwardIsReady_ ? kReady : kNext));
    statusLine_->setText(TextNumber(statusText_) == 0 ? QString() : texts_.Get(statusText_));
    AssignAccessKeys(this);
}

void MainWindow::ReloadTexts()
{
    ApplyTexts();
    wizard_.ShowStatus(Status::Idle);
    // Without a header the sequence has not begun, so there are no navigation buttons to set up
    // again.
    if (header_)
        wizard_.SetNavigation(wizard_.navigationCode());
}

void MainWindow::ReloadAllTexts()
{
    if (header_)
        header_->ShowTitle(wizard_.StepTitleToReload());
    ReloadTexts();
    for (const auto& [step, page] : pageWidgets_)
        page->ReloadTexts();
    // Repeated after the pages have their new captions, because the round in ApplyTexts ran before
    // them.
    AssignAccessKeys(this);
}

void MainWindow::OpenAbout()
{
    AboutDialog about(this, state_);
    about.exec();
}

void MainWindow::OpenLanguageDialog()
{
    LanguageDialog dialog(this, state_);
    if (dialog.exec() == QDialog::Accepted && dialog.outcome() == LanguageChoice::Outcome::Loaded)
        ReloadAllTexts();
    update();
}

void MainWindow::ShowHelp()
{
    // Without a browser the user learns where the page is to open it by hand.
    if (const auto page = OpenHelp(state_, system_)) {
        Dialogs::Current().Warning(this, windowTitle(),
                                   texts_.Get(kNoBrowser) + QLatin1Char('\n') + QString::fromStdString(*page));
        activateWindow();
    }
}

void MainWindow::Back()
{
    sequence_.StepBack();
    RefreshPages();
}

void MainWindow::Forward()
{
    sequence_.StepForward();
    RefreshPages();
}

void MainWindow::RefreshPages()
{
    // A job on the way (the output after Ready) changes what a page shows.
    for (const auto& [step, page] : pageWidgets_)
        page->Refresh();
    AssignAccessKeys(this);
}

void MainWindow::ShowButtons(const NavigationButtons& buttons)
{
    texts_.Apply(backButton_, kBack);
    // Remembered so that ApplyTexts picks the same caption after a language change.
    forwardIsReady_ = buttons.forwardIsReady;
    forwardButton_->setText(texts_.Get(forwardIsReady_ ? kReady : kNext));
    forwardButton_->setEnabled(buttons.forwardEnabled);
    // The focus moves before Back may be disabled; otherwise Qt would choose the next widget
    // itself when a focused Back is greyed out.
    if (buttons.forwardEnabled)
        forwardButton_->setFocus();
    backButton_->setEnabled(buttons.backEnabled);
    AssignAccessKeys(this);
}

void MainWindow::ShowStatus(TextId text)
{
    statusText_ = text;
    statusLine_->setText(TextNumber(text) == 0 ? QString() : texts_.Get(text));
    // A job that runs in a button handler shows its progress at once.
    statusLine_->repaint();
}

void MainWindow::ShowStepTitle(TextId text)
{
    if (header_)
        header_->ShowTitle(text);
}

void MainWindow::SetWaitCursor(bool wait)
{
    // A level, not a stack: the cursor waits while any job says so once.
    if (wait && waitLevel_ == 0)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Qt stacks override cursors, so pushes and restores must balance. The calls true, true, false
    // push one cursor and restore one, and a further false does nothing.
    if (!wait && waitLevel_ > 0)
        QGuiApplication::restoreOverrideCursor();
    waitLevel_ = wait ? 1 : 0;
}

void MainWindow::ShowWarningBox(TextId text)
{
    Dialogs::Current().Warning(this, windowTitle(), texts_.Get(text));
    activateWindow();
}

void MainWindow::ShowLimitBox(TextId text, int maximum)
{
    const auto found = texts_.Find(text);
    // With a text "Length" and a maximum of 30 the box says "Length= 30"; without a text it falls
    // back to "Value error: max 30".
    const QString message =
        found ? QStringLiteral("%1= %2").arg(*found).arg(maximum) : QStringLiteral("Value error: max %1").arg(maximum);
    Dialogs::Current().Warning(this, windowTitle(), message);
    activateWindow();
}

void MainWindow::ShowCloseButton(TextId text)
{
    closeText_ = text;
    texts_.Apply(closeButton_, text);
    AssignAccessKeys(this);
}

void MainWindow::OpenPlayerPanel()
{
    const auto found = pageWidgets_.find(state_.step);
    // Nothing happens when the current step has no page widget or a panel is already open.
    if (found == pageWidgets_.end() || playerPanel_)
        return;
    PageWidget* page = found->second;
    playerPanel_ = new PlayerPanelWidget(
        page, wizard_, jobs_, *this, [this] { return pages_.step4(); },
        [this] {
            // The panel took the play position as the delay; the page shows it.
            if (const auto levels = pageWidgets_.find(Step::Levels); levels != pageWidgets_.end())
                levels->second->Refresh();
        });
    playerPanel_->setObjectName(QStringLiteral("playerPanel"));
    page->AttachPlayerPanel(playerPanel_);
    AssignAccessKeys(this);
}

void MainWindow::ClosePlayerPanel()
{
    // At once: the panel's closing lines come before its page's.
    delete playerPanel_.data();
}

PlayerPanel* MainWindow::playerPanel()
{
    PlayerPanelWidget* widget = playerPanel_.data();
    return widget ? widget->livePanel() : nullptr;
}

// Only adds the widget to the stack and the map; ActivatePageView brings it to the front. The
// steps None and Written have no page and leave everything as it was.
void MainWindow::CreatePageView(Step step)
{
    PageWidget* page = nullptr;
    switch (step) {
    case Step::Target: page = new TargetPage(stack_, wizard_, pages_, *forwardButton_); break;
    case Step::Sources: page = new SourcesPage(stack_, wizard_, pages_); break;
    case Step::Trim:
        trimPage_ = new TrimPage(stack_, wizard_, pages_);
        page = trimPage_;
        break;
    case Step::Levels: page = new LevelsPage(stack_, wizard_, pages_); break;
    case Step::Output: page = new OutputPage(stack_, wizard_, pages_); break;
    case Step::None:
    case Step::Written: break;
    }
    if (!page)
        return;
    page->setObjectName(QStringLiteral("page%1").arg(StepNumber(step)));
    stack_->addWidget(page);
    pageWidgets_[step] = page;
}

void MainWindow::DestroyPageView(Step step)
{
    const auto found = pageWidgets_.find(step);
    if (found == pageWidgets_.end())
        return;
    // The model is gone already; the widget goes once its events are done.
    if (found->second == trimPage_)
        trimPage_ = nullptr;
    found->second->hide();
    stack_->removeWidget(found->second);
    // Deferred because the call may come from a handler of this very widget. Erasing it from the
    // map keeps the refresh loops away from it in the meantime.
    found->second->deleteLater();
    pageWidgets_.erase(found);
}

void MainWindow::ActivatePageView(Step step)
{
    const auto found = pageWidgets_.find(step);
    if (found == pageWidgets_.end())
        return;
    // Texts and values are set before the switch, so the page does not appear with old contents.
    found->second->ReloadTexts();
    found->second->Refresh();
    stack_->setCurrentWidget(found->second);
    found->second->show();
    AssignAccessKeys(this);
}

PreparationView& MainWindow::preparationView()
{
    // The trimming page's widget is made just before its model asks.
    return *trimPage_;
}

// The number is not used; each call gives the caller a timer of its own.
std::unique_ptr<Timer> MainWindow::CreateTimer(int, std::function<void()> tick)
{
    return std::make_unique<QtTimer>(std::move(tick));
}

void MainWindow::accept()
{
    // After a written output the close button ends the wizard; its page goes first.
    if (state_.outputWritten)
        pages_.ClosePage(Step::Output);
    QDialog::accept();
}

// Escape and the title bar's close button end here. Unlike accept(), this does not close the
// output page first; the destructor closes the pages.
void MainWindow::reject() { QDialog::reject(); }

void MainWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Qt's translator reaches the children after this window; the panel
    // then sets its texts anew, and the keys follow once all have done so.
    if (event->type() == QEvent::LanguageChange)
        QTimer::singleShot(0, this, [this] { AssignAccessKeys(this); });
    // Returning to the normal state stores the place again, since StorePosition skips a minimised
    // or maximised window.
    if (event->type() == QEvent::WindowStateChange && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        StorePosition();
}

void MainWindow::Place()
{
    // The stored corner is the frame's, as frameGeometry() gives it when the
    // window closes. move() before the window exists places the frame (the
    // window manager is asked for north-west gravity), as long as the native
    // window is made at the size it shows with: sized later, Qt places the
    // content there instead and the window climbs by its title bar at every
    // start. So the window takes its size first.
    adjustSize();
    std::vector<ScreenRect> screens;
    QList<QScreen*> all = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        all.removeAll(primary);
        all.prepend(primary);
    }
    for (const QScreen* screen : all) {
        const QRect area = InScreenPixels(screen, screen->availableGeometry());
        screens.push_back({area.left(), area.top(), area.width(), area.height()});
    }
    const QSize frame = frameGeometry().size() * (PrimaryScreen() ? PrimaryScreen()->devicePixelRatio() : 1.0);
    std::optional<ScreenRect> stored;
    if (!state_.windowRect.centre)
        stored = ScreenRect{state_.windowRect.left, state_.windowRect.top, 0, 0};
    const ScreenRect placed = PlaceWindow(stored, frame.width(), frame.height(), screens);
    move(FromScreenPixels(QPoint(placed.left, placed.top)));
}

void MainWindow::done(int result)
{
    // Every way of closing ends here while the window is still shown.
    StorePosition();
    QDialog::done(result);
}

void MainWindow::StorePosition()
{
    // A minimised or maximised window keeps the position stored before.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized) || !isVisible())
        return;
    // In screen pixels, as the settings keep them.
    const QRect frame = frameGeometry();
    const QPoint topLeft = ToScreenPixels(frame.topLeft());
    const QPoint bottomRight = ToScreenPixels(frame.bottomRight() + QPoint(1, 1));
    state_.windowRect = {topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
}

} // namespace sonaris
