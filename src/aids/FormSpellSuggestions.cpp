/*
 * The spell check's suggestions dialog: it lays out a word box, a suggestion list, six action
 * buttons and a dictionary list, and ends its modal run with done() and the action's code. The
 * caller fills it through the Set... methods and WrongWord before showing it. showEvent places it,
 * and FormShow seeds the word box. Enter in the box or the list, a double click, or any button
 * ends the run. Picking a dictionary ends it with saDictionarySwitched, while "More
 * dictionaries..." opens a page and keeps it open.
 */
#include "aids/FormSpellSuggestions.h"

#include "aids/DialogPlacement.h"
#include "aids/SpellCheck.h"
#include "desktop/Questions.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

TfrmSpellSuggestions::TfrmSpellSuggestions(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(tr("Spell check"));
    setModal(true);

    lblSentence = new QLabel(this);
    lblSentence->setObjectName(QStringLiteral("lblSentence"));
    // Rich text lets SetSentence mark the word with a bold tag; the label stays hidden until a
    // usable sentence arrives.
    lblSentence->setTextFormat(Qt::RichText);
    lblSentence->setWordWrap(true);
    lblSentence->setVisible(false);
    edWrongWord = new QLineEdit(this);
    // Each control is one Alt+letter away.
    lblSuggestions = new QLabel(tr("&Suggestions"), this);
    lbSuggestions = new QListWidget(this);
    lblSuggestions->setBuddy(lbSuggestions);
    bch = new QPushButton(tr("&Change"), this);
    btnChangeAll = new QPushButton(tr("Change &all"), this);
    btnOmitOnce = new QPushButton(tr("&Omit once"), this);
    btnOmitAll = new QPushButton(tr("O&mit all"), this);
    btnAddToDictionary = new QPushButton(tr("Add to &dictionary"), this);
    btnCancel = new QPushButton(tr("Ca&ncel"), this);
    lblDictionary = new QLabel(tr("Dic&tionary"), this);
    cbLanguages = new QComboBox(this);
    lblDictionary->setBuddy(cbLanguages);

    // One table drives both the connections and the right-hand column, so its order is the
    // column's order from top to bottom.
    const std::pair<QPushButton*, int> buttons[] = {
        {bch, saChange},
        {btnChangeAll, saChangeAll},
        {btnOmitOnce, saOmitOnce},
        {btnOmitAll, saOmitAll},
        {btnAddToDictionary, saAddToDictionary},
        {btnCancel, saCancel},
    };
    for (const auto& [button, result] : buttons) {
        // Enter belongs to the word box (Change), never to a focused button.
        button->setAutoDefault(false);
        // The init-capture copies the code into the lambda; a structured binding cannot be
        // captured directly before C++20.
        connect(button, &QPushButton::clicked, this, [this, result = result] { done(result); });
    }

    auto* left = new QVBoxLayout;
    left->addWidget(edWrongWord);
    left->addWidget(lblSuggestions);
    left->addWidget(lbSuggestions, 1);
    auto* right = new QVBoxLayout;
    for (const auto& [button, result] : buttons) {
        // The stretch pushes Cancel to the foot of the column, apart from the five actions above
        // it.
        if (button == btnCancel)
            right->addStretch(1);
        right->addWidget(button);
    }
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblDictionary);
    bottom->addWidget(cbLanguages, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSentence);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    setTabOrder(edWrongWord, lbSuggestions);
    setTabOrder(lbSuggestions, bch);
    setTabOrder(bch, btnChangeAll);
    setTabOrder(btnChangeAll, btnOmitOnce);
    setTabOrder(btnOmitOnce, btnOmitAll);
    setTabOrder(btnOmitAll, btnAddToDictionary);
    setTabOrder(btnAddToDictionary, btnCancel);
    setTabOrder(btnCancel, cbLanguages);

    connect(edWrongWord, &QLineEdit::textChanged, this, &TfrmSpellSuggestions::edWrongWordChange);
    connect(edWrongWord, &QLineEdit::returnPressed, this, [this] { done(saChange); });
    connect(lbSuggestions, &QListWidget::itemClicked, this,
            &TfrmSpellSuggestions::lbSuggestionsClick);
    // From the keyboard too: moving through the list copies the suggestion,
    // and Enter in it changes. Passing through the list with Tab does not:
    // the item it marks on the way in had no item before it.
    connect(lbSuggestions, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item, QListWidgetItem* previous) {
                // previous is null when the list gets its first current item. hasFocus rules out
                // the program's own setCurrentRow in FormShow, which runs while focus is
                // elsewhere.
                if (previous && lbSuggestions->hasFocus())
                    lbSuggestionsClick(item);
            });
    // The event filter catches Enter in the list, which QListWidget would otherwise keep.
    lbSuggestions->installEventFilter(this);
    // The click before the double click has copied the suggestion already.
    connect(lbSuggestions, &QListWidget::itemDoubleClicked, this, [this] { done(saChange); });
    // Only the writer's choices: the selection the program makes is not one.
    connect(cbLanguages, &QComboBox::activated, this, &TfrmSpellSuggestions::cbLanguagesChange);

    resize(379, 232);
}

void TfrmSpellSuggestions::SetDictionaries(const QStringList& names, int current) {
    cbLanguages->clear();
    // With n names, indices 0..n-1 are dictionaries, n is the empty entry and n+1 is "More
    // dictionaries...". For example, 3 names give a count of 5. setCurrentIndex does not emit
    // activated, so cbLanguagesChange does not run here.
    cbLanguages->addItems(names);
    cbLanguages->addItem(QString());
    cbLanguages->addItem(tr("More dictionaries..."));
    cbLanguages->setCurrentIndex(current >= 0 && current < names.size() ? current : -1);
}

void TfrmSpellSuggestions::SetSuggestions(const QStringList& suggestions) {
    // The copy lets edWrongWordChange tell the dialog's own suggestions from text the writer
    // typed.
    FSuggestions = suggestions;
    lbSuggestions->clear();
    lbSuggestions->addItems(suggestions);
}

void TfrmSpellSuggestions::SetSentence(const QString& sentence, int wordStart, int wordLength) {
    if (sentence.isEmpty() || wordStart < 0 || wordStart + wordLength > sentence.size()) {
        lblSentence->clear();
        lblSentence->setVisible(false);
        return;
    }
    lblSentence->setText(sentence.left(wordStart).toHtmlEscaped() + QStringLiteral("<b>") +
                         sentence.mid(wordStart, wordLength).toHtmlEscaped() +
                         QStringLiteral("</b>") +
                         sentence.mid(wordStart + wordLength).toHtmlEscaped());
    lblSentence->setVisible(true);
}

void TfrmSpellSuggestions::SetEditor(QTextEdit* editor) {
    FEditor = editor;
}

void TfrmSpellSuggestions::SetPosition(const QPoint& topLeft) {
    move(topLeft);
    // Keeps showEvent from centring the dialog over the position given.
    FPositioned = true;
}

int TfrmSpellSuggestions::ChosenDictionary() const {
    // The last two entries are not dictionaries. With 3 names (count 5), indices 0..2 are
    // returned, and 3, 4 and -1 all give -1.
    return cbLanguages->currentIndex() < cbLanguages->count() - 2 ? cbLanguages->currentIndex()
                                                                  : -1;
}

void TfrmSpellSuggestions::reject() {
    // Makes Escape and the close button report saCancel, not QDialog::Rejected.
    done(saCancel);
}

void TfrmSpellSuggestions::showEvent(QShowEvent* event) {
    if (!FPositioned) {
        if (const QScreen* s = screen()) {
            // frameGeometry includes the window frame, so the whole window is centred, not just
            // its client area.
            QRect frame = frameGeometry();
            frame.moveCenter(s->geometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
    // The QPointer is null once the editor is gone. When it is alive, this step places the dialog
    // after the centring or SetPosition.
    if (FEditor)
        MoveDialogOffSelection(*this, *FEditor);
    FormShow();
}

void TfrmSpellSuggestions::FormShow() {
    if (lbSuggestions->count() > 0) {
        // The likely correction is one Enter away; typing replaces it.
        lbSuggestions->setCurrentRow(0);
        // Row 0 is made current before the list has focus, so the currentItemChanged handler
        // copies nothing; the text is set here instead.
        edWrongWord->setText(lbSuggestions->item(0)->text());
    } else {
        edWrongWord->setText(WrongWord);
    }
    edWrongWord->selectAll();
    edWrongWord->setFocus();
    // Called directly because setText with unchanged text emits no textChanged, and the buttons
    // must still be set for this run.
    edWrongWordChange();
    // Remembers the selection so that picking the empty entry can restore it.
    LastLanguageIndex = cbLanguages->currentIndex();
}

void TfrmSpellSuggestions::edWrongWordChange() {
    // Leaving or adding the word is offered while the box holds the word or
    // one of the dialog's own suggestions; a correction the writer typed
    // turns them off, so that it is not taken for the word they act on.
    const QString text = edWrongWord->text();
    // For example, with WrongWord "teh" and suggestions "the" and "ten": "the" keeps the three
    // buttons enabled, and a typed "thee" disables them. The change buttons stay enabled either
    // way.
    const bool unchanged = text == WrongWord || FSuggestions.contains(text);
    btnAddToDictionary->setEnabled(unchanged);
    btnOmitOnce->setEnabled(unchanged);
    btnOmitAll->setEnabled(unchanged);
}

bool TfrmSpellSuggestions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbSuggestions && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Copies the current item first, because arriving by Tab did not copy it.
            lbSuggestionsClick(lbSuggestions->currentItem());
            done(saChange);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSpellSuggestions::lbSuggestionsClick(QListWidgetItem* item) {
    // A null item (an empty list) leaves the box as it is.
    if (item)
        edWrongWord->setText(item->text());
}

void TfrmSpellSuggestions::cbLanguagesChange(int index) {
    const int count = cbLanguages->count();
    if (index >= 0 && index < count - 2) {
        done(saDictionarySwitched);
    } else if (index == count - 1) {
        // Without OpenPage nothing happens. A false result shows the address so the writer can
        // open it by hand.
        if (OpenPage && !OpenPage(MoreDictionariesPage))
            ShowError(tr("No program could open the page about more dictionaries. Its "
                         "address is:\n%1")
                          .arg(MoreDictionariesPage));
    } else {
        // Only the empty entry, at count - 2, is left here: it puts back the previous selection.
        cbLanguages->setCurrentIndex(LastLanguageIndex);
    }
}
