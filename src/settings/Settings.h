#pragma once

#include "base/TextEncoding.h"
#include "settings/SuperIniFile.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>

enum TWidthStyle { wsExact, wsMargin, wsScreen };
enum TLayoutUnits { luPixels, luCentimeters, luInches };
enum TCountUnits { cuWords, cuPages, cuParagraphs, cuLines, cuCharacters, cuNonSpaces };
// The toolkit-style alignment; only alTop and alBottom are used for the info bar.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
// What the daily goal counts: words written or minutes spent writing.
enum TGoalUnits { guWords, guMinutes };
// What focus mode leaves lit around the caret.
enum TFocusUnit { fuParagraph, fuSentence, fuLine };

// The member names of the enumerations, as the configuration store needs them.
const TEnumType& WidthStyleType();
const TEnumType& LayoutUnitsType();
const TEnumType& TextEncodingType();
const TEnumType& TextLineEndingType();
const TEnumType& CountUnitsType();
const TEnumType& AlignType();
const TEnumType& GoalUnitsType();
const TEnumType& FocusUnitType();

// The remembered state of one document: its target and four partial-count bases.
struct TFileSettingsEntry {
    int TargetCount = 0;
    TCountUnits TargetCountUnits = cuWords;
    std::array<int, 4> BaseCount{};              // [0..3] are the bases 1..4
    std::array<TCountUnits, 4> BaseCountUnits{}; // cuWords
    bool operator==(const TFileSettingsEntry&) const = default;
};

// Where the writer left a document: the caret and the first position of the
// line at the top of the view, with the file's size and modification time
// when they were taken. A file another program changed since gets neither.
struct TDocumentPlace {
    int Caret = 0;
    int TopLine = 0;
    qint64 FileSize = -1;
    qint64 FileTimeNs = 0; // modification time, nanoseconds since 1970
    bool operator==(const TDocumentPlace&) const = default;
    // Whether the place still holds for the file as it is (size and time)
    // and its text (positions 0 to lastPosition).
    bool Fits(qint64 fileSize, qint64 fileTimeNs, int lastPosition) const;
};

struct TAutocorrectionEntry {
    QString FromText;
    QString ToText;
    bool operator==(const TAutocorrectionEntry&) const = default;
};

// Number and time formatting of the interface language.
struct TFormatSettings {
    QLocale Locale = QLocale::c();
    QChar ThousandSeparator = u',';
    QChar DecimalSeparator = u'.';
    QString LongTimeFormat = QStringLiteral("HH:mm:ss");
};

// Every preference and the remembered per-document state. Fields bear the
// names of their configuration keys. Nothing reaches the disk before Save.
class TSettings {
public:
    // [Theme]
    TColor MainBackgroundColor = 0;
    TColor InfoBackgroundColor = 0;
    TFontValue MainFont;
    TFontValue InfoFont;
    TColor ExtraForegroundColor = 0;
    // [Layout]
    TWidthStyle WidthStyle = wsExact;
    double WidthExact = 0;
    double WidthMargin = 0;
    int LineSpacing = 0;
    int FirstIndent = 0;
    int SpaceAfter = 0;
    TLayoutUnits Units = luPixels;
    int TopMargin = 0;
    int BottomMargin = 0;
    // [Defaults]
    TTextEncoding Encoding = teUTF8;
    TTextLineEnding LineEndings = tleUnix;
    // [AutoSave]
    bool AutoAfterTimeActive = false;
    bool AutoAfterParagraphsActive = false;
    int AutoAfterTime = 0;
    int AutoAfterParagraphs = 0;
    // [Misc]
    QString Language;
    bool InfoVisible = false;
    TAlign InfoPosition = alBottom;
    bool CreateBackup = false;
    bool ShowFilePath = false;
    bool ShowClock = false;
    bool SoundsEnabled = false;
    int SoundsVolume = 0;
    bool AutocorrectEnabled = false;
    bool OpenLastFile = false;
    QString SpellDictionary;
    QList<TAutocorrectionEntry> Autocorrections; // key AutocorrectEntries
    QStringList QuickTexts;
    int NotesWindowWidth = 0;
    int NotesWindowHeight = 0;
    QString NotesFilter;
    QString TimeStampFormat;
    // [Statistics]
    QString PageCountExpression;
    bool WordsInfo = false;
    bool PagesInfo = false;
    bool ParagraphsInfo = false;
    bool LinesInfo = false;
    bool CharactersInfo = false;
    std::array<QString, 4> BaseCountName; // [0..3] are the keys BaseCountName1..4
    // [RecentFiles]
    QStringList RecentFiles; // full paths, most recent first, at most 20
    // [Alarms]
    int AlarmTimer = 0;
    // [Status]
    QString EditingFilename;
    // [Spelling], a section of this program's own, after the others
    bool IgnoreWordsInCapitals = true;
    bool SpellAsYouType = true;     // misspellings underlined while typing (Shift+F7)
    TColor SpellUnderlineColor = 0; // their underline; the alerts colour unless chosen
    // [Places], of this program's own: (full path, place) for documents of
    // RecentFiles only, most recently stored last.
    QList<QPair<QString, TDocumentPlace>> Places;
    // [Typewriter], of this program's own: the height, in percent of the
    // editor's, at which the caret's line stays; 0 is off (F8 turns it on at
    // TypingLineChosen, the height last chosen).
    int TypingLine = 0;
    int TypingLineChosen = MiddleTypingLine;
    // [History], a section of this program's own, after [Spelling]
    int DailyGoal = 0; // words or minutes a day; 0: no daily goal
    TGoalUnits DailyGoalUnits = guWords;
    bool GoalInfo = true; // the info bar shows today's progress towards the goal
    // [Focus], a section of this program's own, after [Spelling]
    bool FocusMode = false;             // all but the caret's range dimmed (F9)
    TFocusUnit FocusUnit = fuParagraph; // the range left lit
    int FocusDimPercent = 35;           // the text colour blended towards the background
    // [Find], a section of this program's own: the find and replace dialogs'
    // remembered choices
    bool FindRegularExpression = false;
    bool FindWrapAround = false;
    bool ReplaceWholeDocument = false; // the scope of Replace All

    // The current document's state (kept per document in FileSettings).
    int TargetCount = 0;
    TCountUnits TargetCountUnits = cuWords;
    std::array<int, 4> BaseCount{};
    std::array<TCountUnits, 4> BaseCountUnits{};

    // (portable path, entry) pairs, most recently stored last.
    QList<QPair<QString, TFileSettingsEntry>> FileSettings;

    // Not stored: number and time formats of the interface language.
    TFormatSettings FormatSettings;

    static constexpr int MaxRecentFiles = 20;
    // The ranges the settings dialog offers. Values read from the file are kept
    // within them, so that none reaches the layout or the timers out of range
    // (a negative line pitch, minutes that overflow as milliseconds).
    static constexpr int MaxLayoutValue = 10000; // paragraph values and margins, from 0
    static constexpr int MinAutoSave = 1;        // AutoAfterTime, AutoAfterParagraphs
    static constexpr int MaxAutoSave = 10000;
    static constexpr int MinSoundsVolume = 1;
    static constexpr int MaxDailyGoal = 1000000; // words; minutes beyond a day are never met
    static constexpr int MaxSoundsVolume = 1000;
    // Column widths in any unit, from 0: far wider than any screen, and small
    // enough that their pixels fit the layout's integers.
    static constexpr double MaxWidth = 10000;
    // Font sizes in points: below 4 no text can be read, and above 400 one
    // line of text is taller than a screen and costs the layout gigabytes.
    static constexpr int MinFontSize = 4;
    static constexpr int MaxFontSize = 400;
    // Line spacing in percent: below half a line, lines are drawn over each other.
    static constexpr int MinLineSpacing = 50;
    // Typing line heights in percent: nearer the edges the lines around the
    // caret do not show.
    static constexpr int MinTypingLine = 10;
    static constexpr int MaxTypingLine = 90;
    static constexpr int MiddleTypingLine = 50;
    // Dimming in percent: below 5 nothing shows dimmed, above 95 the dimmed
    // text cannot be read.
    static constexpr int MinFocusDim = 5;
    static constexpr int MaxFocusDim = 95;

    // Reads every field from the configuration file. Throws EDralError when
    // the file cannot be read (every field then holds its default).
    void Read();
    // Reads every field from the configuration file, then saves. Throws
    // EDralError when the file cannot be read (every field then holds its
    // default and nothing is written) or written (the fields read are kept).
    void Load();
    // Writes every field, the lists and the per-document sections. Throws
    // EDralError naming the file when it cannot be written; the file on disk is
    // then untouched.
    void Save();
    // Makes the remembered state of that document the current one.
    void SelectFileEntry(const QString& path);
    // Remembers an entry for that document, last in the list.
    void StoreFileEntry(const QString& path, const TFileSettingsEntry& entry);
    // Puts a path first (or last) in RecentFiles, then saves.
    void AddRecentFile(const QString& path, bool atEnd = false);
    // The same without saving (the caller saves).
    void PutRecentFile(const QString& path, bool atEnd = false);
    // The place remembered for a document (full path), or none.
    const TDocumentPlace* FindPlace(const QString& path) const;
    // Remembers where the writer left a document (full path); kept while the
    // document is in RecentFiles.
    void StorePlace(const QString& path, const TDocumentPlace& place);

private:
    std::unique_ptr<TSuperIniFile> ReadStore();
    void ReadFrom(TSuperIniFile& ini);
    // Every field, the lists and the per-document sections, into the store.
    void WriteTo(TSuperIniFile& ini) const;
};

// The list encodings of the configuration file.
QString EncodeAutocorrections(const QList<TAutocorrectionEntry>& entries);
QList<TAutocorrectionEntry> DecodeAutocorrections(const QString& value);
QString EncodeQuickTexts(const QStringList& texts);
QStringList DecodeQuickTexts(const QString& value);
