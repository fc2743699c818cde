// The toolkit's floor for one keystroke: a bare full-screen window that, per
// key, repaints a 40-pixel strip with the count of keys so far. What the editor
// costs per key beyond this is the editor's own. With "plain" or "rich" as its
// argument it shows the toolkit's stock editor (QPlainTextEdit or QTextEdit)
// full screen instead, in the same colours: what an editor costs without
// anything of ours.
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <cstdio>
#include <memory>

namespace {

class TFloorWindow : public QWidget {
public:
    TFloorWindow() {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        ++FKeys;
        FText += event->text();
        if (FText.size() > 80)
            FText.remove(0, FText.size() - 80);
        update(0, 200, width(), 40);
    }
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(32, 32, 32));
        painter.setPen(QColor(220, 220, 200));
        painter.drawText(QRect(40, 200, width() - 80, 40), Qt::AlignVCenter,
                         QString::number(FKeys) + QLatin1Char(' ') + FText);
    }

private:
    int FKeys = 0;
    QString FText;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString kind = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    std::unique_ptr<QWidget> window;
    if (kind == QLatin1String("plain"))
        window = std::make_unique<QPlainTextEdit>();
    else if (kind == QLatin1String("rich"))
        window = std::make_unique<QTextEdit>();
    else if (kind.isEmpty())
        window = std::make_unique<TFloorWindow>();
    else {
        std::fprintf(stderr, "usage: dral_floor [plain|rich]\n");
        return 2;
    }
    if (!kind.isEmpty())
        window->setStyleSheet(QStringLiteral("background: #202020; color: #dcdcc8;"));
    window->showFullScreen();
    return app.exec();
}
