#pragma once

#include "base/FontValue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>

// The configuration file: an INI-style text file held in memory as sections of
// lines, with typed values on top of plain text. A store is opened for one load
// or one save of the settings and destroyed right after.

// An enumeration as the store sees it: its members' names in order
// ("wsExact", "wsMargin", ...). The written form of a member is its name from
// its first upper-case letter on.
struct TEnumType {
    QStringList Names;
    // The run of characters before the first upper-case letter of the first member.
    QString Prefix() const;
};

// The configuration file's path and the base folders of portable paths, fixed
// once at start from the program's path (see InitConfigStore).
const QString& ConfigFilePath();
const QStringList& BaseFolders();
// programPath: the program whose configuration this is (an updated copy gives
// the program it replaces). The file is the program's path with ".ini", or
// $XDG_CONFIG_HOME/dral/dral.ini for an installed copy (IsInstalledCopy).
void InitConfigStore(const QString& programPath);
void DoneConfigStore();
// Computes the base folders of a program folder (ending with "/"): the folder,
// each parent in turn, and last "/".
QStringList ComputeBaseFolders(const QString& programFolder);

// Portable paths: the leading base folder of the folder part becomes "{n}".
QString EncodePath(const QString& path);
QString DecodePath(const QString& text);
QString EncodePath(const QString& path, const QStringList& baseFolders);
QString DecodePath(const QString& text, const QStringList& baseFolders);

// Value encodings, shared with whoever shows them.
QString ColorToText(TColor color);
TColor TextToColor(const QString& text);
QString StyleToText(int style);
int TextToStyle(const QString& text);

class TSuperIniFile {
public:
    // The largest configuration file read; a larger one is refused.
    static constexpr qint64 MaxConfigBytes = 1024 * 1024;

    // Reads the file (a missing file gives an empty document; so does an empty
    // file name, for a store that only serves defaults). Throws EDralError
    // naming the file when it exists but cannot be read, is not a regular file
    // or is larger than MaxConfigBytes.
    explicit TSuperIniFile(const QString& fileName);

    QString Section = QStringLiteral("Config");

    QString ReadText(const QString& key, const QString& defaultValue) const;
    int ReadInt(const QString& key, int defaultValue) const;
    bool ReadFlag(const QString& key, bool defaultValue) const;
    TColor ReadColor(const QString& key, TColor defaultValue) const;
    double ReadFloat(const QString& key, double defaultValue) const;
    // allowed: member indexes; empty allows every member.
    int ReadEnum(const QString& key, const TEnumType& type, std::initializer_list<int> allowed,
                 int defaultValue) const;
    void ReadFont(TFontValue& font, const QString& key, const QString& defaultText) const;
    QString ReadPath(const QString& key, const QString& defaultValue) const;

    void WriteText(const QString& key, const QString& value);
    void WriteInt(const QString& key, int value);
    void WriteFlag(const QString& key, bool value);
    void WriteColor(const QString& key, TColor value);
    void WriteFloat(const QString& key, double value);
    void WriteEnum(const QString& key, const TEnumType& type, int value);
    void WriteFont(const QString& key, const TFontValue& font);
    void WritePath(const QString& key, const QString& path);

    bool HasSection(const QString& name) const;
    void DropSection(const QString& name);
    // Puts the section, keys and all, after every other one.
    void MoveSectionToEnd(const QString& name);
    // Writes the whole document to the file in one step (UTF-8, CR LF). Throws
    // EDralError naming the file when it cannot; the file on disk is then untouched.
    void Flush();

    const QString& FileName() const { return FFileName; }

private:
    struct TLine {
        QString Key; // empty with HasKey false: a keyless line kept as it is
        QString Value;
        bool HasKey = false;
    };
    struct TSection {
        QString Name;
        QList<TLine> Lines;
    };

    // Index of the last section of that name, or -1.
    qsizetype FindSection(const QString& name) const;
    const TLine* FindLine(const QString& key) const;
    void SetValue(const QString& key, const QString& value);
    void Parse(const QString& text);

    QString FFileName;
    QList<TSection> FSections;
};

// Opens a store on ConfigFilePath(); the caller owns it.
std::unique_ptr<TSuperIniFile> OpenConfig();
