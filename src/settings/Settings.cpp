/*
 * Reads the program's settings from a TSuperIniFile configuration store into TSettings members,
 * and writes them back under the same sections and keys. Numbers are brought into their ranges as
 * they are read, and lists are stored as semicolon-joined text with escaped separators. Read and
 * Load go through ReadStore, which opens the store and calls ReadFrom; Load then calls WriteTo on
 * that same store. Save opens a fresh store for WriteTo, and AddRecentFile saves at once.
 * RecentFiles decides which Places are kept on both reading and writing, so RecentFiles is read
 * before Places and written before them.
 */
#include "settings/Settings.h"

#include "base/Errors.h"
#include "base/FileUtils.h"

#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The sections of the settings this program adds to the configuration file.
const QString SpellingSection = QStringLiteral("Spelling");
// Where the writer left each recent document, after the spelling.
const QString PlacesSection = QStringLiteral("Places");
const QString TypewriterSection = QStringLiteral("Typewriter");
const QString HistorySection = QStringLiteral("History");
const QString FocusSection = QStringLiteral("Focus");
const QString FindSection = QStringLiteral("Find");

// The autocorrections used when the file has no AutocorrectEntries key, in the form
// DecodeAutocorrections reads: "<<:«" becomes the pair from "<<" to "«".
const QString DefaultAutocorrections = QStringLiteral("<<:«;>>:»;--:—;(c):©;(r):®");

// Stand-ins for escaped separators while a list is split.
constexpr QChar ItemMark = QChar(1);
constexpr QChar EscapedSemicolon = QChar(2);
constexpr QChar EscapedColon = QChar(3);

// Trims characters 0 to 32, as the file's lines are trimmed.
QString TrimBlanks(const QString& s) {
    // Unlike QString::trimmed, every control character counts as blank here: "\x01 a\t" gives "a".
    qsizetype begin = 0, end = s.size();
    while (begin < end && s[begin].unicode() <= 32)
        ++begin;
    while (end > begin && s[end - 1].unicode() <= 32)
        --end;
    return s.mid(begin, end - begin);
}

// Builds a numbered key or section name: Numbered("File", 3) gives "File3".
QString Numbered(const char* name, qsizetype n) {
    return QLatin1String(name) + QString::number(n);
}

// A stored value outside low..high is moved to the nearer bound. With low 0 and high 10, a stored
// 15 reads as 10. The default is clamped too, and std::clamp needs low <= high.
int ReadIntIn(const TSuperIniFile& ini, const QString& key, int defaultValue, int low, int high) {
    return std::clamp(ini.ReadInt(key, defaultValue), low, high);
}

// NaN or infinity gives the default unclamped. A finite value is held to 0..MaxWidth, so a
// negative one reads as 0.
double ReadWidth(const TSuperIniFile& ini, const QString& key, double defaultValue) {
    const double value = ini.ReadFloat(key, defaultValue);
    return std::isfinite(value) ? std::clamp(value, 0.0, TSettings::MaxWidth) : defaultValue;
}

// A column of no width shows no text: such a width reads as the default.
double ReadColumnWidth(const TSuperIniFile& ini, const QString& key, double defaultValue) {
    // A stored -5 clamps to 0 in ReadWidth and so reads as the default, for example 900 for
    // WidthExact.
    const double value = ReadWidth(ini, key, defaultValue);
    return value > 0 ? value : defaultValue;
}

void ReadFontIn(const TSuperIniFile& ini, TFontValue& font, const QString& key,
                const QString& defaultText) {
    // The size is clamped after ReadFont fills the whole font, so the default text's size is held
    // to the range too.
    ini.ReadFont(font, key, defaultText);
    font.Size = std::clamp(font.Size, TSettings::MinFontSize, TSettings::MaxFontSize);
}

// A whole number from 0, or -1 for anything else (missing, negative, garbage).
qint64 ReadCount(const TSuperIniFile& ini, const QString& key) {
    // "12" gives 12. "-3", "" and "1x" give -1, because toLongLong sets ok to false for text that
    // is not wholly a number.
    bool ok = false;
    const qint64 value = ini.ReadText(key, QString()).trimmed().toLongLong(&ok);
    return ok && value >= 0 ? value : -1;
}

// Only the two separators are escaped: "a;b:c" becomes "a\;b\:c".
QString EscapeAutocorrection(QString text) {
    return text.replace(u';', QStringLiteral("\\;")).replace(u':', QStringLiteral("\\:"));
}

QString UnescapeAutocorrection(QString text) {
    return text.replace(EscapedSemicolon, u';').replace(EscapedColon, u':');
}

} // namespace

// Each type is built once, on its first call, and shared by every later call; the initialisation
// of a function-local static is thread-safe in C++11.
const TEnumType& WidthStyleType() {
    static const TEnumType type{{"wsExact", "wsMargin", "wsScreen"}};
    return type;
}

const TEnumType& LayoutUnitsType() {
    static const TEnumType type{{"luPixels", "luCentimeters", "luInches"}};
    return type;
}

const TEnumType& TextEncodingType() {
    static const TEnumType type{{"teUTF8", "teANSI"}};
    return type;
}

const TEnumType& TextLineEndingType() {
    static const TEnumType type{{"tleUnix", "tleDOS", "tleMac"}};
    return type;
}

const TEnumType& CountUnitsType() {
    static const TEnumType type{
        {"cuWords", "cuPages", "cuParagraphs", "cuLines", "cuCharacters", "cuNonSpaces"}};
    return type;
}

const TEnumType& GoalUnitsType() {
    static const TEnumType type{{"guWords", "guMinutes"}};
    return type;
}

const TEnumType& AlignType() {
    static const TEnumType type{
        {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"}};
    return type;
}

const TEnumType& FocusUnitType() {
    static const TEnumType type{{"fuParagraph", "fuSentence", "fuLine"}};
    return type;
}

// Pairs are joined as from:to, separated by ';'. For example, {"--","—"} and {"a:b","c"} give
// "--:—;a\:b:c".
QString EncodeAutocorrections(const QList<TAutocorrectionEntry>& entries) {
    QStringList items;
    items.reserve(entries.size());
    for (const TAutocorrectionEntry& e : entries)
        items.append(EscapeAutocorrection(e.FromText) + u':' + EscapeAutocorrection(e.ToText));
    return items.join(u';');
}

// The trailing ';' lets the last item end like every other one. Escaped separators are swapped out
// before splitting, so only real separators split. Trace "a\;b:c;d": the item "a\2b:c" gives the
// pair "a;b" to "c", and the item "d" has no colon and is skipped.
QList<TAutocorrectionEntry> DecodeAutocorrections(const QString& value) {
    QString text = TrimBlanks(value) + u';';
    text.replace(QStringLiteral("\\;"), EscapedSemicolon)
        .replace(QStringLiteral("\\:"), EscapedColon);
    QList<TAutocorrectionEntry> entries;
    qsizetype start = 0;
    for (qsizetype end; (end = text.indexOf(u';', start)) >= 0; start = end + 1) {
        const QString item = text.mid(start, end - start);
        // The first real colon splits the item. "x:y:z" gives from "x" to "y:z", and an empty item
        // has no colon, so it is dropped.
        const qsizetype colon = item.indexOf(u':');
        if (colon < 0)
            continue; // not a pair
        entries.append({UnescapeAutocorrection(item.left(colon)),
                        UnescapeAutocorrection(item.mid(colon + 1))});
    }
    return entries;
}

// The loop variable is a copy, so replace leaves the caller's list unchanged. Colons are not
// escaped here, unlike autocorrections.
QString EncodeQuickTexts(const QStringList& texts) {
    QStringList items;
    items.reserve(texts.size());
    for (QString text : texts)
        items.append(text.replace(u';', QStringLiteral("\\;")));
    return items.join(u';');
}

QStringList DecodeQuickTexts(const QString& value) {
    // Without this check, splitting an empty text would give one empty item instead of no items.
    if (value.isEmpty())
        return {};
    QString text = value;
    // The order matters. Escaped semicolons go to character 2, the remaining ';' become item
    // marks, and then character 2 returns as ';'. "x\;y;z" gives ["x;y", "z"], and "a;;b" keeps
    // its empty middle item.
    text.replace(QStringLiteral("\\;"), EscapedSemicolon)
        .replace(u';', ItemMark)
        .replace(EscapedSemicolon, u';');
    return text.split(ItemMark, Qt::KeepEmptyParts);
}

// Returns the opened store so that Load can write into it. When OpenConfig throws, every member is
// first filled from a store on an empty name, and then the same exception reaches the caller.
std::unique_ptr<TSuperIniFile> TSettings::ReadStore() {
    std::unique_ptr<TSuperIniFile> ini;
    try {
        ini = OpenConfig();
    } catch (const EDralError&) {
        // An unreadable file is neither used nor overwritten: the run goes on
        // with the defaults and the file stays as it is.
        TSuperIniFile defaults{QString()};
        ReadFrom(defaults);
        throw;
    }
    ReadFrom(*ini);
    return ini;
}

void TSettings::Read() {
    // The store is closed when the returned pointer is destroyed, without Flush, so Read never
    // writes to the file.
    ReadStore();
}

void TSettings::Load() {
    // Written back at once from the store just read: it holds the file as it
    // is, so it need not be read a second time.
    const std::unique_ptr<TSuperIniFile> ini = ReadStore();
    // Writing back at once puts every key into the file, with the values as they were clamped on
    // reading. Flush is what makes it reach the disk.
    WriteTo(*ini);
    ini->Flush();
}

// Each Section assignment sets where the reads after it look. ExtraForegroundColor must be read
// before Spelling, which uses it as a default, and RecentFiles before Places, which are checked
// against it.
void TSettings::ReadFrom(TSuperIniFile& ini) {
    ini.Section = QStringLiteral("Theme");
    MainBackgroundColor = ini.ReadColor(QStringLiteral("MainBackgroundColor"), 0x000000);
    InfoBackgroundColor = ini.ReadColor(QStringLiteral("InfoBackgroundColor"), 0x101010);
    ReadFontIn(ini, MainFont, QStringLiteral("MainFont"),
               QStringLiteral("Courier New:12:[]:D0A000"));
    ReadFontIn(ini, InfoFont, QStringLiteral("InfoFont"), QStringLiteral("Verdana:8:[]:404040"));
    ExtraForegroundColor = ini.ReadColor(QStringLiteral("ExtraForegroundColor"), 0x00B978);

    ini.Section = QStringLiteral("Layout");
    WidthStyle =
        TWidthStyle(ini.ReadEnum(QStringLiteral("WidthStyle"), WidthStyleType(), {}, wsExact));
    // WidthExact goes through ReadColumnWidth, so 0 reads as 900, while a WidthMargin of 0 stays
    // 0.
    WidthExact = ReadColumnWidth(ini, QStringLiteral("WidthExact"), 900);
    WidthMargin = ReadWidth(ini, QStringLiteral("WidthMargin"), 85);
    LineSpacing =
        ReadIntIn(ini, QStringLiteral("LineSpacing"), 110, MinLineSpacing, MaxLayoutValue);
    FirstIndent = ReadIntIn(ini, QStringLiteral("FirstIndent"), 0, 0, MaxLayoutValue);
    SpaceAfter = ReadIntIn(ini, QStringLiteral("SpaceAfter"), 75, 0, MaxLayoutValue);
    Units = TLayoutUnits(ini.ReadEnum(QStringLiteral("Units"), LayoutUnitsType(), {}, luPixels));
    TopMargin = ReadIntIn(ini, QStringLiteral("TopMargin"), 0, 0, MaxLayoutValue);
    BottomMargin = ReadIntIn(ini, QStringLiteral("BottomMargin"), 0, 0, MaxLayoutValue);

    ini.Section = QStringLiteral("Defaults");
    Encoding =
        TTextEncoding(ini.ReadEnum(QStringLiteral("Encoding"), TextEncodingType(), {}, teUTF8));
    LineEndings = TTextLineEnding(
        ini.ReadEnum(QStringLiteral("LineEndings"), TextLineEndingType(), {}, tleUnix));

    ini.Section = QStringLiteral("AutoSave");
    AutoAfterTimeActive = ini.ReadFlag(QStringLiteral("AutoAfterTimeActive"), false);
    AutoAfterParagraphsActive = ini.ReadFlag(QStringLiteral("AutoAfterParagraphsActive"), false);
    AutoAfterTime = ReadIntIn(ini, QStringLiteral("AutoAfterTime"), 5, MinAutoSave, MaxAutoSave);
    AutoAfterParagraphs =
        ReadIntIn(ini, QStringLiteral("AutoAfterParagraphs"), 5, MinAutoSave, MaxAutoSave);

    ini.Section = QStringLiteral("Misc");
    Language = ini.ReadText(QStringLiteral("Language"), QStringLiteral("english"));
    InfoVisible = ini.ReadFlag(QStringLiteral("InfoVisible"), true);
    InfoPosition = TAlign(
        ini.ReadEnum(QStringLiteral("InfoPosition"), AlignType(), {alTop, alBottom}, alBottom));
    CreateBackup = ini.ReadFlag(QStringLiteral("CreateBackup"), false);
    ShowFilePath = ini.ReadFlag(QStringLiteral("ShowFilePath"), false);
    ShowClock = ini.ReadFlag(QStringLiteral("ShowClock"), true);
    SoundsEnabled = ini.ReadFlag(QStringLiteral("SoundsEnabled"), true);
    SoundsVolume =
        ReadIntIn(ini, QStringLiteral("SoundsVolume"), 500, MinSoundsVolume, MaxSoundsVolume);
    AutocorrectEnabled = ini.ReadFlag(QStringLiteral("AutocorrectEnabled"), true);
    OpenLastFile = ini.ReadFlag(QStringLiteral("OpenLastFile"), true);
    SpellDictionary = ini.ReadText(QStringLiteral("SpellDictionary"), QStringLiteral("en_US"));
    Autocorrections = DecodeAutocorrections(
        ini.ReadText(QStringLiteral("AutocorrectEntries"), DefaultAutocorrections));
    QuickTexts = DecodeQuickTexts(ini.ReadText(QStringLiteral("QuickTexts"), QString()));
    // The notes window size is read as stored, with no range applied.
    NotesWindowWidth = ini.ReadInt(QStringLiteral("NotesWindowWidth"), 430);
    NotesWindowHeight = ini.ReadInt(QStringLiteral("NotesWindowHeight"), 460);
    NotesFilter = ini.ReadText(QStringLiteral("NotesFilter"), QString());
    TimeStampFormat =
        ini.ReadText(QStringLiteral("TimeStampFormat"), QStringLiteral("{y}/{m}/{d}"));

    ini.Section = QStringLiteral("Statistics");
    PageCountExpression =
        ini.ReadText(QStringLiteral("PageCountExpression"), QStringLiteral("lines / 24"));
    WordsInfo = ini.ReadFlag(QStringLiteral("WordsInfo"), true);
    PagesInfo = ini.ReadFlag(QStringLiteral("PagesInfo"), true);
    ParagraphsInfo = ini.ReadFlag(QStringLiteral("ParagraphsInfo"), false);
    LinesInfo = ini.ReadFlag(QStringLiteral("LinesInfo"), false);
    CharactersInfo = ini.ReadFlag(QStringLiteral("CharactersInfo"), true);
    // Keys BaseCountName1 to BaseCountName4 fill indexes 0 to 3.
    for (qsizetype n = 0; n < 4; ++n)
        BaseCountName[n] = ini.ReadText(Numbered("BaseCountName", n + 1), QString());

    ini.Section = QStringLiteral("RecentFiles");
    RecentFiles.clear();
    // The list never holds more than its size, and the program writes no
    // more positions than that: a longer run of keys is not read.
    for (qsizetype n = 1; n <= MaxRecentFiles; ++n) {
        // An empty or missing key ends the list, so after a gap at File3, File4 and later are not
        // read. A missing file is skipped but reading goes on.
        const QString text = ini.ReadText(Numbered("File", n), QString());
        if (text.isEmpty())
            break;
        const QString path = DecodePath(text);
        if (FileNameExists(path))
            PutRecentFile(path, true);
    }

    ini.Section = QStringLiteral("Alarms");
    AlarmTimer = ini.ReadInt(QStringLiteral("AlarmTimer"), 0);

    ini.Section = QStringLiteral("Status");
    EditingFilename = ini.ReadPath(QStringLiteral("EditingFilename"), QString());

    FileSettings.clear();
    // Sections File1, File2 and onward are read until the first number with no section. Each path
    // is decoded and then encoded again by StoreFileEntry, and a later duplicate replaces an
    // earlier one.
    for (qsizetype n = 1; ini.HasSection(Numbered("File", n)); ++n) {
        ini.Section = Numbered("File", n);
        const QString path = DecodePath(ini.ReadText(QStringLiteral("Filename"), QString()));
        if (path.isEmpty() || !FileNameExists(path))
            continue; // forgotten with the next save
        TFileSettingsEntry entry;
        for (qsizetype b = 0; b < 4; ++b) {
            entry.BaseCount[b] = ini.ReadInt(Numbered("BaseCount", b + 1), 0);
            entry.BaseCountUnits[b] = TCountUnits(
                ini.ReadEnum(Numbered("BaseCountUnits", b + 1), CountUnitsType(), {}, cuWords));
        }
        entry.TargetCount = ini.ReadInt(QStringLiteral("TargetCount"), 0);
        entry.TargetCountUnits = TCountUnits(
            ini.ReadEnum(QStringLiteral("TargetCountUnits"), CountUnitsType(), {}, cuWords));
        StoreFileEntry(path, entry);
    }

    ini.Section = SpellingSection;
    IgnoreWordsInCapitals = ini.ReadFlag(QStringLiteral("IgnoreWordsInCapitals"), true);
    SpellAsYouType = ini.ReadFlag(QStringLiteral("SpellAsYouType"), true);
    // The default is the ExtraForegroundColor read in Theme above.
    SpellUnderlineColor = ini.ReadColor(QStringLiteral("UnderlineColor"), ExtraForegroundColor);

    // Places of documents no longer in the list, and places with a number
    // that cannot be one, are forgotten.
    ini.Section = PlacesSection;
    Places.clear();
    for (qsizetype n = 1; n <= MaxRecentFiles; ++n) {
        const QString text = ini.ReadText(Numbered("File", n), QString());
        if (text.isEmpty())
            break;
        const QString path = DecodePath(text);
        // A missing or malformed count reads as -1 and fails the check below, so the place is
        // dropped if any of its four keys is missing. Caret and top must fit an int because they
        // are cast to one.
        const qint64 caret = ReadCount(ini, Numbered("Caret", n));
        const qint64 top = ReadCount(ini, Numbered("Top", n));
        const qint64 size = ReadCount(ini, Numbered("Size", n));
        const qint64 time = ReadCount(ini, Numbered("Time", n));
        if (!RecentFiles.contains(path) || caret < 0 || caret > INT_MAX || top < 0 ||
            top > INT_MAX || size < 0 || time < 0)
            continue;
        StorePlace(path, {int(caret), int(top), size, time});
    }

    // A height out of the range is brought into it; a negative one is off.
    ini.Section = TypewriterSection;
    const int typingLine = ini.ReadInt(QStringLiteral("TypingLine"), 0);
    // A stored 0 or negative value means off (0). A positive value is clamped, so one below
    // MinTypingLine reads as MinTypingLine.
    TypingLine = typingLine <= 0 ? 0 : std::clamp(typingLine, MinTypingLine, MaxTypingLine);
    const int chosen = ini.ReadInt(QStringLiteral("TypingLineChosen"), MiddleTypingLine);
    TypingLineChosen =
        chosen <= 0 ? MiddleTypingLine : std::clamp(chosen, MinTypingLine, MaxTypingLine);

    ini.Section = HistorySection;
    DailyGoal = ReadIntIn(ini, QStringLiteral("DailyGoal"), 0, 0, MaxDailyGoal);
    DailyGoalUnits =
        TGoalUnits(ini.ReadEnum(QStringLiteral("DailyGoalUnits"), GoalUnitsType(), {}, guWords));
    GoalInfo = ini.ReadFlag(QStringLiteral("GoalInfo"), true);

    ini.Section = FocusSection;
    FocusMode = ini.ReadFlag(QStringLiteral("FocusMode"), false);
    FocusUnit =
        TFocusUnit(ini.ReadEnum(QStringLiteral("FocusUnit"), FocusUnitType(), {}, fuParagraph));
    // A strength outside the offered range is no choice the dialog made.
    FocusDimPercent = ini.ReadInt(QStringLiteral("FocusDimPercent"), 35);
    // Out-of-range values go back to the default 35 instead of to the nearer bound, unlike
    // ReadIntIn.
    if (FocusDimPercent < MinFocusDim || FocusDimPercent > MaxFocusDim)
        FocusDimPercent = 35;

    ini.Section = FindSection;
    FindRegularExpression = ini.ReadFlag(QStringLiteral("RegularExpression"), false);
    FindWrapAround = ini.ReadFlag(QStringLiteral("WrapAround"), false);
    ReplaceWholeDocument = ini.ReadFlag(QStringLiteral("WholeDocument"), false);
}

// If OpenConfig throws, nothing is written and the exception reaches the caller, and through
// AddRecentFile its caller too.
void TSettings::Save() {
    // A fresh store on the file as it is now keeps keys this build does not know.
    std::unique_ptr<TSuperIniFile> store = OpenConfig();
    WriteTo(*store);
    store->Flush();
}

// Uses the same sections and keys as ReadFrom, so a key renamed in only one of them loses that
// setting on the next load.
void TSettings::WriteTo(TSuperIniFile& ini) const {

    ini.Section = QStringLiteral("Theme");
    ini.WriteColor(QStringLiteral("MainBackgroundColor"), MainBackgroundColor);
    ini.WriteColor(QStringLiteral("InfoBackgroundColor"), InfoBackgroundColor);
    ini.WriteFont(QStringLiteral("MainFont"), MainFont);
    ini.WriteFont(QStringLiteral("InfoFont"), InfoFont);
    ini.WriteColor(QStringLiteral("ExtraForegroundColor"), ExtraForegroundColor);

    ini.Section = QStringLiteral("Layout");
    ini.WriteEnum(QStringLiteral("WidthStyle"), WidthStyleType(), WidthStyle);
    ini.WriteFloat(QStringLiteral("WidthExact"), WidthExact);
    ini.WriteFloat(QStringLiteral("WidthMargin"), WidthMargin);
    ini.WriteInt(QStringLiteral("LineSpacing"), LineSpacing);
    ini.WriteInt(QStringLiteral("FirstIndent"), FirstIndent);
    ini.WriteInt(QStringLiteral("SpaceAfter"), SpaceAfter);
    ini.WriteEnum(QStringLiteral("Units"), LayoutUnitsType(), Units);
    ini.WriteInt(QStringLiteral("TopMargin"), TopMargin);
    ini.WriteInt(QStringLiteral("BottomMargin"), BottomMargin);

    ini.Section = QStringLiteral("Defaults");
    ini.WriteEnum(QStringLiteral("Encoding"), TextEncodingType(), Encoding);
    ini.WriteEnum(QStringLiteral("LineEndings"), TextLineEndingType(), LineEndings);

    ini.Section = QStringLiteral("AutoSave");
    ini.WriteFlag(QStringLiteral("AutoAfterTimeActive"), AutoAfterTimeActive);
    ini.WriteFlag(QStringLiteral("AutoAfterParagraphsActive"), AutoAfterParagraphsActive);
    ini.WriteInt(QStringLiteral("AutoAfterTime"), AutoAfterTime);
    ini.WriteInt(QStringLiteral("AutoAfterParagraphs"), AutoAfterParagraphs);

    ini.Section = QStringLiteral("Misc");
    ini.WriteText(QStringLiteral("Language"), Language);
    ini.WriteFlag(QStringLiteral("InfoVisible"), InfoVisible);
    ini.WriteEnum(QStringLiteral("InfoPosition"), AlignType(), InfoPosition);
    ini.WriteFlag(QStringLiteral("CreateBackup"), CreateBackup);
    ini.WriteFlag(QStringLiteral("ShowFilePath"), ShowFilePath);
    ini.WriteFlag(QStringLiteral("ShowClock"), ShowClock);
    ini.WriteFlag(QStringLiteral("SoundsEnabled"), SoundsEnabled);
    ini.WriteInt(QStringLiteral("SoundsVolume"), SoundsVolume);
    ini.WriteFlag(QStringLiteral("AutocorrectEnabled"), AutocorrectEnabled);
    ini.WriteFlag(QStringLiteral("OpenLastFile"), OpenLastFile);
    ini.WriteText(QStringLiteral("SpellDictionary"), SpellDictionary);
    ini.WriteText(QStringLiteral("AutocorrectEntries"), EncodeAutocorrections(Autocorrections));
    ini.WriteText(QStringLiteral("QuickTexts"), EncodeQuickTexts(QuickTexts));
    ini.WriteInt(QStringLiteral("NotesWindowWidth"), NotesWindowWidth);
    ini.WriteInt(QStringLiteral("NotesWindowHeight"), NotesWindowHeight);
    ini.WriteText(QStringLiteral("NotesFilter"), NotesFilter);
    ini.WriteText(QStringLiteral("TimeStampFormat"), TimeStampFormat);

    ini.Section = QStringLiteral("Statistics");
    ini.WriteText(QStringLiteral("PageCountExpression"), PageCountExpression);
    ini.WriteFlag(QStringLiteral("WordsInfo"), WordsInfo);
    ini.WriteFlag(QStringLiteral("PagesInfo"), PagesInfo);
    ini.WriteFlag(QStringLiteral("ParagraphsInfo"), ParagraphsInfo);
    ini.WriteFlag(QStringLiteral("LinesInfo"), LinesInfo);
    ini.WriteFlag(QStringLiteral("CharactersInfo"), CharactersInfo);
    for (qsizetype n = 0; n < 4; ++n)
        ini.WriteText(Numbered("BaseCountName", n + 1), BaseCountName[n]);

    // Keys beyond the list that the file holds stay: a later load finds only
    // paths that are in the list already, or files that no longer exist.
    ini.Section = QStringLiteral("RecentFiles");
    // RecentFiles[n] goes to key n+1, so the order is kept and the list reads back unchanged.
    for (qsizetype n = 0; n < RecentFiles.size(); ++n)
        ini.WritePath(Numbered("File", n + 1), RecentFiles[n]);

    ini.Section = QStringLiteral("Alarms");
    ini.WriteInt(QStringLiteral("AlarmTimer"), AlarmTimer);

    ini.Section = QStringLiteral("Status");
    ini.WritePath(QStringLiteral("EditingFilename"), EditingFilename);

    // The per-document sections are written anew, last in the file.
    for (qsizetype n = 1; ini.HasSection(Numbered("File", n)); ++n)
        ini.DropSection(Numbered("File", n));
    for (qsizetype n = 0; n < FileSettings.size(); ++n) {
        const auto& [key, entry] = FileSettings[n];
        ini.Section = Numbered("File", n + 1);
        // The key is already encoded by EncodePath, so it is written as plain text; ReadFrom
        // decodes it with DecodePath.
        ini.WriteText(QStringLiteral("Filename"), key);
        for (qsizetype b = 0; b < 4; ++b) {
            ini.WriteInt(Numbered("BaseCount", b + 1), entry.BaseCount[b]);
            ini.WriteEnum(Numbered("BaseCountUnits", b + 1), CountUnitsType(),
                          entry.BaseCountUnits[b]);
        }
        ini.WriteInt(QStringLiteral("TargetCount"), entry.TargetCount);
        ini.WriteEnum(QStringLiteral("TargetCountUnits"), CountUnitsType(), entry.TargetCountUnits);
    }

    // Sections of this program's own follow every section above, so that a
    // file begins with the same sections as ever; keys they hold that this
    // build does not know stay.
    ini.Section = SpellingSection;
    ini.WriteFlag(QStringLiteral("IgnoreWordsInCapitals"), IgnoreWordsInCapitals);
    ini.WriteFlag(QStringLiteral("SpellAsYouType"), SpellAsYouType);
    ini.WriteColor(QStringLiteral("UnderlineColor"), SpellUnderlineColor);
    // Each own section is moved to the end right after it is written, so they end in the order
    // Spelling, Places, Typewriter, History, Focus, Find.
    ini.MoveSectionToEnd(SpellingSection);

    // Written anew: only the documents of the list, numbered from 1.
    ini.DropSection(PlacesSection);
    ini.Section = PlacesSection;
    qsizetype n = 0;
    for (const auto& [path, place] : Places) {
        if (!RecentFiles.contains(path))
            continue;
        ++n;
        ini.WritePath(Numbered("File", n), path);
        // The numbers are written as text so that ReadCount can parse them back, size and time at
        // full 64-bit width.
        ini.WriteText(Numbered("Caret", n), QString::number(place.Caret));
        ini.WriteText(Numbered("Top", n), QString::number(place.TopLine));
        ini.WriteText(Numbered("Size", n), QString::number(place.FileSize));
        ini.WriteText(Numbered("Time", n), QString::number(place.FileTimeNs));
    }
    ini.MoveSectionToEnd(PlacesSection);

    ini.Section = TypewriterSection;
    ini.WriteInt(QStringLiteral("TypingLine"), TypingLine);
    ini.WriteInt(QStringLiteral("TypingLineChosen"), TypingLineChosen);
    ini.MoveSectionToEnd(TypewriterSection);

    ini.Section = HistorySection;
    ini.WriteInt(QStringLiteral("DailyGoal"), DailyGoal);
    ini.WriteEnum(QStringLiteral("DailyGoalUnits"), GoalUnitsType(), DailyGoalUnits);
    ini.WriteFlag(QStringLiteral("GoalInfo"), GoalInfo);
    ini.MoveSectionToEnd(HistorySection);

    ini.Section = FocusSection;
    ini.WriteFlag(QStringLiteral("FocusMode"), FocusMode);
    ini.WriteEnum(QStringLiteral("FocusUnit"), FocusUnitType(), FocusUnit);
    ini.WriteInt(QStringLiteral("FocusDimPercent"), FocusDimPercent);
    ini.MoveSectionToEnd(FocusSection);

    ini.Section = FindSection;
    ini.WriteFlag(QStringLiteral("RegularExpression"), FindRegularExpression);
    ini.WriteFlag(QStringLiteral("WrapAround"), FindWrapAround);
    ini.WriteFlag(QStringLiteral("WholeDocument"), ReplaceWholeDocument);
    ini.MoveSectionToEnd(FindSection);
}

// A place applies only to an unchanged file whose positions both lie in 0..lastPosition. With a
// size and time that match, and lastPosition 500, a caret of 480 fits and 501 does not. A negative
// FileSize never fits.
bool TDocumentPlace::Fits(qint64 fileSize, qint64 fileTimeNs, int lastPosition) const {
    return FileSize >= 0 && FileSize == fileSize && FileTimeNs == fileTimeNs && Caret >= 0 &&
           Caret <= lastPosition && TopLine >= 0 && TopLine <= lastPosition;
}

// This is a linear search. The pointer points into Places and stays valid only until Places is
// next changed.
const TDocumentPlace* TSettings::FindPlace(const QString& path) const {
    for (const auto& [key, place] : Places)
        if (key == path)
            return &place;
    return nullptr;
}

void TSettings::StorePlace(const QString& path, const TDocumentPlace& place) {
    // Storing a path again moves its place to the end. When the list is over its size, the oldest
    // places, at the front, are dropped.
    Places.removeIf([&](const auto& pair) { return pair.first == path; });
    Places.append({path, place});
    // More places than the list holds documents are never needed.
    while (Places.size() > MaxRecentFiles)
        Places.removeFirst();
}

// Looks the path up by its encoded form, so callers pass the plain path. A document with no entry
// gets the counts of a default-constructed entry.
void TSettings::SelectFileEntry(const QString& path) {
    const QString key = EncodePath(path);
    const auto it = std::find_if(FileSettings.cbegin(), FileSettings.cend(),
                                 [&](const auto& pair) { return pair.first == key; });
    const TFileSettingsEntry entry = it != FileSettings.cend() ? it->second : TFileSettingsEntry{};
    TargetCount = entry.TargetCount;
    TargetCountUnits = entry.TargetCountUnits;
    BaseCount = entry.BaseCount;
    BaseCountUnits = entry.BaseCountUnits;
}

void TSettings::StoreFileEntry(const QString& path, const TFileSettingsEntry& entry) {
    const QString key = EncodePath(path);
    // Replaces any entry for the same path and moves it to the end. This list is not limited in
    // length.
    FileSettings.removeIf([&](const auto& pair) { return pair.first == key; });
    FileSettings.append({key, entry});
}

// Duplicates are removed before inserting, and trimming drops from the end. With a size of 3,
// putting d at the front of [a,b,c] gives [d,a,b]. With atEnd on a full list, the path just added
// is the one dropped.
void TSettings::PutRecentFile(const QString& path, bool atEnd) {
    RecentFiles.removeAll(path);
    if (atEnd)
        RecentFiles.append(path);
    else
        RecentFiles.prepend(path);
    while (RecentFiles.size() > MaxRecentFiles)
        RecentFiles.removeLast();
}

void TSettings::AddRecentFile(const QString& path, bool atEnd) {
    PutRecentFile(path, atEnd);
    // Saves at once, so an error opening the configuration reaches the caller of AddRecentFile.
    Save();
}
