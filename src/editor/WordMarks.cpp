#include "editor/WordMarks.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// Text of background requests handed on per step, and the checker's backlog
// above which the walk waits for answers.
constexpr qsizetype WalkSlice = 32768;
constexpr int WalkBlocksPerStep = 4000;
constexpr qint64 MaxBacklog = 262144;

size_t TextHash(const QString& text) {
    return qHash(text, size_t(0x5bd1e995));
}

bool IsWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || c == u'\'' || c == QChar(0x2019);
}

} // namespace

struct TWordMarks::TRegistry {
    QHash<quint64, TData*> Live;
    quint64 NextKey = 1;
};

// What a paragraph keeps: its marks, the text they were found in (by its
// hash) and where its request stands.
struct TWordMarks::TData : QTextBlockUserData {
    std::shared_ptr<TRegistry> Registry;
    quint64 Key = 0;
    QTextBlock Block;       // refreshed wherever the paragraph is met
    quint32 Version = 0;    // changes with every edit of the paragraph
    quint32 Generation = 0; // of the marks held
    bool HasMarks = false;  // checked at least once
    bool Verify = false;    // may have changed: compare the text before trusting the marks
    bool Edited = false;    // typed in: asked for after the pause
    bool Painted = false;   // has been in view
    size_t Hash = 0;        // of the text the marks were found in
    size_t RequestedHash = 0;
    quint64 RequestedToken = 0; // 0: none outstanding
    QList<TWordMark> Marks;

    explicit TData(std::shared_ptr<TRegistry> registry) : Registry(std::move(registry)) {
        Key = Registry->NextKey++;
        Registry->Live.insert(Key, this);
    }
    ~TData() override { Registry->Live.remove(Key); }
    quint64 Token(quint32 generation) const { return (quint64(generation) << 32) | Version; }
};

TWordMarks::TWordMarks(QTextEdit* edit)
    : QObject(edit), FEdit(edit), FRegistry(std::make_shared<TRegistry>()),
      FUrgentTimer(new QTimer(this)), FPauseTimer(new QTimer(this)), FWalkTimer(new QTimer(this)) {
    FUrgentTimer->setSingleShot(true);
    FUrgentTimer->setInterval(0);
    connect(FUrgentTimer, &QTimer::timeout, this, &TWordMarks::FlushUrgent);
    FPauseTimer->setSingleShot(true);
    FPauseTimer->setInterval(400);
    connect(FPauseTimer, &QTimer::timeout, this, &TWordMarks::CheckEditedNow);
    FWalkTimer->setInterval(0);
    connect(FWalkTimer, &QTimer::timeout, this, &TWordMarks::WalkStep);
    connect(edit->document(), &QTextDocument::contentsChange, this, &TWordMarks::ContentsChange);
    connect(edit, &QTextEdit::cursorPositionChanged, this, &TWordMarks::CursorMoved);
}

TWordMarks::~TWordMarks() = default;

void TWordMarks::SetPause(int milliseconds) {
    FPauseTimer->setInterval(std::max(milliseconds, 0));
}

TWordMarks::TData* TWordMarks::DataOf(const QTextBlock& block) const {
    // Only this object puts user data on the editor's paragraphs.
    return block.isValid() ? static_cast<TData*>(block.userData()) : nullptr;
}

TWordMarks::TData* TWordMarks::Attach(const QTextBlock& block) {
    TData* data = DataOf(block);
    if (!data) {
        data = new TData(FRegistry);
        QTextBlock(block).setUserData(data); // the paragraph owns it
    }
    data->Block = block;
    return data;
}

void TWordMarks::SetEnabled(bool enabled) {
    if (enabled == FEnabled)
        return;
    FEnabled = enabled;
    if (!enabled) {
        ClearAll();
    } else {
        StartWalk(0);
    }
    FEdit->viewport()->update();
}

void TWordMarks::ClearAll() {
    FUrgent.clear();
    FEdited.clear();
    FUrgentTimer->stop();
    FPauseTimer->stop();
    FWalkTimer->stop();
    FWalkPosition = -1;
    FTyped = 0;
    // The paragraphs let their data go; the document is not changed by it.
    const QList<TData*> live = FRegistry->Live.values();
    for (TData* data : live) {
        if (data->Block.isValid() && data->Block.userData() == data)
            data->Block.setUserData(nullptr);
    }
    // Data whose paragraph was not found where it was last seen.
    for (QTextBlock b = FEdit->document()->begin(); !FRegistry->Live.isEmpty() && b.isValid();
         b = b.next())
        if (b.userData())
            b.setUserData(nullptr);
}

void TWordMarks::SetColor(const QColor& color) {
    if (color == FColor)
        return;
    FColor = color;
    FEdit->viewport()->update();
}

void TWordMarks::CheckAllAgain() {
    if (!FEnabled)
        return;
    ++FGeneration;
    StartWalk(0);
    FEdit->viewport()->update(); // the paragraphs in view are asked for first
}

void TWordMarks::DropWord(const QString& word) {
    const QString folded = word.toCaseFolded();
    bool dropped = false;
    for (TData* data : std::as_const(FRegistry->Live)) {
        if (data->Marks.isEmpty() || !data->Block.isValid() || data->Block.userData() != data)
            continue;
        const QString text = data->Block.text();
        const auto removed = data->Marks.removeIf([&](const TWordMark& m) {
            return m.Length == folded.size() && m.Start + m.Length <= text.size() &&
                   QStringView(text).mid(m.Start, m.Length).toString().toCaseFolded() == folded;
        });
        dropped = dropped || removed > 0;
    }
    if (dropped)
        FEdit->viewport()->update();
}

void TWordMarks::SetMarks(quint64 key, quint64 token, const QList<TWordMark>& marks) {
    TData* data = FRegistry->Live.value(key);
    if (!data || data->RequestedToken != token)
        return; // asked for again since, or gone
    data->RequestedToken = 0;
    const quint32 generation = quint32(token >> 32);
    if (!data->Block.isValid() || data->Block.userData() != data ||
        data->Token(generation) != token)
        return; // changed since it was asked for: it is asked for again
    // Most answers, after a pause in typing above all, bring the marks the
    // paragraph shows already: then nothing is painted again.
    const bool shownChange = data->Verify ? !marks.isEmpty() : data->Marks != marks;
    data->Marks = marks;
    data->Hash = data->RequestedHash;
    data->Generation = generation;
    data->HasMarks = true;
    data->Verify = false;
    data->Edited = false;
    // Drawn at the next paint, if it was ever painted: finding out whether
    // it is in view would lay it out, and the whole document with it as the
    // background answers come.
    if (data->Painted && shownChange)
        FEdit->viewport()->update();
    if (FWalkPosition >= 0 && !FWalkTimer->isActive())
        FWalkTimer->start();
}

bool TWordMarks::MarkAt(int position, int& start, int& length) const {
    const QTextBlock block = FEdit->document()->findBlock(position);
    const TData* data = DataOf(block);
    if (!FEnabled || !data || data->Verify)
        return false;
    const int at = position - block.position();
    for (const TWordMark& m : data->Marks) {
        if (m.Start <= at && at <= m.Start + m.Length) {
            start = block.position() + m.Start;
            length = m.Length;
            return true;
        }
    }
    return false;
}

QList<TWordMark> TWordMarks::VisibleMarks(const QTextBlock& block) const {
    const TData* data = DataOf(block);
    if (!FEnabled || !data || data->Verify)
        return {};
    QList<TWordMark> marks = data->Marks;
    const int length = block.length() - 1;
    marks.removeIf([&](const TWordMark& m) { return m.Start + m.Length > length; });
    if (data->Key == FTyped) {
        const int caret = FEdit->textCursor().position() - block.position();
        FTypedHidden = marks.removeIf([&](const TWordMark& m) {
            return m.Start <= caret && caret <= m.Start + m.Length;
        }) > 0 || FTypedHidden;
    }
    return marks;
}

bool TWordMarks::Checked(const QTextBlock& block) const {
    const TData* data = DataOf(block);
    return FEnabled && data && data->HasMarks && !data->Edited && data->Generation == FGeneration &&
           data->Hash == TextHash(block.text());
}

int TWordMarks::MarkedParagraphs() const {
    int count = 0;
    for (const TData* data : std::as_const(FRegistry->Live))
        count += data->Marks.isEmpty() ? 0 : 1;
    return count;
}

qint64 TWordMarks::MemoryUsed() const {
    qint64 bytes = 0;
    for (const TData* data : std::as_const(FRegistry->Live))
        bytes += qint64(sizeof(TData)) + 32 + // the allocation and its registry entry
                 (data->Marks.isEmpty() ? 0 : 16 + data->Marks.capacity() * sizeof(TWordMark));
    return bytes;
}

// ------------------------------------------------------------ Changes

void TWordMarks::ContentsChange(int position, int removed, int added) {
    if (!FEnabled)
        return;
    const QTextDocument* doc = FEdit->document();
    const QTextBlock first = doc->findBlock(position);
    const QTextBlock last = doc->findBlock(position + added);
    if (!first.isValid())
        return;
    if (first == last || !last.isValid()) {
        // An edit inside one paragraph (typing): the marks before it stay,
        // those after it move with the text, those it touched go; the
        // paragraph is asked for again after a pause in typing.
        TData* data = DataOf(first);
        if (!data)
            return;
        data->Block = first;
        const int at = position - first.position();
        const int delta = added - removed;
        if (removed != 0 || added != 0) {
            // A mark next to the edit goes too when a letter now joins its
            // word ("brwn" typed on to "brwns").
            const int blockStart = first.position();
            const bool joinsBefore = IsWordCharacter(doc->characterAt(blockStart + at));
            const bool joinsAfter =
                at + added > 0 && IsWordCharacter(doc->characterAt(blockStart + at + added - 1));
            data->Marks.removeIf([&](const TWordMark& m) {
                const int end = m.Start + m.Length;
                return (m.Start < at + removed && end > at) || (end == at && joinsBefore) ||
                       (m.Start == at + removed && joinsAfter);
            });
            for (TWordMark& m : data->Marks)
                if (m.Start >= at + removed) // the marks left are before or after it
                    m.Start += delta;
            ++data->Version;
            data->Edited = true;
            if (!FEdited.contains(data->Key))
                FEdited.append(data->Key);
            FPauseTimer->start();
            const QTextCursor caret = FEdit->textCursor();
            if (!caret.hasSelection() && caret.position() == position + added)
                FTyped = data->Key;
        } else {
            // A change of formats only: the text is compared before the marks are trusted.
            data->Verify = true;
        }
        return;
    }
    // Several paragraphs: each one with marks may now hold other text. New
    // paragraphs have no data and are asked for when they show or when the
    // walk reaches them.
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        if (TData* data = DataOf(b)) {
            data->Block = b;
            ++data->Version;
            data->Verify = true;
        }
        if (b == last)
            break;
    }
    // Those in view are asked for at the next paint, the others by the walk.
    StartWalk(first.position());
}

void TWordMarks::CursorMoved() {
    if (FTyped == 0)
        return;
    // The word is typed until the caret leaves it: another paragraph, or no
    // word character right before the caret.
    const QTextCursor caret = FEdit->textCursor();
    const TData* data = DataOf(caret.block());
    if (data && data->Key == FTyped && !caret.hasSelection() && caret.positionInBlock() > 0 &&
        IsWordCharacter(FEdit->document()->characterAt(caret.position() - 1)))
        return;
    FTyped = 0;
    // Drawn again only when a mark was held back: every other word typed
    // would otherwise paint the whole view.
    if (std::exchange(FTypedHidden, false))
        FEdit->viewport()->update();
}

// ------------------------------------------------------------ Requests

bool TWordMarks::NeedsRequest(const QTextBlock& block, TData* data) const {
    if (!data)
        return true;
    if (data->RequestedToken == data->Token(FGeneration))
        return false; // asked for already
    if (data->Edited)
        return false; // the pause in typing asks for it
    if (data->Verify) {
        if (data->HasMarks && data->Generation == FGeneration &&
            TextHash(block.text()) == data->Hash) {
            data->Verify = false; // the same text as checked (an undo, a format change)
            return false;
        }
        // Other text: its marks would stand in wrong places.
        data->Marks.clear();
        data->HasMarks = false;
        data->Verify = false;
        return true;
    }
    return !data->HasMarks || data->Generation != FGeneration;
}

TWordMarkRequest TWordMarks::MakeRequest(const QTextBlock& block, TData* data) {
    TWordMarkRequest request;
    request.Key = data->Key;
    request.Token = data->Token(FGeneration);
    request.Text = block.text();
    data->RequestedToken = request.Token;
    data->RequestedHash = TextHash(request.Text);
    return request;
}

void TWordMarks::CheckEditedNow() {
    FPauseTimer->stop();
    QList<TWordMarkRequest> requests;
    for (const quint64 key : std::as_const(FEdited)) {
        TData* data = FRegistry->Live.value(key);
        if (!data || !data->Block.isValid() || data->Block.userData() != data)
            continue;
        data->Edited = false;
        data->Verify = false;
        requests.append(MakeRequest(data->Block, data));
    }
    FEdited.clear();
    if (!requests.isEmpty() && OnCheck)
        OnCheck(requests, true);
}

void TWordMarks::FlushUrgent() {
    if (FUrgent.isEmpty())
        return;
    const QList<TWordMarkRequest> requests = std::exchange(FUrgent, {});
    if (OnCheck)
        OnCheck(requests, true);
}

void TWordMarks::StartWalk(int from) {
    if (!FEnabled)
        return;
    FWalkPosition = FWalkPosition < 0 ? from : std::min(FWalkPosition, from);
    FWalkTimer->start();
}

void TWordMarks::WalkStep() {
    if (!FEnabled || FWalkPosition < 0) {
        FWalkTimer->stop();
        return;
    }
    if (ReadBacklog && ReadBacklog() > MaxBacklog) {
        FWalkTimer->stop(); // answers restart it
        return;
    }
    const QTextDocument* doc = FEdit->document();
    QTextBlock block = doc->findBlock(FWalkPosition);
    QList<TWordMarkRequest> requests;
    qsizetype characters = 0;
    int visited = 0;
    for (; block.isValid() && characters < WalkSlice && visited < WalkBlocksPerStep;
         block = block.next(), ++visited) {
        // Every paragraph passed counts: one that is verified is read too.
        characters += block.length();
        TData* data = DataOf(block);
        if (data)
            data->Block = block;
        if (!NeedsRequest(block, data))
            continue;
        data = Attach(block);
        requests.append(MakeRequest(block, data));
    }
    if (block.isValid()) {
        FWalkPosition = block.position();
    } else {
        FWalkPosition = -1;
        FWalkTimer->stop();
    }
    if (!requests.isEmpty() && OnCheck)
        OnCheck(requests, false);
}

bool TWordMarks::AllAsked() const {
    return FUrgent.isEmpty() && FEdited.isEmpty() && FWalkPosition < 0;
}

// ------------------------------------------------------------ Drawing

const QPixmap& TWordMarks::Wave(qreal devicePixelRatio) {
    // One period of the wave (4 pixels wide, as the desktop's own spelling
    // underlines look), drawn once per colour and tiled under each word:
    // stroking a curve per word at every paint costs far more.
    if (FWave.isNull() || FWaveColor != FColor || FWave.devicePixelRatio() != devicePixelRatio) {
        const int width = 4;
        const int height = 4;
        QPixmap pixmap(QSize(width, height) * devicePixelRatio);
        pixmap.setDevicePixelRatio(devicePixelRatio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing, true);
        QPen pen(FColor);
        pen.setWidthF(1.0);
        p.setPen(pen);
        QPainterPath path(QPointF(0, 1.5));
        path.cubicTo(QPointF(1, 0.25), QPointF(1, 0.25), QPointF(2, 1.5));
        path.cubicTo(QPointF(3, 2.75), QPointF(3, 2.75), QPointF(4, 1.5));
        p.drawPath(path);
        p.end();
        FWave = pixmap;
        FWaveColor = FColor;
    }
    return FWave;
}

void TWordMarks::Draw(QPainter* painter, const QTextBlock& block, const QTextLayout* layout,
                      int textStart, const QPointF& offset, const QRectF& clip) {
    if (!FEnabled)
        return;
    TData* data = DataOf(block);
    if (data)
        data->Block = block;
    if (NeedsRequest(block, data)) {
        data = Attach(block);
        FUrgent.append(MakeRequest(block, data));
        FUrgentTimer->start(); // after the paint
    }
    data->Painted = true;
    if (data->Marks.isEmpty())
        return;
    const QList<TWordMark> marks = VisibleMarks(block);
    if (marks.isEmpty())
        return;
    if (!layout || layout->lineCount() == 0)
        return;
    // The paragraph's own layout holds no text of its own: the paragraph has it.
    const int textLength =
        layout == block.layout() ? block.length() - 1 : int(layout->text().size());

    const QPixmap& wave = Wave(painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
    const qreal waveHeight = wave.height() / wave.devicePixelRatio();
    for (const TWordMark& mark : marks) {
        // In the layout's text.
        const TWordMark m{mark.Start - textStart, mark.Length};
        const int end = m.Start + m.Length;
        if (end <= 0 || m.Start >= textLength)
            continue;
        for (int i = layout->lineForTextPosition(std::max(m.Start, 0)).lineNumber();
             i >= 0 && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (line.textStart() >= end)
                break;
            const qreal baseline = offset.y() + line.y() + line.ascent();
            if (baseline - line.ascent() > clip.bottom())
                break;
            if (baseline + 4 < clip.top())
                continue;
            const int from = std::max(m.Start, line.textStart());
            const int to = std::min(end, line.textStart() + line.textLength());
            if (to <= from)
                continue;
            const qreal x1 = offset.x() + line.cursorToX(from);
            const qreal x2 = offset.x() + line.cursorToX(to);
            // Just below the baseline, within the line's descent.
            const qreal y = baseline + std::max<qreal>(1.0, line.descent() * 0.45 - 1.0);
            painter->drawTiledPixmap(QRectF(std::min(x1, x2), y, std::abs(x2 - x1), waveHeight),
                                     wave);
        }
    }
}
