/*
 * Builds the layout page: how the text width is set (exact, by margins, or screen width) and in
 * which unit, paragraph spacing, vertical margins and the typewriter typing line. Load records the
 * number format's decimal separator and a snapshot of the shown width and margin controls in
 * FShown. Store writes the controls back. Check compares against FShown so that only changed
 * values are tested against the current screen. The width edits take decimal text, filtered
 * through KeyAllowed and read with ReadWidth using the loaded separator, so Load must run before
 * Store, Check or typing in them.
 */
#include "settings/SettingsPageLayout.h"

#include "settings/SettingsEdits.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

TSettingsPageLayout::TSettingsPageLayout(TSettingsDialogServices services)
    : TSettingsPage(std::move(services)) {
    grpWidth = new QGroupBox(this);
    rbWidthExact = new QRadioButton(grpWidth);
    rbWidthMargins = new QRadioButton(grpWidth);
    rbWidthScreen = new QRadioButton(grpWidth);
    edWidthExact = new QLineEdit(grpWidth);
    edWidthMargins = new QLineEdit(grpWidth);
    // The page receives the events of both width edits; KeyAllowed gives these two their decimal
    // rule.
    edWidthExact->installEventFilter(this);
    edWidthMargins->installEventFilter(this);
    lblUnits = new QLabel(grpWidth);
    cbUnits = new QComboBox(grpWidth);
    // Three empty items are named in Retranslate. Their order is luPixels, luCentimeters,
    // luInches, the indices Check converts by.
    cbUnits->addItems({QString(), QString(), QString()});
    auto* width = new QGridLayout(grpWidth);
    width->addWidget(rbWidthExact, 0, 0);
    width->addWidget(edWidthExact, 0, 1);
    width->addWidget(rbWidthMargins, 1, 0);
    width->addWidget(edWidthMargins, 1, 1);
    width->addWidget(rbWidthScreen, 2, 0);
    width->addWidget(lblUnits, 3, 0);
    width->addWidget(cbUnits, 3, 1);
    for (QRadioButton* rb : {rbWidthExact, rbWidthMargins, rbWidthScreen})
        connect(rb, &QRadioButton::toggled, this, &TSettingsPageLayout::UpdateEnabled);

    // Creates a label and a spin box in the group, adds them as one form row, and hands both back
    // through the references.
    const auto number = [this](QWidget* group, QFormLayout* form, QLabel*& label, QSpinBox*& box) {
        label = new QLabel(group);
        box = NewNumber(group, 0);
        form->addRow(label, box);
    };
    grpParagraph = new QGroupBox(this);
    auto* paragraph = new QFormLayout(grpParagraph);
    number(grpParagraph, paragraph, lblIndent, udIndent);
    number(grpParagraph, paragraph, lblAfter, udAfter);
    number(grpParagraph, paragraph, lblLineSpacing, udLineSpacing);

    grpVerticalMargins = new QGroupBox(this);
    auto* vertical = new QFormLayout(grpVerticalMargins);
    number(grpVerticalMargins, vertical, lblTopMargin, udTopMargin);
    number(grpVerticalMargins, vertical, lblBottomMargin, udBottomMargin);

    grpTypewriter = new QGroupBox(this);
    lblTypingLine = new QLabel(grpTypewriter);
    cbTypingLine = new QComboBox(grpTypewriter);
    cbTypingLine->addItems({QString(), QString(), QString()});
    udTypingLine = NewNumber(grpTypewriter, TSettings::MinTypingLine);
    udTypingLine->setRange(TSettings::MinTypingLine, TSettings::MaxTypingLine);
    // The middle height is the default until Load sets the value.
    udTypingLine->setValue(TSettings::MiddleTypingLine);
    auto* typewriter = new QGridLayout(grpTypewriter);
    typewriter->addWidget(lblTypingLine, 0, 0);
    typewriter->addWidget(cbTypingLine, 0, 1);
    typewriter->addWidget(udTypingLine, 0, 2);
    // Switching the choice enables the percent box only for tlHeight.
    connect(cbTypingLine, &QComboBox::currentIndexChanged, this,
            &TSettingsPageLayout::UpdateEnabled);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpWidth);
    layout->addWidget(grpParagraph);
    layout->addWidget(grpVerticalMargins);
    layout->addWidget(grpTypewriter);
    layout->addStretch(1);

    Bind(udIndent, &TSettings::FirstIndent);
    Bind(udAfter, &TSettings::SpaceAfter);
    Bind(udLineSpacing, &TSettings::LineSpacing);
    Bind(udTopMargin, &TSettings::TopMargin);
    Bind(udBottomMargin, &TSettings::BottomMargin);
    Bind(cbUnits, &TSettings::Units);
    NameControls({{grpWidth, "grpWidth"},
                  {rbWidthExact, "rbWidthExact"},
                  {rbWidthMargins, "rbWidthMargins"},
                  {rbWidthScreen, "rbWidthScreen"},
                  {edWidthExact, "edWidthExact"},
                  {edWidthMargins, "edWidthMargins"},
                  {lblUnits, "lblUnits"},
                  {cbUnits, "cbUnits"},
                  {grpParagraph, "grpParagraph"},
                  {lblIndent, "lblIndent"},
                  {udIndent, "udIndent"},
                  {lblAfter, "lblAfter"},
                  {udAfter, "udAfter"},
                  {lblLineSpacing, "lblLineSpacing"},
                  {udLineSpacing, "udLineSpacing"},
                  {grpVerticalMargins, "grpVerticalMargins"},
                  {lblTopMargin, "lblTopMargin"},
                  {udTopMargin, "udTopMargin"},
                  {lblBottomMargin, "lblBottomMargin"},
                  {udBottomMargin, "udBottomMargin"},
                  {grpTypewriter, "grpTypewriter"},
                  {lblTypingLine, "lblTypingLine"},
                  {cbTypingLine, "cbTypingLine"},
                  {udTypingLine, "udTypingLine"}});
}

void TSettingsPageLayout::Load(const TSettings& s) {
    LoadBound(s);
    // The width edits are written with the separator of this copy.
    FFormatSettings = s.FormatSettings;
    const QChar separator = FFormatSettings.DecimalSeparator;
    (s.WidthStyle == wsMargin   ? rbWidthMargins
     : s.WidthStyle == wsScreen ? rbWidthScreen
                                : rbWidthExact)
        ->setChecked(true);
    edWidthExact->setText(FormatWidth(s.WidthExact, separator));
    edWidthMargins->setText(FormatWidth(s.WidthMargin, separator));
    // Off shows the height F8 would choose.
    cbTypingLine->setCurrentIndex(s.TypingLine <= 0                             ? tlOff
                                  : s.TypingLine == TSettings::MiddleTypingLine ? tlMiddle
                                                                                : tlHeight);
    // A stored height equal to MiddleTypingLine loads as tlMiddle, so the box then shows that same
    // middle value.
    udTypingLine->setValue(s.TypingLine > 0 ? s.TypingLine : s.TypingLineChosen);

    // The snapshot is taken after the edits are filled, so it holds their text as formatted.
    // Before any Load, Units is -1 and every width counts as changed.
    FShown = {edWidthExact->text(),      edWidthMargins->text(),      cbUnits->currentIndex(),
              rbWidthExact->isChecked(), rbWidthMargins->isChecked(), udTopMargin->value(),
              udBottomMargin->value()};
    UpdateEnabled();
}

void TSettingsPageLayout::Store(TSettings& s) const {
    StoreBound(s);
    s.WidthStyle = rbWidthScreen->isChecked()    ? wsScreen
                   : rbWidthMargins->isChecked() ? wsMargin
                                                 : wsExact;
    // OK and Apply refuse an edit in use that holds no number; one out of use
    // keeps the value it stands for.
    const QChar separator = FFormatSettings.DecimalSeparator;
    if (const auto exact = ReadWidth(edWidthExact->text(), separator))
        s.WidthExact = *exact;
    if (const auto margin = ReadWidth(edWidthMargins->text(), separator))
        s.WidthMargin = *margin;
    // tlMiddle and tlHeight store the same value in both fields; Off keeps the shown height only
    // in TypingLineChosen.
    switch (cbTypingLine->currentIndex()) {
    case tlMiddle:
        s.TypingLine = s.TypingLineChosen = TSettings::MiddleTypingLine;
        break;
    case tlHeight:
        s.TypingLine = s.TypingLineChosen = udTypingLine->value();
        break;
    default:
        s.TypingLine = 0;
        s.TypingLineChosen = udTypingLine->value(); // the height F8 turns on
        break;
    }
}

std::optional<TSettingsRefusal> TSettingsPageLayout::Check(int editorFontSize,
                                                           int infoBarHeight) const {
    const QChar separator = FFormatSettings.DecimalSeparator;
    // Only enabled edits must parse, which means the one whose radio is checked.
    for (QLineEdit* edit : {edWidthExact, edWidthMargins}) {
        if (edit->isEnabled() && !ReadWidth(edit->text(), separator))
            return TSettingsRefusal{tr("The text width must be a number. Please, revise it."),
                                    edit};
    }

    // What the editor will have of the screen it fills.
    const QScreen* screen = this->screen();
    // Without a screen the size is empty and every screen-based test below is skipped, while dpi
    // falls back to 96.
    const QSize screenSize = screen ? screen->geometry().size() : QSize();
    const qreal dpi = screen ? screen->logicalDotsPerInchX() : 96;
    // Converts a width in the chosen unit to pixels. For example, 10 cm at 96 dpi gives 10 × 96 /
    // 2.54 ≈ 378 pixels, 2 inches give 192, and pixels pass unchanged.
    const auto pixels = [&](double width) {
        switch (cbUnits->currentIndex()) {
        case luCentimeters:
            return width * dpi / 2.54;
        case luInches:
            return width * dpi;
        default:
            return width;
        }
    };
    // The screen only refuses what the writer changes here: a width or margins
    // chosen on a larger screen (the laptop undocked) stay until changed.
    const bool widthChanged =
        edWidthExact->text() != FShown.WidthExact || edWidthMargins->text() != FShown.WidthMargin ||
        cbUnits->currentIndex() != FShown.Units || rbWidthExact->isChecked() != FShown.Exact ||
        rbWidthMargins->isChecked() != FShown.Margins;
    const bool marginsChanged =
        udTopMargin->value() != FShown.TopMargin || udBottomMargin->value() != FShown.BottomMargin;
    if (edWidthExact->isEnabled()) {
        // The dereference holds because the loop above has already refused any enabled edit whose
        // text ReadWidth cannot read.
        const double width = pixels(*ReadWidth(edWidthExact->text(), separator));
        // Zero or below is always refused. Wider than the screen is refused only when a width
        // control changed, e.g. 2000 pixels on a 1920-pixel screen.
        if (width <= 0 || (widthChanged && !screenSize.isEmpty() && width > screenSize.width()))
            return TSettingsRefusal{
                // The radio's text, without its mnemonic ampersand, names the field in the
                // message.
                tr("\"%1\" must be above zero and no wider than the screen. Please, revise it.")
                    .arg(rbWidthExact->text().remove(u'&')),
                edWidthExact};
    }
    if (edWidthMargins->isEnabled()) {
        const double margin = pixels(*ReadWidth(edWidthMargins->text(), separator));
        // Both side margins come from one value, so it must stay under half the screen width. On a
        // 1920-pixel screen, 960 is refused and 959 passes.
        if (margin < 0 ||
            (widthChanged && !screenSize.isEmpty() && 2 * margin >= screenSize.width()))
            return TSettingsRefusal{
                tr("\"%1\" must leave room for the text on the screen. Please, revise it.")
                    .arg(rbWidthMargins->text().remove(u'&')),
                edWidthMargins};
    }

    // This is checked whatever changed, since the minimum does not depend on the screen.
    if (udLineSpacing->value() < TSettings::MinLineSpacing)
        return TSettingsRefusal{
            tr("\"%1\" must be at least %2. Please, revise it.")
                .arg(lblLineSpacing->text(), QString::number(TSettings::MinLineSpacing)),
            udLineSpacing};

    // Three lines of the editor's text at least, beside the info bar.
    if (marginsChanged && !screenSize.isEmpty()) {
        // Converts points to pixels at 1.2 times the font size, scaled by line spacing. For
        // example, 12 pt at 100% and 96 dpi gives 12 × 1.2 × 96 / 72 = 19.2 pixels. screen is
        // non-null here, because screenSize is empty without it.
        const qreal lineHeight = editorFontSize * udLineSpacing->value() * 1.2 / 100 *
                                 screen->logicalDotsPerInchY() / 72;
        const int room =
            screenSize.height() - udTopMargin->value() - udBottomMargin->value() - infoBarHeight;
        // With a 1080-pixel screen, margins of 500 each and a 30-pixel info bar, room is 50, which
        // is under 3 × 19.2 = 57.6, so it is refused. The larger margin is named in the refusal,
        // or the top one on a tie.
        if (room < 3 * lineHeight)
            return TSettingsRefusal{
                tr("\"%1\" and \"%2\" must leave room for three lines of text. Please, revise "
                   "them.")
                    .arg(lblTopMargin->text(), lblBottomMargin->text()),
                udBottomMargin->value() > udTopMargin->value() ? udBottomMargin : udTopMargin};
    }
    return {};
}

void TSettingsPageLayout::Retranslate() {
    grpWidth->setTitle(tr("  Text width  "));
    rbWidthExact->setText(tr("Exact width"));
    rbWidthMargins->setText(tr("Margins"));
    rbWidthScreen->setText(tr("Screen width"));
    lblUnits->setText(tr("Units"));
    cbUnits->setItemText(luPixels, tr("Pixels"));
    cbUnits->setItemText(luCentimeters, tr("Centimeters"));
    cbUnits->setItemText(luInches, tr("Inches"));
    grpParagraph->setTitle(tr("  Paragraph  "));
    lblIndent->setText(tr("First line indent (pixels)"));
    lblAfter->setText(tr("Space after (%)"));
    lblLineSpacing->setText(tr("Line spacing (%)"));
    grpVerticalMargins->setTitle(tr("  Vertical margins  "));
    lblTopMargin->setText(tr("Top margin (pixels)"));
    lblBottomMargin->setText(tr("Bottom margin (pixels)"));
    grpTypewriter->setTitle(tr("  Typewriter scrolling  "));
    lblTypingLine->setText(tr("Keep the typing line at"));
    cbTypingLine->setItemText(tlOff, tr("Off"));
    cbTypingLine->setItemText(tlMiddle, tr("Middle of the screen"));
    cbTypingLine->setItemText(tlHeight, tr("Height in percent"));
    // The suffix is not translated, so it is set the same in every language.
    udTypingLine->setSuffix(QStringLiteral(" %"));
}

bool TSettingsPageLayout::KeyAllowed(QObject* control, QChar c) const {
    // Other controls fall back to the base rule.
    if (control == edWidthExact || control == edWidthMargins)
        return DecimalKeyAllowed(c, static_cast<QLineEdit*>(control)->text(),
                                 FFormatSettings.DecimalSeparator);
    return TSettingsPage::KeyAllowed(control, c);
}

void TSettingsPageLayout::UpdateEnabled() {
    edWidthExact->setEnabled(rbWidthExact->isChecked());
    edWidthMargins->setEnabled(rbWidthMargins->isChecked());
    // Screen width has no value edit. A disabled edit is skipped by Check, and Store keeps its
    // text only when it reads as a number.
    udTypingLine->setEnabled(cbTypingLine->currentIndex() == tlHeight);
}
