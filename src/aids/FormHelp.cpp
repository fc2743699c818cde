/*
 * Shows the help card as a modal, frameless, white dialog whose labels are placed at fixed
 * designed coordinates multiplied by FScale. BuildCard fills the four key and description columns
 * from the settings. It then shrinks the scale until the card fits the screen, and SetScale
 * re-sizes the fonts and the logo and moves every label. PlaceBottomRow keeps the logo and its
 * three lines at a fixed distance from the bottom edge, so it must run after each resize. Any key
 * or click rejects the card; a click on the link opens the user guide through the owner's callback
 * and accepts it.
 */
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
#include <algorithm>

namespace {

// Plain text keeps the translated strings from being read as markup; the translucent background
// lets the card's white show through.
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
    // Drawn at the physical pixel size, so at a ratio of 2 a 78×74 logo is a 156×148 pixmap shown
    // in 78×74 logical pixels.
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
    font.setPixelSize(DesignFontPixels);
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
    // Clicks on the link are caught in eventFilter rather than reaching the card's own
    // close-on-click.
    lblLink->installEventFilter(this);
    lblCopyright = NewLabel(this, qRgb(139, 139, 139), false);

    // Designed positions at scale 1; SetScale moves these again once BuildCard has run.
    lblKeys1->move(24, 22);
    lblHelp1->move(95, 22);
    lblKeys2->move(368, 22);
    lblHelp2->move(439, 22);

    FGuidePath = UserGuidePath(AppInfo().ProgramFolder);
    lblLink->setToolTip(FGuidePath);
    // Without a user guide on disk, the link is hidden.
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
    // Resized to their new texts, because PlaceBottomRow places the version from lblDral's right
    // edge.
    for (QLabel* label : {lblDral, lblVersion, lblLink, lblCopyright})
        label->adjustSize();
    // Once a card has been built, the longer or shorter texts of the new language need the whole
    // layout and scale redone; before that, only the bottom row is placed.
    if (FSettings)
        BuildCard(*FSettings);
    else
        PlaceBottomRow();
}

void TfrmHelp::BuildCard(const TSettings& settings) {
    // Only the address is kept, for rebuilding on a language change, so the settings must outlive
    // this dialog.
    FSettings = &settings;
    const QString folder = AppInfo().ProgramFolder;
    const THelpColumns columns = BuildHelpColumns(settings.BaseCountName, HasLanguageCatalogues(),
                                                  SpellCheckPresent(folder));
    lblKeys1->setText(columns.Keys1);
    lblHelp1->setText(columns.Help1);
    lblKeys2->setText(columns.Keys2);
    lblHelp2->setText(columns.Help2);

    // As designed where the screen has room; on a small (or strongly scaled)
    // screen the whole card is drawn smaller until it fits.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize();
    // Starting from 1 each time keeps an earlier shrink from carrying over to a larger screen.
    SetScale(1);
    // At most eight rounds, and none without a screen. Example: a 729×150 card in a room 640 wide:
    // shrink = 640/729 ≈ 0.878, so the scale becomes about 0.860. If whole-pixel fonts still leave
    // it too wide, another round follows. MinScale can stop it short of fitting.
    for (int round = 0; round < 8 && !room.isEmpty(); ++round) {
        const QSize card = size();
        if (card.width() <= room.width() && card.height() <= room.height())
            break;
        const qreal shrink =
            std::min(qreal(room.width()) / card.width(), qreal(room.height()) / card.height());
        // Text sizes come in whole pixels: a little more each round.
        SetScale(FScale * shrink * 0.98);
    }
}

void TfrmHelp::SetScale(qreal scale) {
    // At the 0.860 of the example, the font is qRound(11 × 0.860) = 9 pixels; at least 1 pixel in
    // any case.
    FScale = std::max(scale, MinScale);
    const int pixels = std::max(1, qRound(DesignFontPixels * FScale));
    QFont font = this->font();
    font.setPixelSize(pixels);
    setFont(font);
    // Each label's own font keeps its bold or plain weight and takes only the new pixel size.
    for (QLabel* label : findChildren<QLabel*>()) {
        QFont own = label->font();
        own.setPixelSize(pixels);
        label->setFont(own);
    }
    const QSize logo = LogoSize * FScale;
    imgLogo->setPixmap(LogoPixmap(logo, devicePixelRatio()));
    imgLogo->resize(logo);
    for (QLabel* label :
         {lblKeys1, lblHelp1, lblKeys2, lblHelp2, lblDral, lblVersion, lblLink, lblCopyright})
        label->adjustSize();

    const int top = Scaled(22);
    lblKeys1->move(Scaled(24), top);
    lblHelp1->move(Scaled(95), top);
    // Longer descriptions (another language) push the second pair and the
    // card's edge out rather than overlap.
    const int keys2 = std::max(Scaled(368), lblHelp1->geometry().right() + Scaled(16));
    lblKeys2->move(keys2, top);
    // The designed gap between the second keys and descriptions is 439 − 368 = 71, or 12 pixels
    // past the keys' right edge if that is further.
    lblHelp2->move(std::max(keys2 + Scaled(71), lblKeys2->geometry().right() + Scaled(12)), top);
    const int width = std::max(Scaled(DesignWidth), lblHelp2->geometry().right() + Scaled(24));

    // The card grows with the first description column, as designed:
    // 150 + its height - 33 + 10.
    const int height =
        Scaled(DesignHeight) + lblHelp1->height() - int(1.5 * lblHelp1->y()) + Scaled(10);
    // At scale 1, 1.5 × 22 gives the 33 of the formula; a first column 100 pixels high makes the
    // card 150 + 100 − 33 + 10 = 227 high.
    resize(width, height);
    // Placed last, because it reads the new height.
    PlaceBottomRow();
}

int TfrmHelp::Scaled(int designed) const {
    return qRound(designed * FScale);
}

void TfrmHelp::PlaceBottomRow() {
    // The logo and the lines beside it keep their distance to the bottom edge.
    const int bottom = height() - Scaled(DesignHeight);
    imgLogo->move(Scaled(10), Scaled(73) + bottom);
    lblDral->move(Scaled(95), Scaled(78) + bottom);
    // The version follows lblDral one pixel and one space's width after its right edge.
    lblVersion->move(lblDral->geometry().right() + 1 + fontMetrics().horizontalAdvance(u' '),
                     Scaled(78) + bottom);
    lblLink->move(Scaled(95), Scaled(94) + bottom);
    lblCopyright->move(Scaled(95), Scaled(110) + bottom);
}

void TfrmHelp::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(172, 172, 172));
    // Shrunk by one pixel so the right and bottom lines of the border fall inside the card.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfrmHelp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The card is centred on the whole screen, then clamped into the available area. The std::max
    // keeps the upper bound of std::clamp from falling below the lower one when the card is larger
    // than the room.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        // Centred on the screen, but not under a panel of the desktop.
        frame.moveLeft(std::clamp(frame.left(), room.left(),
                                  std::max(room.left(), room.right() + 1 - frame.width())));
        frame.moveTop(std::clamp(frame.top(), room.top(),
                                 std::max(room.top(), room.bottom() + 1 - frame.height())));
        move(frame.topLeft());
    }
    // The card needs the focus for keyPressEvent to receive the key that closes it.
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
    // A release anywhere on the card, outside the link, closes it as rejected.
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
    // The tooltip holds FGuidePath. The card is accepted, even with no callback or path, which
    // sets a link click apart from the other ways of closing it.
    if (FOpenLink && !FGuidePath.isEmpty())
        FOpenLink(lblLink->toolTip());
    accept();
}
