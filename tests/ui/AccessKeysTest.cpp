// Access keys chosen from the captions of a window.

#include "ui/app/AccessKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace sonaris;

namespace {

// Test failures show texts as text.
std::string Join(const QStringList& texts) { return texts.join(QStringLiteral(" | ")).toStdString(); }

QStringList Marked(const QStringList& captions)
{
    const std::vector<int> keys = ChooseAccessKeys(captions);
    QStringList marked;
    for (qsizetype i = 0; i < captions.size(); ++i)
        marked << WithAccessKey(captions[i], keys[static_cast<size_t>(i)]);
    return marked;
}

TEST(AccessKeys, FirstLettersOfWordsThenOtherLettersThenDigits)
{
    struct Case {
        QStringList captions;
        QStringList marked;
    };
    const Case cases[] = {
        // First letters, in order of precedence.
        {{"Back", "Next", "Help", "Cancel"}, {"&Back", "&Next", "&Help", "&Cancel"}},
        // A first letter taken: the first letter of a later word.
        {{"Cancel", "Create file"}, {"&Cancel", "Create &file"}},
        // No word left: any letter, never twice in any letter case.
        {{"Cancel", "Create", "cut"}, {"&Cancel", "C&reate", "c&ut"}},
        // Letters before digits; a word after a hyphen or a bracket counts.
        {{"Channel 1 only", "Voicemail-Ansage", "(mixing)"}, {"&Channel 1 only", "&Voicemail-Ansage", "(&mixing)"}},
        {{"Channel", "Channel 1 only", "Cool"}, {"&Channel", "Channel 1 &only", "Coo&l"}},
        {{"ab", "ab", "ab", "12"}, {"&ab", "a&b", "ab", "&12"}},
        // Plain letters before accented ones; an accented one when nothing else is free.
        {{"Étape", "Échec"}, {"É&tape", "É&chec"}},
        {{"E", "é"}, {"&E", "&é"}},
        // Literal ampersands are doubled; a caption without letters gets no key.
        {{"R&D", "☰", ""}, {"&R&&D", "☰", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Join(c.captions));
        EXPECT_EQ(Join(Marked(c.captions)), Join(c.marked));
    }
}

TEST(AccessKeys, CaptionsLoseTheirKeysAsTheyWereWritten)
{
    const QString captions[] = {"&Next", "R&&D", "Start\n&channel 2", "Plain", "a&", "&&&x"};
    const QString plain[] = {"Next", "R&D", "Start\nchannel 2", "Plain", "a&", "&x"};
    for (size_t i = 0; i < std::size(captions); ++i)
        EXPECT_EQ(WithoutAccessKey(captions[i]).toStdString(), plain[i].toStdString());
    for (const QString& text : {QStringLiteral("R&D"), QStringLiteral("Next"), QStringLiteral("&")})
        for (int index = -1; index < text.size(); ++index)
            EXPECT_EQ(WithoutAccessKey(WithAccessKey(text, index)).toStdString(), text.toStdString());
}

// The window's shown buttons come first, then radio buttons and check
// boxes, then labels with a buddy; hidden controls and plain labels keep
// their captions, and a second run keeps the keys.
TEST(AccessKeys, ShownControlsOfOneWindowInOrderOfPrecedence)
{
    int argc = 1;
    char name[] = "access_keys_tests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("Delay:"), &window);
    auto* field = new QLineEdit(&window);
    label->setBuddy(field);
    auto* plain = new QLabel(QStringLiteral("Duration:"), &window);
    auto* radio = new QRadioButton(QStringLiteral("Delayed"), &window);
    auto* check = new QCheckBox(QStringLiteral("Done"), &window);
    auto* hidden = new QPushButton(QStringLiteral("Hidden"), &window);
    hidden->hide();
    auto* button = new QPushButton(QStringLiteral("Do it"), &window);
    for (QWidget* widget : std::initializer_list<QWidget*>{label, field, plain, radio, check, hidden, button})
        layout->addWidget(widget);
    // A dialog of its own has keys of its own.
    QDialog inner(&window);
    auto* innerButton = new QPushButton(QStringLiteral("Do"), &inner);

    AssignAccessKeys(&window);
    EXPECT_EQ(button->text(), QStringLiteral("&Do it"));
    EXPECT_EQ(radio->text(), QStringLiteral("D&elayed"));
    EXPECT_EQ(check->text(), QStringLiteral("D&one"));
    EXPECT_EQ(label->text(), QStringLiteral("De&lay:"));
    EXPECT_EQ(plain->text(), QStringLiteral("Duration:"));
    EXPECT_EQ(hidden->text(), QStringLiteral("Hidden"));
    EXPECT_EQ(innerButton->text(), QStringLiteral("Do"));

    AssignAccessKeys(&window);
    EXPECT_EQ(label->text(), QStringLiteral("De&lay:"));
    // A new caption: the keys are chosen anew.
    button->setText(QStringLiteral("Later"));
    AssignAccessKeys(&window);
    EXPECT_EQ(button->text(), QStringLiteral("&Later"));
    EXPECT_EQ(radio->text(), QStringLiteral("&Delayed"));
    EXPECT_EQ(check->text(), QStringLiteral("D&one"));
    EXPECT_EQ(label->text(), QStringLiteral("D&elay:"));
}

} // namespace
