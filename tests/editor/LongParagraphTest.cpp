// Long paragraphs laid out in pieces behave as paragraphs laid out whole: two
// editors of one size and text side by side, one laying every paragraph out
// whole, the other laying long ones out in pieces; the lines, the caret, the
// keys, the mouse and the drawing of the one are the other's.
#include "TestUtils.h"
#include "editor/ColumnLayout.h"
#include "editor/FocusMode.h"
#include "editor/SuperRichEdit.h"
#include "editor/WordMarks.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

TFontValue MainFont() {
    TFontValue font;
    font.Name = QStringLiteral("DejaVu Sans");
    font.Size = 12;
    font.Color = 0x000000;
    return font;
}

// A fixed sequence of small numbers, so that every run writes the same text.
class TRandom {
public:
    explicit TRandom(unsigned seed) : FState(seed) {}
    int Next(int below) {
        FState = FState * 1103515245u + 12345u;
        return int((FState >> 16) % unsigned(below));
    }

private:
    unsigned FState;
};

// Words drawn from the list, with sentence ends and commas, up to about that
// many characters; some gaps are tabs when asked.
QString Words(const QStringList& words, int characters, unsigned seed, bool tabs = false) {
    TRandom random(seed);
    QString text;
    while (text.size() < characters) {
        if (!text.isEmpty())
            text += tabs && random.Next(4) == 0 ? u'\t' : u' ';
        text += words[random.Next(int(words.size()))];
        const int mark = random.Next(12);
        if (mark == 0)
            text += u'.';
        else if (mark == 1)
            text += u',';
    }
    return text;
}

const QStringList Latin = {
    "the",    "quiet", "harbour",  "lanterns", "were",         "swinging", "in",    "wind",
    "and",    "old",   "ferryman", "counted",  "his",          "coins",    "twice", "before",
    "dawn",   "a",     "letter",   "arrived",  "unexpectedly", "from",     "north", "I",
    "walked", "along", "shore",    "thinking", "of",           "nothing",  "at",    "all"};

// Latin with Cyrillic, Greek, CJK without spaces (runs longer than a line),
// Hebrew and Arabic words, in a left-to-right paragraph.
const QStringList Scripts = {
    "the",
    "harbour",
    "lanterns",
    QString::fromUtf8("тишина"),
    QString::fromUtf8("гавань"),
    QString::fromUtf8("фонарь"),
    QString::fromUtf8("λιμάνι"),
    QString::fromUtf8("φανάρι"),
    QString::fromUtf8("άνεμος"),
    QString::fromUtf8("港口的灯笼在风中摇摆老船夫在黎明前数了两遍硬币然后一封信从北方意外地寄来了"
                      "我沿着海岸走着什么也没想"),
    QString::fromUtf8("נמל"),
    QString::fromUtf8("פנס"),
    QString::fromUtf8("רוח"),
    QString::fromUtf8("ميناء"),
    QString::fromUtf8("فانوس"),
    QString::fromUtf8("ريح")};

const QString LongWord =
    QString::fromUtf8("Donaudampfschifffahrtselektrizitätenhauptbetriebswerkbauunterbeamten"
                      "gesellschaftskapitänswitwenrentenberechnungsverordnung");

// How far apart two lengths of the layouts may be: the toolkit keeps
// coordinates in 64ths of a pixel.
constexpr double Tolerance = 1.0 / 32;

bool Differ(double a, double b) {
    return std::abs(a - b) > Tolerance;
}
bool Differ(const QRectF& a, const QRectF& b) {
    return Differ(a.x(), b.x()) || Differ(a.y(), b.y()) || Differ(a.width(), b.width()) ||
           Differ(a.height(), b.height());
}

std::string Show(const QRectF& r) {
    std::ostringstream out;
    out << '(' << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height() << ')';
    return out.str();
}

// Where two images first differ, or empty when they are the same.
std::string FirstDifference(const QImage& whole, const QImage& pieces) {
    if (whole.size() != pieces.size())
        return "sizes differ";
    const QImage a = whole.convertToFormat(QImage::Format_RGB32);
    const QImage b = pieces.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                std::ostringstream out;
                out << "pixel (" << x << ',' << y << ") " << std::hex << a.pixel(x, y)
                    << " (whole) vs " << b.pixel(x, y) << " (pieces)";
                return out.str();
            }
    return {};
}

// Pixels of another colour than the top left one: what the text put there.
int Ink(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb background = rgb.pixel(0, 0);
    int ink = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            ink += rgb.pixel(x, y) != background;
    return ink;
}

// Two editors of one size and text side by side: Whole lays every paragraph
// out whole, Pieces lays out in pieces those of Threshold characters or more.
class LongParagraphTest : public ::testing::Test {
protected:
    static constexpr int Threshold = 300;
    static constexpr int Width = 360;
    static constexpr int Height = 300;

    void SetUp() override {
        FlashTime = QApplication::cursorFlashTime();
        Window = std::make_unique<QWidget>();
        Window->resize(2 * Width + 30, Height + 20);
        QPalette colours = Window->palette();
        colours.setColor(QPalette::Window, Qt::white);
        Window->setPalette(colours);
        Whole = MakeEditor(10, 1 << 30);
        Pieces = MakeEditor(20 + Width, Threshold);
        Window->show();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }

    void TearDown() override { QApplication::setCursorFlashTime(FlashTime); }

    TSuperRichEdit* MakeEditor(int x, int threshold) {
        auto* edit = new TSuperRichEdit(Window.get());
        edit->setGeometry(x, 10, Width, Height);
        edit->ApplyDocumentFormat(MainFont(), 10, 75, 110);
        Layout(*edit)->SetPieceThreshold(threshold);
        return edit;
    }

    static TColumnLayout* Layout(const TSuperRichEdit& edit) {
        return qobject_cast<TColumnLayout*>(edit.document()->documentLayout());
    }

    void Both(const std::function<void(TSuperRichEdit&)>& work) {
        work(*Whole);
        work(*Pieces);
    }

    void SetText(const QString& text) {
        Both([&](TSuperRichEdit& edit) { edit.SetText(text); });
        QApplication::processEvents();
    }

    static void PlaceCaret(TSuperRichEdit& edit, int anchor, int position) {
        QTextCursor cursor(edit.document());
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
    }

    // The same caret, selection and view in both editors.
    void Place(int anchor, int position, int scroll) {
        Both([&](TSuperRichEdit& edit) {
            PlaceCaret(edit, anchor, position);
            edit.verticalScrollBar()->setValue(scroll);
        });
        QApplication::processEvents();
    }

    // A view in which the position shows a third of the way down.
    int ScrollShowing(int position) const {
        const double top = Layout(*Whole)->CaretRect(position).top();
        return std::clamp(int(top) - Height / 3, 0, Whole->verticalScrollBar()->maximum());
    }

    // The caret and the selection of an editor, and its view.
    // The caret rectangle is the one input methods are given.
    static std::string State(const TSuperRichEdit& edit) {
        const QTextCursor cursor = edit.textCursor();
        std::ostringstream out;
        out << "anchor " << cursor.anchor() << " position " << cursor.position() << " scroll "
            << edit.verticalScrollBar()->value() << " caret "
            << Show(edit.inputMethodQuery(Qt::ImCursorRectangle).toRectF());
        return out.str();
    }

    // How the layout of Pieces differs from that of Whole: the first mismatch
    // of each kind ("lines": the document's height and every line of every
    // paragraph; "caret places", "positions at x's" and "hits" on the lines
    // around `around`); none when they agree.
    using TMismatches = std::map<std::string, std::string>;
    TMismatches Mismatches(int around) const {
        const TColumnLayout& whole = *Layout(*Whole);
        const TColumnLayout& pieces = *Layout(*Pieces);
        std::ostringstream out;
        const QTextDocument* wholeDoc = Whole->document();
        const QTextDocument* piecesDoc = Pieces->document();
        if (wholeDoc->toRawText() != piecesDoc->toRawText())
            return {{"lines", "the texts differ"}};
        for (QTextBlock a = wholeDoc->firstBlock(), b = piecesDoc->firstBlock(); a.isValid();
             a = a.next(), b = b.next()) {
            const int n = a.blockNumber();
            const int length = a.length() - 1;
            if (whole.InPieces(a))
                return {{"lines",
                         "paragraph " + std::to_string(n) + " is in pieces in the whole editor"}};
            // Text being composed lays its paragraph out whole meanwhile.
            const bool composing = !b.layout()->preeditAreaText().isEmpty();
            if (length >= pieces.PieceThreshold() && !composing && !pieces.InPieces(b))
                return {{"lines", "paragraph " + std::to_string(n) + " of " +
                                      std::to_string(length) + " characters is not in pieces"}};
            if (length < pieces.PieceThreshold() * 3 / 4 && pieces.InPieces(b))
                return {{"lines", "paragraph " + std::to_string(n) + " of " +
                                      std::to_string(length) + " characters is in pieces"}};
            const int count = whole.LineCount(a);
            if (pieces.LineCount(b) != count) {
                out << "paragraph " << n << ": " << count << " lines vs " << pieces.LineCount(b);
                return {{"lines", out.str()}};
            }
            for (int i = 0; i < count; ++i) {
                const TColumnLayout::TLine p = whole.Line(a, i);
                const TColumnLayout::TLine q = pieces.Line(b, i);
                if (p.Start != q.Start || p.Length != q.Length || Differ(p.Top, q.Top) ||
                    Differ(p.Height, q.Height)) {
                    out << "paragraph " << n << " line " << i << ": start " << p.Start << " length "
                        << p.Length << " top " << p.Top << " height " << p.Height << " vs start "
                        << q.Start << " length " << q.Length << " top " << q.Top << " height "
                        << q.Height;
                    return {{"lines", out.str()}};
                }
            }
        }
        // Once every line is asked for (lines of a long paragraph far below
        // an edit may wait until then, with a guess for their height).
        const QSizeF wholeSize = whole.documentSize();
        const QSizeF piecesSize = pieces.documentSize();
        if (Differ(wholeSize.height(), piecesSize.height()) ||
            Differ(wholeSize.width(), piecesSize.width())) {
            out << "document height " << wholeSize.height() << " vs " << piecesSize.height();
            return {{"lines", out.str()}};
        }

        // Around the position: the first mismatch of each kind, so that one
        // kind does not hide another.
        const QTextBlock a = wholeDoc->findBlock(around);
        const QTextBlock b = piecesDoc->findBlock(around);
        const int n = a.blockNumber();
        const int count = whole.LineCount(a);
        const int middle = whole.LineIndexAt(a, around - a.position());
        const double xs[] = {-10,         0,           2.5,         17,        60,
                             Width / 3.0, Width / 2.0, Width - 3.0, Width + 40};
        std::string caret, cursorAt, hit;
        for (int i = std::max(middle - 1, 0); i <= std::min(middle + 1, count - 1); ++i) {
            const TColumnLayout::TLine line = whole.Line(a, i);
            for (int p = line.Start; p <= line.Start + line.Length && caret.empty(); ++p) {
                const int wholeIndex = whole.LineIndexAt(a, p);
                const int piecesIndex = pieces.LineIndexAt(b, p);
                const double wholeX = whole.CursorX(a, p);
                const double piecesX = pieces.CursorX(b, p);
                const QRectF wholeCaret = whole.CaretRect(a.position() + p);
                const QRectF piecesCaret = pieces.CaretRect(b.position() + p);
                if (wholeIndex != piecesIndex || Differ(wholeX, piecesX) ||
                    Differ(wholeCaret, piecesCaret)) {
                    out << "paragraph " << n << " (" << a.length() - 1 << " characters, " << count
                        << " lines) position " << p << ": line " << wholeIndex << " x " << wholeX
                        << " caret " << Show(wholeCaret) << " vs line " << piecesIndex << " x "
                        << piecesX << " caret " << Show(piecesCaret) << "; that line: \""
                        << LineText(whole, a, wholeIndex) << '"';
                    caret = Take(out);
                }
            }
            for (const double x : xs) {
                const int p = whole.CursorAt(a, i, x);
                const int q = pieces.CursorAt(b, i, x);
                if (p != q && cursorAt.empty()) {
                    out << "paragraph " << n << " line " << i << " x " << x << ": position " << p
                        << " vs " << q;
                    cursorAt = Take(out);
                }
            }
            // The first and the last rows of pixels of the line, where a click
            // lands, and its middle.
            for (const double y : {std::ceil(line.Top), line.Top + line.Height / 2,
                                   std::ceil(line.Top + line.Height) - 1})
                for (const double x : {-10.0, 2.5, Width / 2.0, Width - 3.0, Width + 40.0})
                    for (const auto accuracy : {Qt::FuzzyHit, Qt::ExactHit}) {
                        const int p = whole.hitTest(QPointF(x, y), accuracy);
                        const int q = pieces.hitTest(QPointF(x, y), accuracy);
                        if (p != q && hit.empty()) {
                            out << "hit " << (accuracy == Qt::ExactHit ? "exact" : "fuzzy")
                                << " at (" << x << ',' << y << ") in paragraph " << n << " line "
                                << i << " (top " << line.Top << "): " << p << " vs " << q;
                            hit = Take(out);
                        }
                    }
        }
        TMismatches found;
        for (const auto& [kind, text] :
             {std::pair{"caret places", caret}, {"positions at x's", cursorAt}, {"hits", hit}})
            if (!text.empty())
                found[kind] = text;
        return found;
    }

    static std::string Joined(const TMismatches& mismatches) {
        std::string all;
        for (const auto& [kind, text] : mismatches)
            all += (all.empty() ? "" : "; ") + text;
        return all;
    }

    static std::string Take(std::ostringstream& out) {
        std::string text = out.str();
        out.str({});
        return text;
    }

    static std::string LineText(const TColumnLayout& layout, const QTextBlock& block, int index) {
        const TColumnLayout::TLine line = layout.Line(block, index);
        return block.text().mid(line.Start, line.Length).toStdString();
    }

    QImage Grab(TSuperRichEdit& edit) {
        edit.viewport()->repaint();
        return edit.viewport()->grab().toImage();
    }

    // What the screen shows of the editor's view, as its paints left it.
    QImage OnScreen(TSuperRichEdit& edit) {
        const QRect view(edit.viewport()->mapTo(Window.get(), QPoint(0, 0)),
                         edit.viewport()->size());
        return Window->screen()
            ->grabWindow(Window->winId(), view.x(), view.y(), view.width(), view.height())
            .toImage();
    }

    int FlashTime = 0;
    std::unique_ptr<QWidget> Window;
    TSuperRichEdit* Whole = nullptr;
    TSuperRichEdit* Pieces = nullptr;
};

// Short paragraphs around two long ones.
QString ShortAndLong() {
    return "A short one.\n" + Words(Latin, 1600, 11) + "\nShort two.\n" + Words(Latin, 1400, 12) +
           "\nThe last short one.";
}

} // namespace

// After each edit at each place, and after its undo and redo, every line of
// the paragraphs in pieces is where it is in the whole layout, and so are the
// caret's places, the positions at x's and the hits around the edit.
TEST_F(LongParagraphTest, LinesAfterEditsAreThoseOfTheWholeLayout) {
    const struct {
        const char* Name;
        QString Text;
        int Paragraph; // the one edited
    } texts[] = {
        // Longer than the characters laid out at a time.
        {"prose", Words(Latin, TLongParagraph::Window + 1500, 1), 0},
        {"a word longer than a line",
         LongWord + ' ' + Words(Latin, 700, 2) + ' ' + LongWord + ' ' + Words(Latin, 700, 3) + ' ' +
             LongWord,
         0},
        {"mixed scripts", "The " + Words(Scripts, 2000, 4), 0},
        {"tabs", Words(Latin, 1500, 5, true), 0},
        // Lines break between any two characters, and no space bounds a word.
        {"text without spaces",
         Words({QString::fromUtf8("港の灯り"), QString::fromUtf8("が風に揺れ"),
                QString::fromUtf8("渡し守は"), QString::fromUtf8("銭を二度数えた")},
               1500, 11)
             .remove(u' '),
         0},
        {"short paragraphs between long ones", ShortAndLong(), 3},
        // Every line holds as many words: a word more on one line moves a
        // word on every line after it, to the end, through several windows.
        {"words of one length", QString("harbour ").repeated(3 * TLongParagraph::Window / 8), 0},
    };
    QString pastedLine = Words(Latin, 300, 7);
    QString pastedParagraphs =
        Words(Latin, 120, 8) + '\n' + Words(Latin, 80, 9) + "\n\n" + Words(Latin, 100, 10);
    const struct {
        const char* Name;
        std::function<void(TSuperRichEdit&)> Apply;
    } edits[] = {
        {"type a character", [](TSuperRichEdit& e) { QTest::keyClicks(&e, "x"); }},
        {"type a word", [](TSuperRichEdit& e) { QTest::keyClicks(&e, "lighthouse "); }},
        {"Delete", [](TSuperRichEdit& e) { QTest::keyClick(&e, Qt::Key_Delete); }},
        {"Ctrl+Delete",
         [](TSuperRichEdit& e) { QTest::keyClick(&e, Qt::Key_Delete, Qt::ControlModifier); }},
        {"Backspace", [](TSuperRichEdit& e) { QTest::keyClick(&e, Qt::Key_Backspace); }},
        {"Ctrl+Backspace",
         [](TSuperRichEdit& e) { QTest::keyClick(&e, Qt::Key_Backspace, Qt::ControlModifier); }},
        {"paste",
         [&](TSuperRichEdit& e) {
             QApplication::clipboard()->setText(pastedLine);
             e.PasteClipboard();
         }},
        {"paste with paragraph ends",
         [&](TSuperRichEdit& e) {
             QApplication::clipboard()->setText(pastedParagraphs);
             e.PasteClipboard();
         }},
    };
    const char* const places[] = {"start", "middle", "end", "line start", "line end"};

    for (const auto& text : texts) {
        std::set<std::string> shown; // the first mismatch of each kind tells
        for (const auto& edit : edits) {
            for (int place = 0; place < 5; ++place) {
                SetText(text.Text);
                const QTextBlock block = Whole->document()->findBlockByNumber(text.Paragraph);
                ASSERT_TRUE(Layout(*Pieces)->InPieces(
                    Pieces->document()->findBlockByNumber(text.Paragraph)))
                    << text.Name;
                const TColumnLayout& layout = *Layout(*Whole);
                const TColumnLayout::TLine line = layout.Line(block, layout.LineCount(block) / 2);
                const int length = block.length() - 1;
                const int at = block.position() + std::array{0, length / 2, length, line.Start,
                                                             line.Start + line.Length - 1}[place];
                Both([&](TSuperRichEdit& e) {
                    PlaceCaret(e, at, at);
                    edit.Apply(e);
                });
                const std::string scenario =
                    std::string(edit.Name) + " at the " + places[place] + " of " + text.Name;
                for (const char* step : {"", " undone", " redone"}) {
                    if (step == std::string(" undone"))
                        Both([](TSuperRichEdit& e) { e.Undo(); });
                    else if (step == std::string(" redone"))
                        Both([](TSuperRichEdit& e) { e.Redo(); });
                    for (const auto& [kind, mismatch] : Mismatches(Whole->textCursor().position()))
                        if (shown.insert(kind).second)
                            ADD_FAILURE() << scenario << step << ": " << mismatch;
                }
            }
        }
    }
}

// A word typed at the top of a paragraph whose every line holds as many
// words moves a word on every line below: the lines past the view wait, and
// keys typed meanwhile do not lay them out again. Whatever asks for them (a
// paint, the caret, the keys, the mouse, an edit there) has them laid out as
// the whole layout lays them out, and so do keys that pause.
TEST_F(LongParagraphTest, LinesFarBelowAnEditWaitUntilAskedFor) {
    QApplication::setCursorFlashTime(0);
    SetText(QString("harbour ").repeated(3 * TLongParagraph::Window / 8));
    const QTextBlock block = Pieces->document()->firstBlock();
    const TColumnLayout& pieces = *Layout(*Pieces);
    const int end = Whole->document()->characterCount() - 1;
    // Typed with the view at `scroll`, painted before: how far down new
    // lines are laid out goes by the view last painted.
    auto typeAt = [&](int position, const QString& text, int scroll = 0) {
        Both([&](TSuperRichEdit& e) {
            PlaceCaret(e, position, position);
            e.verticalScrollBar()->setValue(scroll);
            Grab(e);
            QTest::keyClicks(&e, text);
        });
    };
    // Each drawn with the focus, and so with its caret (it does not blink).
    auto drawnAlike = [&](int scroll) {
        std::vector<QImage> images;
        for (TSuperRichEdit* edit : {Whole, Pieces}) {
            edit->verticalScrollBar()->setValue(scroll);
            edit->setFocus();
            QApplication::processEvents();
            images.push_back(Grab(*edit));
        }
        return FirstDifference(images[0], images[1]);
    };
    // The heights of lines that wait are a guess until then: the scroll
    // range settles once they are laid out.
    auto scrolledDownAlike = [&] {
        Pieces->verticalScrollBar()->setValue(Pieces->verticalScrollBar()->maximum());
        Grab(*Pieces);
        QApplication::processEvents(); // the size found while painting
        return drawnAlike(Whole->verticalScrollBar()->maximum());
    };
    const struct {
        const char* Name;
        std::function<void()> Ask; // what asks for the lines that wait
    } asks[] = {
        {"a paint of them", [&] { EXPECT_EQ(scrolledDownAlike(), ""); }},
        {"the caret at the end",
         [&] { EXPECT_FALSE(Differ(Layout(*Whole)->CaretRect(end), pieces.CaretRect(end))); }},
        {"Ctrl+End",
         [&] {
             Both([](TSuperRichEdit& e) { QTest::keyClick(&e, Qt::Key_End, Qt::ControlModifier); });
             EXPECT_EQ(State(*Pieces), State(*Whole));
         }},
        {"a click below",
         [&] {
             const QPointF point(Width / 2.0, Layout(*Whole)->documentSize().height() - 100);
             EXPECT_EQ(pieces.hitTest(point, Qt::FuzzyHit),
                       Layout(*Whole)->hitTest(point, Qt::FuzzyHit));
         }},
        {"a word put at the end (as a replace does)",
         [&] {
             Both([&](TSuperRichEdit& e) {
                 QTextCursor cursor(e.document());
                 cursor.setPosition(end);
                 cursor.insertText(" lantern");
             });
         }},
        {"a pause", [&] { EXPECT_EVENTUALLY(!pieces.LinesWait(block), 5000); }},
    };
    for (const auto& ask : asks) {
        SetText(QString("harbour ").repeated(3 * TLongParagraph::Window / 8));
        // Two places where lines wait, the second above the first.
        const int lower = Layout(*Whole)->Line(Whole->document()->firstBlock(), 12).Start;
        typeAt(lower, "lighthouse ", 150);
        ASSERT_TRUE(pieces.LinesWait(block)) << ask.Name;
        typeAt(0, "lighthouse ");
        // Keys above them, and an undo, leave them waiting.
        typeAt(40, "old ");
        Both([](TSuperRichEdit& e) { e.Undo(); });
        typeAt(200, "keeper ");
        // So do the keys that move the caret by lines near them.
        Both([](TSuperRichEdit& e) {
            for (const Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_Down, Qt::Key_Up})
                QTest::keyClick(&e, key);
        });
        EXPECT_EQ(State(*Pieces), State(*Whole)) << ask.Name;
        EXPECT_TRUE(pieces.LinesWait(block)) << ask.Name;
        EXPECT_EQ(drawnAlike(0), "") << ask.Name;
        ask.Ask();
        EXPECT_FALSE(pieces.LinesWait(block)) << ask.Name;
        EXPECT_EQ(Joined(Mismatches(Whole->textCursor().position())), "") << ask.Name;
    }
}

// A paragraph of 200 KB in pieces from the default threshold on.
TEST_F(LongParagraphTest, AVeryLongParagraphIsLaidOutAsAWholeOne) {
    Layout(*Pieces)->SetPieceThreshold(TColumnLayout::DefaultPieceThreshold);
    SetText(Words(Latin, 200 * 1024, 21));
    ASSERT_TRUE(Layout(*Pieces)->InPieces(Pieces->document()->firstBlock()));
    const int middle = Whole->document()->characterCount() / 2;
    const struct {
        const char* Name;
        int At;
        std::function<void(TSuperRichEdit&)> Apply;
    } edits[] = {
        {"a word typed in the middle", middle,
         [](TSuperRichEdit& e) { QTest::keyClicks(&e, "lighthouse "); }},
        {"paragraph ends pasted near the start", 500,
         [](TSuperRichEdit& e) {
             QApplication::clipboard()->setText("one\ntwo\n");
             e.PasteClipboard();
         }},
        {"a word deleted at the end", Whole->document()->characterCount() - 1,
         [](TSuperRichEdit& e) { QTest::keyClick(&e, Qt::Key_Backspace, Qt::ControlModifier); }},
        {"undone", -1, [](TSuperRichEdit& e) { e.Undo(); }},
        {"undone again", -1, [](TSuperRichEdit& e) { e.Undo(); }},
    };
    for (const auto& edit : edits) {
        Both([&](TSuperRichEdit& e) {
            if (edit.At >= 0)
                PlaceCaret(e, edit.At, edit.At);
            edit.Apply(e);
        });
        EXPECT_EQ(Joined(Mismatches(Whole->textCursor().position())), "") << edit.Name;
    }
}

// Up, Down, Home, End, Page Up and Page Down, with and without Shift, from
// places in and around the long paragraphs: the caret, the selection and the
// view are the whole editor's.
TEST_F(LongParagraphTest, KeysMoveTheCaretAsInTheWholeLayout) {
    SetText(ShortAndLong());
    const QTextDocument* doc = Whole->document();
    const TColumnLayout& layout = *Layout(*Whole);
    const QTextBlock first = doc->findBlockByNumber(1);
    const int lines = layout.LineCount(first);
    auto onLine = [&](int line, int offset) {
        const TColumnLayout::TLine l = layout.Line(first, line);
        return first.position() + l.Start + (offset < 0 ? l.Length + offset : offset);
    };
    const struct {
        const char* Name;
        int Position;
    } starts[] = {
        {"the first line of a long paragraph", onLine(0, 7)},
        {"its last line", onLine(lines - 1, 3)},
        {"its middle", onLine(lines / 2, 20)},
        {"a line end", onLine(lines / 2 + 1, -1)},
        {"a line start", onLine(lines / 2 + 2, 0)},
        {"a short paragraph before a long one", 5},
        {"a short paragraph after a long one", doc->findBlockByNumber(2).position() + 6},
        {"the last line of the second long paragraph", doc->findBlockByNumber(4).position() - 10},
        {"the end", doc->characterCount() - 1},
    };
    const struct {
        const char* Name;
        Qt::Key Key;
    } keys[] = {{"Up", Qt::Key_Up},   {"Down", Qt::Key_Down},      {"Home", Qt::Key_Home},
                {"End", Qt::Key_End}, {"Page Up", Qt::Key_PageUp}, {"Page Down", Qt::Key_PageDown}};
    for (const auto& start : starts)
        for (const auto& key : keys)
            for (const auto modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
                Place(start.Position, start.Position, ScrollShowing(start.Position));
                Both([&](TSuperRichEdit& e) { QTest::keyClick(&e, key.Key, modifiers); });
                EXPECT_EQ(State(*Pieces), State(*Whole))
                    << (modifiers ? "Shift+" : "") << key.Name << " from " << start.Name;
            }
}

// Walking down through the long and the short paragraphs and back up keeps
// the column the walk started at, as the whole layout does.
TEST_F(LongParagraphTest, RepeatedUpAndDownKeepTheColumn) {
    SetText(ShortAndLong());
    const QTextDocument* doc = Whole->document();
    const int steps = Layout(*Whole)->LineCount(doc->findBlockByNumber(1)) +
                      Layout(*Whole)->LineCount(doc->findBlockByNumber(3)) + 4;
    // From the far right of a short line, and from the middle of a long one.
    for (const int start : {12, doc->findBlockByNumber(1).position() + 31}) {
        Place(start, start, 0);
        for (const auto& [name, key] : {std::pair{"Down", Qt::Key_Down}, {"Up", Qt::Key_Up}}) {
            for (int i = 1; i <= steps; ++i) {
                Both([&](TSuperRichEdit& e) { QTest::keyClick(&e, key); });
                const std::string whole = State(*Whole);
                const std::string pieces = State(*Pieces);
                if (pieces != whole) {
                    ADD_FAILURE() << name << " #" << i << " from " << start << ": " << pieces
                                  << " vs " << whole << " (whole)";
                    break;
                }
            }
        }
    }
}

// Clicks, a Shift+click and a drag on the long paragraphs put the caret and
// the selection where they go in the whole editor.
TEST_F(LongParagraphTest, TheMouseSelectsAsInTheWholeLayout) {
    SetText(ShortAndLong());
    const int scrolls[] = {0, Whole->verticalScrollBar()->maximum() / 3,
                           Whole->verticalScrollBar()->maximum() * 2 / 3};
    const QPoint points[] = {{5, 8},     {120, 8},   {350, 40}, {2, 100},
                             {180, 150}, {359, 151}, {60, 230}, {300, 290}};
    auto press = [](TSuperRichEdit& e, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPointF global = e.viewport()->mapToGlobal(QPointF(at));
        QMouseEvent event(type, QPointF(at), global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          modifiers);
        QApplication::sendEvent(e.viewport(), &event);
    };
    for (const int scroll : scrolls) {
        for (const QPoint& at : points) {
            Place(0, 0, scroll);
            Both([&](TSuperRichEdit& e) {
                QTest::mouseClick(e.viewport(), Qt::LeftButton, {}, at);
            });
            EXPECT_EQ(State(*Pieces), State(*Whole))
                << "click at " << at.x() << ',' << at.y() << " scrolled to " << scroll;
        }
        Place(0, 0, scroll);
        Both([&](TSuperRichEdit& e) {
            QTest::mouseClick(e.viewport(), Qt::LeftButton, {}, points[1]);
            QTest::mouseClick(e.viewport(), Qt::LeftButton, Qt::ShiftModifier, points[6]);
        });
        EXPECT_EQ(State(*Pieces), State(*Whole)) << "Shift+click scrolled to " << scroll;
        Place(0, 0, scroll);
        Both([&](TSuperRichEdit& e) {
            press(e, QEvent::MouseButtonPress, points[7], Qt::LeftButton);
            press(e, QEvent::MouseMove, points[4], Qt::LeftButton);
            press(e, QEvent::MouseMove, points[2], Qt::LeftButton);
            press(e, QEvent::MouseButtonRelease, points[2], Qt::NoButton);
        });
        EXPECT_EQ(State(*Pieces), State(*Whole)) << "drag scrolled to " << scroll;
        EXPECT_EQ(Pieces->textCursor().selectedText(), Whole->textCursor().selectedText());
    }
}

// The view of the paragraphs in pieces is drawn pixel for pixel as the whole
// one: at several scroll positions, with a selection, with the caret and
// after typing into the middle of a long paragraph.
TEST_F(LongParagraphTest, TheViewIsDrawnAsTheWholeOne) {
    // A caret that does not blink is drawn at every paint.
    QApplication::setCursorFlashTime(0);
    SetText(ShortAndLong());
    const QTextDocument* doc = Whole->document();
    const int inFirst = doc->findBlockByNumber(1).position();
    const int inSecond = doc->findBlockByNumber(3).position();
    const int maximum = Whole->verticalScrollBar()->maximum();
    const struct {
        const char* Name;
        int Anchor;
        int Position;
        int Scroll;
        bool Caret;
        QString Typed;
    } views[] = {
        {"the top", 0, 0, 0, false, {}},
        {"a third down", 0, 0, maximum / 3, false, {}},
        {"two thirds down", 0, 0, maximum * 2 / 3, false, {}},
        {"the bottom", 0, 0, maximum, false, {}},
        {"a selection over lines", inFirst + 200, inFirst + 700, 0, false, {}},
        {"a selection from a short paragraph into a long one",
         inSecond - 8,
         inSecond + 120,
         maximum / 2,
         false,
         {}},
        {"a selection from a long paragraph into a short one",
         inSecond - 300,
         inSecond - 4,
         maximum / 2,
         false,
         {}},
        {"the caret", inFirst + 455, inFirst + 455, 0, true, {}},
        {"the caret at a line start", -1, -1, 0, true, {}},
        {"typed into the middle", inFirst + 800, inFirst + 800, -2, true, "lighthouse keeper "},
    };
    for (const auto& view : views) {
        int anchor = view.Anchor;
        int position = view.Position;
        if (anchor < 0) {
            const TColumnLayout::TLine line = Layout(*Whole)->Line(doc->findBlockByNumber(1), 9);
            anchor = position = inFirst + line.Start;
        }
        const int scroll = view.Scroll >= 0 ? view.Scroll : ScrollShowing(position);
        Place(anchor, position, scroll);
        if (!view.Typed.isEmpty()) {
            Both([&](TSuperRichEdit& e) {
                QTest::keyClicks(&e, view.Typed);
                e.verticalScrollBar()->setValue(scroll);
            });
            QApplication::processEvents();
        }
        std::vector<QImage> images;
        for (TSuperRichEdit* edit : {Whole, Pieces}) {
            if (view.Caret) {
                edit->setFocus();
                QApplication::processEvents();
            } else {
                Window->setFocus();
            }
            images.push_back(Grab(*edit));
        }
        ASSERT_GT(Ink(images[0]), 1000) << view.Name << ": the text shows";
        EXPECT_EQ(Pieces->verticalScrollBar()->value(), Whole->verticalScrollBar()->value())
            << view.Name;
        EXPECT_EQ(FirstDifference(images[0], images[1]), "") << view.Name;
        if (view.Caret) {
            // The caret is in what was compared.
            Window->setFocus();
            EXPECT_NE(Grab(*Whole), images[0]) << view.Name;
        }
    }
}

// An edit paints again the lines it changed and what they moved: the screen
// then shows what a paint of the whole view shows, and what the whole editor
// shows. The edits go to the document, so that the view stays where it is.
TEST_F(LongParagraphTest, EditsLeaveOnTheScreenWhatAFullPaintShows) {
    SetText(ShortAndLong());
    const QTextBlock first = Whole->document()->findBlockByNumber(1);
    const TColumnLayout::TLine line = Layout(*Whole)->Line(first, 12);
    const int at = first.position() + line.Start + 20;
    Place(at, at, ScrollShowing(at));
    Window->setFocus();
    QApplication::processEvents();
    const struct {
        const char* Name;
        std::function<void(QTextCursor&)> Apply;
    } edits[] = {
        {"a word typed", [](QTextCursor& c) { c.insertText("lighthouse "); }},
        {"a character typed", [](QTextCursor& c) { c.insertText("x"); }},
        {"a character deleted", [](QTextCursor& c) { c.deletePreviousChar(); }},
        {"two words deleted",
         [](QTextCursor& c) {
             c.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor, 2);
             c.removeSelectedText();
         }},
        {"a long word typed", [](QTextCursor& c) { c.insertText(LongWord); }},
        {"paragraph ends typed", [](QTextCursor& c) { c.insertText("one\ntwo\n"); }},
        {"undone", [](QTextCursor& c) { c.document()->undo(&c); }},
        {"undone again", [](QTextCursor& c) { c.document()->undo(&c); }},
    };
    QTextCursor wholeCursor = Whole->textCursor();
    QTextCursor piecesCursor = Pieces->textCursor();
    for (const auto& edit : edits) {
        edit.Apply(wholeCursor);
        edit.Apply(piecesCursor);
        QApplication::processEvents();
        ASSERT_EQ(Pieces->verticalScrollBar()->value(), Whole->verticalScrollBar()->value())
            << edit.Name;
        const QImage shown = OnScreen(*Pieces);
        ASSERT_GT(Ink(shown), 1000) << edit.Name << ": the text shows";
        EXPECT_EQ(FirstDifference(Grab(*Pieces), shown), "")
            << edit.Name << ": a full paint and the screen of the editor in pieces";
        EXPECT_EQ(FirstDifference(OnScreen(*Whole), shown), "") << edit.Name << ": the screens";
    }
}

// Focus mode's dimming in each unit, and the marks under words, are drawn on
// the paragraphs in pieces as on the whole ones.
TEST_F(LongParagraphTest, DimmingAndMarksAreDrawnAsOnTheWholeOne) {
    const QColor markColour(255, 0, 0);
    Both([&](TSuperRichEdit& e) {
        // Two words are marked wherever they are, answered at once.
        TWordMarks& marks = e.WordMarks();
        marks.SetPause(0);
        marks.SetColor(markColour);
        marks.OnCheck = [&marks](const QList<TWordMarkRequest>& requests, bool) {
            for (const TWordMarkRequest& request : requests) {
                QList<TWordMark> found;
                for (const QString word : {"harbour", "ferryman"})
                    for (auto at = request.Text.indexOf(word); at >= 0;
                         at = request.Text.indexOf(word, at + 1))
                        found.append({int(at), int(word.size())});
                std::sort(found.begin(), found.end(),
                          [](const TWordMark& a, const TWordMark& b) { return a.Start < b.Start; });
                marks.SetMarks(request.Key, request.Token, found);
            }
        };
        marks.SetEnabled(true);
        e.FocusMode().SetDimColor(FocusDimColor(Qt::black, Qt::white, 35));
    });
    SetText(ShortAndLong());
    const QTextBlock first = Whole->document()->findBlockByNumber(1);
    // Near the paragraph's end: the short one after it shows too.
    const int at = first.position() +
                   Layout(*Whole)->Line(first, Layout(*Whole)->LineCount(first) - 3).Start + 9;
    Place(at, at, ScrollShowing(at));
    Window->setFocus();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Whole->WordMarks().AllAsked() && Pieces->WordMarks().AllAsked(); }, 5000));
    QApplication::processEvents();
    // Pixels of the marks' colour (or near it, where the wave is smoothed).
    auto marked = [](const QImage& image) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x)
                count += qRed(rgb.pixel(x, y)) > qGreen(rgb.pixel(x, y)) + 60;
        return count;
    };
    const QImage whole = Grab(*Whole);
    const QImage pieces = Grab(*Pieces);
    EXPECT_GT(marked(whole), 50) << "marks under the words of the whole editor: "
                                 << Whole->WordMarks().VisibleMarks(first).size()
                                 << " in the paragraph";
    EXPECT_GT(marked(pieces), 50) << "marks under the words of the editor in pieces";
    EXPECT_EQ(FirstDifference(whole, pieces), "") << "marks";
    Both([](TSuperRichEdit& e) { e.WordMarks().SetEnabled(false); });
    for (const auto& [name, unit] :
         {std::pair{"paragraph", fuParagraph}, {"sentence", fuSentence}, {"line", fuLine}}) {
        Both([&](TSuperRichEdit& e) {
            e.FocusMode().SetUnit(unit);
            e.FocusMode().SetEnabled(true);
        });
        QApplication::processEvents();
        EXPECT_EQ(FirstDifference(Grab(*Whole), Grab(*Pieces)), "") << "focus on the " << name;
        EXPECT_EQ(Pieces->FocusMode().LitRange(), Whole->FocusMode().LitRange()) << name;
    }
}

// The view's own scrolling goes by lines: whole lines up and down, the line
// at the top, a jump and the typing line come out as in the whole editor.
TEST_F(LongParagraphTest, TheViewScrollsByLinesAsInTheWholeLayout) {
    SetText(ShortAndLong());
    const QTextDocument* doc = Whole->document();
    const QTextBlock first = doc->findBlockByNumber(1);
    const QTextBlock second = doc->findBlockByNumber(3);
    auto onLine = [&](const QTextBlock& block, int line) {
        return block.position() + Layout(*Whole)->Line(block, line).Start + 5;
    };
    const int inFirst = onLine(first, 17);
    const int inSecond = onLine(second, 9);
    const struct {
        const char* Name;
        int Scroll; // where the view starts, with the caret at inFirst
        std::function<void(TSuperRichEdit&)> Apply;
    } moves[] = {
        {"three lines down", 200, [](TSuperRichEdit& e) { e.ScrollLines(3); }},
        {"two lines up", 411, [](TSuperRichEdit& e) { e.ScrollLines(-2); }},
        {"forty lines down", 5, [](TSuperRichEdit& e) { e.ScrollLines(40); }},
        {"the wheel three steps up", 700,
         [](TSuperRichEdit& e) {
             e.ReadWheelScrollLines = [] { return 3; };
             QWheelEvent wheel(QPointF(50, 50), e.viewport()->mapToGlobal(QPointF(50, 50)),
                               QPoint(), QPoint(0, 3 * 120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(e.viewport(), &wheel);
         }},
        {"a line of the second long paragraph to the top", 0,
         [&](TSuperRichEdit& e) { e.ScrollToTopLine(inSecond); }},
        {"a selection scrolled into view", 0,
         [&](TSuperRichEdit& e) {
             e.SetSelStart(inSecond);
             e.SetSelLength(4);
         }},
        {"a selection scrolled up to its line's top", 1200,
         [&](TSuperRichEdit& e) {
             e.SetSelStart(inFirst);
             e.SetSelLength(4);
         }},
        {"a jump", 0,
         [&](TSuperRichEdit& e) {
             e.SetSelStart(inSecond);
             e.ShowCaretAfterJump();
         }},
        {"a jump to the typing line", 0,
         [&](TSuperRichEdit& e) {
             e.SetTypingLine(50);
             e.SetSelStart(inSecond);
             e.ShowCaretAfterJump();
         }},
        {"typing at the typing line", 0,
         [&](TSuperRichEdit& e) {
             e.SetTypingLine(40);
             QTest::keyClicks(&e, "lighthouse keeper ");
         }},
    };
    for (const auto& move : moves) {
        SetText(ShortAndLong());
        Place(inFirst, inFirst, move.Scroll);
        Both(move.Apply);
        QApplication::processEvents();
        EXPECT_EQ(State(*Pieces), State(*Whole)) << move.Name;
        EXPECT_EQ(Pieces->TopLinePosition(), Whole->TopLinePosition()) << move.Name;
        Both([](TSuperRichEdit& e) { e.SetTypingLine(0); });
    }
    // The line at the top of the view, wherever the view is.
    const int maximum = Whole->verticalScrollBar()->maximum();
    for (int scroll = 0; scroll <= maximum; scroll += 37) {
        Place(0, 0, scroll);
        EXPECT_EQ(Pieces->TopLinePosition(), Whole->TopLinePosition()) << "scrolled to " << scroll;
    }
}

// Text being composed by an input method in a long paragraph, and then
// committed, is laid out and drawn as in the whole editor.
TEST_F(LongParagraphTest, ComposedTextIsLaidOutAndDrawnAsInTheWholeLayout) {
    SetText(ShortAndLong());
    const QTextBlock first = Whole->document()->findBlockByNumber(1);
    const int at = first.position() + Layout(*Whole)->Line(first, 11).Start + 4;
    Place(at, at, ScrollShowing(at));
    Window->setFocus();
    ASSERT_TRUE(Layout(*Pieces)->InPieces(Pieces->document()->findBlockByNumber(1)));
    const QString composed = QString::fromUtf8("lighthouse keeper\u2019s cottage");
    const struct {
        const char* Name;
        QString Preedit;
        QString Commit;
    } steps[] = {
        {"composing", composed.left(9), {}},
        {"composing more", composed, {}},
        {"committed", {}, composed},
    };
    for (const auto& step : steps) {
        Both([&](TSuperRichEdit& e) {
            QInputMethodEvent event(step.Preedit, {});
            if (!step.Commit.isEmpty())
                event.setCommitString(step.Commit);
            QApplication::sendEvent(&e, &event);
        });
        QApplication::processEvents();
        ASSERT_EQ(Pieces->document()->findBlockByNumber(1).layout()->preeditAreaText(),
                  step.Preedit);
        EXPECT_EQ(Joined(Mismatches(Whole->textCursor().position())), "") << step.Name;
        EXPECT_EQ(Pieces->verticalScrollBar()->value(), Whole->verticalScrollBar()->value())
            << step.Name;
        // The drawing, seen from one place.
        Pieces->verticalScrollBar()->setValue(Whole->verticalScrollBar()->value());
        EXPECT_EQ(FirstDifference(Grab(*Whole), Grab(*Pieces)), "") << step.Name;
        ASSERT_EQ(Pieces->document()->findBlockByNumber(1).layout()->preeditAreaText(),
                  step.Preedit);
    }
    EXPECT_EQ(Pieces->document()->toRawText(), Whole->document()->toRawText());
    EXPECT_TRUE(Layout(*Pieces)->InPieces(Pieces->document()->findBlockByNumber(1)));
}

// Paragraphs split, joined, grown past the threshold and shrunk under it, one
// step after the other, and the steps undone and redone: every paragraph is
// laid out as in the whole editor, in pieces when long.
TEST_F(LongParagraphTest, SplitJoinedGrownAndShrunkParagraphsAreLaidOutAsWholeOnes) {
    SetText(ShortAndLong());
    const QTextDocument* doc = Whole->document();
    auto block = [&](int n) { return doc->findBlockByNumber(n); };
    auto select = [&](int from, int to) {
        Both([&](TSuperRichEdit& e) { PlaceCaret(e, from, to); });
    };
    const QString pasted = Words(Latin, 400, 31);
    const struct {
        const char* Name;
        std::function<void()> Apply;
    } steps[] = {
        {"Enter in the middle of a long paragraph",
         [&] {
             const int at = block(1).position() + block(1).length() / 2;
             select(at, at);
             Both([](TSuperRichEdit& e) { QTest::keyClick(&e, Qt::Key_Return); });
         }},
        {"Backspace joining its halves again",
         [&] {
             select(block(2).position(), block(2).position());
             Both([](TSuperRichEdit& e) { QTest::keyClick(&e, Qt::Key_Backspace); });
         }},
        {"a short paragraph grown past the threshold",
         [&] {
             select(block(2).position() + 5, block(2).position() + 5);
             Both([&](TSuperRichEdit& e) { e.ReplaceSelection(pasted); });
         }},
        {"that paragraph shrunk under three quarters of it",
         [&] {
             select(block(2).position() + 3, block(2).position() + 213);
             Both([](TSuperRichEdit& e) { QTest::keyClick(&e, Qt::Key_Delete); });
         }},
        {"two long paragraphs joined over a short one",
         [&] {
             select(block(1).position() + block(1).length() - 30, block(3).position() + 30);
             Both([](TSuperRichEdit& e) { QTest::keyClick(&e, Qt::Key_Backspace); });
         }},
        {"undone", [&] { Both([](TSuperRichEdit& e) { e.Undo(); }); }},
        {"undone again", [&] { Both([](TSuperRichEdit& e) { e.Undo(); }); }},
        {"undone a third time", [&] { Both([](TSuperRichEdit& e) { e.Undo(); }); }},
        {"redone", [&] { Both([](TSuperRichEdit& e) { e.Redo(); }); }},
        {"redone again", [&] { Both([](TSuperRichEdit& e) { e.Redo(); }); }},
        {"redone a third time", [&] { Both([](TSuperRichEdit& e) { e.Redo(); }); }},
    };
    for (const auto& step : steps) {
        step.Apply();
        EXPECT_EQ(Joined(Mismatches(Whole->textCursor().position())), "") << step.Name;
    }
}
