/*
 * Sets up the editor that the editor benchmarks drive. The constructor shows a window holding a
 * TSuperRichEdit, and Load fills it in the bench format and paints it before any timing starts.
 * TypeKeysMs charges each synthetic key press and release, plus the events they post, to CPU time.
 */
#include "BenchEditorWindow.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QKeyEvent>

TBenchEditorWindow::TBenchEditorWindow() : FEdit(new TSuperRichEdit(&FWindow)) {
    FWindow.resize(1280, 1024);
    FEdit->setGeometry(190, 10, 900, 1000);
    FWindow.show();
    QApplication::processEvents();
}

void TBenchEditorWindow::Load(const QString& text) {
    FEdit->SetText(text);
    FEdit->ApplyDocumentFormat(BenchFont(), 0, 75, 110);
    FEdit->viewport()->repaint();
    QApplication::processEvents();
}

double TypeKeysMs(TSuperRichEdit& edit, int count) {
    const double start = CpuMs();
    for (int i = 0; i < count; ++i) {
        // Key i is a space when i % 7 == 6 (i = 6, 13, 20…) and otherwise the letter i % 26, so i
        // = 6 gives a space rather than 'g'.
        const QChar c = i % 7 == 6 ? QChar(u' ') : QChar(u'a' + (i % 26));
        const int key = c == u' ' ? Qt::Key_Space : Qt::Key_A + (i % 26);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&edit, &release);
        QApplication::processEvents(); // the repaint the keystroke asked for
    }
    return (CpuMs() - start) / count;
}
