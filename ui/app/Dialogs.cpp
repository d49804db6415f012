#include "Dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace sonaris {

namespace {

QString startFolder;

class RealDialogs : public Dialogs {
public:
    std::optional<QString> OpenFile(QWidget* parent, const QString& title, const QString& filter) override
    {
        const QString path = QFileDialog::getOpenFileName(parent, title, startFolder, filter);
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    }

    std::optional<QString> SaveFile(QWidget* parent, const QString& title, const QString& filter,
                                    const QString& suffix) override
    {
        QFileDialog dialog(parent, title, startFolder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

    void Warning(QWidget* parent, const QString& title, const QString& text) override
    {
        QMessageBox::warning(parent, title, text, QMessageBox::Ok);
    }

    QStringList OpenFiles(QWidget* parent, const QString& title, const QString& filter) override
    {
        return QFileDialog::getOpenFileNames(parent, title, startFolder, filter);
    }

    std::optional<QString> OpenFolder(QWidget* parent, const QString& title) override
    {
        const QString folder = QFileDialog::getExistingDirectory(parent, title, startFolder);
        return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
    }
};

RealDialogs realDialogs;
Dialogs* current = &realDialogs;

} // namespace

QStringList Dialogs::OpenFiles(QWidget* parent, const QString& title, const QString& filter)
{
    const std::optional<QString> file = OpenFile(parent, title, filter);
    return file ? QStringList{*file} : QStringList();
}

std::optional<QString> Dialogs::OpenFolder(QWidget* parent, const QString& title)
{
    return OpenFile(parent, title, QString());
}

void Dialogs::ShowFolder(const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }

void Dialogs::SetStartFolder(const QString& folder) { startFolder = folder; }

QString Dialogs::StartFolder() { return startFolder; }

Dialogs& Dialogs::Current() { return *current; }

void Dialogs::Replace(Dialogs* dialogs) { current = dialogs ? dialogs : &realDialogs; }

} // namespace sonaris
