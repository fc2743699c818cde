/*
 * Lists the language catalogue files of the catalogue folders and turns them into the language
 * dialog's items and back. ListLanguages feeds MakeLanguageChoice, which puts the default item
 * before one item per language; ChosenLanguage maps a picked index back to a name through that
 * item's shown text.
 */
#include "settings/ChooseLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>

namespace {

const QString Extension = QStringLiteral(".lang");

// Only A to Z change, by the fixed ASCII distance of 32; every other letter keeps its case.
QString AsciiLower(QString text) {
    for (QChar& c : text)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return text;
}

} // namespace

QList<TLanguageEntry> ListLanguages(const QStringList& folders) {
    QList<TLanguageEntry> languages;
    QSet<QString> seen;
    for (const QString& folder : folders) {
        // Name filters of QDir ignore letter case: GERMAN.LANG is listed too.
        const QDir dir(folder, QStringLiteral("*") + Extension, QDir::Name | QDir::IgnoreCase,
                       QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& file : dir.entryList()) {
            // Drops the last five characters whatever their letter case: "GERMAN.LANG" gives
            // "GERMAN".
            const QString name = file.left(file.size() - Extension.size());
            // Keyed by the lower-case name, so the earliest folder, and within it the first name
            // in sorted order, keeps a language.
            if (!IsSafeLanguageName(name) || seen.contains(name.toLower()))
                continue;
            seen.insert(name.toLower());
            languages.append({name, ShownLanguageName(name)});
        }
    }
    return languages;
}

bool HasLanguageCatalogues(const QStringList& folders) {
    return !ListLanguages(folders).isEmpty();
}

QString ShownLanguageName(const QString& name) {
    QString shown = name;
    shown.replace(u'_', u' ');
    if (!shown.isEmpty() && shown[0] >= u'a' && shown[0] <= u'z')
        shown[0] = QChar(shown[0].unicode() - 32);
    return shown;
}

QString LanguageNameFromShown(const QString& shown) {
    return AsciiLower(shown);
}

TLanguageChoice MakeLanguageChoice(const QString& current, const QStringList& folders) {
    TLanguageChoice choice;
    choice.Languages = ListLanguages(folders);
    choice.Items.append(QCoreApplication::translate("TfrmLanguage", "Default (English)"));
    for (qsizetype i = 0; i < choice.Languages.size(); ++i) {
        choice.Items.append(choice.Languages[i].Shown);
        if (choice.Languages[i].Name == current)
            choice.Selected = int(i + 1);
    }
    return choice;
}

QString ChosenLanguage(const TLanguageChoice& choice, int index) {
    if (index <= 0 || index >= choice.Items.size())
        return DefaultLanguage;
    // The name is rebuilt from the item's shown text, so the letter case of the entry's Name on
    // disk does not carry over.
    return LanguageNameFromShown(choice.Items[index]);
}
