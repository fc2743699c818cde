#pragma once

// The page "Layout" of the settings dialog: the text width, the paragraph,
// the vertical margins and the height of the typing line. It holds the dialog's copy of the number
// formats, whose decimal separator the width edits use.

#include "settings/SettingsPage.h"

class QGroupBox;
class QLabel;
class QRadioButton;

class TSettingsPageLayout : public TSettingsPage {
    Q_OBJECT
public:
    // The controls; each has its member's name as object name.
    QGroupBox* grpWidth = nullptr;
    QRadioButton* rbWidthExact = nullptr;
    QRadioButton* rbWidthMargins = nullptr;
    QRadioButton* rbWidthScreen = nullptr;
    QLineEdit* edWidthExact = nullptr;
    QLineEdit* edWidthMargins = nullptr;
    QLabel* lblUnits = nullptr;
    QComboBox* cbUnits = nullptr;
    QGroupBox* grpParagraph = nullptr;
    QLabel* lblIndent = nullptr;
    QSpinBox* udIndent = nullptr;
    QLabel* lblAfter = nullptr;
    QSpinBox* udAfter = nullptr;
    QLabel* lblLineSpacing = nullptr;
    QSpinBox* udLineSpacing = nullptr;
    QGroupBox* grpVerticalMargins = nullptr;
    QLabel* lblTopMargin = nullptr;
    QSpinBox* udTopMargin = nullptr;
    QLabel* lblBottomMargin = nullptr;
    QSpinBox* udBottomMargin = nullptr;
    QGroupBox* grpTypewriter = nullptr;
    QLabel* lblTypingLine = nullptr;
    QComboBox* cbTypingLine = nullptr; // the items of TTypingLineChoice
    QSpinBox* udTypingLine = nullptr;  // the height in percent, for tlHeight

    enum TTypingLineChoice { tlOff, tlMiddle, tlHeight };

    explicit TSettingsPageLayout(TSettingsDialogServices services);

    void Load(const TSettings& settings) override;
    void Store(TSettings& settings) const override;
    // A width or margins that leave no text to see on the screen. The room
    // for the text lines depends on the editor's font size (points) and on the
    // height of the info bar (0 when it is hidden).
    std::optional<TSettingsRefusal> Check(int editorFontSize, int infoBarHeight) const;
    void Retranslate() override;

protected:
    bool KeyAllowed(QObject* control, QChar c) const override;

private:
    void UpdateEnabled();

    // The layout as Load showed it: only what is changed from it is held
    // against the screen.
    struct TShownLayout {
        QString WidthExact;
        QString WidthMargin;
        int Units = -1;
        bool Exact = false;
        bool Margins = false;
        int TopMargin = -1;
        int BottomMargin = -1;
    };

    TShownLayout FShown;
    TFormatSettings FFormatSettings;
};
