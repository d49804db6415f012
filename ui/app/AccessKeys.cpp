/*
 * Rewrites the captions of a window's controls so that each marked character is unique in that
 * window. AssignAccessKeys collects the controls, strips old marks, sorts by precedence and hands
 * the plain captions to ChooseAccessKeys. The indices that come back refer to those plain
 * captions, and WithAccessKey turns them into marked text. No state is kept between runs:
 * everything is worked out afresh from the widgets, so a repeated run starts from the same plain
 * texts.
 */
#include "AccessKeys.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <array>
#include <functional>

namespace sonaris {

namespace {

// Anything but a letter or digit ends a word, so the "t" in "don't" counts as a word start, while
// the "D" in "3D" does not.
bool StartsWord(const QString& text, qsizetype index) { return index == 0 || !text.at(index - 1).isLetterOrNumber(); }

bool IsAsciiLetter(QChar c) { return c.unicode() < 0x80 && c.isLetter(); }
bool IsAsciiDigit(QChar c) { return c.unicode() < 0x80 && c.isDigit(); }

// The kinds of character a caption may take as its key, best first. Plain
// letters come before accented ones, which not every keyboard types with Alt.
using Fits = std::function<bool(const QString&, qsizetype)>;
const std::array<Fits, 5>& Preferences()
{
    // The last entry catches what the others leave over, such as accented letters inside a word.
    // The order of the entries is the order of preference.
    static const std::array<Fits, 5> preferences = {
        [](const QString& t, qsizetype i) { return IsAsciiLetter(t.at(i)) && StartsWord(t, i); },
        [](const QString& t, qsizetype i) { return IsAsciiLetter(t.at(i)); },
        [](const QString& t, qsizetype i) { return IsAsciiDigit(t.at(i)); },
        [](const QString& t, qsizetype i) { return t.at(i).isLetter() && StartsWord(t, i); },
        [](const QString& t, qsizetype i) { return t.at(i).isLetterOrNumber(); },
    };
    return preferences;
}

// The kinds of control that get keys, in order of precedence: the window's
// buttons keep their keys from page to page.
int KindOf(const QWidget* widget)
{
    if (qobject_cast<const QPushButton*>(widget))
        return 0;
    if (qobject_cast<const QRadioButton*>(widget) || qobject_cast<const QCheckBox*>(widget))
        return 1;
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && label->buddy())
        return 2;
    // Tells AssignAccessKeys to skip the widget, for instance a label without a buddy.
    return -1;
}

QString CaptionOf(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    // The cast relies on KindOf having accepted the widget: what is not a button is then a label.
    return static_cast<const QLabel*>(widget)->text();
}

void SetCaption(QWidget* widget, const QString& caption)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(caption);
    else
        static_cast<QLabel*>(widget)->setText(caption);
}

} // namespace

QString WithoutAccessKey(const QString& caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The character after an "&" is copied unexamined, which turns "&&" into one "&". A lone
        // "&" at the very end has nothing to mark and stays.
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        plain += caption.at(i);
    }
    return plain;
}

// The index counts in the unmarked caption: "R&D" with index 0 becomes "&R&&D". WithoutAccessKey
// turns that back into "R&D".
QString WithAccessKey(const QString& caption, int index)
{
    QString marked;
    marked.reserve(caption.size() + 2);
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (i == index || caption.at(i) == QLatin1Char('&'))
            marked += QLatin1Char('&');
        marked += caption.at(i);
    }
    return marked;
}

// Greedy: an earlier caption keeps its key whatever later ones need. For "Next" and "New" the
// result is 0 and 1, because N is taken and "e" is the next free letter.
std::vector<int> ChooseAccessKeys(const QStringList& captions)
{
    std::vector<int> keys;
    QSet<QChar> taken;
    for (const QString& caption : captions) {
        int key = -1;
        // The whole caption is searched for one preference before the next is tried, so a word
        // start late in the text beats a letter near its beginning.
        for (const Fits& fits : Preferences()) {
            for (qsizetype i = 0; i < caption.size() && key < 0; ++i)
                if (fits(caption, i) && !taken.contains(caption.at(i).toUpper()))
                    key = static_cast<int>(i);
            if (key >= 0)
                break;
        }
        if (key >= 0)
            taken.insert(caption.at(key).toUpper());
        // Pushed even when it is -1, so that the result stays parallel to the captions.
        keys.push_back(key);
    }
    return keys;
}

void AssignAccessKeys(QWidget* window)
{
    if (!window)
        return;
    // Within a kind, the order of the focus chain (a label goes where its
    // buddy is): the order Tab follows, fixed before the window is laid out.
    QHash<const QWidget*, int> chainIndex;
    int index = 0;
    // The focus chain is a ring that leads back to the window. The limit also keeps the indices
    // within the range that the rank offset below relies on.
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window && index < 100000;
         widget = widget->nextInFocusChain())
        chainIndex.insert(widget, index++);
    struct Control {
        QWidget* widget;
        int kind;
        int order;
        QString plain;
    };
    std::vector<Control> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const int kind = KindOf(widget);
        // Controls of a child window belong to that window's own keys. isVisibleTo asks whether
        // the control would show if the window did, so this works before the window is shown, and
        // hidden pages use up no keys.
        if (kind < 0 || widget->window() != window || !widget->isVisibleTo(window))
            continue;
        // Without removing the mark of an earlier run, WithAccessKey would double it into a
        // literal "&".
        const QString plain = WithoutAccessKey(CaptionOf(widget));
        if (plain.isEmpty())
            continue;
        const auto* label = qobject_cast<const QLabel*>(widget);
        const QWidget* placed = label ? label->buddy() : widget;
        // The window's own buttons choose first, in their fixed order, so
        // their keys stay the same on every page.
        const QVariant rank = widget->property(kAccessKeyRank);
        // Chain positions start at 0, so rank 2 gives -99998 and sorts before unranked controls of
        // the same kind. A widget missing from the chain gets the final index and sorts after the
        // others.
        const int order = rank.isValid() ? rank.toInt() - 100000 : chainIndex.value(placed, index);
        controls.push_back({widget, kind, order, plain});
    }
    // Kind outweighs order, so a rank has no effect across kinds. Equal orders keep the sequence
    // in which findChildren listed them.
    std::stable_sort(controls.begin(), controls.end(), [](const Control& a, const Control& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.order < b.order;
    });
    QStringList captions;
    for (const Control& control : controls)
        captions << control.plain;
    const std::vector<int> keys = ChooseAccessKeys(captions);
    for (size_t i = 0; i < controls.size(); ++i) {
        const QString marked = WithAccessKey(controls[i].plain, keys[i]);
        // Setting the same text again would only cause needless updates.
        if (CaptionOf(controls[i].widget) != marked)
            SetCaption(controls[i].widget, marked);
    }
}

} // namespace sonaris
