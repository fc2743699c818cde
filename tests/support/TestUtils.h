#pragma once

#include "QtPrinters.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <string>

// Reads or writes a whole file; failures fail the test.
QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);
// Moves a file's modification time by the given seconds, as a later write
// (or a touch) would.
void ShiftModified(const QString& path, int seconds);
// The configuration file a first start writes: the specified default file,
// byte for byte, then the sections of the program's own.
QByteArray DefaultConfigBytes();
// The specified default file alone (tests/data/default-dral.ini).
QByteArray SpecifiedDefaultConfigBytes();

// A file system mounted over a folder for one scope: root writes into
// read-only folders and past permissions, not past a read-only mount or a
// full disk. Null when the mount is refused (no privilege).
class TMount {
public:
    // A tmpfs of the given size ("64k").
    static std::unique_ptr<TMount> SmallDisk(const QString& folder, const QString& size);
    // The folder itself, bound over itself read-only.
    static std::unique_ptr<TMount> ReadOnly(const QString& folder);
    ~TMount();
    TMount(const TMount&) = delete;
    TMount& operator=(const TMount&) = delete;

private:
    explicit TMount(QString folder) : FFolder(std::move(folder)) {}
    static bool Run(const QStringList& arguments);
    QString FFolder;
};

// A fresh program folder for one test, removed afterwards.
class TProgramFolder {
public:
    TProgramFolder();
    // Full path of a file in the folder.
    QString Path(const QString& name) const;
    // Copies the built program into the folder under the given name; gives its path.
    QString CopyProgram(const QString& name = QStringLiteral("dral")) const;
    const QString& Folder() const { return FFolder; }

private:
    QTemporaryDir FDir;
    QString FFolder;
};

// The environment for starting the built program in tests: offscreen, silent,
// with its own runtime and configuration folders inside the given folder.
QProcessEnvironment ProgramEnvironment(const QString& folder);

// Waits, serving events, until the condition holds or the time is up; a
// GoogleTest expectation (Qt's QTRY_* macros report to Qt Test, not here).
#define EXPECT_EVENTUALLY(condition, timeoutMs)                                                    \
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, timeoutMs))                       \
        << "still false after " << (timeoutMs) << " ms: " #condition
#define ASSERT_EVENTUALLY(condition, timeoutMs)                                                    \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, timeoutMs))                       \
        << "still false after " << (timeoutMs) << " ms: " #condition

// The descendant of parent with that type and object name; throws (and so
// fails the test) when there is none.
template <class T>
T* Child(const QObject& parent, const char* name) {
    T* found = parent.findChild<T*>(QLatin1String(name));
    if (!found)
        throw std::runtime_error(std::string("no ") + name + " in " +
                                 parent.metaObject()->className());
    return found;
}

// Compiles a catalogue from the text of a .po file with the real msgfmt, in
// the given byte order ("little" or "big"); the test fails when it cannot.
QByteArray CompileCatalogue(const QString& poText, const char* endianness = "little");
// The same from the bytes of a .po file, for catalogues in another charset.
QByteArray CompileCatalogueBytes(const QByteArray& poBytes, const char* endianness = "little");
// A .po header declaring the character set.
QString PoHeader(const QString& charset = QStringLiteral("UTF-8"));
// A catalogue made by the build from po/ ("german", "spanish").
QString BuiltCatalogue(const QString& language);
