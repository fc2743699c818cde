#pragma once

// Spelling as you type: paragraphs are checked on a thread of their own with
// one dictionary, loaded once and kept. The main thread hands in snapshots of
// paragraphs (a key, a token that tells which text it was, and the text) and
// gets back the misspelled words of each, queued to it; whoever asked decides
// whether the paragraph is still the same. It knows no widget: the shell
// wires it to the editor.

#include "aids/SpellCheck.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TSpeller;

// One paragraph to check.
struct TLiveSpellRequest {
    quint64 Key = 0;   // whose paragraph, for the asker
    quint64 Token = 0; // which text of it, for the asker
    QString Text;      // the paragraph, without its end
};

// A misspelled word: [Start, Start + Length) in the paragraph.
struct TLiveSpellRange {
    int Start = 0;
    int Length = 0;
    bool operator==(const TLiveSpellRange&) const = default;
};

struct TLiveSpellResult {
    quint64 Key = 0;
    quint64 Token = 0;
    QList<TLiveSpellRange> Misspelled;
};

// The misspelled words of a paragraph: the words SpellWords says to check
// that correct() does not accept.
QList<TLiveSpellRange> MisspelledRanges(QStringView paragraph, const TSpellWordRules& rules,
                                        const std::function<bool(QStringView)>& correct);

class TLiveSpelling : public QObject {
    Q_OBJECT

public:
    explicit TLiveSpelling(QObject* parent = nullptr);
    // Stops the thread; results not yet delivered are dropped.
    ~TLiveSpelling() override;

    // Loads the dictionary on the checking thread; requests wait for it. The
    // user's words (userDictionaryPath) and the ignored words are accepted
    // too. OnProblem tells, on the main thread, when it cannot be loaded:
    // checking then stays off until the next Open.
    void Open(const QString& affPath, const QString& dicPath, const QString& userDictionaryPath,
              const QStringList& ignoredWords, const TSpellWordRules& rules);
    // No dictionary: nothing is checked; pending requests are dropped.
    void Close();
    // Whether a dictionary is loaded (or loading) and not failed.
    bool IsOpen() const;

    // Queues paragraphs. Urgent ones (in view, just edited) go before the
    // background ones; a newer request for a key replaces an older one.
    void Check(const QList<TLiveSpellRequest>& requests, bool urgent);
    // Drops every request not yet checked.
    void ClearRequests();
    // Characters of background requests not yet checked, for whoever feeds
    // the background in slices.
    qint64 BackgroundBacklog() const;

    // The word is accepted from now on (added to the user's dictionary, or
    // ignored for the session).
    void Accept(const QString& word);
    // The rules changed: later checks follow them.
    void SetRules(const TSpellWordRules& rules);

    // The suggestions for a word, at most max, from the kept dictionary
    // (waits for it to load); empty without one.
    QStringList Suggest(const QString& word, int max);

    // The kept speller when it is the one of these files (waits for it to
    // load), for the F7 run: checking as you type waits until the last copy
    // is gone. Null when another dictionary (or none) is kept.
    std::shared_ptr<TSpeller> Lend(const QString& affPath, const QString& dicPath);

    // Results, on the main thread, in batches.
    std::function<void(const QList<TLiveSpellResult>&)> OnResults;
    // The dictionary could not be loaded (message names the file), on the main thread.
    std::function<void(const QString& message)> OnProblem;

    // Tests: true once nothing is queued or being checked.
    bool Idle() const;

private:
    struct TPrivate;
    std::shared_ptr<TPrivate> d;
};
