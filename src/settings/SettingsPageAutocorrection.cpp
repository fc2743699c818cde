/*
 * Edits the autocorrection list as a two-column table of texts and their replacements, plus a
 * check box bound to whether autocorrection runs. Load refills the table from the settings, and
 * Store rebuilds the list from every row in order, so the table is the only working copy between
 * them. Each key cell keeps its last accepted text under a custom data role. When a key is edited
 * to match another row's key, the change handler restores that text. The remove button is enabled
 * only while rows exist.
 */
#include "settings/SettingsPageAutocorrection.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// A key cell remembers its last accepted text, so that a duplicate key can be
// taken back.
constexpr int AcceptedKeyRole = Qt::UserRole;
} // namespace

TSettingsPageAutocorrection::TSettingsPageAutocorrection(TSettingsDialogServices services)
    : TSettingsPage(std::move(services)) {
    vleAutocorrect = new QTableWidget(0, 2, this);
    vleAutocorrect->verticalHeader()->hide();
    vleAutocorrect->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    vleAutocorrect->setSelectionMode(QAbstractItemView::SingleSelection);
    chkAutocorrect = new QCheckBox(this);
    btnAddAutocorrection = new QPushButton(this);
    btnRemoveAutocorrection = new QPushButton(this);
    connect(vleAutocorrect, &QTableWidget::itemChanged, this,
            &TSettingsPageAutocorrection::vleAutocorrectItemChanged);
    connect(btnAddAutocorrection, &QPushButton::clicked, this,
            &TSettingsPageAutocorrection::btnAddAutocorrectionClick);
    connect(btnRemoveAutocorrection, &QPushButton::clicked, this,
            &TSettingsPageAutocorrection::btnRemoveAutocorrectionClick);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkAutocorrect, 1);
    bottom->addWidget(btnAddAutocorrection);
    bottom->addWidget(btnRemoveAutocorrection);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(vleAutocorrect, 1);
    layout->addLayout(bottom);

    Bind(chkAutocorrect, &TSettings::AutocorrectEnabled);
    NameControls({{vleAutocorrect, "vleAutocorrect"},
                  {chkAutocorrect, "chkAutocorrect"},
                  {btnAddAutocorrection, "btnAddAutocorrection"},
                  {btnRemoveAutocorrection, "btnRemoveAutocorrection"}});
}

void TSettingsPageAutocorrection::Load(const TSettings& s) {
    LoadBound(s);
    // Emptying the table first means a second Load replaces the rows instead of adding to them.
    vleAutocorrect->setRowCount(0);
    for (const TAutocorrectionEntry& entry : s.Autocorrections)
        AddAutocorrectRow(entry.FromText, entry.ToText);
    btnRemoveAutocorrection->setEnabled(vleAutocorrect->rowCount() > 0);
}

void TSettingsPageAutocorrection::Store(TSettings& s) const {
    StoreBound(s);
    s.Autocorrections.clear();
    for (int row = 0; row < vleAutocorrect->rowCount(); ++row) {
        const QTableWidgetItem* from = vleAutocorrect->item(row, 0);
        const QTableWidgetItem* to = vleAutocorrect->item(row, 1);
        // A row without an item stores an empty text, and rows whose key is empty are stored as
        // well.
        s.Autocorrections.append({from ? from->text() : QString(), to ? to->text() : QString()});
    }
}

void TSettingsPageAutocorrection::Retranslate() {
    vleAutocorrect->setHorizontalHeaderLabels({tr("From"), tr("To")});
    chkAutocorrect->setText(tr("Perform autocorrections"));
    btnAddAutocorrection->setText(tr("Add..."));
    btnRemoveAutocorrection->setText(tr("Remove"));
}

void TSettingsPageAutocorrection::AddAutocorrectRow(const QString& from, const QString& to) {
    // Blocking signals keeps the filling of the row, including the key's setData, from reaching
    // vleAutocorrectItemChanged, which would otherwise check a half-built row.
    const QSignalBlocker blocker(vleAutocorrect);
    const int row = vleAutocorrect->rowCount();
    vleAutocorrect->insertRow(row);
    auto* key = new QTableWidgetItem(from);
    // The initial text is also the accepted one, so an edit refused later returns the cell to it.
    key->setData(AcceptedKeyRole, from);
    vleAutocorrect->setItem(row, 0, key);
    vleAutocorrect->setItem(row, 1, new QTableWidgetItem(to));
}

void TSettingsPageAutocorrection::btnAddAutocorrectionClick() {
    AddAutocorrectRow(QString(), QString());
    const int row = vleAutocorrect->rowCount() - 1;
    vleAutocorrect->setCurrentCell(row, 0);
    vleAutocorrect->setFocus();
    // Opens the empty key at once; its text is checked by vleAutocorrectItemChanged when the edit
    // is committed.
    vleAutocorrect->editItem(vleAutocorrect->item(row, 0));
    btnRemoveAutocorrection->setEnabled(true);
}

void TSettingsPageAutocorrection::btnRemoveAutocorrectionClick() {
    // currentRow is -1 when there is no current cell, and then nothing is removed.
    const int row = vleAutocorrect->currentRow();
    if (row >= 0 && row < vleAutocorrect->rowCount())
        vleAutocorrect->removeRow(row);
    btnRemoveAutocorrection->setEnabled(vleAutocorrect->rowCount() > 0);
}

void TSettingsPageAutocorrection::vleAutocorrectItemChanged(QTableWidgetItem* item) {
    // Only keys must be unique; replacement texts may repeat.
    if (item->column() != 0)
        return;
    const QString text = item->text();
    for (int row = 0; row < vleAutocorrect->rowCount(); ++row) {
        const QTableWidgetItem* other = vleAutocorrect->item(row, 0);
        // An empty key never counts as a duplicate, so several fresh rows can coexist. The
        // comparison is case-sensitive, so "teh" and "Teh" are both accepted.
        if (row != item->row() && other && !text.isEmpty() && other->text() == text) {
            // Each text to look for has one replacement: the key is taken back.
            const QSignalBlocker blocker(vleAutocorrect);
            // Signals are blocked here because setText would emit itemChanged again and re-enter
            // this handler.
            item->setText(item->data(AcceptedKeyRole).toString());
            if (FServices.ShowMessage)
                FServices.ShowMessage(tr("\"%1\" is already in the list.").arg(text));
            return;
        }
    }
    // setData emits itemChanged too, hence the blocker around recording the accepted key.
    const QSignalBlocker blocker(vleAutocorrect);
    item->setData(AcceptedKeyRole, text);
}
