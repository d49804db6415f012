#include "PageWidget.h"

namespace sonaris {

PageWidget::PageWidget(QWidget* parent, Wizard& wizard, WizardPages& pages)
    : QWidget(parent), wizard_(wizard), pages_(pages), texts_(wizard.state)
{
}

} // namespace sonaris
