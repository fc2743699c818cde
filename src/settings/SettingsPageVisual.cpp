/*
 * Builds the "Visual" settings page from two groups, one for the editor and one for the info bar.
 * Each group has a font row (face, size, bold, italic) and colour swatches, and the editor group
 * adds the focus mode controls. The preview widget passed in is placed below them. Edits to a
 * face, size, style or colour emit LookChanged, and the dialog can then read MainPreviewFont and
 * InfoPreviewFont. BindFont maps one TFontValue onto four controls plus the text colour swatch. A
 * separate Bind overload ties each other swatch to a TColor member. Check reports the first font
 * size outside TSettings::MinFontSize to MaxFontSize, together with the list that holds it.
 */
#include "settings/SettingsPageVisual.h"

#include "desktop/FontColor.h"
#include "settings/SettingsEdits.h"

#include <QCheckBox>
#include <QCompleter>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Sizes offered by the size lists; any other whole number can be typed.
const char* const FontSizes[] = {"6",  "7",  "8",  "9",  "10", "11", "12", "14", "16",
                                 "18", "20", "22", "24", "26", "28", "36", "48", "72"};

QComboBox* NewFaceList(QWidget* parent, const QStringList& families) {
    auto* list = new QComboBox(parent);
    // Editable, so that a face the system lacks is shown and kept as it is.
    list->setEditable(true);
    // With NoInsert, a typed face stays only as edit text and is never added to the list.
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(families);
    list->completer()->setCompletionMode(QCompleter::PopupCompletion); // drops down while typing
    return list;
}

QComboBox* NewSizeList(QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    for (const char* size : FontSizes)
        list->addItem(QString::fromLatin1(size));
    return list;
}

// The size text goes through PreviewFontSizeOf here, while Store and Check use FontSizeOf.
QFont PreviewFont(const QComboBox* face, const QComboBox* size, const QCheckBox* bold,
                  const QCheckBox* italic) {
    // The face is taken from the edit text, so a name that is not in the list is still tried.
    QFont font(face->currentText());
    font.setPointSize(PreviewFontSizeOf(size->currentText()));
    font.setBold(bold->isChecked());
    font.setItalic(italic->isChecked());
    return font;
}

} // namespace

// ------------------------------------------------------------------ Swatch

TColorSwatch::TColorSwatch(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    // Every swatch has the same fixed size of 40 by 20 pixels.
    setFixedSize(40, 20);
    setCursor(Qt::PointingHandCursor);
    // Without automatic background fill, the Window colour set by SetColor would not be painted.
    setAutoFillBackground(true);
    // This brings the palette in line with FColor, which starts at 0.
    SetColor(0);
}

void TColorSwatch::SetColor(TColor color) {
    FColor = color;
    QPalette shown = palette();
    // The swatch shows its colour as the palette's Window role, converted by ColorOf.
    shown.setColor(QPalette::Window, ColorOf(color));
    setPalette(shown);
}

void TColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
    // The callback fires only if the release happens inside the swatch. A press dragged off to
    // (45,10) on a 40 by 20 swatch calls nothing.
    QFrame::mouseReleaseEvent(event);
    if (OnMouseUp && rect().contains(event->position().toPoint()))
        OnMouseUp();
}

// ------------------------------------------------------------------ Page

TSettingsPageVisual::TSettingsPageVisual(TSettingsDialogServices services, QWidget* preview)
    : TSettingsPage(std::move(services)) {
    // The family list is fetched and sorted once, and both face lists share it.
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);

    grpEditor = new QGroupBox(this);
    auto* editor = new QVBoxLayout(grpEditor);
    // NewFontRow creates the four controls into the member pointers passed by reference.
    editor->addLayout(
        NewFontRow(grpEditor, families, fcbMain, cbMainFontSize, chkMainBold, chkMainItalic));
    auto* editorColors = new QHBoxLayout;
    editorColors->addLayout(NewSwatch(grpEditor, lblMainBg, shpMainBg));
    editorColors->addLayout(NewSwatch(grpEditor, lblMainFg, shpMainFg));
    editorColors->addLayout(NewSwatch(grpEditor, lblSpellUnderline, shpSpellUnderline));
    editor->addLayout(editorColors);
    // Focus mode (F9): what stays lit and how far the rest is dimmed.
    chkFocusMode = new QCheckBox(grpEditor);
    lblFocusUnit = new QLabel(grpEditor);
    cbFocusUnit = new QComboBox(grpEditor);
    cbFocusUnit->addItems({QString(), QString(), QString()}); // texts in Retranslate
    // Through the buddy, the label's shortcut moves focus to the combo box.
    lblFocusUnit->setBuddy(cbFocusUnit);
    lblFocusDim = new QLabel(grpEditor);
    udFocusDim = new QSpinBox(grpEditor);
    // The spin box range comes from TSettings, so only an allowed dim percentage can be entered.
    udFocusDim->setRange(TSettings::MinFocusDim, TSettings::MaxFocusDim);
    udFocusDim->setSuffix(QStringLiteral(" %"));
    lblFocusDim->setBuddy(udFocusDim);
    auto* focus = new QHBoxLayout;
    focus->addWidget(chkFocusMode);
    focus->addStretch(1);
    focus->addWidget(lblFocusUnit);
    focus->addWidget(cbFocusUnit);
    focus->addWidget(lblFocusDim);
    focus->addWidget(udFocusDim);
    editor->addLayout(focus);

    grpInfo = new QGroupBox(this);
    auto* info = new QVBoxLayout(grpInfo);
    info->addLayout(NewFontRow(grpInfo, families, fcbStatistics, cbStatisticsFontSize, chkInfoBold,
                               chkInfoItalic));
    auto* infoColors = new QHBoxLayout;
    infoColors->addLayout(NewSwatch(grpInfo, lblStatisticsBg, shpStatisticsBg));
    infoColors->addLayout(NewSwatch(grpInfo, lblStatisticsFg, shpStatisticsFg));
    infoColors->addLayout(NewSwatch(grpInfo, lblAlarmFg, shpAlarmFg));
    info->addLayout(infoColors);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpEditor);
    layout->addWidget(grpInfo);
    layout->addWidget(preview, 1);

    // Underline and strike-out have no box: they are dropped.
    BindFont(fcbMain, cbMainFontSize, chkMainBold, chkMainItalic, shpMainFg, &TSettings::MainFont);
    BindFont(fcbStatistics, cbStatisticsFontSize, chkInfoBold, chkInfoItalic, shpStatisticsFg,
             &TSettings::InfoFont);
    Bind(shpMainBg, &TSettings::MainBackgroundColor);
    Bind(shpStatisticsBg, &TSettings::InfoBackgroundColor);
    Bind(shpAlarmFg, &TSettings::ExtraForegroundColor);
    Bind(shpSpellUnderline, &TSettings::SpellUnderlineColor);
    Bind(chkFocusMode, &TSettings::FocusMode);
    Bind(cbFocusUnit, &TSettings::FocusUnit);
    Bind(udFocusDim, &TSettings::FocusDimPercent);
    NameControls({{grpEditor, "grpEditor"},
                  {fcbMain, "fcbMain"},
                  {cbMainFontSize, "cbMainFontSize"},
                  {chkMainBold, "chkMainBold"},
                  {chkMainItalic, "chkMainItalic"},
                  {lblMainBg, "lblMainBg"},
                  {shpMainBg, "shpMainBg"},
                  {lblMainFg, "lblMainFg"},
                  {shpMainFg, "shpMainFg"},
                  {lblSpellUnderline, "lblSpellUnderline"},
                  {shpSpellUnderline, "shpSpellUnderline"},
                  {chkFocusMode, "chkFocusMode"},
                  {lblFocusUnit, "lblFocusUnit"},
                  {cbFocusUnit, "cbFocusUnit"},
                  {lblFocusDim, "lblFocusDim"},
                  {udFocusDim, "udFocusDim"},
                  {grpInfo, "grpInfo"},
                  {fcbStatistics, "fcbStatistics"},
                  {cbStatisticsFontSize, "cbStatisticsFontSize"},
                  {chkInfoBold, "chkInfoBold"},
                  {chkInfoItalic, "chkInfoItalic"},
                  {lblStatisticsBg, "lblStatisticsBg"},
                  {shpStatisticsBg, "shpStatisticsBg"},
                  {lblStatisticsFg, "lblStatisticsFg"},
                  {shpStatisticsFg, "shpStatisticsFg"},
                  {lblAlarmFg, "lblAlarmFg"},
                  {shpAlarmFg, "shpAlarmFg"}});
}

// Every control in the row forwards its changes to the LookChanged signal. editTextChanged also
// fires on typing and on setEditText during Load.
QHBoxLayout* TSettingsPageVisual::NewFontRow(QGroupBox* group, const QStringList& families,
                                             QComboBox*& face, QComboBox*& size, QCheckBox*& bold,
                                             QCheckBox*& italic) {
    face = NewFaceList(group, families);
    size = NewSizeList(group);
    bold = new QCheckBox(group);
    italic = new QCheckBox(group);
    auto* row = new QHBoxLayout;
    row->addWidget(face, 1);
    row->addWidget(size);
    row->addWidget(bold);
    row->addWidget(italic);
    connect(face, &QComboBox::editTextChanged, this, &TSettingsPageVisual::LookChanged);
    connect(size, &QComboBox::editTextChanged, this, &TSettingsPageVisual::LookChanged);
    connect(bold, &QCheckBox::toggled, this, &TSettingsPageVisual::LookChanged);
    connect(italic, &QCheckBox::toggled, this, &TSettingsPageVisual::LookChanged);
    return row;
}

QHBoxLayout* TSettingsPageVisual::NewSwatch(QGroupBox* group, QLabel*& label,
                                            TColorSwatch*& swatch) {
    label = new QLabel(group);
    swatch = new TColorSwatch(group);
    // The lambda stores the swatch's own pointer, so each swatch passes itself to ShapeMouseUp.
    swatch->OnMouseUp = [this, s = swatch] { ShapeMouseUp(s); };
    auto* row = new QHBoxLayout;
    row->addWidget(swatch);
    row->addWidget(label, 1);
    return row;
}

void TSettingsPageVisual::BindFont(QComboBox* face, QComboBox* size, QCheckBox* bold,
                                   QCheckBox* italic, TColorSwatch* color,
                                   TFontValue TSettings::*setting) {
    Bind(
        [=](const TSettings& s) {
            const TFontValue& font = s.*setting;
            // setEditText is used instead of a list index, so a face or size missing from the list
            // still shows exactly as stored.
            face->setEditText(font.Name);
            size->setEditText(QString::number(font.Size));
            bold->setChecked(font.Style & fsBold);
            italic->setChecked(font.Style & fsItalic);
            color->SetColor(font.Color);
        },
        [=](TSettings& s) {
            // Only bold and italic are rebuilt. For example, bold checked and italic unchecked
            // gives fsBold | 0, which is fsBold.
            s.*setting = {face->currentText(), FontSizeOf(size->currentText()),
                          (bold->isChecked() ? fsBold : 0) | (italic->isChecked() ? fsItalic : 0),
                          color->Color()};
        });
}

// The `using TSettingsPage::Bind` line in the class keeps the base overloads visible next to this
// one.
void TSettingsPageVisual::Bind(TColorSwatch* swatch, TColor TSettings::*setting) {
    Bind([swatch, setting](const TSettings& s) { swatch->SetColor(s.*setting); },
         [swatch, setting](TSettings& s) { s.*setting = swatch->Color(); });
}

void TSettingsPageVisual::Load(const TSettings& settings) {
    LoadBound(settings);
}

void TSettingsPageVisual::Store(TSettings& settings) const {
    StoreBound(settings);
}

std::optional<TSettingsRefusal> TSettingsPageVisual::Check() const {
    // A size the face cannot be drawn at, or one that takes more than a
    // screen per line, blanks the editor. A text that is no number stores 12.
    const std::pair<QComboBox*, QString> sizes[] = {
        {cbMainFontSize, tr("The editor's font size must be from %1 to %2. Please, revise it.")},
        {cbStatisticsFontSize,
         tr("The info bar's font size must be from %1 to %2. Please, revise it.")}};
    // The editor's size is checked before the info bar's, and only the first failure is returned.
    for (const auto& [list, message] : sizes) {
        const int size = FontSizeOf(list->currentText());
        // FontSizeOf is the same conversion Store uses, so the check applies to the value that
        // would actually be saved.
        if (size < TSettings::MinFontSize || size > TSettings::MaxFontSize)
            return TSettingsRefusal{message.arg(TSettings::MinFontSize).arg(TSettings::MaxFontSize),
                                    list};
    }
    return {};
}

void TSettingsPageVisual::Retranslate() {
    grpEditor->setTitle(tr("  Editor  "));
    chkMainBold->setText(tr("Bold"));
    chkMainItalic->setText(tr("Italic"));
    lblMainBg->setText(tr("Background color"));
    lblMainFg->setText(tr("Text color"));
    lblSpellUnderline->setText(tr("Misspelling underline color"));
    chkFocusMode->setText(tr("Focus mode"));
    lblFocusUnit->setText(tr("Keep lit"));
    // The items are addressed by fuParagraph, fuSentence and fuLine, which matches the order of
    // TFocusUnit noted on cbFocusUnit.
    cbFocusUnit->setItemText(fuParagraph, tr("Paragraph"));
    cbFocusUnit->setItemText(fuSentence, tr("Sentence"));
    cbFocusUnit->setItemText(fuLine, tr("Line"));
    lblFocusDim->setText(tr("Dim the rest by"));
    grpInfo->setTitle(tr("  Info bar  "));
    chkInfoBold->setText(tr("Bold"));
    chkInfoItalic->setText(tr("Italic"));
    lblStatisticsBg->setText(tr("Background color"));
    lblStatisticsFg->setText(tr("Text color"));
    lblAlarmFg->setText(tr("Alerts text color"));
}

QFont TSettingsPageVisual::MainPreviewFont() const {
    return PreviewFont(fcbMain, cbMainFontSize, chkMainBold, chkMainItalic);
}

QFont TSettingsPageVisual::InfoPreviewFont() const {
    return PreviewFont(fcbStatistics, cbStatisticsFontSize, chkInfoBold, chkInfoItalic);
}

// The AskColor service may change the colour, and the swatch is updated only when it returns true.
// LookChanged is emitted in every case, even when no service is set or the chooser is cancelled.
void TSettingsPageVisual::ShapeMouseUp(TColorSwatch* swatch) {
    unsigned color = swatch->Color();
    if (FServices.AskColor && FServices.AskColor(color))
        swatch->SetColor(color);
    emit LookChanged();
}
