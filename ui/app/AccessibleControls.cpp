/*
 * Gives chosen sliders and radio buttons their own accessibility interfaces in place of Qt's. The
 * two public functions register a control in a static table, and ControlFactory looks there when
 * Qt asks for an interface; controls that are not registered are left to Qt. The factory must be
 * installed and the control registered before an existing interface is dropped, because the next
 * query builds the new one from the table. Entries go when their control is destroyed.
 */
#include "AccessibleControls.h"

#include "AccessKeys.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QRadioButton>
#include <QSet>
#include <QSlider>

#include <algorithm>

namespace sonaris {

namespace {

// What one slider says: the text for a position, and the number in the same unit. Both take the
// slider's raw position.
struct Speech {
    std::function<QString(int)> words;
    std::function<double(int)> number;
};

// Shared by the factory, which tests for an entry, and by the interface, which looks its functions
// up at each call.
QHash<const QObject*, Speech>& Speeches()
{
    static QHash<const QObject*, Speech> speeches;
    return speeches;
}

class SpokenSliderInterface : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SpokenSliderInterface(QSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) { }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The caller gets a bare void pointer, so the cast must pick the value interface's own
        // base subobject; a plain "this" would point to a different base.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        const Speech* speech = Find();
        if (kind == QAccessible::Value && speech)
            return speech->words(slider()->value());
        // The description says the value in words, then whatever else the
        // page says of the slider.
        if (kind == QAccessible::Description && speech) {
            const QString more = QAccessibleWidget::text(kind);
            const QString words = speech->words(slider()->value());
            // If the page's description is the same as the spoken value, it is not said twice.
            return more.isEmpty() || more == words ? words : words + QStringLiteral(", ") + more;
        }
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return Number(slider()->value()); }
    void setCurrentValue(const QVariant& value) override
    {
        // The position whose value in the unit lies nearest.
        const double wanted = value.toDouble();
        // A scan over all positions needs no inverse of the number function. On a tie the lower
        // position stays: if position 6 stands for -12 and 7 for -14, a request for -13 gives 6.
        int best = slider()->minimum();
        for (int position = slider()->minimum(); position <= slider()->maximum(); ++position)
            if (std::abs(Number(position) - wanted) < std::abs(Number(best) - wanted))
                best = position;
        slider()->setValue(best);
    }
    QVariant maximumValue() const override
    {
        // The number may fall as the position rises, so either end of the slider can hold the
        // maximum.
        return std::max(Number(slider()->minimum()), Number(slider()->maximum()));
    }
    QVariant minimumValue() const override
    {
        return std::min(Number(slider()->minimum()), Number(slider()->maximum()));
    }
    QVariant minimumStepSize() const override
    {
        // Measured from the minimum upwards and made positive. It describes the whole slider when
        // the scale is even: with 2 dB per position and a single step of 1 it is 2.
        return std::abs(Number(slider()->minimum() + slider()->singleStep()) - Number(slider()->minimum()));
    }

private:
    QSlider* slider() const { return static_cast<QSlider*>(widget()); }
    // The pointer leads into the table, so use it at once and do not hold it across an insert or
    // remove. It is null when the slider has no entry.
    const Speech* Find() const
    {
        const auto found = Speeches().constFind(object());
        return found == Speeches().constEnd() ? nullptr : &found.value();
    }
    double Number(int position) const
    {
        const Speech* speech = Find();
        // Without an entry the raw position serves as the value.
        return speech ? speech->number(position) : position;
    }
};

QSet<const QObject*>& ClickingRadios()
{
    static QSet<const QObject*> radios;
    return radios;
}

// Reports a registered radio button's state, name and key, and turns both the toggle and the press
// action into a real click.
class ClickingRadioInterface : public QAccessibleWidget {
public:
    explicit ClickingRadioInterface(QRadioButton* button) : QAccessibleWidget(button, QAccessible::RadioButton) { }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // The base class knows general widget states but not those of a button, so these two are
        // filled in here.
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        // An accessible name set by the page wins; otherwise the caption is read without its "&"
        // mark.
        if (kind == QAccessible::Name && button()->accessibleName().isEmpty())
            return WithoutAccessKey(button()->text());
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        QStringList names{toggleAction(), pressAction()};
        // The base class's actions follow ours, without duplicates; doAction passes those on to
        // it.
        for (const QString& name : QAccessibleWidget::actionNames())
            if (!names.contains(name))
                names << name;
        return names;
    }

    void doAction(const QString& action) override
    {
        if (action == toggleAction() || action == pressAction()) {
            // On a disabled button the action is used up here and does nothing.
            if (button()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        // Read from the caption at each call, so it follows the marks AssignAccessKeys sets:
        // "&Left" gives Alt+L. A caption without a mark gives an empty sequence and falls through
        // to the base class.
        const QKeySequence key = QKeySequence::mnemonic(button()->text());
        if ((action == toggleAction() || action == pressAction()) && !key.isEmpty())
            return {key.toString(QKeySequence::NativeText)};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    QRadioButton* button() const { return static_cast<QRadioButton*>(widget()); }
};

// Qt offers the class names of an object from its own class up through its bases, so a subclass of
// QSlider is matched too. Returning null lets Qt go on looking.
QAccessibleInterface* ControlFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QSlider") && Speeches().contains(object))
        return new SpokenSliderInterface(static_cast<QSlider*>(object));
    if (className == QLatin1String("QRadioButton") && ClickingRadios().contains(object))
        return new ClickingRadioInterface(static_cast<QRadioButton*>(object));
    return nullptr;
}

void InstallFactory()
{
    // The static initialiser runs once, however many controls are registered. installFactory
    // returns nothing, so the comma supplies the value.
    static const bool installed = (QAccessible::installFactory(ControlFactory), true);
    static_cast<void>(installed);
}

// An interface Qt made for the control before it was ours (an event sent
// while the control was set up) gives way to ours.
template <typename Ours>
void ReplaceInterface(QObject* control)
{
    // The query creates an interface if there is none, and by now that is ours. One of another
    // type is deleted, so that the next query goes through ControlFactory.
    QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(control);
    if (existing && !dynamic_cast<Ours*>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

} // namespace

void ClickOnToggleAction(QRadioButton* button)
{
    InstallFactory();
    ClickingRadios().insert(button);
    ReplaceInterface<ClickingRadioInterface>(button);
    // The pointer serves as a key only; by this signal the radio button part of the object is
    // already gone. Removing the entry keeps a later object at the same address from being taken
    // for this one.
    QObject::connect(button, &QObject::destroyed, [button] { ClickingRadios().remove(button); });
}

void SpeakSliderValue(QSlider* slider, std::function<QString(int)> words, std::function<double(int)> number)
{
    InstallFactory();
    // A second call for the same slider replaces its functions. The extra connection it makes is
    // harmless, as removing a missing entry does nothing.
    Speeches().insert(slider, {std::move(words), std::move(number)});
    ReplaceInterface<SpokenSliderInterface>(slider);
    QObject::connect(slider, &QObject::destroyed, [slider] { Speeches().remove(slider); });
}

} // namespace sonaris
