// The real questions (the toolkit's boxes) never take keys typed before they
// showed: the writer typing on after Ctrl+S does not answer the question.
#include "TestUtils.h"
#include "desktop/Questions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// A key as the window system delivers it, with its time stamp.
bool SendKey(QWidget* to, QEvent::Type type, Qt::Key key, ulong stamp,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent event(type, key, modifiers, text);
    event.setTimestamp(stamp);
    if (type == QEvent::ShortcutOverride)
        event.ignore();
    QApplication::sendEvent(to, &event);
    return event.isAccepted();
}
} // namespace

TEST(TypedAhead, KeysTypedBeforeAQuestionShowsNeverAnswerIt) {
    QWidget main;
    main.show();
    SetQuestionsParent(&main);
    const ulong asked = 5000000; // the time stamp of the Ctrl+S that asks
    const ulong later = asked + 3600000;
    const struct {
        const char* name;
        std::vector<std::pair<Qt::Key, ulong>> keys; // sent once the box is up
        QMessageBox::StandardButton answer;
    } cases[] = {
        {"Escape typed ahead is dropped; Enter once it is up answers",
         {{Qt::Key_Escape, asked}, {Qt::Key_Return, later}},
         QMessageBox::Yes},
        {"Enter typed ahead is dropped; Escape once it is up answers",
         {{Qt::Key_Return, asked - 20}, {Qt::Key_Escape, later}},
         QMessageBox::Cancel},
        {"Escape once it is up answers", {{Qt::Key_Escape, later}}, QMessageBox::Cancel},
    };
    TQtQuestions questions;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SendKey(&main, QEvent::KeyPress, Qt::Key_S, asked, Qt::ControlModifier);
        bool shortcutTaken = false;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            // A mnemonic typed ahead is kept from the box's shortcuts.
            shortcutTaken =
                !SendKey(box, QEvent::ShortcutOverride, Qt::Key_N, asked, Qt::AltModifier, "n");
            for (const auto& [key, stamp] : c.keys) {
                ASSERT_EQ(QApplication::activeModalWidget(), box);
                SendKey(box, QEvent::KeyPress, key, stamp);
                SendKey(box, QEvent::KeyRelease, key, stamp);
            }
        });
        EXPECT_EQ(questions.Ask(QMessageBox::Question, "Save?",
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                QMessageBox::Yes),
                  c.answer);
        EXPECT_FALSE(shortcutTaken);
    }
    SetQuestionsParent(nullptr);
}
