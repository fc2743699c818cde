#include "settings/SuperIniFile.h"

#include "base/Errors.h"
#include "base/FileUtils.h"
#include "base/ProgramFolders.h"
#include "base/Windows1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString configFilePath;
QStringList baseFolders;

const QString ConfigFileName = QStringLiteral("dral.ini");

// UTF-8 when the bytes are valid UTF-8, else Windows-1252 (files written by
// other builds). A leading byte-order mark only marks the encoding.
QString DecodeConfigBytes(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (std::optional<QString> text = DecodeStrictUtf8(bytes))
        return std::move(*text);
    return DecodeWindows1252(bytes);
}

// Lines are trimmed of characters 0 to 32 only: other white space (no-break
// space, ...) is text.
bool IsBlank(QChar c) {
    return c.unicode() <= 32;
}

bool SameName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Decimal, optionally signed, or hexadecimal after "$", "0x" or "0X"; the
// value must fit a 32-bit signed integer.
bool ParseInt(const QString& text, int& result) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' &&
               (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size())
        return false;
    const qint64 limit = negative ? qint64(std::numeric_limits<int>::max()) + 1
                                  : qint64(std::numeric_limits<int>::max());
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0 || d >= base)
            return false;
        value = value * base + d;
        if (value > limit)
            return false;
    }
    result = static_cast<int>(negative ? -value : value);
    return true;
}

// Decimal number with "." and an optional exponent; no grouping, no blanks,
// no "inf" or "nan".
bool ParseFloat(const QString& text, double& result) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto digits = [&] {
        const qsizetype start = i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        return i - start;
    };
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    qsizetype mantissa = digits();
    if (i < n && text[i] == u'.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            ++i;
        if (digits() == 0)
            return false;
    }
    if (i != n)
        return false;
    bool ok = false;
    const double value = text.toDouble(&ok); // C locale
    if (!ok)
        return false;
    result = value;
    return true;
}

QString FloatToText(double value) {
    return QString::number(value, 'g', 15);
}

// Takes the next field of a font value; see ReadFont.
QString TakeField(QString& remainder, const QString& defaultValue) {
    if (remainder.isEmpty())
        return defaultValue;
    const qsizetype colon = remainder.indexOf(u':');
    if (colon < 0)
        return remainder; // the remainder stays: later fields read it again
    QString field = remainder.left(colon);
    remainder.remove(0, colon + 1);
    return field;
}

QString CannotRead(const QString& fileName, const QString& reason) {
    return QCoreApplication::translate("SuperIniFile",
                                       "Cannot read the configuration file \"%1\". %2")
        .arg(fileName, reason);
}

QString CannotWrite(const QString& fileName, const QString& reason) {
    return QCoreApplication::translate("SuperIniFile",
                                       "Cannot write the configuration file \"%1\". %2")
        .arg(fileName, reason);
}

constexpr qint64 MaxConfigBytes = TSuperIniFile::MaxConfigBytes;

// The file's bytes; nothing when there is no file. A start must not wait on a
// pipe or read a device without end: see ReadRegularFile.
std::optional<QByteArray> ReadConfigBytes(const QString& fileName) {
    TFileRead read = ReadRegularFile(fileName, MaxConfigBytes);
    if (read.Fault == TFileRead::Missing)
        return std::nullopt; // no file yet: every key reads its default
    if (read.Fault != TFileRead::None)
        throw EDralError(CannotRead(fileName, FileReadFaultText(read, MaxConfigBytes)));
    return std::move(read.Bytes);
}

} // namespace

// --- Module level ---------------------------------------------------------

const QString& ConfigFilePath() {
    return configFilePath;
}
const QStringList& BaseFolders() {
    return baseFolders;
}

void InitConfigStore(const QString& programPath) {
    const QFileInfo program(programPath);
    QString folder = program.absolutePath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString name = program.fileName();

    baseFolders = ComputeBaseFolders(folder);
    if (!IsInstalledCopy(folder)) {
        configFilePath = folder + name + QStringLiteral(".ini");
    } else {
        // The configuration goes to the user's folder. If that cannot be
        // created, the first save reports it.
        const QString dir = UserConfigFolder();
        QDir().mkpath(dir);
        configFilePath = dir + ConfigFileName;
    }
}

void DoneConfigStore() {
    configFilePath.clear();
    baseFolders.clear();
}

QStringList ComputeBaseFolders(const QString& programFolder) {
    QStringList result;
    QString folder = programFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    while (folder != QStringLiteral("/")) {
        result.append(folder);
        folder.chop(1);
        const qsizetype slash = folder.lastIndexOf(u'/');
        if (slash < 0)
            break;
        folder.truncate(slash + 1);
    }
    result.append(QStringLiteral("/"));
    return result;
}

namespace {
QString TokenizePath(const QString& path, const QStringList& bases) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return path;
    const QString folder = path.left(slash + 1);
    // Only the leading base folder becomes a token: the root "/" would
    // otherwise stand at every separator. Entries run from the deepest
    // folder up, so the first match is the longest.
    for (qsizetype i = 0; i < bases.size(); ++i) {
        if (folder.startsWith(bases[i]))
            return u'{' + QString::number(i) + u'}' + path.mid(bases[i].size());
    }
    return path;
}
} // namespace

// A name with a line break or bytes that are not UTF-8 is written escaped, so
// that it stays one line of the file and the next start finds the very file.
QString EncodePath(const QString& path, const QStringList& bases) {
    return FileNameToConfigText(TokenizePath(path, bases));
}

QString DecodePath(const QString& stored, const QStringList& bases) {
    const QString text = FileNameFromConfigText(stored);
    if (!text.startsWith(u'{'))
        return text;
    for (qsizetype i = 0; i < bases.size(); ++i) {
        const QString token = u'{' + QString::number(i) + u'}';
        if (text.startsWith(token))
            return bases[i] + text.mid(token.size());
    }
    return text; // a token beyond the list stays as it is
}

QString EncodePath(const QString& path) {
    return EncodePath(path, baseFolders);
}
QString DecodePath(const QString& text) {
    return DecodePath(text, baseFolders);
}

QString ColorToText(TColor color) {
    // Only 24 bits are a colour; wider values would not read back anyway.
    const QString bgr =
        QStringLiteral("%1").arg(color & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
    const QString rgb = bgr.mid(4, 2) + bgr.mid(2, 2) + bgr.mid(0, 2);
    if (rgb[0] == rgb[1] && rgb[2] == rgb[3] && rgb[4] == rgb[5])
        return QString(rgb[0]) + rgb[2] + rgb[4];
    return rgb;
}

TColor TextToColor(const QString& text) {
    QString s = text;
    if (s.size() == 3)
        s = QString(s[0]) + s[0] + s[1] + s[1] + s[2] + s[2];
    if (s.size() < 6)
        s = QString(6 - s.size(), u'0') + s;
    const QString bgr = s.mid(4, 2) + s.mid(2, 2) + s.mid(0, 2);
    TColor value = 0;
    for (const QChar c : bgr) {
        const int d = HexDigit(c);
        if (d < 0)
            return 0;
        value = value * 16 + d;
    }
    return value;
}

QString StyleToText(int style) {
    QString text = QStringLiteral("[");
    if (style & fsBold)
        text += u'b';
    if (style & fsItalic)
        text += u'i';
    if (style & fsUnderline)
        text += u'u';
    if (style & fsStrikeOut)
        text += u's';
    return text + u']';
}

int TextToStyle(const QString& text) {
    int style = 0;
    if (text.contains(u'b'))
        style |= fsBold;
    if (text.contains(u'i'))
        style |= fsItalic;
    if (text.contains(u'u'))
        style |= fsUnderline;
    if (text.contains(u's'))
        style |= fsStrikeOut;
    return style;
}

QString TEnumType::Prefix() const {
    if (Names.isEmpty())
        return QString();
    const QString& first = Names.first();
    for (qsizetype i = 0; i < first.size(); ++i) {
        if (first[i] >= u'A' && first[i] <= u'Z')
            return first.left(i);
    }
    return QString();
}

std::unique_ptr<TSuperIniFile> OpenConfig() {
    return std::make_unique<TSuperIniFile>(ConfigFilePath());
}

// --- TSuperIniFile ----------------------------------------------------------

TSuperIniFile::TSuperIniFile(const QString& fileName) : FFileName(fileName) {
    if (fileName.isEmpty())
        return;
    std::optional<QByteArray> bytes = ReadConfigBytes(fileName);
    if (bytes)
        Parse(DecodeConfigBytes(std::move(*bytes)));
}

void TSuperIniFile::Parse(const QString& text) {
    // Views until a key or value is kept: a start reads this file several
    // times, and copies of every line would be made only to be dropped.
    const auto trimmed = [](QStringView s) {
        qsizetype begin = 0, end = s.size();
        while (begin < end && IsBlank(s[begin]))
            ++begin;
        while (end > begin && IsBlank(s[end - 1]))
            --end;
        return s.sliced(begin, end - begin);
    };
    TSection* current = nullptr;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    const QStringView all(text);
    // The next CR and LF, each looked for again only once it is passed.
    qsizetype cr = -1, lf = -1;
    const auto next = [&](qsizetype& at, char16_t c) {
        if (at != n && at < pos) {
            at = all.indexOf(c, pos);
            if (at < 0)
                at = n;
        }
        return at;
    };
    while (pos <= n) {
        const qsizetype end = std::min(next(cr, u'\r'), next(lf, u'\n'));
        qsizetype after = end;
        const QStringView line = trimmed(all.sliced(pos, end - pos));
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
            ++after;
        pos = after + 1;

        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            FSections.append(TSection{trimmed(line.sliced(1, line.size() - 2)).toString(), {}});
            current = &FSections.last();
            continue;
        }
        if (!current)
            continue; // lines before the first section belong to none
        TLine entry;
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0) {
            entry.Key = trimmed(line.first(eq)).toString();
            entry.Value = trimmed(line.sliced(eq + 1)).toString();
            entry.HasKey = true;
        } else {
            entry.Value = line.toString();
        }
        current->Lines.append(std::move(entry));
    }
}

qsizetype TSuperIniFile::FindSection(const QString& name) const {
    for (qsizetype i = FSections.size(); i-- > 0;) {
        if (SameName(FSections[i].Name, name))
            return i;
    }
    return -1;
}

const TSuperIniFile::TLine* TSuperIniFile::FindLine(const QString& key) const {
    const qsizetype s = FindSection(Section);
    if (s < 0)
        return nullptr;
    const QList<TLine>& lines = FSections[s].Lines;
    for (qsizetype i = lines.size(); i-- > 0;) {
        if (lines[i].HasKey && SameName(lines[i].Key, key))
            return &lines[i];
    }
    return nullptr;
}

void TSuperIniFile::SetValue(const QString& key, const QString& value) {
    // A line break would end the line early and let the rest of the value
    // pass for keys or sections of its own.
    QString safe = value;
    safe.replace(u'\r', u' ').replace(u'\n', u' ');

    qsizetype s = FindSection(Section);
    if (s < 0) {
        FSections.append(TSection{Section, {}});
        s = FSections.size() - 1;
    }
    QList<TLine>& lines = FSections[s].Lines;
    for (qsizetype i = lines.size(); i-- > 0;) {
        if (lines[i].HasKey && SameName(lines[i].Key, key)) {
            lines[i].Key = key;
            lines[i].Value = safe;
            return;
        }
    }
    lines.append(TLine{key, safe, true});
}

QString TSuperIniFile::ReadText(const QString& key, const QString& defaultValue) const {
    const TLine* line = FindLine(key);
    return line ? line->Value : defaultValue;
}

int TSuperIniFile::ReadInt(const QString& key, int defaultValue) const {
    const TLine* line = FindLine(key);
    int value = 0;
    return line && ParseInt(line->Value, value) ? value : defaultValue;
}

bool TSuperIniFile::ReadFlag(const QString& key, bool defaultValue) const {
    const TLine* line = FindLine(key);
    if (!line || line->Value.isEmpty())
        return defaultValue;
    return SameName(line->Value, QStringLiteral("true"));
}

TColor TSuperIniFile::ReadColor(const QString& key, TColor defaultValue) const {
    const TLine* line = FindLine(key);
    if (!line || line->Value.isEmpty())
        return defaultValue;
    return TextToColor(line->Value);
}

double TSuperIniFile::ReadFloat(const QString& key, double defaultValue) const {
    const TLine* line = FindLine(key);
    const QString text = line ? line->Value : FloatToText(defaultValue);
    double value = 0;
    return ParseFloat(text, value) ? value : defaultValue;
}

int TSuperIniFile::ReadEnum(const QString& key, const TEnumType& type,
                            std::initializer_list<int> allowed, int defaultValue) const {
    const TLine* line = FindLine(key);
    if (!line)
        return defaultValue;
    const QString name = type.Prefix() + line->Value;
    for (qsizetype i = 0; i < type.Names.size(); ++i) {
        if (!SameName(type.Names[i], name))
            continue;
        const int member = static_cast<int>(i);
        if (allowed.size() != 0 &&
            std::find(allowed.begin(), allowed.end(), member) == allowed.end())
            return defaultValue;
        return member;
    }
    return defaultValue;
}

void TSuperIniFile::ReadFont(TFontValue& font, const QString& key,
                             const QString& defaultText) const {
    QString remainder = ReadText(key, defaultText);
    font.Name = TakeField(remainder, QStringLiteral("Verdana"));
    int size = 0;
    // A size that is not a whole number of points above zero gives no usable
    // font: it reads as the field's default.
    font.Size = ParseInt(TakeField(remainder, QStringLiteral("12")), size) && size > 0 ? size : 12;
    font.Style = TextToStyle(TakeField(remainder, QStringLiteral("[]")));
    font.Color = TextToColor(TakeField(remainder, QStringLiteral("000000")));
}

QString TSuperIniFile::ReadPath(const QString& key, const QString& defaultValue) const {
    const TLine* line = FindLine(key);
    return line ? DecodePath(line->Value) : defaultValue;
}

void TSuperIniFile::WriteText(const QString& key, const QString& value) {
    SetValue(key, value);
}

void TSuperIniFile::WriteInt(const QString& key, int value) {
    SetValue(key, QString::number(value));
}

void TSuperIniFile::WriteFlag(const QString& key, bool value) {
    SetValue(key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void TSuperIniFile::WriteColor(const QString& key, TColor value) {
    SetValue(key, ColorToText(value));
}

void TSuperIniFile::WriteFloat(const QString& key, double value) {
    SetValue(key, FloatToText(value));
}

void TSuperIniFile::WriteEnum(const QString& key, const TEnumType& type, int value) {
    // An out-of-range member is written empty, which reads back as the default.
    const QString name = value >= 0 && value < type.Names.size() ? type.Names[value] : QString();
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] >= u'A' && name[i] <= u'Z') {
            SetValue(key, name.mid(i));
            return;
        }
    }
    SetValue(key, name);
}

void TSuperIniFile::WriteFont(const QString& key, const TFontValue& font) {
    SetValue(key, font.Name + u':' + QString::number(font.Size) + u':' + StyleToText(font.Style) +
                      u':' + ColorToText(font.Color));
}

void TSuperIniFile::WritePath(const QString& key, const QString& path) {
    SetValue(key, EncodePath(path));
}

bool TSuperIniFile::HasSection(const QString& name) const {
    const qsizetype s = FindSection(name);
    return s >= 0 && !FSections[s].Lines.isEmpty();
}

void TSuperIniFile::DropSection(const QString& name) {
    const qsizetype s = FindSection(name);
    if (s >= 0)
        FSections.removeAt(s);
}

void TSuperIniFile::MoveSectionToEnd(const QString& name) {
    const qsizetype s = FindSection(name);
    if (s >= 0)
        FSections.move(s, FSections.size() - 1);
}

void TSuperIniFile::Flush() {
    QString text;
    for (const TSection& section : FSections) {
        text += u'[';
        text += section.Name;
        text += QLatin1String("]\r\n");
        for (const TLine& line : section.Lines) {
            if (line.HasKey) {
                text += line.Key;
                text += u'=';
            }
            text += line.Value;
            text += QLatin1String("\r\n");
        }
        text += QLatin1String("\r\n");
    }
    const QByteArray bytes = text.toUtf8();

    // Written beside the old file and renamed over it: a failed write leaves
    // the old file whole.
    QString reason;
    if (!WriteFileAtomically(FFileName, bytes, &reason))
        throw EDralError(CannotWrite(FFileName, reason));
}
