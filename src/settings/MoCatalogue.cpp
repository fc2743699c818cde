/*
 * Reads a GNU gettext message catalogue into a hash from each original text to its translated
 * forms, plus a plural rule that picks a form for a count. Load checks the file's existence, kind
 * and size. Parse then checks the header, both tables and each string against the file's bounds
 * and against overlap before using any offset. Contexts are stripped and empty translations
 * skipped. The catalogue is kept only if its header declares UTF-8, every text decodes as UTF-8
 * and any Plural-Forms rule parses; on failure, Fail clears the texts and restores the default
 * rule, so both lookups return empty strings.
 */
#include "settings/MoCatalogue.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cctype>
#include <cstring>
#include <limits>

namespace {

// Read little-endian, the first word is Magic for a file in that byte order and SwappedMagic for a
// file in the other order, which then turns on byte swapping.
constexpr quint32 Magic = 0x950412de;
constexpr quint32 SwappedMagic = 0xde120495;
constexpr qint64 HeaderSize = 28; // magic, revision, count, two table offsets, hash size/offset

// A range of the file, for the bounds and overlap checks.
struct TRange {
    qint64 Begin;
    qint64 End; // one past the last byte
    // Ranges are half-open: [0,28) and [28,36) do not overlap. An empty range strictly inside
    // another one does count as overlapping, which is why the table checks skip count 0.
    bool Overlaps(const TRange& other) const { return Begin < other.End && other.Begin < End; }
};

class TReader {
public:
    TReader(const QByteArray& bytes, bool swapped) : FBytes(bytes), FSwapped(swapped) {}
    // The caller has checked that offset + 4 lies within the bytes.
    quint32 Word(qint64 offset) const {
        const auto* p = reinterpret_cast<const uchar*>(FBytes.constData()) + offset;
        // Assembles the word from single bytes, so the result does not depend on the host's byte
        // order or on alignment.
        const quint32 little =
            quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
        const quint32 big =
            quint32(p[3]) | quint32(p[2]) << 8 | quint32(p[1]) << 16 | quint32(p[0]) << 24;
        return FSwapped ? big : little;
    }

private:
    const QByteArray& FBytes;
    bool FSwapped;
};

// The value of "charset=" in the Content-Type line of the header entry.
QByteArray CharsetOf(const QByteArray& header) {
    for (const QByteArray& line : header.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.toLower().startsWith("content-type:"))
            continue;
        const qsizetype at = trimmed.toLower().indexOf("charset=");
        // Only the first Content-Type line counts: one without charset= gives an empty value
        // rather than a further search. For example, "Content-Type: text/plain; charset=UTF-8"
        // gives "utf-8".
        if (at < 0)
            return {};
        // 8 is the length of "charset="; anything after a ";" is cut off, and the result is
        // lower-cased for comparison.
        QByteArray value = trimmed.mid(at + 8);
        const qsizetype end = value.indexOf(';');
        if (end >= 0)
            value.truncate(end);
        return value.trimmed().toLower();
    }
    return {};
}

// The value of the Plural-Forms line of the header entry; null when there is none.
QByteArray PluralFormsOf(const QByteArray& header) {
    for (const QByteArray& line : header.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // 13 is the length of "plural-forms:"; blanks left after it are skipped by the rule
        // parser.
        if (trimmed.toLower().startsWith("plural-forms:"))
            return trimmed.mid(13);
    }
    // A null array, unlike an empty one, tells Parse to keep the default rule.
    return QByteArray();
}

// Reads a plural rule's expression into the nodes of a tree; C's precedence.
class TRuleParser {
public:
    TRuleParser(const QByteArray& text, qsizetype at) : FText(text), FAt(at) {}
    // Op is a one-character code, Value holds a literal, and A, B and C index child nodes in
    // Nodes, with -1 for none.
    struct TNode {
        char Op;
        quint64 Value;
        int A, B, C;
    };
    std::vector<TNode> Nodes;
    QString Error;
    qsizetype At() const { return FAt; }

    // The conditional is the lowest level and is right-associative: in "a ? b : c ? d : e", the
    // else branch is read by a recursive call to Expression.
    int Expression() {
        // Depth counts nested conditionals, parentheses and chains of "!", so deep nesting fails
        // with an error instead of recursing without bound.
        if (++FDepth > MaxDepth)
            return Fail("it nests too deeply");
        int node = Or();
        if (node >= 0 && Take("?")) {
            const int then = Expression();
            if (then < 0)
                return -1;
            if (!Take(":"))
                return Fail("a \"?\" has no \":\"");
            const int otherwise = Expression();
            node = otherwise < 0 ? -1 : Add('?', node, then, otherwise);
        }
        --FDepth;
        return node;
    }
    void SkipBlanks() {
        while (FAt < FText.size() && (FText[FAt] == ' ' || FText[FAt] == '\t'))
            ++FAt;
    }

private:
    static constexpr int MaxDepth = 100;
    static constexpr size_t MaxNodes = 500;

    // Keeps only the first reason, since later failures follow from it.
    int Fail(const char* reason) {
        if (Error.isEmpty())
            Error = QString::fromLatin1(reason);
        return -1;
    }
    int Add(char op, int a = -1, int b = -1, int c = -1, quint64 value = 0) {
        // The node cap bounds both the memory used and the evaluation time, whatever the text.
        if (Nodes.size() >= MaxNodes)
            return Fail("it is too long");
        Nodes.push_back({op, value, a, b, c});
        return int(Nodes.size() - 1);
    }
    // Takes the token when it comes next ("<" is not taken from "<=").
    bool Take(const char* token) {
        SkipBlanks();
        const qsizetype length = qsizetype(std::strlen(token));
        if (FText.mid(FAt, length) != token)
            return false;
        const char after = FAt + length < FText.size() ? FText[FAt + length] : '\0';
        // "!" is not taken from "!=", so Unary does not consume the first half of that operator.
        // "<" and ">" are treated alike, though Relation already tries the two-character tokens
        // first.
        if (length == 1 && (token[0] == '<' || token[0] == '>' || token[0] == '!') && after == '=')
            return false;
        FAt += length;
        return true;
    }
    // One level of left-associative binary operators.
    template <typename Next>
    int Binary(Next next, std::initializer_list<std::pair<const char*, char>> operators) {
        // Left-associative: "8 - 3 - 2" builds (8 - 3) - 2, with each new node taking the previous
        // one as its left operand.
        int left = next();
        while (left >= 0) {
            char op = 0;
            for (const auto& [token, code] : operators)
                if (Take(token)) {
                    op = code;
                    break;
                }
            // No operator of this level follows, so this level ends and the level above looks for
            // its own operators.
            if (!op)
                break;
            const int right = next();
            left = right < 0 ? -1 : Add(op, left, right);
        }
        return left;
    }
    // The levels from Or down to Unary follow C's precedence, lowest first, so "n%10==1 &&
    // n%100!=11" groups as ((n%10)==1) && ((n%100)!=11).
    int Or() {
        return Binary([this] { return And(); }, {{"||", '|'}});
    }
    int And() {
        return Binary([this] { return Equality(); }, {{"&&", '&'}});
    }
    int Equality() {
        return Binary([this] { return Relation(); }, {{"==", '='}, {"!=", '!'}});
    }
    int Relation() {
        return Binary([this] { return Sum(); }, {{"<=", 'l'}, {">=", 'g'}, {"<", '<'}, {">", '>'}});
    }
    int Sum() {
        return Binary([this] { return Product(); }, {{"+", '+'}, {"-", '-'}});
    }
    int Product() {
        return Binary([this] { return Unary(); }, {{"*", '*'}, {"/", '/'}, {"%", '%'}});
    }
    int Unary() {
        if (Take("!")) {
            if (++FDepth > MaxDepth)
                return Fail("it nests too deeply");
            const int operand = Unary();
            --FDepth;
            // "~" is the code for logical not, because "!" already stands for "!=".
            return operand < 0 ? -1 : Add('~', operand);
        }
        return Primary();
    }
    int Primary() {
        SkipBlanks();
        if (FAt >= FText.size())
            return Fail("it ends too early");
        const char c = FText[FAt];
        if (c == 'n') {
            ++FAt;
            return Add('n');
        }
        if (c >= '0' && c <= '9') {
            quint64 value = 0;
            while (FAt < FText.size() && FText[FAt] >= '0' && FText[FAt] <= '9') {
                // Refuses before multiplying: the bound (max-9)/10 guarantees that value*10+9
                // still fits in 64 bits.
                if (value > (std::numeric_limits<quint64>::max() - 9) / 10)
                    return Fail("a number is too large");
                value = value * 10 + quint64(FText[FAt++] - '0');
            }
            return Add('#', -1, -1, -1, value);
        }
        if (Take("(")) {
            const int inner = Expression();
            if (inner < 0)
                return -1;
            if (!Take(")"))
                return Fail("a \"(\" is not closed");
            // Parentheses add no node; the root of the inner expression stands for them.
            return inner;
        }
        return Fail("it has an unexpected character");
    }

    const QByteArray& FText;
    qsizetype FAt;
    int FDepth = 0;
};

bool IsUtf8(const QByteArray& bytes) {
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(decode(bytes));
    return !decode.hasError();
}

} // namespace

TPluralRule::TPluralRule() {
    // n != 1
    FNodes = {{'n'}, {'#', 1}, {'!', 0, 0, 1}};
    FRoot = 2;
    FCount = 2;
}

bool TPluralRule::Parse(const QByteArray& value, QString* reason) {
    const auto fail = [&](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (value.size() > MaxLength)
        return fail(QStringLiteral("it is too long"));
    // "nplurals=N;" and "plural=EXPR;", in either order.
    static const QByteArray countKey = "nplurals";
    static const QByteArray ruleKey = "plural";
    // The first "nplurals" found is used; it must be followed by optional blanks, "=" and digits.
    qsizetype at = value.indexOf(countKey);
    if (at < 0)
        return fail(QStringLiteral("it has no nplurals"));
    at += countKey.size();
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t'))
        ++at;
    if (at >= value.size() || value[at] != '=')
        return fail(QStringLiteral("it has no nplurals"));
    ++at;
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t'))
        ++at;
    int count = 0;
    const qsizetype digits = at;
    // Stops reading digits once the count passes MaxForms, so a long run of digits cannot overflow
    // int; the range check below then refuses it.
    while (at < value.size() && value[at] >= '0' && value[at] <= '9' && count <= MaxForms)
        count = count * 10 + (value[at++] - '0');
    if (at == digits || count < 1 || count > MaxForms)
        return fail(QStringLiteral("its nplurals is not a number from 1 to %1").arg(MaxForms));
    // "plural" standing alone, not the end of "nplurals".
    qsizetype ruleAt = -1;
    // The first "plural" found is usually inside "nplurals", preceded by a letter, and such hits
    // are skipped. In "nplurals=2; plural=n != 1;", the match at offset 1 is skipped and the one
    // at offset 12 is taken.
    for (qsizetype from = 0; (from = value.indexOf(ruleKey, from)) >= 0; from += ruleKey.size())
        if (from == 0 || !std::isalpha(uchar(value[from - 1]))) {
            ruleAt = from + ruleKey.size();
            break;
        }
    if (ruleAt < 0)
        return fail(QStringLiteral("it has no plural expression"));
    while (ruleAt < value.size() && (value[ruleAt] == ' ' || value[ruleAt] == '\t'))
        ++ruleAt;
    if (ruleAt >= value.size() || value[ruleAt] != '=')
        return fail(QStringLiteral("it has no plural expression"));
    TRuleParser parser(value, ruleAt + 1);
    const int root = parser.Expression();
    if (root < 0)
        return fail(QStringLiteral("its plural expression cannot be read: %1").arg(parser.Error));
    parser.SkipBlanks();
    const qsizetype end = parser.At();
    // After the expression, only blanks followed by ";" or the end of the text may come, so
    // "plural=n != 1 x" is refused.
    if (end < value.size() && value[end] != ';')
        return fail(QStringLiteral("its plural expression cannot be read: it has an unexpected "
                                   "character"));
    // The rule is replaced only after every check has passed, so a failed Parse leaves the
    // previous rule in place.
    FNodes.clear();
    FNodes.reserve(parser.Nodes.size());
    for (const auto& node : parser.Nodes)
        FNodes.push_back({node.Op, node.Value, node.A, node.B, node.C});
    FRoot = root;
    FCount = count;
    return true;
}

quint64 TPluralRule::Evaluate(int node, quint64 n) const {
    // Evaluation recurses over node indices. Children are evaluated only where their operator
    // needs them, so "?" evaluates just the chosen branch, and "||" and "&&" short-circuit.
    const TNode& x = FNodes[size_t(node)];
    const auto a = [&] { return Evaluate(x.A, n); };
    const auto b = [&] { return Evaluate(x.B, n); };
    switch (x.Op) {
    case 'n':
        return n;
    case '#':
        return x.Value;
    case '?':
        return a() ? b() : Evaluate(x.C, n);
    case '|':
        return a() || b();
    case '&':
        return a() && b();
    case '=':
        return a() == b();
    case '!':
        return a() != b();
    case '<':
        return a() < b();
    case '>':
        return a() > b();
    case 'l':
        return a() <= b();
    case 'g':
        return a() >= b();
    case '+':
        // Arithmetic is unsigned 64-bit, as the language defines it, so subtraction below zero and
        // overflow wrap modulo 2^64.
        return a() + b();
    case '-':
        return a() - b();
    case '*':
        return a() * b();
    case '/': {
        const quint64 d = b();
        // Division or remainder by zero yields 0 instead of trapping.
        return d == 0 ? 0 : a() / d;
    }
    case '%': {
        const quint64 d = b();
        return d == 0 ? 0 : a() % d;
    }
    case '~':
        return !a();
    }
    // Parse creates only the codes handled above; any other code evaluates to 0.
    return 0;
}

int TPluralRule::FormFor(quint64 n) const {
    const quint64 form = Evaluate(FRoot, n);
    // A result outside 0 to FCount-1 falls back to form 0: with nplurals=2, a rule that yields 7
    // picks the first form.
    return form < quint64(FCount) ? int(form) : 0;
}

TMoCatalogue::TStatus TMoCatalogue::Fail(TStatus status, const QString& message) {
    FStatus = status;
    FError = message;
    // Every failure empties the texts and restores the default rule, so a refused catalogue
    // translates nothing.
    FTexts.clear();
    FPlural = TPluralRule();
    return status;
}

TMoCatalogue::TStatus TMoCatalogue::Load(const QString& fileName, const QString& languageCode) {
    FTexts.clear();
    FError.clear();
    const QFileInfo info(fileName);
    // A missing file gets its own status and no message, unlike the refusals below.
    if (!info.exists())
        return Fail(csMissing, QString());
    const auto refuse = [&](const QString& reason) {
        return Fail(csInvalid, QStringLiteral("The translation file %1 cannot be used: %2. "
                                              "Translations are turned off.")
                                   .arg(fileName, reason));
    };
    if (!info.isFile())
        return refuse(QStringLiteral("it is not a file"));
    if (info.size() > MaxFileSize)
        return refuse(QStringLiteral("it is too large to be a message catalogue"));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
    // Reads one byte more than the limit, so a file that grew after the size check is still caught
    // by the size test in Parse.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return refuse(QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
    return Parse(bytes, fileName, languageCode);
}

TMoCatalogue::TStatus TMoCatalogue::Parse(const QByteArray& bytes, const QString& fileName,
                                          const QString& languageCode) {
    FTexts.clear();
    FError.clear();
    const auto refuse = [&](const QString& reason) {
        return Fail(csInvalid, QStringLiteral("The translation file %1 cannot be used: %2. "
                                              "Translations are turned off.")
                                   .arg(fileName, reason));
    };
    const qint64 size = bytes.size();
    if (size > MaxFileSize)
        return refuse(QStringLiteral("it is too large to be a message catalogue"));
    if (size < 4)
        return refuse(QStringLiteral("it is not a message catalogue"));
    // The first word is read unswapped; its value shows which of the two byte orders the file
    // uses.
    const quint32 magic = TReader(bytes, false).Word(0);
    if (magic != Magic && magic != SwappedMagic)
        return refuse(QStringLiteral("it is not a message catalogue"));
    if (size < HeaderSize)
        return refuse(QStringLiteral("it is cut short"));
    const TReader read(bytes, magic == SwappedMagic);
    // Only major revisions 0 and 1 exist; a later one may mean another layout.
    if (read.Word(4) >> 16 > 1)
        return refuse(QStringLiteral("its format revision is unknown"));
    // The count as read fits in 32 bits and is kept in 64, so the products below cannot overflow.
    const qint64 count = read.Word(8);
    const TRange header{0, HeaderSize};
    // Each entry takes 8 bytes in each table, so a count larger than the
    // file can hold is refused before anything is reserved for it.
    if (count > size / 16)
        return refuse(QStringLiteral("it declares more texts than the file can hold"));
    // Table offsets come straight from the file, so each table's end is computed in 64 bits before
    // it is compared with the size. For example, a 1000-byte file passes the check above with at
    // most 62 entries (1000 / 16).
    const TRange originals{read.Word(12), read.Word(12) + count * 8};
    const TRange translations{read.Word(16), read.Word(16) + count * 8};
    if (originals.End > size || translations.End > size)
        return refuse(QStringLiteral("its tables lie outside the file"));
    // Each table must lie within the file and clear of both the header and the other table before
    // any slot in it is read.
    if (count > 0 && (originals.Overlaps(header) || translations.Overlaps(header) ||
                      originals.Overlaps(translations)))
        return refuse(QStringLiteral("its tables overlap"));

    // A string of the tables: length and offset, then its bytes without the
    // terminating zero, which must be there (a file cut short loses it).
    const auto stringAt = [&](qint64 entry, bool& ok) -> QByteArray {
        // entry is a table slot: its first word is the string's length and its second the string's
        // offset.
        const qint64 length = read.Word(entry);
        const TRange range{read.Word(entry + 4), read.Word(entry + 4) + length};
        // range.End < size leaves room for the terminating zero at End; the string must also keep
        // clear of the header and of both tables.
        ok = range.End < size && bytes[range.End] == '\0' && !range.Overlaps(header) &&
             (count == 0 || (!range.Overlaps(originals) && !range.Overlaps(translations)));
        // fromRawData points into the file buffer without copying; the key is copied before it
        // goes into the hash.
        return ok ? QByteArray::fromRawData(bytes.constData() + range.Begin, length) : QByteArray();
    };

    QHash<QByteArray, QStringList> texts;
    texts.reserve(count);
    QByteArray headerEntry;
    bool hasHeader = false;
    bool validUtf8 = true; // told only once the header's charset is known to be UTF-8
    for (qint64 i = 0; i < count; ++i) {
        bool ok1 = false, ok2 = false;
        QByteArray original = stringAt(originals.Begin + i * 8, ok1);
        const QByteArray translation = stringAt(translations.Begin + i * 8, ok2);
        if (!ok1 || !ok2)
            return refuse(QStringLiteral("a text lies outside the file or over its tables"));
        // The entry with an empty original is the header, whose translation holds lines such as
        // Content-Type and Plural-Forms.
        if (original.isEmpty()) {
            headerEntry = translation;
            hasHeader = true;
            continue;
        }
        // Once a text fails to decode, later entries are scanned only to find the header, whose
        // charset decides which error is reported.
        if (!validUtf8)
            continue;
        // A context ("context\x04text") is dropped: lookups ignore contexts.
        const qsizetype contextEnd = original.indexOf('\x04');
        const bool hasContext = contextEnd >= 0;
        if (hasContext)
            original = original.mid(contextEnd + 1);
        // Plural entries are found by their singular form; their translation
        // holds one form after another, each ended by a zero.
        const qsizetype pluralAt = original.indexOf('\0');
        // A plural original holds the singular, a zero and then the plural, so it is stored under
        // the singular alone.
        if (pluralAt >= 0)
            original.truncate(pluralAt);
        // A translation that is empty, or whose first form is empty, adds no entry, so lookups
        // return an empty string for that text.
        if (translation.isEmpty() || translation.startsWith('\0'))
            continue; // untranslated: the text stays as it is
        QStringList forms;
        // Each form is decoded separately; a single bad form marks the whole catalogue as invalid.
        for (const QByteArray& form : translation.split('\0')) {
            QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            forms << QString(decode(form));
            if (decode.hasError())
                validUtf8 = false;
        }
        // The key must also be valid UTF-8, even though it is stored as bytes.
        if (!validUtf8 || !IsUtf8(original)) {
            validUtf8 = false;
            continue;
        }
        // An entry without context wins over one with.
        if (hasContext && texts.contains(original))
            continue;
        // The constructor copies the key's bytes out of the file buffer, so the hash keeps them
        // after bytes goes away.
        texts.insert(QByteArray(original.constData(), original.size()), forms);
    }

    // The header's charset first: texts in another charset are not broken
    // UTF-8 but a catalogue that does not declare UTF-8.
    const QByteArray charset = hasHeader ? CharsetOf(headerEntry) : QByteArray();
    // The charset is checked before UTF-8 validity, so a catalogue that declares no charset, or
    // another one, reports csNotUtf8 even if its texts also failed to decode.
    if (charset != "utf-8" && charset != "utf8")
        return Fail(csNotUtf8,
                    QStringLiteral("The translation for the language code ") + languageCode +
                        QStringLiteral(" (in ") + fileName +
                        QStringLiteral(") does not have charset=utf-8 in its Content-Type. "
                                       "Translations are turned off."));
    if (!validUtf8)
        return refuse(QStringLiteral("its texts are not valid UTF-8"));
    TPluralRule plural;
    const QByteArray pluralForms = PluralFormsOf(headerEntry);
    QString reason;
    // Without a Plural-Forms line, the default rule n != 1 stays.
    if (!pluralForms.isNull() && !plural.Parse(pluralForms, &reason))
        return refuse(QStringLiteral("its Plural-Forms rule is malformed (%1)").arg(reason));
    // The catalogue's state changes only here, after every check has passed.
    FTexts = std::move(texts);
    FPlural = plural;
    FStatus = csLoaded;
    return FStatus;
}

QString TMoCatalogue::Lookup(const char* text) const {
    if (FTexts.isEmpty() || !text)
        return QString();
    // The key wraps the caller's text without copying; on a match, the first form is returned as
    // the translation.
    const auto it = FTexts.constFind(QByteArray::fromRawData(text, qsizetype(std::strlen(text))));
    return it == FTexts.constEnd() ? QString() : it.value().first();
}

QString TMoCatalogue::LookupPlural(const char* singular, quint64 n) const {
    if (FTexts.isEmpty() || !singular)
        return QString();
    const auto it =
        FTexts.constFind(QByteArray::fromRawData(singular, qsizetype(std::strlen(singular))));
    if (it == FTexts.constEnd())
        return QString();
    // With the default rule, n = 3 gives form 1. An entry with only one form, or with an empty
    // second form, then returns its first form.
    const int form = FPlural.FormFor(n);
    // A form the entry lacks, or left empty, falls back on the first one.
    const QString& text = form < it.value().size() ? it.value()[form] : it.value().first();
    return text.isEmpty() ? it.value().first() : text;
}
