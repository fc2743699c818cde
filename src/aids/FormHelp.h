#pragma once

// The help card: a small borderless card listing the command keys, with the
// logo, the version, a link to the user guide and the copyright line. Any key
// or click closes it.

#include "settings/Settings.h"

#include <QDialog>
#include <functional>

class QLabel;

class TfrmHelp : public QDialog {
    Q_OBJECT
public:
    // openLink opens a file or an address with the desktop's handler.
    explicit TfrmHelp(std::function<void(const QString&)> openLink, QWidget* parent = nullptr);

    // Fills the four columns for the settings and what is installed now, and
    // sets the card's height.
    void BuildCard(const TSettings& settings);

    QLabel* lblKeys1;
    QLabel* lblHelp1;
    QLabel* lblKeys2;
    QLabel* lblHelp2;
    QLabel* imgLogo;
    QLabel* lblDral;
    QLabel* lblVersion;
    QLabel* lblLink;
    QLabel* lblCopyright;

    // Designed size of the card and the logo.
    static constexpr int DesignWidth = 729;
    static constexpr int DesignHeight = 150;
    static constexpr QSize LogoSize{78, 74};
    static constexpr int DesignFontPixels = 11;
    // The card is never drawn smaller than this, however small the screen.
    static constexpr qreal MinScale = 0.5;

    // The card's scale: 1 as designed, less on a screen too small for it.
    qreal Scale() const { return FScale; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void RetranslateUi();
    // Lays the card out at a scale of its designed size.
    void SetScale(qreal scale);
    int Scaled(int designed) const;
    void PlaceBottomRow();
    void lblLinkClick();

    std::function<void(const QString&)> FOpenLink;
    QString FGuidePath;
    const TSettings* FSettings = nullptr;
    qreal FScale = 1;
};
