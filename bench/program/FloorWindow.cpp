// The toolkit's floor for one keystroke: a bare full-screen window that, per
// key, repaints a 40-pixel strip with the count of keys so far. What the editor
// costs per key beyond this is the editor's own.
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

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
    TFloorWindow window;
    window.showFullScreen();
    return app.exec();
}
