#include "aids/DialogPlacement.h"

#include <QScreen>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <utility>

void MoveDialogOffSelection(QWidget& dialog, const QTextEdit& editor) {
    if (!dialog.isVisible())
        return;
    // The selection's two ends as the editor shows them (asked as an input
    // method asks: an editor that lays out lines of its own answers for them).
    QRect a = editor.inputMethodQuery(Qt::ImAnchorRectangle).toRect();
    QRect b = editor.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    if (b.top() < a.top() || (b.top() == a.top() && b.left() < a.left()))
        std::swap(a, b);
    // Over several lines the selection spans the column's width.
    QRect found = a.top() == b.top()
                      ? a.united(b)
                      : QRect(0, a.top(), editor.viewport()->width(), b.bottom() - a.top() + 1);
    found.moveTopLeft(editor.viewport()->mapToGlobal(found.topLeft()));
    const QRect frame = dialog.frameGeometry();
    if (!frame.intersects(found))
        return;
    const QScreen* screen = dialog.screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    constexpr int gap = 8;
    int top = found.bottom() + 1 + gap; // below the text if it fits there
    if (room.isValid() && top + frame.height() > room.bottom() + 1)
        top = std::max(room.top(), found.top() - gap - frame.height());
    dialog.move(frame.left(), top);
}
