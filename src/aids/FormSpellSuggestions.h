#pragma once

// The suggestions dialog of the spell check: the misspelled word and the
// writer's correction, the suggestions, what to do with the word, and the
// dictionary list. Its result codes are the TSpellAction values.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextEdit;

class TfrmSpellSuggestions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSpellSuggestions(QWidget* parent = nullptr);

    // The dictionary list: the shown names, an empty entry and "More
    // dictionaries..."; current is selected (-1: none) without counting as a
    // choice of the writer.
    void SetDictionaries(const QStringList& names, int current);
    // The first suggestion, when there is one, is in the word box when the
    // dialog opens: Enter takes it.
    void SetSuggestions(const QStringList& suggestions);
    // The sentence the word stands in; the word is shown in bold.
    void SetSentence(const QString& sentence, int wordStart, int wordLength);
    // The editor whose selection (the word) the dialog is not to cover.
    void SetEditor(QTextEdit* editor);
    // With a position the dialog opens there, else in the centre of the screen.
    void SetPosition(const QPoint& topLeft);

    // The index in the list of the dictionary chosen (after result 105).
    int ChosenDictionary() const;

    // Escape and the window's close button end the run, as Cancel does.
    void reject() override;

    QString WrongWord;
    int LastLanguageIndex = -1;
    // The page about more dictionaries, and what opens it (false when no
    // program could); the dialog stays open either way.
    QString MoreDictionariesPage;
    std::function<bool(const QString& address)> OpenPage;

    QLineEdit* edWrongWord;
    QListWidget* lbSuggestions;
    QPushButton* bch;
    QPushButton* btnChangeAll;
    QPushButton* btnOmitOnce;
    QPushButton* btnOmitAll;
    QPushButton* btnAddToDictionary;
    QPushButton* btnCancel;
    QComboBox* cbLanguages;
    QLabel* lblSentence;
    QLabel* lblSuggestions;
    QLabel* lblDictionary;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void edWrongWordChange();
    void lbSuggestionsClick(QListWidgetItem* item);
    void cbLanguagesChange(int index);

    bool FPositioned = false;
    QStringList FSuggestions;
    QPointer<QTextEdit> FEditor;
};
