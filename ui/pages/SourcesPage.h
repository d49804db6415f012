#pragma once

#include "PageWidget.h"

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QSvgWidget;
class QDragEnterEvent;
class QDropEvent;

namespace sonaris {

class ListPanel;

// The second step: one source or two, each picked with a file chooser and
// tested at once, marked as accepted or refused; or several recordings in a
// list, converted at once. Recordings dropped from a file manager become the
// source of the row they are dropped on, or join the list.
class SourcesPage : public PageWidget {
    Q_OBJECT
public:
    SourcesPage(QWidget* parent, Wizard& wizard, WizardPages& pages);

    void ReloadTexts() override;
    void Refresh() override;

    // The filter of the file chooser: the audio files the check reads, then
    // all files; the names in the current language.
    static QString SourceFilter(const UiTexts& texts);
    static QStringList SourcePatterns();

    // Takes dropped files as the source of the row at `position` (one or two
    // sources), or adds them to the list (several recordings, or a drop of
    // several files before anything is chosen). False when nothing was taken.
    bool TakeDrop(const QStringList& paths, const QPoint& position);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The controls of one source's row.
    struct Row {
        QLabel* heading = nullptr;
        QToolButton* browse = nullptr;
        QLineEdit* path = nullptr;
        QSvgWidget* accepted = nullptr;
        QSvgWidget* refused = nullptr;
    };

    void Browse(int source);
    // The chosen or dropped file of a source, tested at once.
    void Choose(int source, const std::optional<QString>& path);
    // The recent recordings in the menu of each row's folder button.
    void ShowRecentMenus();
    // The heading of a source's row for the number of sources chosen.
    TextId HeadingText(int source) const;
    void ShowHeadings();
    void ShowRows();
    void ShowMarks(int source, bool accepted, bool refused);

    QRadioButton* oneSource_;
    QRadioButton* twoSources_;
    QRadioButton* severalSources_;
    ListPanel* listPanel_;
    std::array<Row, 2> rows_;
};

} // namespace sonaris
