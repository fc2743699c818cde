#pragma once

// Where a dialog that works on the editor's selection stands: never over the
// text it is about.

class QTextEdit;
class QWidget;

// Moves the dialog, when it is shown and covers the editor's selection, just
// below the selection (above it when there is no room below on the screen).
void MoveDialogOffSelection(QWidget& dialog, const QTextEdit& editor);
