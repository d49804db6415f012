#include "PageWidget.h"

#include "ui/app/AccessKeys.h"
#include "ui/app/DialogUnits.h"

namespace sonaris {

PageWidget::PageWidget(QWidget* parent, Wizard& wizard, WizardPages& pages)
    : QWidget(parent), wizard_(wizard), pages_(pages), texts_(wizard.state)
{
}

void PageWidget::UpdateAccessKeys()
{
    // A page not yet placed in a window waits for the window to do it.
    if (window() != this)
        AssignAccessKeys(window());
}

void PageWidget::AttachPlayerPanel(QWidget* panel)
{
    const DialogUnits units(this);
    panel->adjustSize();
    panel->move(units.x(230), units.y(100));
    panel->show();
    panel->raise();
}

} // namespace sonaris
