#include "aids/FormHelp.h"

#include "settings/ChooseLanguage.h"

#include "aids/HelpCard.h"
#include "base/AppInfo.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

namespace {

QLabel* NewLabel(QWidget* parent, QRgb color, bool bold) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(color));
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The logo drawn at the card's size on this screen's pixel density.
QPixmap LogoPixmap(QSize size, qreal ratio) {
    QSvgRenderer renderer(QStringLiteral(":/logo/dral-logo.svg"));
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

} // namespace

TfrmHelp::TfrmHelp(std::function<void(const QString&)> openLink, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), FOpenLink(std::move(openLink)) {
    setModal(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setBold(true);
    setFont(font);
    setFocusPolicy(Qt::StrongFocus); // it takes every key itself

    lblKeys1 = NewLabel(this, qRgb(226, 69, 69), true);
    lblHelp1 = NewLabel(this, qRgb(70, 70, 70), false);
    lblKeys2 = NewLabel(this, qRgb(226, 69, 69), true);
    lblHelp2 = NewLabel(this, qRgb(70, 70, 70), false);
    imgLogo = new QLabel(this);
    imgLogo->setPixmap(LogoPixmap(LogoSize, devicePixelRatio()));
    imgLogo->resize(LogoSize);
    lblDral = NewLabel(this, qRgb(73, 73, 73), false);
    lblVersion = NewLabel(this, qRgb(73, 73, 73), false);
    lblLink = NewLabel(this, qRgb(69, 113, 148), false);
    lblLink->setCursor(Qt::PointingHandCursor);
    lblLink->installEventFilter(this);
    lblCopyright = NewLabel(this, qRgb(139, 139, 139), false);

    lblKeys1->move(24, 22);
    lblHelp1->move(95, 22);
    lblKeys2->move(368, 22);
    lblHelp2->move(439, 22);

    FGuidePath = UserGuidePath(AppInfo().ProgramFolder);
    lblLink->setToolTip(FGuidePath);
    lblLink->setVisible(!FGuidePath.isEmpty());
    lblVersion->setText(AppInfo().ShortVersion);

    resize(DesignWidth, DesignHeight);
    RetranslateUi();
}

void TfrmHelp::RetranslateUi() {
    setWindowTitle(tr("Help"));
    lblDral->setText(tr("Dral - Version"));
    lblLink->setText(tr("Read the user guide"));
    lblCopyright->setText(tr("Copyright © 2026 the Dral authors. Free to use and share."));
    for (QLabel* label : {lblDral, lblVersion, lblLink, lblCopyright})
        label->adjustSize();
    if (FSettings)
        BuildCard(*FSettings);
    else
        PlaceBottomRow();
}

void TfrmHelp::BuildCard(const TSettings& settings) {
    FSettings = &settings;
    const QString folder = AppInfo().ProgramFolder;
    const THelpColumns columns = BuildHelpColumns(settings.BaseCountName, HasLanguageCatalogues(),
                                                  SpellCheckPresent(folder));
    lblKeys1->setText(columns.Keys1);
    lblHelp1->setText(columns.Help1);
    lblKeys2->setText(columns.Keys2);
    lblHelp2->setText(columns.Help2);
    for (QLabel* label : {lblKeys1, lblHelp1, lblKeys2, lblHelp2})
        label->adjustSize();

    // Longer descriptions (another language) push the second pair and the
    // card's edge out rather than overlap.
    const int keys2 = std::max(368, lblHelp1->geometry().right() + 16);
    lblKeys2->move(keys2, 22);
    lblHelp2->move(std::max(keys2 + 71, lblKeys2->geometry().right() + 12), 22);
    const int width = std::max(DesignWidth, lblHelp2->geometry().right() + 24);

    // The card grows with the first description column, as designed:
    // 150 + its height - 33 + 10.
    const int height = DesignHeight + lblHelp1->height() - int(1.5 * lblHelp1->y()) + 10;
    resize(width, height);
    PlaceBottomRow();
}

void TfrmHelp::PlaceBottomRow() {
    // The logo and the lines beside it keep their distance to the bottom edge.
    const int bottom = height() - DesignHeight;
    imgLogo->move(10, 73 + bottom);
    lblDral->move(95, 78 + bottom);
    lblVersion->move(lblDral->geometry().right() + 1 + fontMetrics().horizontalAdvance(u' '),
                     78 + bottom);
    lblLink->move(95, 94 + bottom);
    lblCopyright->move(95, 110 + bottom);
}

void TfrmHelp::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(172, 172, 172));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfrmHelp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    activateWindow();
    setFocus();
}

void TfrmHelp::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
}

void TfrmHelp::keyPressEvent(QKeyEvent*) {
    // Any key, a modifier alone included.
    reject();
}

void TfrmHelp::mouseReleaseEvent(QMouseEvent*) {
    reject();
}

bool TfrmHelp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblLink) {
        if (event->type() == QEvent::MouseButtonPress)
            return true; // the link takes its own click
        if (event->type() == QEvent::MouseButtonRelease) {
            lblLinkClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmHelp::lblLinkClick() {
    if (FOpenLink && !FGuidePath.isEmpty())
        FOpenLink(lblLink->toolTip());
    accept();
}
