#pragma once

#include "ui/app/UiTexts.h"
#include "workflow/StartUp.h"
#include "workflow/WizardPages.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <map>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace sonaris {

class PageWidget;
class PlayerPanelWidget;
class StepHeader;
class TrimPage;
class SystemMenu;

// The wizard's frame: the start picture, then the step header, the page of
// the current step, Back, Next/Ready, Help, the close button and the status
// line. It shows what the workflow decides: the step machine, the pages'
// models and the jobs all live in workflow/.
//
// A QDialog, so that Enter reaches the default button and Escape ends the
// wizard from any page.
class MainWindow : public QDialog, public WizardView, public PageViews {
    Q_OBJECT
public:
    static constexpr int StartPictureMs = 2000;

    MainWindow(ConversionState& state, StartUpSystem& system, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Opens the About box or the language dialog, as the system menu does.
    void OpenAbout();
    void OpenLanguageDialog();
    // Every open window reloads its texts: the step header, this window,
    // the page, the player panel.
    void ReloadAllTexts();

    // The end of the start picture; runs when its timer fires.
    void EndStartPicture();

    // WizardView
    void ShowButtons(const NavigationButtons& buttons) override;
    void ShowStatus(TextId text) override;
    void ShowStepTitle(TextId text) override;
    void SetWaitCursor(bool wait) override;
    void ShowWarningBox(TextId text) override;
    void ShowLimitBox(TextId text, int maximum) override;
    void ShowCloseButton(TextId text) override;
    void OpenPlayerPanel() override;
    void ClosePlayerPanel() override;
    PlayerPanel* playerPanel() override;

    // PageViews
    void CreatePageView(Step step) override;
    void DestroyPageView(Step step) override;
    void ActivatePageView(Step step) override;
    PreparationView& preparationView() override;
    std::unique_ptr<Timer> CreateTimer(int id, std::function<void()> tick) override;

    WizardPages& pages() { return pages_; }
    Wizard& wizard() { return wizard_; }

public slots:
    void accept() override;
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    void BuildWindow();
    // The fixed texts of this window; logs nothing.
    void ApplyTexts();
    // The window's own part of a language change: its texts, the idle
    // status and the buttons applied again.
    void ReloadTexts();
    // Puts the window where it was, or centred where that is off every screen.
    void Place();
    void StorePosition();
    // The help page in the browser, or a message that says where it is.
    void ShowHelp();
    void Back();
    void Forward();
    void RefreshPages();

    ConversionState& state_;
    StartUpSystem& system_;
    UiTexts texts_;
    Wizard wizard_;
    StepJobs jobs_;
    WizardPages pages_;
    WizardSequence sequence_;

    QTimer startTimer_;
    QLabel* startPicture_ = nullptr;
    StepHeader* header_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QPushButton* backButton_ = nullptr;
    QPushButton* forwardButton_ = nullptr;
    QPushButton* helpButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QLabel* statusLine_ = nullptr;
    SystemMenu* systemMenu_ = nullptr;
    std::map<Step, PageWidget*> pageWidgets_;
    TrimPage* trimPage_ = nullptr;
    QPointer<PlayerPanelWidget> playerPanel_;
    TextId statusText_ = Status::Empty;
    TextId closeText_ = Texts::CloseButton;
    bool forwardIsReady_ = false;
    int waitLevel_ = 0;
};

} // namespace sonaris
