#include "SystemMenu.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QCoreApplication>
#include <QDialog>

#include <windows.h>

namespace sonaris {

namespace {

// The commands the entries carry; the system uses the low four bits itself.
constexpr UINT kAboutCommand = 16;
constexpr UINT kLanguageCommand = 32;

// Hears the system menu's commands for one window and triggers the actions.
class SystemCommandFilter : public QAbstractNativeEventFilter {
public:
    SystemCommandFilter(QDialog* window, QAction* about, QAction* language)
        : window_(window), about_(about), language_(language)
    {
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_SYSCOMMAND || msg->hwnd != reinterpret_cast<HWND>(window_->winId()))
            return false;
        switch (msg->wParam & 0xFFF0) {
        case kAboutCommand: about_->trigger(); return true;
        case kLanguageCommand: language_->trigger(); return true;
        default: return false;
        }
    }

private:
    QDialog* window_;
    QAction* about_;
    QAction* language_;
};

} // namespace

// The entries follow the standard items of the window's system menu, after
// a separator, as Windows programs show their own commands there. Their
// captions are set again whenever the actions' texts change.
bool AddToPlatformSystemMenu(QDialog* window, QAction* about, QAction* language)
{
    auto* filter = new SystemCommandFilter(window, about, language);
    QCoreApplication::instance()->installNativeEventFilter(filter);
    QObject::connect(window, &QObject::destroyed, [filter] {
        QCoreApplication::instance()->removeNativeEventFilter(filter);
        delete filter;
    });
    const auto rebuild = [window, about, language] {
        HMENU menu = GetSystemMenu(reinterpret_cast<HWND>(window->winId()), FALSE);
        if (!menu)
            return;
        for (UINT command : {kLanguageCommand, kAboutCommand})
            RemoveMenu(menu, command, MF_BYCOMMAND);
        // A separator of our own is the last item when the entries were added before.
        const int last = GetMenuItemCount(menu) - 1;
        if (last >= 0 && GetMenuItemID(menu, last) == 0)
            RemoveMenu(menu, static_cast<UINT>(last), MF_BYPOSITION);
        for (const auto& [action, command] : {std::pair{language, kLanguageCommand}, std::pair{about, kAboutCommand}}) {
            if (action->text().isEmpty())
                continue;
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_STRING, command, reinterpret_cast<LPCWSTR>(action->text().utf16()));
        }
    };
    QObject::connect(about, &QAction::changed, window, rebuild);
    QObject::connect(language, &QAction::changed, window, rebuild);
    rebuild();
    return true;
}

} // namespace sonaris
