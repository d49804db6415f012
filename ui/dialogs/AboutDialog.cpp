/*
 * Builds the whole About box in its constructor: title, picture, version and build lines, a fixed
 * label, a long text and the OK button, then the layout. Texts come from the conversion state's
 * language and the version numbers from the program file itself. Sizes are in dialog units of the
 * dialog's font, so the box scales with it. Access keys are assigned last, when the captions are
 * in place.
 */
#include "AboutDialog.h"

#include "platform/ProgramVersion.h"
#include "ui/app/AccessKeys.h"
#include "ui/app/DialogUnits.h"
#include "ui/app/UiTexts.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace sonaris {

namespace {
constexpr TextId kTitle{10016};
constexpr TextId kVersion{10017};
constexpr TextId kBuild{10018};
constexpr TextId kFixedLabel{10019};
constexpr TextId kLongText{10020};
constexpr TextId kOk{10004};
// Passed to Find for the long text in place of the default buffer size.
constexpr size_t kLongTextRoom = 300;
} // namespace

AboutDialog::AboutDialog(QWidget* parent, const ConversionState& state) : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutDialog"));
    PaintGrey(this);
    const UiTexts texts(state);
    const DialogUnits units(this);
    texts.ApplyTitle(this, kTitle);

    auto* picture = new QSvgWidget(QStringLiteral(":/pictures/about.svg"), this);
    picture->setObjectName(QStringLiteral("aboutPicture"));
    // The width is capped at the height, so a wide font cannot stretch the picture. With base
    // units of 9 and 16, x(34) is 77 and y(35) is 70, giving 70 by 70; with 8 and 16 it is 68 by
    // 70.
    picture->setFixedSize(units.size(34, 35).boundedTo(QSize(units.y(35), units.y(35))));
    auto* versionLine = new QLabel(this);
    versionLine->setObjectName(QStringLiteral("versionLine"));
    auto* buildLine = new QLabel(this);
    buildLine->setObjectName(QStringLiteral("buildLine"));
    // Without version information both lines stay empty.
    if (const std::optional<ProductVersion> version = ReadProductVersion(ProgramFilePath())) {
        if (const auto text = texts.Find(kVersion)) {
            versionLine->setText(*text + QStringLiteral("%1.%2").arg((*version)[0]).arg((*version)[1]));
            if (const auto build = texts.Find(kBuild))
                buildLine->setText(*build + QStringLiteral("%1.%2").arg((*version)[2]).arg((*version)[3]));
        }
    }
    // Two lines below the build line: what the program is, and whose.
    auto* fixedLabel = new QLabel(this);
    fixedLabel->setObjectName(QStringLiteral("fixedLabel"));
    texts.Apply(fixedLabel, kFixedLabel);
    // The long text in a read-only box as tall as the text needs at the
    // box's width, so no language is cut off.
    auto* longText = new QLabel(this);
    longText->setObjectName(QStringLiteral("longText"));
    longText->setWordWrap(true);
    longText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    longText->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The base colour sets the box apart from the grey its parent passes down; it is painted only
    // because the background fill is switched on as well.
    longText->setBackgroundRole(QPalette::Base);
    longText->setAutoFillBackground(true);
    longText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    longText->setMargin(units.x(2));
    longText->setMinimumSize(units.size(232, 30));
    if (const auto text = texts.Find(kLongText, kLongTextRoom))
        longText->setText(*text);
    auto* ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    ok->setMinimumSize(units.size(50, 14));
    texts.Apply(ok, kOk);
    // A text the library lacks would leave the button blank, so it gets a plain caption. This must
    // come before AssignAccessKeys, which passes over empty captions.
    if (ok->text().isEmpty())
        ok->setText(QStringLiteral("OK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(units.x(12));
    grid->setVerticalSpacing(units.y(2));
    // The picture spans the three rows of the version, build and fixed lines.
    grid->addWidget(picture, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(versionLine, 0, 1);
    grid->addWidget(buildLine, 1, 1);
    grid->addWidget(fixedLabel, 2, 1, Qt::AlignTop);
    grid->addWidget(ok, 0, 2, Qt::AlignTop | Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(units.x(13), units.y(12), units.x(13), units.y(9));
    layout->setSpacing(units.y(8));
    layout->addLayout(grid);
    layout->addWidget(longText);
    // Ties the dialog's size to what the layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    AssignAccessKeys(this);
}

} // namespace sonaris
