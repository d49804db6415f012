#include "Dialogs.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QSplitter>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

namespace sonaris {

namespace {

QString startFolder;

// Qt's own file chooser opens at a size of its own, in which the longer
// words of some languages are cut: the sidebar's "Ordinateur" or "Computador",
// the column "Dernière modification" or "Data di modifica". Opened wide
// enough for the sidebar's places and every column's heading, and never
// narrower than Qt would open it.
void FitToTexts(QFileDialog& dialog)
{
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!splitter || !sidebar || !files || splitter->count() != 2)
        return;
    dialog.ensurePolished();
    const int frame = 2 * sidebar->frameWidth();
    const int sidebarWidth =
        sidebar->sizeHintForColumn(0) + frame + sidebar->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QHeaderView* header = files->header();
    int columnsWidth = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        // The name column keeps room for names, the type column for a type
        // such as "WAV audio" and the date column for a date of the
        // language; each at least its heading.
        const QFontMetrics metrics(files->font());
        const int padding = metrics.averageCharWidth() * 3;
        int content = 0;
        if (column == 0)
            content = 4 * header->sectionSizeHint(column);
        else if (column == 2)
            content = metrics.averageCharWidth() * 14;
        else if (column == 3)
            content = metrics.horizontalAdvance(
                          QLocale().toString(QDateTime(QDate(2026, 12, 31), QTime(23, 59)), QLocale::ShortFormat)) +
                      padding;
        const int wanted = std::max(header->sectionSizeHint(column), content);
        header->resizeSection(column, std::max(header->sectionSize(column), wanted));
        columnsWidth += header->sectionSize(column);
    }
    const int filesWidth =
        columnsWidth + 2 * files->frameWidth() + files->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int extra = dialog.sizeHint().width() - splitter->sizeHint().width();
    const int width = std::max(dialog.sizeHint().width(), sidebarWidth + splitter->handleWidth() + filesWidth + extra);
    dialog.resize(std::max(width, dialog.width()), std::max(dialog.sizeHint().height(), dialog.height()));
    splitter->setSizes({sidebarWidth, std::max(filesWidth, splitter->width() - sidebarWidth)});
}

// Qt's file chooser writes the dates of its "Date Modified" column in the
// system's locale whatever the language of the window; through this model
// they are in the program's (QLocale's default, which the language choice
// sets), as the rest of the chooser is.
class DatesInTheLanguage : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        constexpr int kDateColumn = 3;
        if (role == Qt::DisplayRole && index.column() == kDateColumn)
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

// Qt's own chooser as the program opens it: its dates in the program's
// language and its size fitted to the texts. A chooser of the desktop (where
// the platform gives one) is left as the desktop makes it.
void Prepare(QFileDialog& dialog)
{
    if (dialog.findChild<QTreeView*>(QStringLiteral("treeView")) == nullptr)
        return;
    dialog.setProxyModel(new DatesInTheLanguage(&dialog));
    FitToTexts(dialog);
}

class RealDialogs : public Dialogs {
public:
    std::optional<QString> OpenFile(QWidget* parent, const QString& title, const QString& filter) override
    {
        QFileDialog dialog(parent, title, startFolder, filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        Prepare(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

    std::optional<QString> SaveFile(QWidget* parent, const QString& title, const QString& filter,
                                    const QString& suffix) override
    {
        QFileDialog dialog(parent, title, startFolder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        Prepare(dialog);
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
        QFileDialog dialog(parent, title, startFolder, filter);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        Prepare(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles();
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

// The pointer is not owned: a replacement must outlive its use, or be taken out with a null before
// it goes.
void Dialogs::Replace(Dialogs* dialogs) { current = dialogs ? dialogs : &realDialogs; }

} // namespace sonaris
