#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace sonaris {

// The file choosers and message boxes the wizard opens. The program uses the
// real ones; tests put a scripted stand-in in their place, so that a test
// answers a chooser without a modal loop.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // An open-file chooser: `filter` in Qt's form ("Audio (*.wav);;All files (*)").
    virtual std::optional<QString> OpenFile(QWidget* parent, const QString& title, const QString& filter) = 0;
    // A save chooser that asks before an existing file is replaced.
    virtual std::optional<QString> SaveFile(QWidget* parent, const QString& title, const QString& filter,
                                            const QString& suffix) = 0;
    // A warning box with an OK button; returns when it is closed.
    virtual void Warning(QWidget* parent, const QString& title, const QString& text) = 0;
    // An open-file chooser that takes several files at once; empty when
    // cancelled. By default the one-file chooser.
    virtual QStringList OpenFiles(QWidget* parent, const QString& title, const QString& filter);
    // A chooser of a folder. By default the one-file chooser.
    virtual std::optional<QString> OpenFolder(QWidget* parent, const QString& title);
    // Shows a folder in the system's file manager.
    virtual void ShowFolder(const QString& folder);

    // The folder the choosers open in: the one the user chose from last.
    static void SetStartFolder(const QString& folder);
    static QString StartFolder();

    // The dialogs in use, and the way to replace them (none restores the real ones).
    static Dialogs& Current();
    static void Replace(Dialogs* dialogs);
};

} // namespace sonaris
