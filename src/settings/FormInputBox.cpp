#include "settings/FormInputBox.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

namespace {

const QScreen* ScreenOf(const QWidget* window) {
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// Resizes its window to TitleWidth when it is shown or retitled.
class TTitleKeeper : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange) {
            auto* window = static_cast<QWidget*>(watched);
            const int width = TitleWidth(window);
            if (window->minimumWidth() < width)
                window->setMinimumWidth(width);
            if (window->width() < width)
                window->resize(width, window->height());
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void FitOnScreen(QWidget* window, QSize wanted) {
    const QScreen* screen = ScreenOf(window);
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // The desktop's frame around the window takes room too.
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize size = wanted.boundedTo(room.size() - frame).expandedTo(window->minimumSize());
    window->resize(size);
    QRect outer(QPoint(0, 0), size + frame);
    outer.moveCenter(room.center());
    // A window larger than the room keeps its top left corner (and its title
    // bar) in view.
    outer.moveLeft(std::max(outer.left(), room.left()));
    outer.moveTop(std::max(outer.top(), room.top()));
    window->move(outer.topLeft());
}

int TitleWidth(const QWidget* window) {
    // Desktops draw titles in a bold face, often larger than the dialog's, and
    // centre them between the window's buttons: the room of the buttons is
    // kept on both sides.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(std::max(font.pointSizeF(), 11.0));
    const QFontMetrics metrics(font);
    constexpr int ButtonsRoom = 2 * 48;
    const int width = qCeil(metrics.horizontalAdvance(window->windowTitle()) * 1.1) + ButtonsRoom;
    const QScreen* screen = ScreenOf(window);
    if (!screen)
        return width;
    // Before the first show the desktop's frame is not known yet: room for a
    // common one is kept.
    const int frame = std::max(window->frameGeometry().width() - window->width(), 16);
    return std::min(width, screen->availableGeometry().width() - frame);
}

void KeepTitleInView(QWidget* window) {
    window->installEventFilter(new TTitleKeeper(window));
}

TfrmInputBox::TfrmInputBox(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setModal(true);

    edContent = new QLineEdit(this);
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOK->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edContent);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Only the width can be changed: the box holds one line.
    setMinimumWidth(204);
    setFixedHeight(102);
    resize(301, 102);
    KeepTitleInView(this);
    RetranslateUi();
}

void TfrmInputBox::RetranslateUi() {
    btnOK->setText(tr("OK"));
    btnCancel->setText(tr("Cancel"));
}

void TfrmInputBox::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
}

void TfrmInputBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // In the middle of the desktop, wherever the caller is.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

#include "FormInputBox.moc"
