#include "LanguageDialog.h"

#include "ui/app/AccessKeys.h"
#include "ui/app/DialogUnits.h"
#include "ui/app/UiTexts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>

#include <algorithm>
#include <memory>

// Qt's strings in European Portuguese are compiled into the static library;
// its resources are registered by name before their first use.
static void RegisterTranslations() { Q_INIT_RESOURCE(translations); }

namespace sonaris {

namespace {
constexpr TextId kTitle{10032};
constexpr TextId kPrompt{10033};
constexpr TextId kOk{10004};

// The locale Qt's translations are named by, for a language of the table.
QLocale LocaleOf(uint16_t languageId)
{
    // The low ten bits of a Windows language identifier name the language, the bits above them the
    // regional variant. So 0x0407 and 0x0807 both give 0x07 and end up as German; a language not
    // listed here falls back to English.
    switch (languageId & 0x3FF) {
    case 0x07: return QLocale(QLocale::German, QLocale::Germany);
    case 0x0C: return QLocale(QLocale::French, QLocale::France);
    case 0x16: return QLocale(QLocale::Portuguese, QLocale::Portugal);
    case 0x10: return QLocale(QLocale::Italian, QLocale::Italy);
    case 0x13: return QLocale(QLocale::Dutch, QLocale::Netherlands);
    case 0x0A: return QLocale(QLocale::Spanish, QLocale::Spain);
    default: return QLocale(QLocale::English, QLocale::UnitedKingdom);
    }
}
} // namespace

void InstallQtTranslation(uint16_t languageId)
{
    static std::unique_ptr<QTranslator> installed;
    static std::unique_ptr<QTranslator> overlay;
    for (auto* translator : {&overlay, &installed}) {
        if (*translator)
            QCoreApplication::removeTranslator(translator->get());
        translator->reset();
    }
    RegisterTranslations();
    const QLocale locale = LocaleOf(languageId);
    // Qt's dialogs write dates, sizes and month names in the default
    // locale: the chosen language's, not the system's.
    QLocale::setDefault(locale);
    installed = std::make_unique<QTranslator>();
    // Qt has no translation of its own for European Portuguese (the
    // Brazilian one would show other words); the program carries the few
    // strings it shows.
    const bool loaded = locale.territory() == QLocale::Portugal
                            ? installed->load(QStringLiteral(":/translations/qtbase_pt_PT.qm"))
                            : installed->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                              QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(installed.get());
    else
        installed.reset();
    // Qt's Spanish says "fichero" where Sonaris says "archivo": the program's
    // few strings of the file chooser, installed last, are looked up first.
    if (locale.language() == QLocale::Spanish) {
        overlay = std::make_unique<QTranslator>();
        if (overlay->load(QStringLiteral(":/translations/qtbase_es.qm")))
            QCoreApplication::installTranslator(overlay.get());
        else
            overlay.reset();
    }
}

LanguageDialog::LanguageDialog(QWidget* parent, ConversionState& state)
    : QDialog(parent), choice_(state), languages_(new QComboBox(this))
{
    setObjectName(QStringLiteral("languageDialog"));
    PaintGrey(this);
    const UiTexts texts(state);
    const DialogUnits units(this);
    texts.ApplyTitle(this, kTitle);

    auto* prompt = new QLabel(this);
    prompt->setObjectName(QStringLiteral("prompt"));
    texts.Apply(prompt, kPrompt);
    // The buddy link is what lets AssignAccessKeys give the prompt a key, which then moves the
    // focus to the list.
    prompt->setBuddy(languages_);
    languages_->setObjectName(QStringLiteral("languageList"));
    languages_->setMinimumWidth(units.x(72));
    // Sorted by name in the current language; each item carries its identifier.
    std::vector<LanguageChoice::Entry> entries = choice_.entries();
    // Sorts a copy, so the order inside choice_ is untouched. That is harmless to the selection,
    // which goes by identifier and not by position.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(QString::fromUtf8(a.name.c_str()), QString::fromUtf8(b.name.c_str())) < 0;
    });
    for (const auto& entry : entries)
        languages_->addItem(QString::fromUtf8(entry.name.c_str()), entry.id);
    // Without a match findData returns -1, and the list then shows no selection.
    languages_->setCurrentIndex(languages_->findData(choice_.chosen()));
    // The activated signal comes only from the user's own picks, so setting the current index
    // above does not call Select.
    connect(languages_, &QComboBox::activated, this, [this](int index) {
        const QVariant id = languages_->itemData(index);
        if (id.isValid())
            choice_.Select(static_cast<uint16_t>(id.toUInt()));
    });

    auto* ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    ok->setMinimumSize(units.size(50, 14));
    texts.Apply(ok, kOk);
    connect(ok, &QPushButton::clicked, this, &LanguageDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(units.x(19), units.y(16), units.x(7), units.y(7));
    layout->setVerticalSpacing(units.y(8));
    layout->addWidget(prompt, 0, 0, 1, 3);
    layout->addWidget(languages_, 1, 0);
    layout->setColumnStretch(1, 1);
    // The empty row 2 and column 1 take up spare room, which keeps OK in the lower right corner as
    // the dialog grows.
    layout->setRowStretch(2, 1);
    layout->addWidget(ok, 3, 2);
    setMinimumSize(units.size(180, 90));
    // Must follow the texts and the buddy link, since it reads both.
    AssignAccessKeys(this);
}

// Replaces QDialog's slot, so OK comes through here. The outcome is stored before the dialog
// closes, ready for the caller to read when it returns; the dialog closes whatever the outcome is.
void LanguageDialog::accept()
{
    outcome_ = choice_.Apply();
    if (outcome_ == LanguageChoice::Outcome::Loaded)
        InstallQtTranslation(choice_.chosen());
    QDialog::accept();
}

} // namespace sonaris
