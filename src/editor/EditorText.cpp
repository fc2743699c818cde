/*
 * Prepares a file's text for the editor and reports what a later save would change. TextForEditor
 * rewrites CR and CR LF as LF and the two frame marks as U+FFFD, and leaves everything else alone.
 * UnkeptTextWarning scans the original text for the same characters plus LF and U+2029, and counts
 * them against the file's own line ending. Both work on the text as loaded; the warning must be
 * built from the text before conversion, because afterwards the CRs are gone.
 */
#include "editor/EditorText.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

namespace {

// All user-visible strings here are looked up in the "TfrmMain" translation context.
QString Tr(const char* text) {
    return QCoreApplication::translate("TfrmMain", text);
}

// tleUnix, and any value not listed, gets the Unix name.
QString LineEndingName(TTextLineEnding ending) {
    switch (ending) {
    case tleDOS:
        return Tr("DOS (CR LF)");
    case tleMac:
        return Tr("Mac (CR)");
    case tleUnix:
        break;
    }
    return Tr("Unix (LF)");
}

} // namespace

QString TextForEditor(const QString& text) {
    const auto needsWork = [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\r' || u == FrameStartMark || u == FrameEndMark;
    };
    // Most texts need no change, so they are returned as they came, without being rebuilt.
    if (std::none_of(text.cbegin(), text.cend(), needsWork))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == u'\r') {
            result += u'\n';
            // A CR followed by LF is one paragraph end, so "a\r\nb" becomes "a\nb", while "a\r\rb"
            // keeps two ends.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (u == FrameStartMark || u == FrameEndMark) {
            result += QChar(ReplacementCharacter);
        } else {
            result += QChar(u);
        }
    }
    return result;
}

QString UnkeptTextWarning(QStringView text, TTextLineEnding lineEnding) {
    qsizetype crLf = 0, cr = 0, lf = 0, separators = 0, frameStarts = 0, frameEnds = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text[i].unicode()) {
        case u'\r':
            // CR LF is counted once, as crLf; skipping the LF keeps it out of the lf count.
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                ++crLf;
                ++i;
            } else {
                ++cr;
            }
            break;
        case u'\n':
            ++lf;
            break;
        case ParagraphSeparator:
            ++separators;
            break;
        case FrameStartMark:
            ++frameStarts;
            break;
        case FrameEndMark:
            ++frameEnds;
            break;
        default:
            break;
        }
    }
    // Every paragraph end is written with the file's line ending.
    const qsizetype otherEndings = lineEnding == tleDOS   ? cr + lf
                                   : lineEnding == tleMac ? crLf + lf
                                                          : crLf + cr;
    const QString ending = LineEndingName(lineEnding);
    QStringList changes;
    if (otherEndings > 0)
        changes << Tr("- line endings other than the file's %1: %2, written as %1")
                       .arg(ending, QString::number(otherEndings));
    if (separators > 0)
        changes << Tr("- U+2029 paragraph separator: %1, written as a line ending, %2")
                       .arg(QString::number(separators), ending);
    if (frameStarts > 0)
        changes << Tr("- U+FDD0: %1, written as U+FFFD").arg(frameStarts);
    if (frameEnds > 0)
        changes << Tr("- U+FDD1: %1, written as U+FFFD").arg(frameEnds);
    if (changes.isEmpty())
        return QString();
    return Tr("The editor cannot keep all of this file as it is. Saving it will change:") + u'\n' +
           changes.join(u'\n');
}
