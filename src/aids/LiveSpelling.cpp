/*
 * Checks spelling as the writer types, on one background thread. The main thread uses Open to
 * start a dictionary load, Check to queue paragraph requests (urgent or background), and Accept
 * and SetRules for updates, all under M and signalled through Wake. Run takes either a pending
 * load or a batch of requests, checks the words under SpellerM with a cache of verdicts, and posts
 * results to the owner through PostJob. Results from before a later Open or Close are dropped by
 * comparing the epoch. Suggest and Lend use the speller from the calling thread, after waiting for
 * a load to finish.
 */
#include "aids/LiveSpelling.h"

#include "aids/HunSpell.h"
#include "aids/SpellDictionaries.h"
#include "base/Errors.h"
#include "base/PostJob.h"
#include "base/ThreadPriority.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Longer runs of letters are no words: the library is not asked about them
// (it rejects them anyway), so a paragraph of 200 KB without a space costs
// no more than its scan.
constexpr qsizetype MaxWordLength = 100;
// Words remembered with their verdict; prose repeats its words.
constexpr qsizetype MaxCachedWords = 200000;

// Folding case lets IsAccepted match a word in any case.
QSet<QString> FoldedSet(const QStringList& words) {
    QSet<QString> set;
    for (const QString& w : words)
        set.insert(w.toCaseFolded());
    return set;
}

} // namespace

QList<TLiveSpellRange> MisspelledRanges(QStringView paragraph, const TSpellWordRules& rules,
                                        const std::function<bool(QStringView)>& correct) {
    // A range is recorded only for words SpellWords marks with Check that the callback rejects.
    // For "A teh cat" with "teh" rejected, the range is {2, 3}.
    QList<TLiveSpellRange> ranges;
    for (const TSpellWord& w : SpellWords(paragraph, rules))
        if (w.Check && !correct(paragraph.mid(w.Start, w.End - w.Start)))
            ranges.append({int(w.Start), int(w.End - w.Start)});
    return ranges;
}

// Two locks: M guards the queues and the flags, and SpellerM guards the speller and its state.
// Each method here takes them one after the other, never nested.
struct TLiveSpelling::TPrivate {
    struct TOpen {
        QString Aff, Dic, User;
        QStringList Ignored;
        TSpellWordRules Rules;
    };
    struct TQueued {
        TLiveSpellRequest Request;
        // Compared with Latest, so a request that a newer one for the same key has replaced is
        // skipped.
        quint64 Serial = 0;
    };

    // The queue and the state the main thread sets.
    mutable std::mutex M;
    std::condition_variable Wake;
    bool Stopping = false;
    std::optional<TOpen> PendingOpen;
    bool Open = false; // a dictionary is loaded or loading
    bool Loading = false;
    bool Busy = false; // a batch is being checked
    quint64 Epoch = 0; // bumped by Open and Close: older results are dropped
    std::deque<TQueued> Urgent;
    std::deque<TQueued> Background;
    // For example, requests for key 7 with serials 5 and then 9 leave Latest[7] = 9. Serial 5 is
    // then skipped when it is dequeued, and only serial 9 is checked.
    QHash<quint64, quint64> Latest; // key -> serial of its newest request
    quint64 Serial = 0;
    // Atomic so that BackgroundBacklog can read it without M. It counts the characters of queued
    // background text.
    std::atomic<qint64> Backlog{0};
    QSet<QString> AcceptedNew; // accepted since the thread last looked
    std::optional<TSpellWordRules> NewRules;

    // The speller and what only the checking thread touches, under SpellerM
    // (Suggest borrows the speller from the main thread).
    std::mutex SpellerM;
    std::condition_variable Loaded;
    std::unique_ptr<TSpeller> Speller;
    QString SpellerAff, SpellerDic; // its files
    QSet<QString> Accepted;         // case-folded
    TSpellWordRules Rules;
    QHash<QString, bool> Cache;

    QPointer<TLiveSpelling> Owner;
    std::thread Thread;

    void Run();
    void Load(const TOpen& open, quint64 epoch);
    // The emptiness test avoids copying and folding the word when nothing is accepted.
    bool IsAccepted(QStringView word) const {
        return !Accepted.isEmpty() && Accepted.contains(word.toString().toCaseFolded());
    }
};

// The speller is built with no lock held, so Check and Accept on the main thread are not blocked
// by a slow load. On failure the speller is null, but the files, accepted words and rules still
// replace the old ones.
void TLiveSpelling::TPrivate::Load(const TOpen& open, quint64 epoch) {
    QString problem;
    std::unique_ptr<TSpeller> speller;
    QStringList userWords;
    try {
        speller = std::make_unique<TSpeller>(open.Aff, open.Dic);
        userWords = ReadUserDictionary(open.User);
    } catch (const EDralError& e) {
        problem = e.Message();
        speller.reset();
    }
    {
        std::lock_guard speller_lock(SpellerM);
        Speller = std::move(speller);
        SpellerAff = open.Aff;
        SpellerDic = open.Dic;
        Accepted = FoldedSet(userWords) + FoldedSet(open.Ignored);
        Rules = open.Rules;
        Cache.clear();
    }
    {
        std::lock_guard lock(M);
        Loading = false;
        // Only when no Open or Close came in meanwhile; a newer load keeps its own state.
        if (!problem.isEmpty() && Epoch == epoch) {
            Open = false;
            Urgent.clear();
            Background.clear();
            Latest.clear();
            Backlog = 0;
        }
    }
    // Wakes Suggest and Lend, which wait on Loaded.
    Loaded.notify_all();
    if (!problem.isEmpty())
        PostJob(Owner.data(), [owner = Owner, problem] {
            if (owner && owner->OnProblem)
                owner->OnProblem(problem);
        });
}

void TLiveSpelling::TPrivate::Run() {
    // Loading a dictionary takes a core for a while, from the window's start.
    LowerThisThreadsPriority();
    for (;;) {
        std::optional<TOpen> open;
        QList<TQueued> batch;
        quint64 epoch = 0;
        QSet<QString> accepted;
        std::optional<TSpellWordRules> rules;
        {
            std::unique_lock lock(M);
            Busy = false;
            // Wakes for a stop, a load, new accepted words or new rules. Queued requests wake it
            // only once a dictionary is loaded and no longer loading.
            Wake.wait(lock, [this] {
                return Stopping || PendingOpen || !AcceptedNew.isEmpty() || NewRules ||
                       (Open && !Loading && (!Urgent.empty() || !Background.empty()));
            });
            if (Stopping)
                return;
            Busy = true;
            epoch = Epoch;
            // A pending load goes first, and queued requests wait behind it.
            if (PendingOpen) {
                open = std::move(PendingOpen);
                PendingOpen.reset();
            } else {
                accepted.swap(AcceptedNew);
                rules.swap(NewRules);
                // A batch of about 16 KB of text: results come back often
                // enough for the view, seldom enough to cost little.
                qint64 characters = 0;
                // Urgent requests are taken first. The extra 64 per request limits a batch of tiny
                // paragraphs too: 256 empty ones fill it.
                while (characters < 16384 && (!Urgent.empty() || !Background.empty())) {
                    const bool urgent = !Urgent.empty();
                    std::deque<TQueued>& queue = urgent ? Urgent : Background;
                    TQueued q = std::move(queue.front());
                    queue.pop_front();
                    // Every background request taken is subtracted, including ones that are
                    // skipped, since Check added all of them.
                    if (!urgent)
                        Backlog -= q.Request.Text.size();
                    const auto latest = Latest.constFind(q.Request.Key);
                    if (latest == Latest.cend() || *latest != q.Serial)
                        continue; // a newer request for the same paragraph follows
                    // Once this request is checked its key has nothing pending; a later Check adds
                    // the key again.
                    Latest.erase(latest);
                    characters += q.Request.Text.size() + 64;
                    batch.append(std::move(q));
                }
            }
        }
        if (open) {
            Load(*open, epoch);
            continue;
        }
        QList<TLiveSpellResult> results;
        {
            std::lock_guard speller_lock(SpellerM);
            // The cache is not cleared, because IsAccepted is asked before the cache.
            if (!accepted.isEmpty())
                Accepted += accepted;
            if (rules)
                Rules = *rules;
            // Without a speller, for example after a failed load, the batch is dropped with no
            // results.
            if (!Speller)
                continue;
            const auto acceptedWord = [this](QStringView word) {
                if (IsAccepted(word))
                    return true;
                if (word.size() > MaxWordLength)
                    return false;
                // The cache holds the library's verdict for words seen before.
                const QString key = word.toString();
                const auto found = Cache.constFind(key);
                if (found != Cache.cend())
                    return *found;
                const bool ok = Speller->Spell(word);
                // At the limit the whole cache is cleared rather than trimmed.
                if (Cache.size() >= MaxCachedWords)
                    Cache.clear();
                Cache.insert(key, ok);
                return ok;
            };
            for (const TQueued& q : batch) {
                results.append({q.Request.Key, q.Request.Token,
                                MisspelledRanges(q.Request.Text, Rules, acceptedWord)});
            }
        }
        // A batch made only of replaced requests, or a wake-up only for words or rules, has
        // nothing to post.
        if (results.isEmpty())
            continue;
        // d stays valid while owner lives, because the owner holds the shared_ptr. The epoch is
        // compared under M on the main thread.
        PostJob(Owner.data(), [owner = Owner, d = this, epoch, results = std::move(results)] {
            if (!owner)
                return;
            {
                std::lock_guard lock(d->M);
                if (d->Epoch != epoch)
                    return; // another dictionary since
            }
            if (owner->OnResults)
                owner->OnResults(results);
        });
    }
}

TLiveSpelling::TLiveSpelling(QObject* parent) : QObject(parent), d(std::make_shared<TPrivate>()) {
    d->Owner = this;
    // The thread gets a raw pointer; this is sound because the destructor joins the thread before
    // d is released.
    d->Thread = std::thread([p = d.get()] { p->Run(); });
}

TLiveSpelling::~TLiveSpelling() {
    {
        std::lock_guard lock(d->M);
        d->Stopping = true;
    }
    d->Wake.notify_all();
    // Waits for any batch or load already running to finish.
    d->Thread.join();
}

void TLiveSpelling::Open(const QString& affPath, const QString& dicPath,
                         const QString& userDictionaryPath, const QStringList& ignoredWords,
                         const TSpellWordRules& rules) {
    {
        std::lock_guard lock(d->M);
        // The new epoch drops results still in flight. The load reads the full ignored list and
        // rules, so pending updates are discarded.
        ++d->Epoch;
        d->PendingOpen = TPrivate::TOpen{affPath, dicPath, userDictionaryPath, ignoredWords, rules};
        d->Open = true;
        // Makes Suggest and Lend wait until the load ends.
        d->Loading = true;
        d->Urgent.clear();
        d->Background.clear();
        d->Latest.clear();
        d->Backlog = 0;
        d->AcceptedNew.clear();
        d->NewRules.reset();
    }
    d->Wake.notify_all();
}

void TLiveSpelling::Close() {
    {
        std::lock_guard lock(d->M);
        ++d->Epoch;
        d->PendingOpen.reset();
        d->Open = false;
        d->Urgent.clear();
        d->Background.clear();
        d->Latest.clear();
        d->Backlog = 0;
    }
    // Waits for a batch that is running before it frees the speller.
    std::lock_guard speller_lock(d->SpellerM);
    d->Speller.reset();
    d->Cache.clear();
}

bool TLiveSpelling::IsOpen() const {
    std::lock_guard lock(d->M);
    return d->Open;
}

void TLiveSpelling::Check(const QList<TLiveSpellRequest>& requests, bool urgent) {
    if (requests.isEmpty())
        return;
    {
        std::lock_guard lock(d->M);
        if (!d->Open)
            return;
        std::deque<TPrivate::TQueued>& queue = urgent ? d->Urgent : d->Background;
        for (const TLiveSpellRequest& r : requests) {
            const quint64 serial = ++d->Serial;
            // The newest serial per key wins, so repeated requests for a paragraph are checked
            // once.
            d->Latest.insert(r.Key, serial);
            if (!urgent)
                d->Backlog += r.Text.size();
            queue.push_back({r, serial});
        }
    }
    d->Wake.notify_all();
}

void TLiveSpelling::ClearRequests() {
    // The epoch is kept, so a batch that has already been taken still delivers its results.
    std::lock_guard lock(d->M);
    d->Urgent.clear();
    d->Background.clear();
    d->Latest.clear();
    d->Backlog = 0;
}

qint64 TLiveSpelling::BackgroundBacklog() const {
    // Read without M, so the value may be slightly stale.
    return d->Backlog;
}

void TLiveSpelling::Accept(const QString& word) {
    {
        std::lock_guard lock(d->M);
        d->AcceptedNew.insert(word.toCaseFolded());
    }
    d->Wake.notify_all();
}

void TLiveSpelling::SetRules(const TSpellWordRules& rules) {
    {
        std::lock_guard lock(d->M);
        d->NewRules = rules;
    }
    d->Wake.notify_all();
}

QStringList TLiveSpelling::Suggest(const QString& word, int max) {
    if (word.size() > MaxWordLength)
        return {};
    {
        // Waits for a dictionary still loading.
        std::unique_lock lock(d->M);
        if (!d->Open)
            return {};
        // Also wakes when a Close or a stop makes waiting pointless.
        d->Loaded.wait(lock, [this] { return !d->Loading || !d->Open || d->Stopping; });
    }
    // Runs on the calling thread and holds SpellerM, so a batch being checked and this call wait
    // for each other.
    std::lock_guard speller_lock(d->SpellerM);
    if (!d->Speller)
        return {};
    QStringList list = d->Speller->Suggest(word);
    // For example, 12 suggestions with a max of 5 keep the first 5.
    if (list.size() > max)
        list.resize(max);
    return list;
}

std::shared_ptr<TSpeller> TLiveSpelling::Lend(const QString& affPath, const QString& dicPath) {
    {
        std::unique_lock lock(d->M);
        if (!d->Open)
            return {};
        d->Loaded.wait(lock, [this] { return !d->Loading || !d->Open || d->Stopping; });
        if (!d->Open)
            return {};
    }
    // The lock goes with the last copy of the pointer.
    auto held = std::make_shared<std::unique_lock<std::mutex>>(d->SpellerM);
    if (!d->Speller || d->SpellerAff != affPath || d->SpellerDic != dicPath)
        return {};
    return std::shared_ptr<TSpeller>(held, d->Speller.get());
}

bool TLiveSpelling::Idle() const {
    std::lock_guard lock(d->M);
    // Busy covers the time from taking work until the thread waits again, so a batch in progress
    // counts as work.
    return !d->Busy && !d->PendingOpen && !d->Loading && d->Urgent.empty() &&
           d->Background.empty() && d->AcceptedNew.isEmpty();
}
