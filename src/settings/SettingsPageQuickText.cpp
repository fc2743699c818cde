/*
 * Edits the list of quick texts, which is shown in a list widget with Add, Edit and Remove
 * buttons. Add and Edit ask for the text in a TfrmInputBox that is run through the FServices.Exec
 * service. If that service is empty, neither button changes anything. Load inserts each stored
 * text at its sorted place, and Store writes the list back in its shown order. lbQuickTextsClick
 * enables Edit and Remove only while an item is selected, and every method that changes the
 * selection calls it again.
 */
#include "settings/SettingsPageQuickText.h"

#include "settings/FormInputBox.h"
#include "settings/SettingsEdits.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSettingsPageQuickText::TSettingsPageQuickText(TSettingsDialogServices services)
    : TSettingsPage(std::move(services)) {
    lbQuickTexts = new QListWidget(this);
    btnQuickAdd = new QPushButton(this);
    btnQuickEdit = new QPushButton(this);
    btnQuickRemove = new QPushButton(this);
    // Both buttons stay disabled until a selection exists. lbQuickTextsClick turns them on.
    btnQuickEdit->setEnabled(false);
    btnQuickRemove->setEnabled(false);
    connect(btnQuickAdd, &QPushButton::clicked, this, &TSettingsPageQuickText::btnQuickAddClick);
    connect(btnQuickEdit, &QPushButton::clicked, this, &TSettingsPageQuickText::btnQuickEditClick);
    connect(btnQuickRemove, &QPushButton::clicked, this,
            &TSettingsPageQuickText::btnQuickRemoveClick);
    // A double-click does the same as the Edit button.
    connect(lbQuickTexts, &QListWidget::itemDoubleClicked, this,
            &TSettingsPageQuickText::btnQuickEditClick);
    connect(lbQuickTexts, &QListWidget::itemSelectionChanged, this,
            &TSettingsPageQuickText::lbQuickTextsClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnQuickAdd);
    buttons->addWidget(btnQuickEdit);
    buttons->addWidget(btnQuickRemove);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbQuickTexts, 1);
    layout->addLayout(buttons);
    NameControls({{lbQuickTexts, "lbQuickTexts"},
                  {btnQuickAdd, "btnQuickAdd"},
                  {btnQuickEdit, "btnQuickEdit"},
                  {btnQuickRemove, "btnQuickRemove"}});
}

// The texts are inserted one by one at their sorted place, so the shown order does not depend on
// the order in the settings. The final lbQuickTextsClick updates the buttons for the cleared list.
void TSettingsPageQuickText::Load(const TSettings& s) {
    lbQuickTexts->clear();
    for (const QString& text : s.QuickTexts)
        InsertQuickTextSorted(text);
    lbQuickTextsClick();
}

// The list's order is stored as shown, which includes edited texts left at their old place.
void TSettingsPageQuickText::Store(TSettings& s) const {
    s.QuickTexts = QuickTextItems();
}

void TSettingsPageQuickText::Retranslate() {
    btnQuickAdd->setText(tr("Add..."));
    btnQuickEdit->setText(tr("Edit..."));
    btnQuickRemove->setText(tr("Remove"));
}

QStringList TSettingsPageQuickText::QuickTextItems() const {
    QStringList items;
    for (int i = 0; i < lbQuickTexts->count(); ++i)
        items << lbQuickTexts->item(i)->text();
    return items;
}

// Every insertion first copies all current texts to find its index.
void TSettingsPageQuickText::InsertQuickTextSorted(const QString& text) {
    lbQuickTexts->insertItem(SortedInsertIndex(QuickTextItems(), text), text);
}

void TSettingsPageQuickText::btnQuickAddClick() {
    // The box is parented to the dialog's window, not to the page.
    TfrmInputBox box(window()); // over the dialog, as its own question
    box.setWindowTitle(tr("New quick text"));
    box.edContent->clear();
    if (!FServices.Exec || FServices.Exec(box) != QDialog::Accepted)
        return;
    // Surrounding blanks are dropped, and an empty result adds nothing.
    const QString text = box.edContent->text().trimmed();
    if (!text.isEmpty())
        InsertQuickTextSorted(text);
}

void TSettingsPageQuickText::btnQuickEditClick() {
    const int index = lbQuickTexts->currentRow();
    // The current row can outlive a cleared selection, so the item must also be selected.
    if (index < 0 || !lbQuickTexts->currentItem()->isSelected())
        return;
    TfrmInputBox box(window());
    box.setWindowTitle(tr("Edit quick text"));
    box.edContent->setText(lbQuickTexts->item(index)->text());
    if (!FServices.Exec || FServices.Exec(box) != QDialog::Accepted)
        return;
    // An edited text keeps its place; an emptied one is removed.
    delete lbQuickTexts->takeItem(index);
    const QString text = box.edContent->text().trimmed();
    if (!text.isEmpty())
        lbQuickTexts->insertItem(index, text);
    // If the last item was emptied away, index equals count and no row is made current.
    if (index < lbQuickTexts->count())
        lbQuickTexts->setCurrentRow(index);
    lbQuickTextsClick();
}

void TSettingsPageQuickText::btnQuickRemoveClick() {
    const int index = lbQuickTexts->currentRow();
    if (index < 0 || !lbQuickTexts->currentItem()->isSelected())
        return;
    delete lbQuickTexts->takeItem(index);
    // The row above the removed one is selected. Removing row 2 of 3 selects row 1, and removing
    // row 0 of 3 selects the former row 1, now row 0. Removing the only item leaves count 0, so
    // nothing is selected.
    const int next = std::max(0, index - 1);
    if (next < lbQuickTexts->count())
        lbQuickTexts->setCurrentRow(next);
    lbQuickTextsClick();
}

void TSettingsPageQuickText::lbQuickTextsClick() {
    // The selection is checked, not the current row, because a current row may exist with nothing
    // selected.
    const bool selected = !lbQuickTexts->selectedItems().isEmpty();
    btnQuickEdit->setEnabled(selected);
    btnQuickRemove->setEnabled(selected);
}
