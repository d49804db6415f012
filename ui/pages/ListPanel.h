#pragma once

#include "ui/app/UiTexts.h"
#include "workflow/BatchRun.h"
#include "workflow/Step2Page.h"
#include "workflow/WizardPages.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace sonaris {

class RecordingConverter;

// The sources page's list of several recordings: added with the chooser or
// dropped from a file manager, each row checked at once; one level and one
// output folder for all; then the conversion on a thread of its own with a
// progress bar for the file in hand and one for the whole list, and at the
// end the report with its CSV table.
class ListPanel : public QWidget {
    Q_OBJECT
public:
    ListPanel(QWidget* parent, Wizard& wizard, WizardPages& pages);
    ~ListPanel() override;

    void ReloadTexts();
    // Shows the list of the page's model.
    void Refresh();
    // Adds recordings or folders, as the chooser or a drop gives them.
    void AddPaths(const QStringList& paths);
    bool running() const { return run_ != nullptr && !finished_; }

    // The level of every recording, in dB below full scale.
    int levelDb() const;
    // The speech level every recording is brought to, if one is chosen.
    std::optional<double> speechDbov() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The conversion has started or ended.
    void runChanged();

private:
    BatchList* list() const;
    void Add();
    void RemoveSelected();
    void ChooseFolder();
    void Convert();
    void Stop();
    void Poll();
    void ShowReport();
    void SaveCsv();
    void ShowRows();
    // The paths take the room the other columns leave.
    void ShowColumns();
    void ShowRecentMenu();
    void ShowState();
    ReportLabels Labels() const;
    // A refusal's reason as the window words it (the sources page's refusal
    // box), or the check's own words when there is no text for it.
    QString Reason(TextId text, const std::string& english) const;
    // A text with its places filled in.
    QString Filled(TextId text, const QString& first, const QString& second = {}) const;

    Wizard& wizard_;
    WizardPages& pages_;
    UiTexts texts_;
    QLabel* hint_;
    QTableWidget* table_;
    QPushButton* addButton_;
    QPushButton* removeButton_;
    // The recordings chosen before in this run, one click from the list.
    QToolButton* recentButton_;
    QLabel* levelLabel_;
    QComboBox* levelList_;
    // Every recording's speech brought to the usual level, the level above
    // as its ceiling.
    QCheckBox* speechBox_;
    QLabel* folderLabel_;
    QLineEdit* folderField_;
    QToolButton* folderButton_;
    QLabel* clashLabel_;
    QPushButton* convertButton_;
    QPushButton* stopButton_;
    QLabel* progressLabel_;
    QLabel* fileBarLabel_;
    QProgressBar* fileBar_;
    QLabel* allBarLabel_;
    QProgressBar* allBar_;
    QPushButton* saveButton_;
    QPushButton* openFolderButton_;
    QTimer poll_;
    std::unique_ptr<RecordingConverter> converter_;
    std::unique_ptr<BatchRun> run_;
    std::vector<ReportRow> report_;
    // The list the run converted; a new list starts afresh.
    const BatchList* runList_ = nullptr;
    bool finished_ = false;
};

} // namespace sonaris
