#include "aids/SpellCheck.h"

#include "aids/HunSpell.h"
#include "base/Errors.h"

#include <QCoreApplication>
#include <QSet>
#include <algorithm>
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

bool IsInCapitals(QStringView word) {
    int upper = 0;
    for (qsizetype i = 0; i < word.size();) {
        int length = 1;
        const char32_t c = CodePointAt(word, i, &length);
        i += length;
        if (QChar::isLower(c))
            return false;
        if (QChar::isUpper(c) || QChar::isTitleCase(c))
            ++upper;
    }
    return upper >= 2;
}

namespace {

struct TSpan {
    qsizetype Start;
    qsizetype End;
};

bool IsSpaceAt(QStringView text, qsizetype i) {
    return text[i].isSpace();
}

qsizetype TokenStart(QStringView text, qsizetype i) {
    while (i > 0 && !IsSpaceAt(text, i - 1))
        --i;
    return i;
}

qsizetype TokenEnd(QStringView text, qsizetype i) {
    while (i < text.size() && !IsSpaceAt(text, i))
        ++i;
    return i;
}

bool IsSchemeCharacter(QChar c) {
    return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.');
}

// The stretches of a paragraph that are web or e-mail addresses: from the
// address's start to the end of its run of non-spaces (trailing punctuation
// holds no word, so it may come along).
QList<TSpan> AddressSpans(QStringView text) {
    // Each loop goes on after the end of the span it found, so that a long
    // run of non-spaces is walked once, not once per mark in it.
    QList<TSpan> spans;
    // "scheme://...": the scheme is ASCII and begins with a letter.
    for (qsizetype p = text.indexOf(u"://"); p >= 0; p = text.indexOf(u"://", p + 3)) {
        qsizetype s = p;
        while (s > 0 && IsSchemeCharacter(text[s - 1]))
            --s;
        while (s < p && !(text[s].unicode() < 0x80 && text[s].isLetter()))
            ++s;
        if (s < p) {
            spans.append({s, TokenEnd(text, p)});
            p = std::max(p, spans.last().End - 3);
        }
    }
    // "www.example.org", not "awww.".
    for (qsizetype p = text.indexOf(u"www.", 0, Qt::CaseInsensitive); p >= 0;
         p = text.indexOf(u"www.", p + 4, Qt::CaseInsensitive)) {
        if (!IsWordCharacterAt(text, p - 1) && IsWordCharacterAt(text, p + 4)) {
            spans.append({p, TokenEnd(text, p)});
            p = std::max(p, spans.last().End - 4);
        }
    }
    // "name@example.org": word characters on both sides of the "@" and a dot
    // followed by a word character after it. The whole run of non-spaces goes.
    for (qsizetype p = text.indexOf(u'@'); p >= 0; p = text.indexOf(u'@', p + 1)) {
        if (!IsWordCharacterAt(text, p - 1) || !IsWordCharacterAt(text, p + 1))
            continue;
        const qsizetype end = TokenEnd(text, p);
        for (qsizetype dot = p + 2; dot < end; ++dot) {
            if (text[dot] == u'.' && IsWordCharacterAt(text, dot + 1)) {
                spans.append({TokenStart(text, p), end});
                break;
            }
        }
        // A later "@" of this run finds no dot that this one did not.
        p = end;
    }
    std::sort(spans.begin(), spans.end(),
              [](const TSpan& a, const TSpan& b) { return a.Start < b.Start; });
    return spans;
}

bool MayHoldAddress(QStringView text) {
    return text.contains(u'@') || text.contains(u"://") ||
           text.contains(u"www.", Qt::CaseInsensitive);
}

} // namespace

QList<TSpellWord> SpellWords(QStringView paragraph, const TSpellWordRules& rules) {
    const QList<TSpan> spans = MayHoldAddress(paragraph) ? AddressSpans(paragraph) : QList<TSpan>();
    QList<TSpellWord> words;
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype span = 0; // the first address that may still hold a word
    for (qsizetype from = 0; FindNextWord(paragraph, from, start, end); from = end) {
        TSpellWord word{start, end, true};
        const QStringView text = paragraph.mid(start, end - start);
        while (span < spans.size() && spans[span].End <= start)
            ++span;
        bool inAddress = false;
        for (qsizetype i = span; i < spans.size() && spans[i].Start <= start; ++i)
            if (start < spans[i].End)
                inAddress = true;
        if (inAddress || HasDigit(text) || (rules.IgnoreCapitals && IsInCapitals(text)))
            word.Check = false;
        words << word;
    }
    return words;
}

QString SpellCheckText(const QString& editorText) {
    QString text = editorText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    text.replace(u'\n', u'\r');
    return text;
}

QList<int> FindWholeWords(QStringView text, QStringView word, Qt::CaseSensitivity cs) {
    QList<int> starts;
    if (word.isEmpty())
        return starts;
    // A match in any case has the word's length: case folding here maps one
    // UTF-16 unit to one.
    for (qsizetype i = text.indexOf(word, 0, cs); i >= 0;) {
        const qsizetype after = i + word.size();
        if (!IsWordCharacterAt(text, i - 1) && !IsWordCharacterAt(text, after)) {
            starts << int(i);
            i = text.indexOf(word, after, cs);
        } else {
            i = text.indexOf(word, i + 1, cs);
        }
    }
    return starts;
}

namespace {

// The first cased letter: its index, or -1.
qsizetype FirstCasedLetter(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isLower() || c.isUpper() || c.isTitleCase())
            return i;
    }
    return -1;
}

} // namespace

QString MatchCase(QStringView occurrence, QStringView shownWord, const QString& newWord) {
    if (occurrence == shownWord)
        return newWord;
    if (IsInCapitals(occurrence))
        return newWord.toUpper();
    const qsizetype from = FirstCasedLetter(occurrence);
    const qsizetype to = FirstCasedLetter(newWord);
    if (from < 0 || to < 0)
        return newWord;
    QString result = newWord;
    const QString letter = result.mid(to, 1);
    result.replace(to, 1, occurrence[from].isLower() ? letter.toLower() : letter.toUpper());
    return result;
}

QList<TWordReplacement> ChangeAllReplacements(QStringView text, QStringView word,
                                              const QString& newWord) {
    // Addresses are never checked, so nothing in them is changed either.
    const QList<TSpan> addresses = MayHoldAddress(text) ? AddressSpans(text) : QList<TSpan>();
    qsizetype next = 0; // the first address that may still hold an occurrence
    QList<TWordReplacement> replacements;
    for (int start : FindWholeWords(text, word, Qt::CaseInsensitive)) {
        while (next < addresses.size() && addresses[next].End <= start)
            ++next;
        bool inAddress = false;
        for (qsizetype i = next; i < addresses.size() && addresses[i].Start <= start; ++i)
            inAddress = inAddress || start < addresses[i].End;
        if (!inAddress)
            replacements.append(
                {start, int(word.size()), MatchCase(text.mid(start, word.size()), word, newWord)});
    }
    return replacements;
}

TReplaceResult ReplaceWholeWords(const QString& text, const QString& word, const QString& newWord) {
    const QList<TWordReplacement> replacements = ChangeAllReplacements(text, word, newWord);
    TReplaceResult result;
    result.Count = int(replacements.size());
    result.Text.reserve(text.size() + replacements.size() * (newWord.size() - word.size()));
    qsizetype copied = 0;
    for (const TWordReplacement& r : replacements) {
        result.Text += QStringView(text).mid(copied, r.Start - copied);
        result.Text += r.Text;
        copied = r.Start + r.Length;
    }
    result.Text += QStringView(text).mid(copied);
    return result;
}

namespace {

bool IsParagraphEnd(QChar c) {
    return c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator;
}

bool IsSentenceEnd(QChar c) {
    return c == u'.' || c == u'!' || c == u'?' || c == u'\u2026';
}

} // namespace

QString SentenceAround(QStringView text, qsizetype start, qsizetype end, qsizetype& sentenceStart) {
    constexpr qsizetype reach = 120;
    start = std::clamp<qsizetype>(start, 0, text.size());
    end = std::clamp<qsizetype>(end, start, text.size());
    // Back to the end of the sentence before, the paragraph's start or the reach.
    qsizetype from = start;
    while (from > 0 && !IsParagraphEnd(text[from - 1]) && start - from < reach &&
           !(from >= 2 && text[from - 1].isSpace() && IsSentenceEnd(text[from - 2])))
        --from;
    if (start - from >= reach) // cut: at a space, so that no word is cut in two
        while (from < start && !text[from].isSpace())
            ++from;
    while (from < start && text[from].isSpace())
        ++from;
    // On to the end of this sentence, the paragraph's end or the reach.
    qsizetype to = end;
    while (to < text.size() && !IsParagraphEnd(text[to]) && to - end < reach &&
           !(to > end && IsSentenceEnd(text[to - 1]) && text[to].isSpace()))
        ++to;
    if (to - end >= reach)
        while (to > end && !text[to - 1].isSpace())
            --to;
    while (to > end && text[to - 1].isSpace())
        --to;
    sentenceStart = from;
    return text.mid(from, to - from).toString();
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

        TakeText();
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
            names << Setup.Dictionaries[i].Title;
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
                if (Setup.KeptSpeller) {
                    if (std::shared_ptr<TSpeller> kept =
                            Setup.KeptSpeller(Setup.Dictionaries[index])) {
                        Speller = std::move(kept);
                        Name = Setup.Dictionaries[index].Name;
                        return true;
                    }
                }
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

    // The words of the paragraph that holds position, taken again whenever
    // the text has changed.
    const QList<TSpellWord>& WordsAt(qsizetype position, qsizetype& paragraphStart) {
        if (!WordsValid || position < ParagraphStart || position > ParagraphEnd) {
            ParagraphStart = position;
            while (ParagraphStart > 0 && Text[ParagraphStart - 1] != u'\r')
                --ParagraphStart;
            ParagraphEnd = Text.indexOf(u'\r', position);
            if (ParagraphEnd < 0)
                ParagraphEnd = Text.size();
            Words = SpellWords(QStringView(Text).mid(ParagraphStart, ParagraphEnd - ParagraphStart),
                               Setup.Rules);
            WordsValid = true;
        }
        paragraphStart = ParagraphStart;
        return Words;
    }

    void TakeText() {
        Text = SpellCheckText(Host.ReadText());
        WordsValid = false;
    }

    // True when the scan went past the end of the text, false after Cancel.
    bool Scan() {
        qsizetype position = 0;
        while (position < Text.size()) {
            qsizetype paragraph = 0;
            const QList<TSpellWord>& words = WordsAt(position, paragraph);
            // The words are in order: the first one at or after position.
            const auto next =
                std::lower_bound(words.cbegin(), words.cend(), position - paragraph,
                                 [](const TSpellWord& w, qsizetype at) { return w.Start < at; });
            if (next == words.cend()) {
                position = ParagraphEnd + 1;
                continue;
            }
            const qsizetype start = paragraph + next->Start;
            qsizetype end = paragraph + next->End;
            ++WordsChecked;
            const QStringView word = QStringView(Text).mid(start, end - start);
            if (next->Check && !Accepted(word)) {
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
        qsizetype sentenceStart = 0;
        question.Sentence = SentenceAround(Text, start, end, sentenceStart);
        question.WordInSentence = int(start - sentenceStart);
        question.Suggestions = Speller->Suggest(word);
        for (const TDictionary& d : Setup.Dictionaries)
            question.Dictionaries << d.Title;
        question.CurrentDictionary = IndexOfDictionary(Setup.Dictionaries, Name);
        TSpellAnswer answer = Host.Ask(question);
        // Changing the word into itself changes nothing: it is left, as with
        // "Omit once", and not counted.
        if ((answer.Action == saChange || answer.Action == saChangeAll) && answer.NewText == word)
            answer.Action = saOmitOnce;

        switch (answer.Action) {
        case saCancel:
            return false;
        case saChange: {
            const qsizetype before = Text.size();
            Host.ReplaceSelection(answer.NewText);
            TakeText();
            end += Text.size() - before;
            ++WordsChanged;
            break;
        }
        case saChangeAll: {
            const QList<TWordReplacement> replacements =
                ChangeAllReplacements(Text, word, answer.NewText);
            qsizetype shiftBefore = 0; // by the replacements before the current word
            qsizetype shiftOwn = 0;    // by the current word's own
            for (const TWordReplacement& r : replacements) {
                const qsizetype change = SpellCheckText(r.Text).size() - r.Length;
                if (r.Start < start)
                    shiftBefore += change;
                else if (r.Start == start)
                    shiftOwn = change;
            }
            Host.ReplaceAll(replacements);
            TakeText();
            const qsizetype newStart = start + shiftBefore;
            end += shiftBefore + shiftOwn;
            Host.Select(int(newStart), int(end - newStart));
            WordsChanged += int(replacements.size());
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
    // Owned, or lent by whoever keeps it (and given back at the run's end).
    std::shared_ptr<TSpeller> Speller;
    QString Text;
    // The words of the paragraph [ParagraphStart, ParagraphEnd) of Text.
    QList<TSpellWord> Words;
    qsizetype ParagraphStart = 0;
    qsizetype ParagraphEnd = 0;
    bool WordsValid = false;
    int WordsChecked = 0;
    int WordsChanged = 0;
};

} // namespace

TSpellCheckOutcome RunSpellCheck(TSpellCheckHost& host, const TSpellCheckSetup& setup,
                                 QStringList& ignoredWords) {
    return TSpellCheckRun(host, setup, ignoredWords).Run();
}
