#pragma once

#include "ui/app/UiTexts.h"
#include "workflow/WizardPages.h"

#include <QWidget>

namespace sonaris {

// A page of the wizard as a widget over its model in WizardPages. The widget
// is made before its model (the trimming page shows the preparation's
// progress from the start) and may outlive it by an event-loop turn, so it
// looks its model up instead of keeping a pointer.
class PageWidget : public QWidget {
    Q_OBJECT
public:
    PageWidget(QWidget* parent, Wizard& wizard, WizardPages& pages);

    // Sets every fixed text from the text library.
    virtual void ReloadTexts() = 0;
    // Fills the controls from the page's model once it exists.
    virtual void Refresh() = 0;
    // Places the preview panel, a child of this page, where the page keeps
    // it: at its own place in the lower right unless the page says otherwise.
    virtual void AttachPlayerPanel(QWidget* panel);

protected:
    // Chooses the access keys of the window anew once the page's captions
    // or its shown controls have changed.
    void UpdateAccessKeys();

    Wizard& wizard_;
    WizardPages& pages_;
    UiTexts texts_;
};

} // namespace sonaris
