#pragma once

#include "workflow/LanguageChoice.h"

#include <QDialog>

class QComboBox;

namespace sonaris {

// Lets the user switch the language of every text while the wizard runs.
class LanguageDialog : public QDialog {
    Q_OBJECT
public:
    LanguageDialog(QWidget* parent, ConversionState& state);

    LanguageChoice::Outcome outcome() const { return outcome_; }

public slots:
    void accept() override;

private:
    LanguageChoice choice_;
    QComboBox* languages_;
    LanguageChoice::Outcome outcome_ = LanguageChoice::Outcome::Unchanged;
};

// Qt's own strings (file dialog, standard buttons) in the language of the
// texts, from Qt's translations where the system has them.
void InstallQtTranslation(uint16_t languageId);

} // namespace sonaris
