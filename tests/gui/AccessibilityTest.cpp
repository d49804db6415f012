// What a screen reader and a keyboard user get from the wizard, through Qt's
// accessibility interfaces: names in the window's language, values in the
// units the page shows, a toggle action that acts as a click, Tab in the
// order of the page, and access keys that stay where they are.

#include "GuiFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QMenu>
#include <QSlider>
#include <QToolButton>

using namespace sonaris;
using namespace sonaris::test;

namespace {

// Works the wizard through Qt's accessible interfaces and checks that the result shows up in the
// wizard's state and in the widgets on the page. The helpers look a widget up by object name on
// each call, then read an accessible text or an access key from it. Each test opens the window
// first and reaches later pages with the forward button, since a page's controls are checked once
// the wizard has got there. Expected captions mostly come from TextOf by number, so the checks
// compare against the program's own texts.
class Accessibility : public GuiTest {
protected:
    // Notes a failure with the name and gives null when there is no such widget. The interface
    // belongs to Qt's cache, so callers must not delete it.
    QAccessibleInterface* Interface(const char* name) const
    {
        QWidget* widget = Find<QWidget>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    }
    QString Said(const char* name, QAccessible::Text kind) const { return Interface(name)->text(kind); }
    // QKeySequence::mnemonic turns "&Cancel" into Alt+C, and key() drops the Alt, leaving 'C'. A
    // caption without an access key gives a null QChar.
    QChar Key(const char* name) const
    {
        const QKeySequence key = QKeySequence::mnemonic(Button(name)->text());
        return key.isEmpty() ? QChar() : QChar(key[0].key());
    }
};

TEST_F(Accessibility, TheToggleActionChoosesATargetAsAClickDoes)
{
    Open();
    // Forward must start disabled, or finding it enabled later would prove nothing about the
    // action.
    ASSERT_FALSE(Button("forwardButton")->isEnabled());
    QAccessibleActionInterface* actions = Interface("korButton")->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
    // Lets events queued by the action run before its effects are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(state.targetType, TargetType::Kor);
    EXPECT_TRUE(Button("forwardButton")->isEnabled());
    EXPECT_TRUE(Interface("korButton")->state().checked);
    EXPECT_EQ(Said("korButton", QAccessible::Name), WithoutAccessKey(Button("korButton")->text()));

    // And the sources page's modes the same way.
    Click("forwardButton");
    Interface("twoSourcesButton")->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(state.sourceCount, 2);
    EXPECT_TRUE(Find<QWidget>("browseButton2")->isVisible());
    Interface("severalSourcesButton")->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCoreApplication::processEvents();
    EXPECT_TRUE(Find<QWidget>("listPanel")->isVisible());
    EXPECT_EQ(Said("folderButton", QAccessible::Description), TextOf(state, 10604));
}

TEST_F(Accessibility, ControlsSayWhatTheyAreAndTheirValuesInTheirUnits)
{
    UseLanguage(0x0407);
    const std::string source = WriteSource("speech.wav", 3.0);
    OpenWithOneSource("mohButton", source);
    EXPECT_EQ(Said("browseButton1", QAccessible::Name), TextOf(state, 10102));
    EXPECT_EQ(Said("browseButton1", QAccessible::Description), TextOf(state, 10604));
    EXPECT_EQ(Said("acceptedMark1", QAccessible::Name), TextOf(state, 10106));

    NextAndPrepare();
    EXPECT_EQ(Said("phaseList", QAccessible::Name), TextOf(state, 10605));
    EXPECT_EQ(Said("resultList", QAccessible::Name), TextOf(state, 10606));
    // The accessible text carries the unit, while the value interface below gives the bare number.
    EXPECT_EQ(Said("beginSlider", QAccessible::Value), QStringLiteral("0 s"));
    EXPECT_EQ(Said("endSlider", QAccessible::Value), QStringLiteral("3 s"));
    EXPECT_EQ(Interface("endSlider")->valueInterface()->currentValue().toInt(), 3);
    Find<QSlider>("beginSlider")->setValue(1);
    // The value first, then the key that plays the edge.
    EXPECT_EQ(Said("beginSlider", QAccessible::Description), QStringLiteral("1 s, ") + TextOf(state, 10607));

    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Levels);
    // One source: the slider is the source's level, not its duration.
    EXPECT_EQ(Said("levelSlider1", QAccessible::Name), TextOf(state, 10601));
    QAccessibleValueInterface* level = Interface("levelSlider1")->valueInterface();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(Said("levelSlider1", QAccessible::Value), QStringLiteral("- 14 dB"));
    // One slider position is 2 dB, and the interface speaks decibels: -14 dB is position -7, the
    // range -28 to -8 dB is positions -14 to -4, and one position is the smallest step of 2.
    EXPECT_EQ(level->currentValue().toInt(), -14);
    EXPECT_EQ(level->minimumValue().toInt(), -28);
    EXPECT_EQ(level->maximumValue().toInt(), -8);
    EXPECT_EQ(level->minimumStepSize().toInt(), 2);
    // Set in decibels, as a screen reader sets it: the slider takes the position.
    level->setCurrentValue(-20);
    QCoreApplication::processEvents();
    // -20 dB at 2 dB a position is -10.
    EXPECT_EQ(Find<QSlider>("levelSlider1")->value(), -10);
    EXPECT_EQ(Find<QLabel>("levelLabel1")->text(), QStringLiteral("- 20 dB"));
    EXPECT_TRUE(Said("levelSlider1", QAccessible::Description).startsWith(QStringLiteral("- 20 dB")));
}

TEST_F(Accessibility, TabOnTheLevelsPageRunsFromTheLevelsToTheMixing)
{
    const std::string first = WriteSource("first.wav", 3.0);
    const std::string second = WriteSource("second.wav", 3.0);
    Open();
    Click("mohButton");
    Click("forwardButton");
    Click("twoSourcesButton");
    // The file is queued before the click, because the browse button takes its answer from this
    // queue.
    dialogs.nextFiles.push_back(QString::fromStdString(first));
    Click("browseButton1");
    dialogs.nextFiles.push_back(QString::fromStdString(second));
    Click("browseButton2");
    NextAndPrepare();
    // With two sources there is a trimming pass for each, so the second call goes from the first
    // source's pass to the second's.
    NextAndPrepare();
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Levels);
    QStringList order;
    Find<QWidget>("levelSlider1")->setFocus();
    for (int tab = 0; tab < 6; ++tab) {
        // The name is noted before Tab is pressed, so six rounds give the starting slider and the
        // five stops after it.
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Each level with the button beside it that sets the usual speech level.
    EXPECT_EQ(order, (QStringList{"levelSlider1", "usualLevelButton1", "levelSlider2", "usualLevelButton2",
                                  "delayField", "reductionList"}));
}

TEST_F(Accessibility, TheWindowsButtonsKeepTheirKeysOnEveryPage)
{
    const std::string source = WriteSource("speech.wav", 3.0);
    OpenWithOneSource("korButton", source);
    // The keys as they stand before the walk, to compare with those on the output page.
    const QChar cancel = Key("closeButton");
    const QChar help = Key("helpButton");
    const QChar back = Key("backButton");
    EXPECT_EQ(cancel, QLatin1Char('C'));
    NextAndPrepare();
    Click("forwardButton");
    Click("forwardButton");
    ASSERT_EQ(state.step, Step::Output);
    // Next reads "Create" here and has to find another letter.
    EXPECT_EQ(WithoutAccessKey(Button("forwardButton")->text()), TextOf(state, 10008));
    EXPECT_EQ(Key("closeButton"), cancel);
    EXPECT_EQ(Key("helpButton"), help);
    EXPECT_EQ(Key("backButton"), back);
    // A missing key would also differ from Cancel's, so the next check means something only
    // together with this one.
    EXPECT_FALSE(Key("forwardButton").isNull());
    EXPECT_NE(Key("forwardButton"), cancel);
}

TEST_F(Accessibility, TheMenusEntriesHaveKeysAndAreInTheTree)
{
    Open();
    auto* menuButton = Find<QToolButton>("systemMenuButton");
    ASSERT_NE(menuButton, nullptr);
    EXPECT_EQ(Said("systemMenuButton", QAccessible::Name), TextOf(state, 10010));
    QMenu* menu = menuButton->menu();
    // popup() returns at once, where exec() would block the test until the menu closed.
    menu->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(menu);
    // Stops here on another count, since the loop uses one index for both the tree's children and
    // the menu's actions.
    ASSERT_EQ(tree->childCount(), 2);
    QSet<QChar> keys;
    for (int i = 0; i < tree->childCount(); ++i) {
        const QString caption = menu->actions().at(i)->text();
        EXPECT_EQ(tree->child(i)->text(QAccessible::Name), WithoutAccessKey(caption));
        const QKeySequence key = QKeySequence::mnemonic(caption);
        // Has to hold before key[0] is read.
        ASSERT_FALSE(key.isEmpty()) << caption.toStdString();
        keys.insert(QChar(key[0].key()));
    }
    // A set keeps a repeated letter once, so two entries sharing a key would leave 1 here.
    EXPECT_EQ(keys.size(), 2);
    menu->close();
}

} // namespace
