/*
 * Offers two window commands through one pair of actions, shared by the corner button's menu, the
 * window's context menu and the keyboard shortcuts. The constructor wires the actions but gives
 * them no caption and no place in a menu. SetTexts does both, and starts from empty lists so that
 * it can run again for new texts.
 */
#include "SystemMenu.h"

#include "ui/app/AccessKeys.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QToolButton>

#include <vector>

namespace sonaris {

SystemMenu::SystemMenu(QDialog* window, QToolButton* cornerButton, std::function<void()> about,
                       std::function<void()> language)
    : QObject(window),
      window_(window),
      cornerButton_(cornerButton),
      about_(new QAction(window)),
      language_(new QAction(window))
{
    about_->setObjectName(QStringLiteral("aboutAction"));
    language_->setObjectName(QStringLiteral("languageAction"));
    language_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    about_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    for (QAction* action : {about_, language_})
        action->setShortcutContext(Qt::WindowShortcut);
    connect(about_, &QAction::triggered, window, [about = std::move(about)] { about(); });
    connect(language_, &QAction::triggered, window, [language = std::move(language)] { language(); });

    auto* menu = new QMenu(cornerButton);
    menu->setObjectName(QStringLiteral("systemMenu"));
    cornerButton->setMenu(menu);
    cornerButton->setPopupMode(QToolButton::InstantPopup);
    cornerButton->setText(QStringLiteral("☰"));
    cornerButton->setAutoRaise(true);
    window->setContextMenuPolicy(Qt::ActionsContextMenu);
    if (AddToPlatformSystemMenu(window, about_, language_))
        cornerButton->hide();
}

void SystemMenu::SetTexts(const std::optional<QString>& about, const std::optional<QString>& language,
                          const std::optional<QString>& button)
{
    QMenu* menu = cornerButton_->menu();
    // The window is the parent of both actions, so clearing the menu detaches them without
    // deleting them.
    menu->clear();
    // The window's action list feeds both its context menu and the shortcuts, so an entry left out
    // below loses its shortcut too. actions() returns a copy, so removing does not disturb the
    // loop.
    for (QAction* action : window_->actions())
        window_->removeAction(action);
    // Language first, then About, as the system menu lists them, each with
    // a key of its own within the open menu.
    std::vector<std::pair<QAction*, QString>> entries;
    for (const auto& [action, text] : {std::pair{language_, language}, std::pair{about_, about}})
        if (text)
            entries.emplace_back(action, *text);
    QStringList captions;
    for (const auto& entry : entries)
        captions << entry.second;
    // Chosen for the kept captions together: keys[i] belongs to entries[i], and with Language
    // missing About is entry 0.
    const std::vector<int> keys = ChooseAccessKeys(captions);
    for (size_t i = 0; i < entries.size(); ++i) {
        QAction* action = entries[i].first;
        action->setText(WithAccessKey(entries[i].second, keys[i]));
        menu->addAction(action);
        window_->addAction(action);
    }
    // Without a name the button keeps its previous tooltip.
    if (button) {
        cornerButton_->setToolTip(*button);
        cornerButton_->setAccessibleName(*button);
    }
}

} // namespace sonaris
