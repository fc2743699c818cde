/*
 * Shows the given file names in a borderless list that fills a tool dialog, with the first row
 * current and focused each time it is shown. Enter, caught by an event filter on the list, or a
 * double click puts the current row's text in ChosenFile and accepts the dialog. The window is 383
 * pixels wide and as tall as up to 20 rows.
 */
#include "shell/FormRecentFiles.h"

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

TfrmRecentFiles::TfrmRecentFiles(const QStringList& files, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setModal(true);
    TranslateForm();
    lbRecentFiles = new QListWidget(this);
    lbRecentFiles->addItems(files);
    lbRecentFiles->setFrameShape(QFrame::NoFrame);
    lbRecentFiles->setUniformItemSizes(true);
    lbRecentFiles->installEventFilter(this);
    connect(lbRecentFiles, &QListWidget::itemDoubleClicked, this, &TfrmRecentFiles::Choose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lbRecentFiles);

    // Items as high as the font needs, at least the classic 13 pixels.
    const int itemHeight = std::max(13, lbRecentFiles->fontMetrics().height());
    // Each row is 2 pixels taller than its text, the same step ClientHeight multiplies by, so the
    // window fits the rows exactly: with a 15-pixel font, 5 files give 5 × 17 = 85 pixels.
    for (int i = 0; i < lbRecentFiles->count(); ++i)
        lbRecentFiles->item(i)->setSizeHint(QSize(0, itemHeight + 2));
    resize(383, ClientHeight(int(files.size()), itemHeight));
}

void TfrmRecentFiles::TranslateForm() {
    setWindowTitle(tr("Recent files"));
}

void TfrmRecentFiles::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QDialog::changeEvent(event);
}

int TfrmRecentFiles::ClientHeight(int count, int itemHeight) {
    // 25 files at a 13-pixel item height give min(25, 20) × 15 = 300 pixels, and the rest scroll;
    // no files give 0.
    return std::min(count, 20) * (itemHeight + 2);
}

void TfrmRecentFiles::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (lbRecentFiles->count() > 0)
        lbRecentFiles->setCurrentRow(0);
    lbRecentFiles->setFocus();
}

bool TfrmRecentFiles::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbRecentFiles && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter choose the current row, and the key is consumed so that neither the
        // list nor the dialog handles it further.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Choose();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmRecentFiles::Choose() {
    // Without a current row, as in an empty list, nothing happens and the dialog stays open.
    if (QListWidgetItem* item = lbRecentFiles->currentItem()) {
        ChosenFile = item->text();
        accept();
    }
}
