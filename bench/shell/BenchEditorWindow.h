#pragma once

// The editor as the editor benchmarks show it: a TSuperRichEdit the size of
// the view on a 1280x1024 screen, in the bench font and paragraph format.

#include "editor/SuperRichEdit.h"

#include <QString>
#include <QWidget>

class TBenchEditorWindow {
public:
    // Shown, empty.
    TBenchEditorWindow();
    TSuperRichEdit& Edit() { return *FEdit; }
    // The text in the document format, its first screen painted.
    void Load(const QString& text);

private:
    QWidget FWindow;
    TSuperRichEdit* FEdit;
};

// CPU milliseconds per key of `count` keys typed at the caret (letters, every
// seventh a space), each through keyPressEvent and the repaint it asked for.
double TypeKeysMs(TSuperRichEdit& edit, int count);
