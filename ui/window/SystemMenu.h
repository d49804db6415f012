#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QDialog;
class QToolButton;

namespace sonaris {

// The window's own two commands, About and Language. On Windows they sit in
// the system menu behind the title bar's icon. On Linux the window manager
// owns that menu, so they are offered where a user finds them without
// knowing: a small menu button beside the step header, the window's context
// menu, and keyboard shortcuts (Ctrl+L language, F1 is Help's).
class SystemMenu : public QObject {
    Q_OBJECT
public:
    SystemMenu(QDialog* window, QToolButton* cornerButton, std::function<void()> about, std::function<void()> language);

    // Sets the entries' captions; an entry whose text is missing is left out,
    // as its separator is. `button` names the menu button for its tooltip
    // and a screen reader.
    void SetTexts(const std::optional<QString>& about, const std::optional<QString>& language,
                  const std::optional<QString>& button);

    QAction* aboutAction() const { return about_; }
    QAction* languageAction() const { return language_; }

private:
    QDialog* window_;
    QToolButton* cornerButton_;
    QAction* about_;
    QAction* language_;
};

// Adds the entries to the platform's own system menu where there is one;
// false where the window manager keeps it to itself. One file per system.
bool AddToPlatformSystemMenu(QDialog* window, QAction* about, QAction* language);

} // namespace sonaris
