#pragma once

#include "PageWidget.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QLineEdit;
class QSvgWidget;
class QToolButton;

namespace sonaris {

// The output step: the output file, chosen with a save chooser of the
// target's kind; Ready writes it, and the page then shows the result.
class OutputPage : public PageWidget {
    Q_OBJECT
public:
    OutputPage(QWidget* parent, Wizard& wizard, WizardPages& pages);

    void ReloadTexts() override;
    void Refresh() override;

    // The chooser's filter and suffix for a target; the filter's names in
    // the current language.
    static QString FilterFor(TargetType target, const UiTexts& texts);
    static QString SuffixFor(TargetType target);

private:
    void Browse();
    // The check of the written file, in the current language.
    void ShowCheck();

    QLabel* outputLabel_;
    QToolButton* browse_;
    QLineEdit* path_;
    QSvgWidget* successMark_;
    QLabel* result_;
    QPushButton* callerButton_;
    QCheckBox* telephoneBandBox_;
    // The check's heading, one row per item (a mark, the subject and what
    // was found) and the summary, made anew in each language.
    QWidget* checkList_;
};

} // namespace sonaris
