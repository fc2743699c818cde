#include "aids/SpellCheck.h"

#include "aids/HunSpell.h"
#include "base/Errors.h"

#include <QCoreApplication>
#include <QSet>
#include <memory>

namespace {

QString Translate(const char* text) {
    return QCoreApplication::translate("SpellCheck", text);
}

// The code point at i (a lone surrogate stands for itself) and its length.
char32_t CodePointAt(QStringView text, qsizetype i, int* length = nullptr) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        if (length)
            *length = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    if (length)
        *length = 1;
    return c.unicode();
}

// The code point that ends just before i.
char32_t CodePointBefore(QStringView text, qsizetype i) {
    const QChar c = text[i - 1];
    if (c.isLowSurrogate() && i >= 2 && text[i - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[i - 2], c);
    return c.unicode();
}

bool IsWordCodePoint(char32_t c) {
    if (c < 0x80) // the common case, without a table lookup
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    return QChar::isLetter(c) || QChar::isDigit(c) || QChar::isMark(c);
}

bool IsApostrophe(char32_t c) {
    return c == u'\'' || c == 0x2019;
}

bool IsLetterOrMark(char32_t c) {
    return QChar::isLetter(c) || QChar::isMark(c);
}

QSet<QString> FoldedSet(const QStringList& words) {
    QSet<QString> set;
    set.reserve(words.size());
    for (const QString& w : words)
        set.insert(w.toCaseFolded());
    return set;
}

} // namespace

bool IsWordCharacterAt(QStringView text, qsizetype i) {
    if (i < 0 || i >= text.size())
        return false;
    const char16_t u = text[i].unicode();
    if (u < 0x80 && u != u'\'') // the common case, without a table lookup
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
    const char32_t c = CodePointAt(text, i);
    if (IsWordCodePoint(c))
        return true;
    // The second half of a character outside the basic plane.
    if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
        return IsWordCodePoint(QChar::surrogateToUcs4(text[i - 1], text[i]));
    return IsApostrophe(c) && i > 0 && i + 1 < text.size() &&
           IsLetterOrMark(CodePointBefore(text, i)) && QChar::isLetter(CodePointAt(text, i + 1));
}

bool FindNextWord(QStringView text, qsizetype from, qsizetype& start, qsizetype& end) {
    qsizetype i = std::max<qsizetype>(from, 0);
    // A word begins with a letter, digit or mark, never with an apostrophe.
    int length = 1;
    while (i < text.size() && !IsWordCodePoint(CodePointAt(text, i, &length)))
        i += length;
    if (i >= text.size())
        return false;
    start = i;
    while (i < text.size() && IsWordCharacterAt(text, i)) {
        CodePointAt(text, i, &length);
        i += length;
    }
    end = i;
    return true;
}

bool HasDigit(QStringView word) {
    for (qsizetype i = 0; i < word.size();) {
        const char16_t u = word[i].unicode();
        if (u < 0x80) {
            if (u >= u'0' && u <= u'9')
                return true;
            ++i;
            continue;
        }
        int length = 1;
        if (QChar::isDigit(CodePointAt(word, i, &length)))
            return true;
        i += length;
    }
    return false;
}

QString SpellCheckText(const QString& editorText) {
    QString text = editorText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    text.replace(u'\n', u'\r');
    return text;
}

QList<int> FindWholeWords(QStringView text, QStringView word) {
    QList<int> starts;
    if (word.isEmpty())
        return starts;
    for (qsizetype i = text.indexOf(word); i >= 0;) {
        const qsizetype after = i + word.size();
        if (!IsWordCharacterAt(text, i - 1) && !IsWordCharacterAt(text, after)) {
            starts << int(i);
            i = text.indexOf(word, after);
        } else {
            i = text.indexOf(word, i + 1);
        }
    }
    return starts;
}

TReplaceResult ReplaceWholeWords(const QString& text, const QString& word, const QString& newWord) {
    const QList<int> starts = FindWholeWords(text, word);
    TReplaceResult result;
    result.Count = int(starts.size());
    result.Text.reserve(text.size() + starts.size() * (newWord.size() - word.size()));
    qsizetype copied = 0;
    for (int start : starts) {
        result.Text += QStringView(text).mid(copied, start - copied);
        result.Text += newWord;
        copied = start + word.size();
    }
    result.Text += QStringView(text).mid(copied);
    return result;
}

namespace {

// One run: the state the scan carries from word to word.
class TSpellCheckRun {
public:
    TSpellCheckRun(TSpellCheckHost& host, const TSpellCheckSetup& setup, QStringList& ignored)
        : Host(host), Setup(setup), Ignored(ignored), IgnoredSet(FoldedSet(ignored)) {}

    TSpellCheckOutcome Run() {
        TSpellCheckOutcome outcome;
        try {
            UserWords = ReadUserDictionary(Setup.UserDictionaryPath);
        } catch (const EDralError& e) {
            // Going on would write the file over words that could not be read.
            Host.ShowError(e.Message());
            return outcome;
        }
        UserSet = FoldedSet(UserWords);
        Name = UsableDictionaryName(Setup.Dictionary);
        if (!OpenSpeller())
            return outcome;
        for (const QString& word : UserWords)
            Speller->Add(word);
        outcome.Started = true;

        Text = SpellCheckText(Host.ReadText());
        outcome.Completed = Scan();
        outcome.WordsChecked = WordsChecked;
        outcome.WordsChanged = WordsChanged;

        if (UserWordsAdded) {
            try {
                WriteUserDictionary(Setup.UserDictionaryPath, UserWords);
            } catch (const EDralError& e) {
                Host.ShowError(e.Message());
            }
        }
        return outcome;
    }

private:
    QStringList ShownNames(const QList<int>& indexes) const {
        QStringList names;
        for (int i : indexes)
            names << Setup.Dictionaries[i].DisplayName;
        return names;
    }

    // Makes the speller of the dictionary Name. When its files cannot be used
    // the writer is told why and may choose another one.
    bool OpenSpeller() {
        QSet<int> failed;
        for (;;) {
            const int index = IndexOfDictionary(Setup.Dictionaries, Name);
            QString problem;
            if (index < 0) {
                problem = Translate("The spelling dictionary \"%1\" is not installed: no "
                                    "dictionary folder holds the file \"%1.aff\".")
                              .arg(Name);
            } else {
                try {
                    Speller = std::make_unique<TSpeller>(Setup.Dictionaries[index].AffPath,
                                                         Setup.Dictionaries[index].DicPath);
                    Name = Setup.Dictionaries[index].Name;
                    return true;
                } catch (const EDralError& e) {
                    problem = e.Message();
                    failed.insert(index);
                }
            }
            QList<int> offered;
            for (int i = 0; i < int(Setup.Dictionaries.size()); ++i)
                if (!failed.contains(i))
                    offered << i;
            if (offered.isEmpty()) {
                Host.ShowError(problem);
                return false;
            }
            const int choice = Host.ChooseDictionary(problem, ShownNames(offered));
            if (choice < 0 || choice >= offered.size())
                return false;
            Name = Setup.Dictionaries[offered[choice]].Name;
            Host.DictionaryChanged(Name);
        }
    }

    bool Accepted(QStringView word) const {
        if (!IgnoredSet.isEmpty() || !UserSet.isEmpty()) {
            const QString folded = word.toString().toCaseFolded();
            if (IgnoredSet.contains(folded) || UserSet.contains(folded))
                return true;
        }
        return HasDigit(word) || Speller->Spell(word);
    }

    // True when the scan went past the end of the text, false after Cancel.
    bool Scan() {
        qsizetype position = 0;
        qsizetype start = 0;
        qsizetype end = 0;
        while (position < Text.size()) {
            if (!FindNextWord(Text, position, start, end))
                break;
            ++WordsChecked;
            const QStringView word = QStringView(Text).mid(start, end - start);
            if (!Accepted(word)) {
                bool again = false;
                if (!AskAbout(word.toString(), start, end, again))
                    return false;
                if (again) {
                    position = start;
                    continue;
                }
            }
            // The character after the word is never a word character.
            position = end + 1;
        }
        return true;
    }

    // The dialog step for the word at [start, end). False after Cancel; again
    // is set when the same word is to be examined once more.
    bool AskAbout(const QString& word, qsizetype start, qsizetype& end, bool& again) {
        Host.Select(int(start), int(end - start));
        TSpellQuestion question;
        question.Word = word;
        question.Suggestions = Speller->Suggest(word);
        for (const TDictionary& d : Setup.Dictionaries)
            question.Dictionaries << d.DisplayName;
        question.CurrentDictionary = IndexOfDictionary(Setup.Dictionaries, Name);
        const TSpellAnswer answer = Host.Ask(question);

        switch (answer.Action) {
        case saCancel:
            return false;
        case saChange: {
            const qsizetype before = Text.size();
            Host.ReplaceSelection(answer.NewText);
            Text = SpellCheckText(Host.ReadText());
            end += Text.size() - before;
            ++WordsChanged;
            break;
        }
        case saChangeAll: {
            const QList<int> starts = FindWholeWords(Text, word);
            const qsizetype newLength = SpellCheckText(answer.NewText).size();
            qsizetype before = 0; // replacements up to and with the current word
            for (int s : starts)
                if (s <= start)
                    ++before;
            Host.ReplaceAll(starts, int(word.size()), answer.NewText);
            Text = SpellCheckText(Host.ReadText());
            const qsizetype newStart =
                before > 0 ? start + (before - 1) * (newLength - word.size()) : start;
            end += before * (newLength - word.size());
            Host.Select(int(newStart), int(end - newStart));
            WordsChanged += int(starts.size());
            break;
        }
        case saOmitAll:
            Ignored << word;
            IgnoredSet.insert(word.toCaseFolded());
            break;
        case saAddToDictionary:
            // Saved at the end of the run; the speller is not told in this run.
            UserWords << word;
            UserSet.insert(word.toCaseFolded());
            UserWordsAdded = true;
            break;
        case saDictionarySwitched:
            SwitchDictionary(answer.Dictionary);
            again = true;
            break;
        default: // saOmitOnce and anything else: the word stays as it is
            break;
        }
        return true;
    }

    void SwitchDictionary(int index) {
        if (index < 0 || index >= Setup.Dictionaries.size())
            return;
        const TDictionary& d = Setup.Dictionaries[index];
        try {
            auto speller = std::make_unique<TSpeller>(d.AffPath, d.DicPath);
            Speller = std::move(speller);
        } catch (const EDralError& e) {
            // The dictionary in use stays; the word is shown again.
            Host.ShowError(e.Message());
            return;
        }
        Name = d.Name;
        Host.DictionaryChanged(Name);
    }

    TSpellCheckHost& Host;
    const TSpellCheckSetup& Setup;
    QStringList& Ignored;
    QSet<QString> IgnoredSet;
    QStringList UserWords;
    QSet<QString> UserSet;
    bool UserWordsAdded = false;
    QString Name;
    std::unique_ptr<TSpeller> Speller;
    QString Text;
    int WordsChecked = 0;
    int WordsChanged = 0;
};

} // namespace

TSpellCheckOutcome RunSpellCheck(TSpellCheckHost& host, const TSpellCheckSetup& setup,
                                 QStringList& ignoredWords) {
    return TSpellCheckRun(host, setup, ignoredWords).Run();
}
