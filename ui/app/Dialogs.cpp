/*
 * Shows the file choosers and the warning box through Qt, and holds the one pointer that decides
 * which implementation Dialogs::Current() hands out.
 */
#include "Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace sonaris {

namespace {

class RealDialogs : public Dialogs {
public:
    std::optional<QString> OpenFile(QWidget* parent, const QString& title, const QString& filter) override
    {
        const QString path = QFileDialog::getOpenFileName(parent, title, QString(), filter);
        // Qt reports a cancelled chooser as an empty path; callers get no value instead.
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    }

    std::optional<QString> SaveFile(QWidget* parent, const QString& title, const QString& filter,
                                    const QString& suffix) override
    {
        QFileDialog dialog(parent, title, QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Added by Qt when the user types a name without a suffix.
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

    void Warning(QWidget* parent, const QString& title, const QString& text) override
    {
        QMessageBox::warning(parent, title, text, QMessageBox::Ok);
    }
};

RealDialogs realDialogs;
Dialogs* current = &realDialogs;

} // namespace

Dialogs& Dialogs::Current() { return *current; }

// The pointer is not owned: a replacement must outlive its use, or be taken out with a null before
// it goes.
void Dialogs::Replace(Dialogs* dialogs) { current = dialogs ? dialogs : &realDialogs; }

} // namespace sonaris
