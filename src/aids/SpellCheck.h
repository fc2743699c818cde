#pragma once

// The spell check: the word rules, the "Change all" replacement and one whole
// run through a document. The run reaches the editor and the writer through
// TSpellCheckHost, so it knows no widget.

#include "aids/SpellDictionaries.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>

class TSpeller;

// --- Words ------------------------------------------------------------------
// Word characters are Unicode letters, digits and combining marks; an
// apostrophe (' or U+2019) between two letters belongs to the word, so that
// contractions are checked whole. Positions are UTF-16 positions, as in the
// editor; a character outside the basic plane counts by its code point.
bool IsWordCharacterAt(QStringView text, qsizetype i);
// The first word at or after `from`: its start and end (exclusive). False
// when no word is left.
bool FindNextWord(QStringView text, qsizetype from, qsizetype& start, qsizetype& end);
// True when the word holds a decimal digit (such words are never reported).
bool HasDigit(QStringView word);
// True when the word has two upper-case letters or more and no lower-case one
// ("NASA", "DON'T"); letters without case do not count.
bool IsInCapitals(QStringView word);

// Which words the spell check leaves alone beyond its dictionaries.
struct TSpellWordRules {
    bool IgnoreCapitals = true; // the setting "Ignore words in CAPITALS"
};
// One word of a paragraph: [Start, End) in the paragraph's text. Check is
// false for a word that is counted but never looked up: one with a digit, one
// inside a web or e-mail address, one in CAPITALS when the rules say so.
struct TSpellWord {
    qsizetype Start = 0;
    qsizetype End = 0;
    bool Check = true;
    bool operator==(const TSpellWord&) const = default;
};
// The words of one paragraph (text without its paragraph end), in order. The
// F7 walk and the checking as you type both take their words from here.
QList<TSpellWord> SpellWords(QStringView paragraph, const TSpellWordRules& rules);

// The sentence around [start, end) within its paragraph: from the end of the
// sentence before (".", "!" or "?" and a space) to the end of its own, at most
// about 120 characters on either side of the word. sentenceStart tells where
// the sentence begins in text.
QString SentenceAround(QStringView text, qsizetype start, qsizetype end, qsizetype& sentenceStart);

// The editor's text with CR LF (and a lone LF) as one CR, so that an index in
// it is a caret position.
QString SpellCheckText(const QString& editorText);

// The starts of every occurrence of word in text that stands as a whole word
// (no word character right before or after it), left to right; an occurrence
// never overlaps the one before. Exact matches only, unless told otherwise.
QList<int> FindWholeWords(QStringView text, QStringView word,
                          Qt::CaseSensitivity cs = Qt::CaseSensitive);

// newWord in the letter case of an occurrence of the word the writer changed:
// the occurrence as shown gets newWord as typed; one in CAPITALS gets it in
// capitals; any other takes the case of its first letter (Teh -> The, teh ->
// the, TEH -> THE).
QString MatchCase(QStringView occurrence, QStringView shownWord, const QString& newWord);

// One replacement of "Change all": Length positions at Start become Text.
struct TWordReplacement {
    int Start = 0;
    int Length = 0;
    QString Text;
    bool operator==(const TWordReplacement&) const = default;
};
// "Change all": every whole-word occurrence of word in any letter case, each
// with newWord in its case, left to right; none inside a web or e-mail address.
QList<TWordReplacement> ChangeAllReplacements(QStringView text, QStringView word,
                                              const QString& newWord);
struct TReplaceResult {
    QString Text;
    int Count = 0;
};
// The text after "Change all"; newWord is never searched again.
TReplaceResult ReplaceWholeWords(const QString& text, const QString& word, const QString& newWord);

// --- The run -----------------------------------------------------------------
// The results of the suggestions dialog.
enum TSpellAction {
    saCancel = 2,
    saChange = 100,
    saChangeAll = 101,
    saOmitOnce = 102,
    saOmitAll = 103,
    saAddToDictionary = 104,
    saDictionarySwitched = 105,
};

struct TSpellQuestion {
    QString Word;
    // The sentence the word stands in, and where the word is in it.
    QString Sentence;
    int WordInSentence = 0;
    QStringList Suggestions;
    QStringList Dictionaries; // shown names, in list order
    int CurrentDictionary = -1;
};

struct TSpellAnswer {
    int Action = saCancel;
    QString NewText;     // Change and Change all: the replacement
    int Dictionary = -1; // saDictionarySwitched: index in TSpellQuestion::Dictionaries
};

// What the run needs from the editor and the writer.
class TSpellCheckHost {
public:
    virtual ~TSpellCheckHost() = default;
    // The editor's whole text (paragraph ends as CR LF).
    virtual QString ReadText() = 0;
    // Selects (and shows) length positions from start.
    virtual void Select(int start, int length) = 0;
    // Replaces the selection, as one undoable step.
    virtual void ReplaceSelection(const QString& text) = 0;
    // Makes the replacements (ascending, not overlapping), all as one
    // undoable step.
    virtual void ReplaceAll(const QList<TWordReplacement>& replacements) = 0;
    // The suggestions dialog for a misspelled word.
    virtual TSpellAnswer Ask(const TSpellQuestion& question) = 0;
    // The dictionary the writer chose; it becomes the configured one.
    virtual void DictionaryChanged(const QString& name) = 0;
    // The current dictionary cannot be used (problem says why): the writer may
    // choose another of shownNames. The index chosen, or -1 to stop.
    virtual int ChooseDictionary(const QString& problem, const QStringList& shownNames) = 0;
    virtual void ShowError(const QString& message) = 0;
};

struct TSpellCheckOutcome {
    bool Started = false;   // a speller was made and the scan ran
    bool Completed = false; // the scan went past the end of the text (not cancelled)
    int WordsChecked = 0;
    int WordsChanged = 0;
};

struct TSpellCheckSetup {
    QList<TDictionary> Dictionaries; // the installed ones (FindDictionaries)
    QString Dictionary;              // the configured one (SpellDictionary)
    QString UserDictionaryPath;
    TSpellWordRules Rules;
    // A speller already loaded for a dictionary, lent for the run (null when
    // none is kept for it): the run then does not load the dictionary again.
    std::function<std::shared_ptr<TSpeller>(const TDictionary&)> KeptSpeller;
};

// One whole run. ignoredWords ("Omit all") is read and extended; it lasts as
// long as its owner. The user dictionary is read first (a file that exists but
// cannot be read ends the run before anything changes) and written at the end,
// also after Cancel, when words were added to it.
TSpellCheckOutcome RunSpellCheck(TSpellCheckHost& host, const TSpellCheckSetup& setup,
                                 QStringList& ignoredWords);
