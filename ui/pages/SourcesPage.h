#pragma once

#include "PageWidget.h"

#include <array>

class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QSvgWidget;

namespace sonaris {

// The second step: one source or two, each picked with a file chooser and
// tested at once, marked as accepted or refused.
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
    // The heading of a source's row for the number of sources chosen.
    TextId HeadingText(int source) const;
    void ShowHeadings();
    void ShowRows();
    void ShowMarks(int source, bool accepted, bool refused);

    QRadioButton* oneSource_;
    QRadioButton* twoSources_;
    std::array<Row, 2> rows_;
};

} // namespace sonaris
