#pragma once

// The page "Visual" of the settings dialog: the editor's and the info bar's
// fonts and colours. The preview of them is the dialog's; the page tells it
// when the look changes.

#include "settings/SettingsPage.h"

#include <QFrame>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;

// A colour swatch: shows a colour and tells when a mouse button is released
// over it.
class TColorSwatch : public QFrame {
    Q_OBJECT
public:
    explicit TColorSwatch(QWidget* parent = nullptr);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    std::function<void()> OnMouseUp;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TColor FColor = 0;
};

class TSettingsPageVisual : public TSettingsPage {
    Q_OBJECT
public:
    // The controls; each has its member's name as object name.
    QGroupBox* grpEditor = nullptr;
    QComboBox* fcbMain = nullptr;
    QComboBox* cbMainFontSize = nullptr;
    QCheckBox* chkMainBold = nullptr;
    QCheckBox* chkMainItalic = nullptr;
    QLabel* lblMainBg = nullptr;
    TColorSwatch* shpMainBg = nullptr;
    QLabel* lblMainFg = nullptr;
    TColorSwatch* shpMainFg = nullptr;
    QGroupBox* grpInfo = nullptr;
    QComboBox* fcbStatistics = nullptr;
    QComboBox* cbStatisticsFontSize = nullptr;
    QCheckBox* chkInfoBold = nullptr;
    QCheckBox* chkInfoItalic = nullptr;
    QLabel* lblStatisticsBg = nullptr;
    TColorSwatch* shpStatisticsBg = nullptr;
    QLabel* lblStatisticsFg = nullptr;
    TColorSwatch* shpStatisticsFg = nullptr;
    QLabel* lblAlarmFg = nullptr;
    TColorSwatch* shpAlarmFg = nullptr;
    QLabel* lblSpellUnderline = nullptr;
    TColorSwatch* shpSpellUnderline = nullptr;
    QCheckBox* chkFocusMode = nullptr;
    QLabel* lblFocusUnit = nullptr;
    QComboBox* cbFocusUnit = nullptr; // items in the order of TFocusUnit
    QLabel* lblFocusDim = nullptr;
    QSpinBox* udFocusDim = nullptr;

    // The preview goes below the fonts and colours and takes the room left.
    TSettingsPageVisual(TSettingsDialogServices services, QWidget* preview);

    void Load(const TSettings& settings) override;
    void Store(TSettings& settings) const override;
    // A font size the editor or the info bar cannot show.
    std::optional<TSettingsRefusal> Check() const;
    void Retranslate() override;

    // The fonts the controls describe, as the preview draws them.
    QFont MainPreviewFont() const;
    QFont InfoPreviewFont() const;

signals:
    // A face, size, style or colour was changed (or a colour chooser closed).
    void LookChanged();

private:
    QHBoxLayout* NewFontRow(QGroupBox* group, const QStringList& families, QComboBox*& face,
                            QComboBox*& size, QCheckBox*& bold, QCheckBox*& italic);
    QHBoxLayout* NewSwatch(QGroupBox* group, QLabel*& label, TColorSwatch*& swatch);
    void BindFont(QComboBox* face, QComboBox* size, QCheckBox* bold, QCheckBox* italic,
                  TColorSwatch* color, TFontValue TSettings::*setting);
    void Bind(TColorSwatch* swatch, TColor TSettings::*setting);
    using TSettingsPage::Bind;
    void ShapeMouseUp(TColorSwatch* swatch);
};
