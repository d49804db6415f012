#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace sonaris {

// Access keys (Alt+letter) for the captions of a window, chosen from the
// texts of the current language, as KDE's accelerator manager does: the
// texts carry no "&" of their own, so every language gets keys that fit its
// words. A caption prefers the first letter of one of its words, then any
// other letter, then a digit; a key is never given twice in one window, and
// a caption that finds no free character gets none.
//
// AssignAccessKeys(window) runs over the window's shown push buttons, radio
// buttons, check boxes and labels with a buddy (Alt on a label focuses its
// field), in that order of precedence and in the order of Tab within each
// kind, and puts the "&" into their captions. It runs again
// whenever the texts or the shown controls change; only the widgets'
// captions carry the "&", never the texts the log, the status line or a
// message box show.
//
// A button with the property kAccessKeyRank (a number) chooses before the
// other buttons, lowest rank first: the window's own buttons (Cancel, Help,
// Back, Next) keep their keys while the pages and their captions change.
void AssignAccessKeys(QWidget* window);
inline constexpr const char* kAccessKeyRank = "accessKeyRank";

// A caption without its access key: "&Next" gives "Next", "R&&D" gives "R&D".
QString WithoutAccessKey(const QString& caption);

// The choice itself, for captions without "&" in order of precedence: the
// index of the character that becomes each caption's key, or -1.
std::vector<int> ChooseAccessKeys(const QStringList& captions);

// The caption with its key at `index` (-1: none), literal "&" doubled.
QString WithAccessKey(const QString& caption, int index);

} // namespace sonaris
