#include "desktop/Questions.h"

#include "desktop/FontColor.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputEvent>
#include <QPointer>
#include <optional>

namespace {
TQtQuestions qtQuestions;
TQuestions* current = nullptr;
QPointer<QWidget> parentWidget;
int openQuestions = 0;

// Counts a question as open while it runs.
class TOpenQuestion {
public:
    TOpenQuestion() { ++openQuestions; }
    ~TOpenQuestion() { --openQuestions; }
    TOpenQuestion(const TOpenQuestion&) = delete;
    TOpenQuestion& operator=(const TOpenQuestion&) = delete;
};

// What Questions() gives: passes every question on to the questions in use
// and keeps it counted while it is open.
class TCountingQuestions final : public TQuestions {
public:
    QMessageBox::StandardButton Ask(QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override {
        const TOpenQuestion open;
        return Target().Ask(icon, text, buttons, defaultButton);
    }
    QMessageBox::StandardButton AskTitled(const QString& title, QMessageBox::Icon icon,
                                          const QString& text, QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton) override {
        const TOpenQuestion open;
        return Target().AskTitled(title, icon, text, buttons, defaultButton);
    }
    bool AskSaveFileName(const QString& title, QString& fileName, const QString& suffix,
                         const QString& folder, const QString& filter) override {
        const TOpenQuestion open;
        return Target().AskSaveFileName(title, fileName, suffix, folder, filter);
    }
    bool AskOpenFile(const QString& title, QString& fileName, const QString& suffix,
                     const QString& folder, const QString& filter) override {
        const TOpenQuestion open;
        return Target().AskOpenFile(title, fileName, suffix, folder, filter);
    }
    bool AskColor(unsigned& color) override {
        const TOpenQuestion open;
        return Target().AskColor(color);
    }
    int Exec(QDialog& dialog) override {
        const TOpenQuestion open;
        return Target().Exec(dialog);
    }

private:
    static TQuestions& Target() { return current ? *current : qtQuestions; }
};
TCountingQuestions countingQuestions;

// The time stamp (the window system's clock, in ms) of the last input event
// the program received, and when it was received: from them, the window
// system's time at any later moment.
class TInputClock final : public QObject {
    Q_OBJECT

public:
    static TInputClock& Instance() {
        static TInputClock* clock = [] {
            auto* c = new TInputClock(qApp);
            qApp->installEventFilter(c);
            return c;
        }();
        return *clock;
    }
    // The window system's time now; nothing before the first input event.
    std::optional<quint32> Now() const {
        if (!FSeen.isValid())
            return std::nullopt;
        return quint32(FLastStamp + quint64(FSeen.elapsed()));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->isInputEvent()) {
            const auto stamp = quint32(static_cast<QInputEvent*>(event)->timestamp());
            // The same event passes once for each object it goes to; events
            // made by the program itself have no time stamp.
            if (stamp != 0 && (stamp != FLastStamp || !FSeen.isValid())) {
                FLastStamp = stamp;
                FSeen.start();
            }
        }
        return false;
    }

private:
    using QObject::QObject;
    quint32 FLastStamp = 0;
    QElapsedTimer FSeen;
};

// Keys typed before a question shows were meant for the text: while the
// question is open, key events stamped before the moment it showed are
// dropped, so that a word typed on after Ctrl+S never answers it. Keys
// pressed once it is up reach it as usual.
class TTypedAheadGuard final : public QObject {
    Q_OBJECT

public:
    explicit TTypedAheadGuard(QWidget& window) : FWindow(&window) {
        TInputClock::Instance();
        qApp->installEventFilter(this);
    }
    ~TTypedAheadGuard() override { qApp->removeEventFilter(this); }
    TTypedAheadGuard(const TTypedAheadGuard&) = delete;
    TTypedAheadGuard& operator=(const TTypedAheadGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (watched == FWindow && !FShown) {
                FShown = true;
                FShownAt = TInputClock::Instance().Now();
            }
            return false;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (!TypedBefore(static_cast<QKeyEvent*>(event)))
                return false;
            // An override taken is no shortcut: a mnemonic (Alt+N) typed
            // ahead does not press its button either.
            event->accept();
            return true;
        default:
            return false;
        }
    }

private:
    bool TypedBefore(const QKeyEvent* key) const {
        if (!FShown)
            return true;
        // Without a time (none known yet, or an event made by the program
        // itself) a key counts as pressed once the question is up.
        if (!FShownAt || key->timestamp() == 0)
            return false;
        // A key of the very millisecond the question showed cannot be an
        // answer to it: no one reacts that fast.
        return qint32(quint32(key->timestamp()) - *FShownAt) <= 0;
    }

    QPointer<QWidget> FWindow;
    bool FShown = false;
    std::optional<quint32> FShownAt;
};

int ExecGuarded(QDialog& dialog) {
    const TTypedAheadGuard guard(dialog);
    return dialog.exec();
}

bool RunFileDialog(QFileDialog::AcceptMode mode, const QString& title, QString& fileName,
                   const QString& suffix, const QString& folder, const QString& filter) {
    QFileDialog dialog(parentWidget, title, folder, filter);
    dialog.setAcceptMode(mode);
    dialog.setDefaultSuffix(suffix);
    if (mode == QFileDialog::AcceptSave) {
        dialog.setFileMode(QFileDialog::AnyFile);
        // The caller asks about replacing a file itself, once the name is
        // final: a chooser may add the default extension after its question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!fileName.isEmpty())
            dialog.selectFile(fileName);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (ExecGuarded(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().constFirst();
    return true;
}
} // namespace

QMessageBox::StandardButton TQtQuestions::Ask(QMessageBox::Icon icon, const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton) {
    return AskTitled(QStringLiteral("Dral"), icon, text, buttons, defaultButton);
}

QMessageBox::StandardButton TQtQuestions::AskTitled(const QString& title, QMessageBox::Icon icon,
                                                    const QString& text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, title, text, buttons, parentWidget);
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(ExecGuarded(box));
}

bool TQtQuestions::AskSaveFileName(const QString& title, QString& fileName, const QString& suffix,
                                   const QString& folder, const QString& filter) {
    return RunFileDialog(QFileDialog::AcceptSave, title, fileName, suffix, folder, filter);
}

bool TQtQuestions::AskOpenFile(const QString& title, QString& fileName, const QString& suffix,
                               const QString& folder, const QString& filter) {
    return RunFileDialog(QFileDialog::AcceptOpen, title, fileName, suffix, folder, filter);
}

bool TQtQuestions::AskColor(unsigned& color) {
    QColorDialog dialog(ColorOf(color), parentWidget);
    if (ExecGuarded(dialog) != QDialog::Accepted || !dialog.selectedColor().isValid())
        return false;
    color = ColorValueOf(dialog.selectedColor());
    return true;
}

int TQtQuestions::Exec(QDialog& dialog) {
    return ExecGuarded(dialog);
}

TQuestions& Questions() {
    return countingQuestions;
}

int OpenQuestions() {
    return openQuestions;
}

void SetQuestions(TQuestions* questions) {
    current = questions;
}

void SetQuestionsParent(QWidget* parent) {
    parentWidget = parent;
    // From the main window's first key on, the time of every question's
    // showing is known (see TTypedAheadGuard).
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        TInputClock::Instance();
}

QWidget* QuestionsParent() {
    return parentWidget;
}

void ShowMessage(const QString& text) {
    Questions().Ask(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowError(const QString& text) {
    Questions().Ask(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

#include "Questions.moc"
