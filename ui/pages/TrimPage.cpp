/*
 * Runs the trimming step's page, which has two faces in the same grid cells: phase lists while the
 * source is prepared, then sliders with durations and waveform. The preparation drives it through
 * PreparationView: CreatePhaseLists() and AddPhaseEntry() fill the lists, DestroyPhaseLists()
 * hides them and SetUpTrimmingView() brings the sliders. From there on a slider move goes to
 * Step3Page, and Show() writes its answer back to both sliders, the selected duration and the
 * overview. Slider values are whole seconds throughout. The page sets the sliders with their
 * signals blocked, so that its own changes do not count as moves by the user.
 */
#include "TrimPage.h"

#include "WaveformOverview.h"
#include "ui/app/AccessibleControls.h"
#include "ui/app/DialogUnits.h"
#include "ui/player/PlayerPanelWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QSlider>

namespace sonaris {

namespace {
constexpr TextId kBegin{10122};
constexpr TextId kEnd{10123};
constexpr TextId kTotal{10124};
constexpr TextId kSelected{10125};
constexpr TextId kPhases{10605};
constexpr TextId kResults{10606};
constexpr TextId kBeginKey{10607};
constexpr TextId kEndKey{10608};

QString Seconds(uint32_t seconds) { return QStringLiteral("%1 s").arg(seconds); }
} // namespace

TrimPage::TrimPage(QWidget* parent, Wizard& wizard, WizardPages& pages)
    : PageWidget(parent, wizard, pages),
      phaseList_(new QListWidget(this)),
      resultList_(new QListWidget(this)),
      totalLabel_(new QLabel(this)),
      totalValue_(new QLabel(this)),
      selectedLabel_(new QLabel(this)),
      selectedValue_(new QLabel(this)),
      beginLabel_(new QLabel(this)),
      endLabel_(new QLabel(this)),
      beginSlider_(new QSlider(Qt::Horizontal, this)),
      endSlider_(new QSlider(Qt::Horizontal, this)),
      overview_(new WaveformOverview(this, wizard.state))
{
    const DialogUnits units(this);
    phaseList_->setObjectName(QStringLiteral("phaseList"));
    resultList_->setObjectName(QStringLiteral("resultList"));
    totalLabel_->setObjectName(QStringLiteral("totalLabel"));
    totalValue_->setObjectName(QStringLiteral("totalDuration"));
    selectedLabel_->setObjectName(QStringLiteral("selectedLabel"));
    selectedValue_->setObjectName(QStringLiteral("selectedDuration"));
    beginLabel_->setObjectName(QStringLiteral("beginLabel"));
    endLabel_->setObjectName(QStringLiteral("endLabel"));
    beginSlider_->setObjectName(QStringLiteral("beginSlider"));
    endSlider_->setObjectName(QStringLiteral("endSlider"));
    beginSlider_->setTickPosition(QSlider::TicksAbove);
    endSlider_->setTickPosition(QSlider::TicksBelow);
    beginLabel_->setBuddy(beginSlider_);
    endLabel_->setBuddy(endSlider_);
    for (QSlider* slider : {beginSlider_, endSlider_}) {
        slider->setMinimumSize(units.size(353, 20));
        slider->setSingleStep(1);
        // A position is a second of the recording.
        SpeakSliderValue(
            slider, [](int position) { return Seconds(static_cast<uint32_t>(position)); },
            [](int position) { return position; });
        // eventFilter() sees the sliders' keys before they do, which lets it take Space.
        slider->installEventFilter(this);
    }
    // Every move of a slider applies the rules at once, also while dragging.
    connect(beginSlider_, &QSlider::valueChanged, this, &TrimPage::BeginMoved);
    connect(endSlider_, &QSlider::valueChanged, this, &TrimPage::EndMoved);
    for (QListWidget* list : {phaseList_, resultList_}) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setFocusPolicy(Qt::NoFocus);
        list->setFrameShape(QFrame::NoFrame);
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, QColor(BackgroundGrey, BackgroundGrey, BackgroundGrey));
        list->setPalette(palette);
    }
    // Room for the longest phase of every language (Portuguese and Spanish
    // name the rate conversion to 8 kHz in about 48 characters).
    phaseList_->setMinimumWidth(units.x(200));
    resultList_->setMinimumWidth(units.x(60));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(units.x(1), units.y(15), units.x(3), units.y(3));
    layout->setHorizontalSpacing(units.x(3));
    layout->setVerticalSpacing(units.y(1));
    layout->addWidget(totalLabel_, 0, 0);
    layout->addWidget(totalValue_, 0, 1);
    layout->addWidget(selectedLabel_, 1, 0);
    layout->addWidget(selectedValue_, 1, 1);
    layout->setRowMinimumHeight(2, units.y(6));
    layout->addWidget(beginLabel_, 3, 0);
    layout->addWidget(beginSlider_, 3, 1, 1, 3);
    layout->addWidget(endLabel_, 4, 0);
    layout->addWidget(endSlider_, 4, 1, 1, 3);
    layout->addWidget(overview_, 5, 1, 1, 3);
    auto* lists = new QHBoxLayout;
    lists->setSpacing(0);
    lists->addWidget(phaseList_, 3);
    lists->addWidget(resultList_, 1);
    // The lists lie over rows 0 to 5 and all four columns, the very cells of the trimming
    // controls. That works only while one of the two sets is hidden, hence the calls below.
    layout->addLayout(lists, 0, 0, 6, 4);
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(6, 1);
    ShowTrimmingView(false);
    phaseList_->hide();
    resultList_->hide();
}

void TrimPage::ShowTrimmingView(bool shown)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{totalLabel_, totalValue_, selectedLabel_, selectedValue_,
                                                           beginLabel_, endLabel_, beginSlider_, endSlider_, overview_})
        widget->setVisible(shown);
}

// Starts a fresh run: rows of an earlier preparation are cleared here, since DestroyPhaseLists()
// only hides the lists. The accessible names are set here too, because ReloadTexts() does nothing
// before the trimming view is first set up.
void TrimPage::CreatePhaseLists()
{
    phaseList_->setAccessibleName(texts_.Get(kPhases));
    resultList_->setAccessibleName(texts_.Get(kResults));
    phaseList_->clear();
    resultList_->clear();
    phaseList_->show();
    resultList_->show();
}

// The rows are drawn with repaint(), which paints at once; update() would wait for the event loop.
void TrimPage::AddPhaseEntry(int index, TextId phaseText, TextId resultText)
{
    if (const auto text = texts_.Find(phaseText))
        phaseList_->insertItem(index, *text);
    if (const auto text = texts_.Find(resultText))
        resultList_->insertItem(index, *text);
    // Each phase blocks the loop; show its row before the next one runs.
    phaseList_->repaint();
    resultList_->repaint();
}

void TrimPage::DestroyPhaseLists()
{
    phaseList_->hide();
    resultList_->hide();
}

void TrimPage::SetUpTrimmingView(uint32_t seconds, uint32_t tickSpacing, uint32_t beginPosition, uint32_t endPosition,
                                 uint32_t selectedSeconds)
{
    // Set first, because ReloadTexts() at the end returns early without it. It is never reset, so
    // later language changes reach the texts too.
    trimming_ = true;
    for (QSlider* slider : {beginSlider_, endSlider_}) {
        // setRange() may push the old value into the new range and so send valueChanged;
        // BeginMoved() would then pass on a half-prepared pair of positions.
        const QSignalBlocker blocker(slider);
        slider->setRange(0, static_cast<int>(seconds));
        slider->setTickInterval(static_cast<int>(tickSpacing));
        slider->setPageStep(static_cast<int>(tickSpacing));
    }
    {
        const QSignalBlocker blockBegin(beginSlider_);
        const QSignalBlocker blockEnd(endSlider_);
        // The values come after the ranges, since setValue() clamps: with Qt's default maximum of
        // 99, a begin of 150 would end up as 99.
        beginSlider_->setValue(static_cast<int>(beginPosition));
        endSlider_->setValue(static_cast<int>(endPosition));
    }
    totalValue_->setText(Seconds(seconds));
    selectedValue_->setText(Seconds(selectedSeconds));
    ShowTrimmingView(true);
    overview_->Load(pages_.step3() ? pages_.step3()->preparation.workFile : std::string());
    overview_->SetSelection(beginPosition, endPosition, seconds);
    ReloadTexts();
}

// Both positions go along, not only the moved one, and the answer sets both sliders.
void TrimPage::BeginMoved()
{
    if (Step3Page* page = pages_.step3())
        Show(page->MoveBeginSlider(static_cast<uint32_t>(beginSlider_->value()),
                                   static_cast<uint32_t>(endSlider_->value())));
}

void TrimPage::EndMoved()
{
    if (Step3Page* page = pages_.step3())
        Show(page->MoveEndSlider(static_cast<uint32_t>(beginSlider_->value()),
                                 static_cast<uint32_t>(endSlider_->value())));
}

// Shows the selection the rules allow, which may differ from where the user put the handle. With
// the signals blocked, setValue() does not call BeginMoved() or EndMoved() again from inside their
// own handling.
void TrimPage::Show(const SliderSelection& selection)
{
    const QSignalBlocker blockBegin(beginSlider_);
    const QSignalBlocker blockEnd(endSlider_);
    beginSlider_->setValue(static_cast<int>(selection.begin));
    endSlider_->setValue(static_cast<int>(selection.end));
    // The length is in bytes and is cut to whole seconds: two and a half seconds' worth shows as
    // "2 s".
    selectedValue_->setText(Seconds(selection.length / BytesPerSecond));
    overview_->SetSelection(selection.begin, selection.end, static_cast<uint32_t>(beginSlider_->maximum()));
}

void TrimPage::ReloadTexts()
{
    if (!trimming_)
        return;
    texts_.Apply(beginLabel_, kBegin);
    texts_.Apply(endLabel_, kEnd);
    texts_.Apply(totalLabel_, kTotal);
    texts_.Apply(selectedLabel_, kSelected);
    beginSlider_->setAccessibleDescription(texts_.Get(kBeginKey));
    endSlider_->setAccessibleDescription(texts_.Get(kEndKey));
    beginSlider_->setToolTip(texts_.Get(kBeginKey));
    endSlider_->setToolTip(texts_.Get(kEndKey));
    phaseList_->setAccessibleName(texts_.Get(kPhases));
    resultList_->setAccessibleName(texts_.Get(kResults));
    overview_->ReloadTexts();
    UpdateAccessKeys();
}

// At the right of the durations, above the sliders, so that it covers no
// control and leaves the overview its room.
void TrimPage::AttachPlayerPanel(QWidget* panel)
{
    // The constructor installs a QGridLayout, so the static cast holds. The grid cell overrides
    // the place the panel gave itself with move().
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->addWidget(panel, 0, 2, 3, 2, Qt::AlignRight | Qt::AlignTop);
    panel->show();
    // A guarded pointer: it turns null by itself when the panel is deleted.
    panel_ = panel;
}

// The panel is found with dynamic_cast because PlayerPanelWidget has no Q_OBJECT, which
// qobject_cast needs. livePanel() is asked as well, because the widget outlives its player for a
// moment during destruction and player() would then dereference null.
bool TrimPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == beginSlider_ || watched == endSlider_)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Space with Shift, Ctrl or another modifier goes on to the slider. Plain Space is taken
        // even when no panel is open, so it never reaches the slider.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            if (auto* panel = dynamic_cast<PlayerPanelWidget*>(panel_.data()); panel && panel->livePanel())
                panel->player().PlayEdge(watched == beginSlider_ ? SelectionEdge::Begin : SelectionEdge::End);
            return true;
        }
    }
    return PageWidget::eventFilter(watched, event);
}

// The sliders keep their own state; the preparation fills the rest.
void TrimPage::Refresh() { }

} // namespace sonaris
