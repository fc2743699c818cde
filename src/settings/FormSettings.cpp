#include "settings/FormSettings.h"

#include "desktop/FontColor.h"
#include "settings/FormInputBox.h"
#include "settings/SettingsEdits.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Sizes offered by the size lists; any other whole number can be typed.
const char* const FontSizes[] = {"6",  "7",  "8",  "9",  "10", "11", "12", "14", "16",
                                 "18", "20", "22", "24", "26", "28", "36", "48", "72"};

// A key cell remembers its last accepted text, so that a duplicate key can be
// taken back.
constexpr int AcceptedKeyRole = Qt::UserRole;

QComboBox* NewFaceList(QWidget* parent, const QStringList& families) {
    auto* list = new QComboBox(parent);
    // Editable, so that a face the system lacks is shown and kept as it is.
    list->setEditable(true);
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

QSpinBox* NewSpinBox(QWidget* parent, int minimum) {
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, 10000);
    return box;
}

void SetTextColor(QWidget* widget, TColor color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, ColorOf(color));
    widget->setPalette(palette);
}

void SetFill(QWidget* widget, TColor color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ColorOf(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The highest the info bar's example is drawn: a larger face is shown scaled
// down, so that the preview, and with it the dialog, keeps its size.
constexpr int MaxInfoBarExampleHeight = 64;

// A preview text: whatever its font, it asks for no room of its own and is
// drawn scaled down to fit the room it is given.
class TPreviewLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override { return {16, 8}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const QRectF room = contentsRect();
        const QRectF need = QFontMetricsF(font()).boundingRect(text());
        if (room.isEmpty() || need.isEmpty())
            return;
        const qreal scale =
            std::min({1.0, room.width() / need.width(), room.height() / need.height()});
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.translate(room.center());
        painter.scale(scale, scale);
        const QRectF scaled(-room.width() / (2 * scale), -room.height() / (2 * scale),
                            room.width() / scale, room.height() / scale);
        painter.drawText(scaled, Qt::AlignCenter, text());
    }
};

// A page that scrolls when the screen is too small for it. It asks for the
// page's own size, so that the dialog opens large enough where there is room.
class TPageScroller : public QScrollArea {
public:
    explicit TPageScroller(QWidget* page) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setWidget(page);
        viewport()->setAutoFillBackground(false);
        page->setAutoFillBackground(false);
    }
    QSize sizeHint() const override {
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        return widget()->sizeHint() + QSize(bar, bar);
    }
    QSize minimumSizeHint() const override { return {64, 64}; }
};

// A caption over a preview shape, centred in it.
QLabel* NewExample(QWidget* shape) {
    auto* label = new TPreviewLabel(shape);
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(shape);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(label);
    return label;
}

} // namespace

// ------------------------------------------------------------------ Swatch

TColorSwatch::TColorSwatch(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setFixedSize(40, 20);
    setCursor(Qt::PointingHandCursor);
    SetColor(0);
}

void TColorSwatch::SetColor(TColor color) {
    FColor = color;
    SetFill(this, color);
}

void TColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (OnMouseUp && rect().contains(event->position().toPoint()))
        OnMouseUp();
}

// ------------------------------------------------------------------ Dialog

TfrmSettings::TfrmSettings(TSettingsDialogServices services, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FServices(std::move(services)) {
    setModal(true);
    CreatePages();

    btnApply = new QPushButton(this);
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnApply);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgSettings, 1);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmSettings::btnOKClick);
    connect(btnApply, &QPushButton::clicked, this, &TfrmSettings::btnApplyClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(DesignWidth, DesignHeight);
    RetranslateUi();
}

void TfrmSettings::CreatePages() {
    pgSettings = new QTabWidget(this);
    pgSettings->setUsesScrollButtons(false); // tabs wrap onto rows of their own
    tsVisual = new TPageScroller(CreateVisualPage());
    tsLayout = new TPageScroller(CreateLayoutPage());
    tsInfoBar = new TPageScroller(CreateInfoBarPage());
    tsAutocorrection = new TPageScroller(CreateAutocorrectionPage());
    tsQuickText = new TPageScroller(CreateQuickTextPage());
    tsMisc = new TPageScroller(CreateMiscPage());
    for (QWidget* page : {tsVisual, tsLayout, tsInfoBar, tsAutocorrection, tsQuickText, tsMisc})
        pgSettings->addTab(page, QString());
}

QWidget* TfrmSettings::CreateVisualPage() {
    auto* page = new QWidget;
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);

    const auto fontRow = [&](QGroupBox* group, QComboBox*& face, QComboBox*& size, QCheckBox*& bold,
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
        connect(face, &QComboBox::editTextChanged, this, &TfrmSettings::RefreshPreview);
        connect(size, &QComboBox::editTextChanged, this, &TfrmSettings::RefreshPreview);
        connect(bold, &QCheckBox::toggled, this, &TfrmSettings::RefreshPreview);
        connect(italic, &QCheckBox::toggled, this, &TfrmSettings::RefreshPreview);
        return row;
    };
    const auto swatch = [&](QWidget* group, QLabel*& label, TColorSwatch*& shape) {
        label = new QLabel(group);
        shape = new TColorSwatch(group);
        TColorSwatch* s = shape;
        shape->OnMouseUp = [this, s] { ShapeMouseUp(s); };
        auto* row = new QHBoxLayout;
        row->addWidget(shape);
        row->addWidget(label, 1);
        return row;
    };

    grpEditor = new QGroupBox(page);
    auto* editor = new QVBoxLayout(grpEditor);
    editor->addLayout(fontRow(grpEditor, fcbMain, cbMainFontSize, chkMainBold, chkMainItalic));
    auto* editorColors = new QHBoxLayout;
    editorColors->addLayout(swatch(grpEditor, lblMainBg, shpMainBg));
    editorColors->addLayout(swatch(grpEditor, lblMainFg, shpMainFg));
    editor->addLayout(editorColors);

    grpInfo = new QGroupBox(page);
    auto* info = new QVBoxLayout(grpInfo);
    info->addLayout(
        fontRow(grpInfo, fcbStatistics, cbStatisticsFontSize, chkInfoBold, chkInfoItalic));
    auto* infoColors = new QHBoxLayout;
    infoColors->addLayout(swatch(grpInfo, lblStatisticsBg, shpStatisticsBg));
    infoColors->addLayout(swatch(grpInfo, lblStatisticsFg, shpStatisticsFg));
    infoColors->addLayout(swatch(grpInfo, lblAlarmFg, shpAlarmFg));
    info->addLayout(infoColors);

    pnlExamples = new QFrame(page);
    pnlExamples->setFrameShape(QFrame::Box);
    pnlExamples->setFrameShadow(QFrame::Plain);
    shpMainExample = new QWidget(pnlExamples);
    lblMainExample = NewExample(shpMainExample);
    pnlInfoBar = new QWidget(pnlExamples);
    shpInfoBarExample = new QWidget(pnlInfoBar);
    lblInfoBarExample = NewExample(shpInfoBarExample);
    shpAlarmExample = new QWidget(pnlInfoBar);
    lblAlarmExample = NewExample(shpAlarmExample);
    auto* bar = new QHBoxLayout(pnlInfoBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addWidget(shpInfoBarExample, 1);
    bar->addWidget(shpAlarmExample, 1);
    auto* examples = new QVBoxLayout(pnlExamples);
    examples->setContentsMargins(1, 1, 1, 1);
    examples->setSpacing(0);
    examples->addWidget(shpMainExample, 1);
    examples->addWidget(pnlInfoBar);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(grpEditor);
    layout->addWidget(grpInfo);
    layout->addWidget(pnlExamples, 1);
    return page;
}

QWidget* TfrmSettings::CreateLayoutPage() {
    auto* page = new QWidget;

    grpWidth = new QGroupBox(page);
    rbWidthExact = new QRadioButton(grpWidth);
    rbWidthMargins = new QRadioButton(grpWidth);
    rbWidthScreen = new QRadioButton(grpWidth);
    edWidthExact = new QLineEdit(grpWidth);
    edWidthMargins = new QLineEdit(grpWidth);
    edWidthExact->installEventFilter(this);
    edWidthMargins->installEventFilter(this);
    lblUnits = new QLabel(grpWidth);
    cbUnits = new QComboBox(grpWidth);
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
        connect(rb, &QRadioButton::toggled, this, &TfrmSettings::UpdateEnabled);

    const auto number = [this](QWidget* group, QFormLayout* form, QLabel*& label, QSpinBox*& box) {
        label = new QLabel(group);
        box = NewSpinBox(group, 0);
        box->installEventFilter(this);
        form->addRow(label, box);
    };
    grpParagraph = new QGroupBox(page);
    auto* paragraph = new QFormLayout(grpParagraph);
    number(grpParagraph, paragraph, lblIndent, udIndent);
    number(grpParagraph, paragraph, lblAfter, udAfter);
    number(grpParagraph, paragraph, lblLineSpacing, udLineSpacing);

    grpVerticalMargins = new QGroupBox(page);
    auto* vertical = new QFormLayout(grpVerticalMargins);
    number(grpVerticalMargins, vertical, lblTopMargin, udTopMargin);
    number(grpVerticalMargins, vertical, lblBottomMargin, udBottomMargin);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(grpWidth);
    layout->addWidget(grpParagraph);
    layout->addWidget(grpVerticalMargins);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmSettings::CreateInfoBarPage() {
    auto* page = new QWidget;

    grpInfoBar = new QGroupBox(page);
    chkStatisticsVisible = new QCheckBox(grpInfoBar);
    rbStatisticsTop = new QRadioButton(grpInfoBar);
    rbStatisticsBottom = new QRadioButton(grpInfoBar);
    auto* bar = new QVBoxLayout(grpInfoBar);
    bar->addWidget(chkStatisticsVisible);
    bar->addWidget(rbStatisticsTop);
    bar->addWidget(rbStatisticsBottom);
    connect(chkStatisticsVisible, &QCheckBox::toggled, this, &TfrmSettings::UpdateEnabled);

    grpPartialNames = new QGroupBox(page);
    auto* names = new QFormLayout(grpPartialNames);
    QLineEdit** edits[] = {&edPartialCountName1, &edPartialCountName2, &edPartialCountName3,
                           &edPartialCountName4};
    for (int i = 0; i < 4; ++i) {
        *edits[i] = new QLineEdit(grpPartialNames);
        names->addRow(QString::number(i + 1), *edits[i]);
    }

    grpInfoContents = new QGroupBox(page);
    chkWordsInfo = new QCheckBox(grpInfoContents);
    chkPagesInfo = new QCheckBox(grpInfoContents);
    chkParagraphsInfo = new QCheckBox(grpInfoContents);
    chkLinesInfo = new QCheckBox(grpInfoContents);
    chkCharactersInfo = new QCheckBox(grpInfoContents);
    chkFilePath = new QCheckBox(grpInfoContents);
    chkClock = new QCheckBox(grpInfoContents);
    auto* contents = new QGridLayout(grpInfoContents);
    contents->addWidget(chkWordsInfo, 0, 0);
    contents->addWidget(chkPagesInfo, 1, 0);
    contents->addWidget(chkParagraphsInfo, 2, 0);
    contents->addWidget(chkLinesInfo, 3, 0);
    contents->addWidget(chkCharactersInfo, 4, 0);
    contents->addWidget(chkFilePath, 0, 1);
    contents->addWidget(chkClock, 1, 1);

    grpFormula = new QGroupBox(page);
    lblExamplesTitle = new QLabel(grpFormula);
    lblExamples = new QLabel(grpFormula);
    lblVariablesTitle = new QLabel(grpFormula);
    lblVariables = new QLabel(grpFormula);
    lblVariables->setWordWrap(true);
    edPageCountExpression = new QLineEdit(grpFormula);
    btnDefault = new QPushButton(grpFormula);
    auto* formula = new QGridLayout(grpFormula);
    formula->addWidget(lblExamplesTitle, 0, 0);
    formula->addWidget(lblExamples, 0, 1, 1, 2);
    formula->addWidget(lblVariablesTitle, 1, 0);
    formula->addWidget(lblVariables, 1, 1, 1, 2);
    formula->addWidget(edPageCountExpression, 2, 0, 1, 2);
    formula->addWidget(btnDefault, 2, 2);
    formula->setColumnStretch(1, 1);
    connect(btnDefault, &QPushButton::clicked, this, &TfrmSettings::btnDefaultClick);

    auto* top = new QHBoxLayout;
    top->addWidget(grpInfoBar);
    top->addWidget(grpPartialNames, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(grpInfoContents);
    layout->addWidget(grpFormula);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmSettings::CreateAutocorrectionPage() {
    auto* page = new QWidget;
    vleAutocorrect = new QTableWidget(0, 2, page);
    vleAutocorrect->verticalHeader()->hide();
    vleAutocorrect->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    vleAutocorrect->setSelectionMode(QAbstractItemView::SingleSelection);
    chkAutocorrect = new QCheckBox(page);
    btnAddAutocorrection = new QPushButton(page);
    btnRemoveAutocorrection = new QPushButton(page);
    connect(vleAutocorrect, &QTableWidget::itemChanged, this,
            &TfrmSettings::vleAutocorrectItemChanged);
    connect(btnAddAutocorrection, &QPushButton::clicked, this,
            &TfrmSettings::btnAddAutocorrectionClick);
    connect(btnRemoveAutocorrection, &QPushButton::clicked, this,
            &TfrmSettings::btnRemoveAutocorrectionClick);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkAutocorrect, 1);
    bottom->addWidget(btnAddAutocorrection);
    bottom->addWidget(btnRemoveAutocorrection);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(vleAutocorrect, 1);
    layout->addLayout(bottom);
    return page;
}

QWidget* TfrmSettings::CreateQuickTextPage() {
    auto* page = new QWidget;
    lbQuickTexts = new QListWidget(page);
    btnQuickAdd = new QPushButton(page);
    btnQuickEdit = new QPushButton(page);
    btnQuickRemove = new QPushButton(page);
    btnQuickEdit->setEnabled(false);
    btnQuickRemove->setEnabled(false);
    connect(btnQuickAdd, &QPushButton::clicked, this, &TfrmSettings::btnQuickAddClick);
    connect(btnQuickEdit, &QPushButton::clicked, this, &TfrmSettings::btnQuickEditClick);
    connect(btnQuickRemove, &QPushButton::clicked, this, &TfrmSettings::btnQuickRemoveClick);
    connect(lbQuickTexts, &QListWidget::itemDoubleClicked, this, &TfrmSettings::btnQuickEditClick);
    connect(lbQuickTexts, &QListWidget::itemSelectionChanged, this,
            &TfrmSettings::lbQuickTextsClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnQuickAdd);
    buttons->addWidget(btnQuickEdit);
    buttons->addWidget(btnQuickRemove);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lbQuickTexts, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget* TfrmSettings::CreateMiscPage() {
    auto* page = new QWidget;

    grpNewFileDefaults = new QGroupBox(page);
    lblEncoding = new QLabel(grpNewFileDefaults);
    cbEncoding = new QComboBox(grpNewFileDefaults);
    cbEncoding->addItems({QString(), QString()});
    lblLineEnding = new QLabel(grpNewFileDefaults);
    cbLineEnding = new QComboBox(grpNewFileDefaults);
    cbLineEnding->addItems({QString(), QString(), QString()});
    auto* defaults = new QFormLayout(grpNewFileDefaults);
    defaults->addRow(lblEncoding, cbEncoding);
    defaults->addRow(lblLineEnding, cbLineEnding);

    grpAutoSave = new QGroupBox(page);
    chkAutoAfterTime = new QCheckBox(grpAutoSave);
    udAutoAfterTime = NewSpinBox(grpAutoSave, 1);
    chkAutoAfterParagraphs = new QCheckBox(grpAutoSave);
    udAutoAfterParagraphs = NewSpinBox(grpAutoSave, 1);
    udAutoAfterTime->installEventFilter(this);
    udAutoAfterParagraphs->installEventFilter(this);
    auto* autoSave = new QFormLayout(grpAutoSave);
    autoSave->addRow(chkAutoAfterTime, udAutoAfterTime);
    autoSave->addRow(chkAutoAfterParagraphs, udAutoAfterParagraphs);
    connect(chkAutoAfterTime, &QCheckBox::toggled, this, &TfrmSettings::UpdateEnabled);
    connect(chkAutoAfterParagraphs, &QCheckBox::toggled, this, &TfrmSettings::UpdateEnabled);

    grpSounds = new QGroupBox(page);
    chkSounds = new QCheckBox(grpSounds);
    tbVolume = new QSlider(Qt::Horizontal, grpSounds);
    tbVolume->setRange(1, 1000);
    tbVolume->setPageStep(100);
    btnSoundCheck = new QPushButton(grpSounds);
    btnSoundCheck->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
    auto* sounds = new QHBoxLayout(grpSounds);
    sounds->addWidget(chkSounds);
    sounds->addWidget(tbVolume, 1);
    sounds->addWidget(btnSoundCheck);
    connect(chkSounds, &QCheckBox::toggled, this, &TfrmSettings::UpdateEnabled);
    connect(btnSoundCheck, &QPushButton::clicked, this, &TfrmSettings::btnSoundCheckClick);

    grpOther = new QGroupBox(page);
    chkBackup = new QCheckBox(grpOther);
    chkOpenLastFile = new QCheckBox(grpOther);
    lblTimeStampFormat = new QLabel(grpOther);
    edTimeStampFormat = new QLineEdit(grpOther);
    auto* other = new QGridLayout(grpOther);
    other->addWidget(chkBackup, 0, 0, 1, 2);
    other->addWidget(chkOpenLastFile, 1, 0, 1, 2);
    other->addWidget(lblTimeStampFormat, 2, 0);
    other->addWidget(edTimeStampFormat, 2, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(grpNewFileDefaults, 1);
    top->addWidget(grpAutoSave, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(grpSounds);
    layout->addWidget(grpOther);
    layout->addStretch(1);
    return page;
}

void TfrmSettings::RetranslateUi() {
    setWindowTitle(tr("Settings"));
    btnApply->setText(tr("&Apply"));
    btnOK->setText(tr("OK"));
    btnCancel->setText(tr("Cancel"));
    pgSettings->setTabText(0, tr("Visual"));
    pgSettings->setTabText(1, tr("Layout"));
    pgSettings->setTabText(2, tr("Info bar"));
    pgSettings->setTabText(3, tr("Autocorrection"));
    pgSettings->setTabText(4, tr("Quick text"));
    pgSettings->setTabText(5, tr("Misc"));

    grpEditor->setTitle(tr("  Editor  "));
    chkMainBold->setText(tr("Bold"));
    chkMainItalic->setText(tr("Italic"));
    lblMainBg->setText(tr("Background color"));
    lblMainFg->setText(tr("Text color"));
    grpInfo->setTitle(tr("  Info bar  "));
    chkInfoBold->setText(tr("Bold"));
    chkInfoItalic->setText(tr("Italic"));
    lblStatisticsBg->setText(tr("Background color"));
    lblStatisticsFg->setText(tr("Text color"));
    lblAlarmFg->setText(tr("Alerts text color"));
    lblMainExample->setText(tr("Example of edition area text"));
    lblInfoBarExample->setText(tr("Example of info bar text"));
    lblAlarmExample->setText(tr("Example of alarms text"));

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

    grpInfoBar->setTitle(tr("  Info bar  "));
    chkStatisticsVisible->setText(tr("Visible"));
    rbStatisticsTop->setText(tr("Top"));
    rbStatisticsBottom->setText(tr("Bottom"));
    grpPartialNames->setTitle(tr("  Partial counts names  "));
    grpInfoContents->setTitle(tr("  Info bar contents  "));
    chkWordsInfo->setText(tr("Words"));
    chkPagesInfo->setText(tr("Pages"));
    chkParagraphsInfo->setText(tr("Paragraphs"));
    chkLinesInfo->setText(tr("Lines"));
    chkCharactersInfo->setText(tr("Characters"));
    chkFilePath->setText(tr("Show full file path"));
    chkClock->setText(tr("Show clock"));
    grpFormula->setTitle(tr("  Page count formula  "));
    lblExamplesTitle->setText(tr("Examples:"));
    lblExamples->setText(tr("lines / 24, words / 250"));
    lblVariablesTitle->setText(tr("Variables:"));
    lblVariables->setText(tr("words, lines, paragraphs, characters, nonspaces"));
    btnDefault->setText(tr("Default"));

    vleAutocorrect->setHorizontalHeaderLabels({tr("From"), tr("To")});
    chkAutocorrect->setText(tr("Perform autocorrections"));
    btnAddAutocorrection->setText(tr("Add..."));
    btnRemoveAutocorrection->setText(tr("Remove"));

    btnQuickAdd->setText(tr("Add..."));
    btnQuickEdit->setText(tr("Edit..."));
    btnQuickRemove->setText(tr("Remove"));

    grpNewFileDefaults->setTitle(tr("  New file defaults  "));
    lblEncoding->setText(tr("Character encoding"));
    cbEncoding->setItemText(teUTF8, tr("UTF-8"));
    cbEncoding->setItemText(teANSI, tr("ANSI"));
    lblLineEnding->setText(tr("Line endings format"));
    cbLineEnding->setItemText(tleUnix, tr("Unix"));
    cbLineEnding->setItemText(tleDOS, tr("DOS"));
    cbLineEnding->setItemText(tleMac, tr("Mac"));
    grpAutoSave->setTitle(tr("  Auto save  "));
    chkAutoAfterTime->setText(tr("After minutes"));
    chkAutoAfterParagraphs->setText(tr("After paragraphs"));
    grpSounds->setTitle(tr("  Sounds  "));
    chkSounds->setText(tr("Active"));
    btnSoundCheck->setToolTip(tr("Test sound volume"));
    grpOther->setTitle(tr("  Other  "));
    chkBackup->setText(tr("Create backup file when saving"));
    chkOpenLastFile->setText(tr("Reload working file on startup"));
    lblTimeStampFormat->setText(tr("Date format"));
    edTimeStampFormat->setToolTip(QStringList{
        tr("{y} - Year"), tr("{m} - Month"), tr("{d} - Day"), tr("{M} - Month (zero-padded)"),
        tr("{D} - Day (zero-padded)"), tr("{t} - Time"), tr("{a} - Time (am/pm)"),
        tr("{s} - Seconds"), tr("{n} - New line")}
                                      .join(u'\n'));
}

void TfrmSettings::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
}

void TfrmSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // After Apply the dialog comes back as it was left.
    if (!FFirstShow)
        return;
    FFirstShow = false;
    // As large as designed, or as its texts need, within the screen; what
    // does not fit scrolls.
    FitOnScreen(this, sizeHint().expandedTo(QSize(DesignWidth, DesignHeight)));
    pgSettings->setCurrentWidget(tsVisual);
    fcbMain->setFocus();
}

// ------------------------------------------------------------------ Settings

void TfrmSettings::SettingsToControls(const TSettings& s) {
    const auto setFont = [](const TFontValue& font, QComboBox* face, QComboBox* size,
                            QCheckBox* bold, QCheckBox* italic) {
        face->setEditText(font.Name);
        size->setEditText(QString::number(font.Size));
        bold->setChecked(font.Style & fsBold);
        italic->setChecked(font.Style & fsItalic);
    };
    setFont(s.MainFont, fcbMain, cbMainFontSize, chkMainBold, chkMainItalic);
    setFont(s.InfoFont, fcbStatistics, cbStatisticsFontSize, chkInfoBold, chkInfoItalic);
    shpMainBg->SetColor(s.MainBackgroundColor);
    shpMainFg->SetColor(s.MainFont.Color);
    shpStatisticsBg->SetColor(s.InfoBackgroundColor);
    shpStatisticsFg->SetColor(s.InfoFont.Color);
    shpAlarmFg->SetColor(s.ExtraForegroundColor);

    chkStatisticsVisible->setChecked(s.InfoVisible);
    (s.InfoPosition == alTop ? rbStatisticsTop : rbStatisticsBottom)->setChecked(true);
    chkFilePath->setChecked(s.ShowFilePath);
    chkClock->setChecked(s.ShowClock);
    chkSounds->setChecked(s.SoundsEnabled);
    tbVolume->setValue(s.SoundsVolume);
    udIndent->setValue(s.FirstIndent);
    udLineSpacing->setValue(s.LineSpacing);
    udAfter->setValue(s.SpaceAfter);
    udTopMargin->setValue(s.TopMargin);
    udBottomMargin->setValue(s.BottomMargin);
    udAutoAfterTime->setValue(s.AutoAfterTime);
    udAutoAfterParagraphs->setValue(s.AutoAfterParagraphs);
    chkBackup->setChecked(s.CreateBackup);
    chkOpenLastFile->setChecked(s.OpenLastFile);
    chkWordsInfo->setChecked(s.WordsInfo);
    chkPagesInfo->setChecked(s.PagesInfo);
    chkParagraphsInfo->setChecked(s.ParagraphsInfo);
    chkLinesInfo->setChecked(s.LinesInfo);
    chkCharactersInfo->setChecked(s.CharactersInfo);

    // The width edits are written with the separator of this copy.
    FFormatSettings = s.FormatSettings;
    const QChar separator = FFormatSettings.DecimalSeparator;
    (s.WidthStyle == wsMargin   ? rbWidthMargins
     : s.WidthStyle == wsScreen ? rbWidthScreen
                                : rbWidthExact)
        ->setChecked(true);
    edWidthExact->setText(FormatWidth(s.WidthExact, separator));
    edWidthMargins->setText(FormatWidth(s.WidthMargin, separator));

    cbUnits->setCurrentIndex(s.Units);
    cbEncoding->setCurrentIndex(s.Encoding);
    cbLineEnding->setCurrentIndex(s.LineEndings);

    chkAutoAfterTime->setChecked(s.AutoAfterTimeActive);
    chkAutoAfterParagraphs->setChecked(s.AutoAfterParagraphsActive);

    QLineEdit* names[] = {edPartialCountName1, edPartialCountName2, edPartialCountName3,
                          edPartialCountName4};
    for (int i = 0; i < 4; ++i)
        names[i]->setText(s.BaseCountName[i]);

    edPageCountExpression->setText(FServices.FormulaToLocal
                                       ? FServices.FormulaToLocal(s.PageCountExpression)
                                       : s.PageCountExpression);

    lbQuickTexts->clear();
    for (const QString& text : s.QuickTexts)
        InsertQuickTextSorted(text);
    lbQuickTextsClick();

    chkAutocorrect->setChecked(s.AutocorrectEnabled);
    vleAutocorrect->setRowCount(0);
    for (const TAutocorrectionEntry& entry : s.Autocorrections)
        AddAutocorrectRow(entry.FromText, entry.ToText);
    btnRemoveAutocorrection->setEnabled(vleAutocorrect->rowCount() > 0);

    edTimeStampFormat->setText(s.TimeStampFormat);

    FShown = {edWidthExact->text(),      edWidthMargins->text(),      cbUnits->currentIndex(),
              rbWidthExact->isChecked(), rbWidthMargins->isChecked(), udTopMargin->value(),
              udBottomMargin->value()};
    UpdateEnabled();
    RefreshPreview();
}

TFontValue TfrmSettings::FontFromControls(const QComboBox* face, const QComboBox* size,
                                          const QCheckBox* bold, const QCheckBox* italic) const {
    TFontValue font;
    font.Name = face->currentText();
    font.Size = FontSizeOf(size->currentText());
    // Underline and strike-out have no box: they are dropped.
    font.Style = (bold->isChecked() ? fsBold : 0) | (italic->isChecked() ? fsItalic : 0);
    return font;
}

void TfrmSettings::ControlsToSettings(TSettings& s) const {
    s.MainFont = FontFromControls(fcbMain, cbMainFontSize, chkMainBold, chkMainItalic);
    s.MainFont.Color = shpMainFg->Color();
    s.MainBackgroundColor = shpMainBg->Color();
    s.InfoFont = FontFromControls(fcbStatistics, cbStatisticsFontSize, chkInfoBold, chkInfoItalic);
    s.InfoFont.Color = shpStatisticsFg->Color();
    s.InfoBackgroundColor = shpStatisticsBg->Color();
    s.ExtraForegroundColor = shpAlarmFg->Color();

    s.InfoVisible = chkStatisticsVisible->isChecked();
    s.InfoPosition = rbStatisticsTop->isChecked() ? alTop : alBottom;
    s.ShowFilePath = chkFilePath->isChecked();
    s.ShowClock = chkClock->isChecked();
    s.SoundsEnabled = chkSounds->isChecked();
    s.SoundsVolume = tbVolume->value();
    s.CreateBackup = chkBackup->isChecked();
    s.OpenLastFile = chkOpenLastFile->isChecked();

    s.FirstIndent = udIndent->value();
    s.LineSpacing = udLineSpacing->value();
    s.SpaceAfter = udAfter->value();
    s.TopMargin = udTopMargin->value();
    s.BottomMargin = udBottomMargin->value();
    s.AutoAfterTime = udAutoAfterTime->value();
    s.AutoAfterParagraphs = udAutoAfterParagraphs->value();

    s.Units = TLayoutUnits(std::max(0, cbUnits->currentIndex()));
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

    s.WordsInfo = chkWordsInfo->isChecked();
    s.PagesInfo = chkPagesInfo->isChecked();
    s.ParagraphsInfo = chkParagraphsInfo->isChecked();
    s.LinesInfo = chkLinesInfo->isChecked();
    s.CharactersInfo = chkCharactersInfo->isChecked();
    s.Encoding = TTextEncoding(std::max(0, cbEncoding->currentIndex()));
    s.LineEndings = TTextLineEnding(std::max(0, cbLineEnding->currentIndex()));
    s.AutoAfterTimeActive = chkAutoAfterTime->isChecked();
    s.AutoAfterParagraphsActive = chkAutoAfterParagraphs->isChecked();

    const QLineEdit* names[] = {edPartialCountName1, edPartialCountName2, edPartialCountName3,
                                edPartialCountName4};
    for (int i = 0; i < 4; ++i)
        s.BaseCountName[i] = names[i]->text();

    s.PageCountExpression = FServices.FormulaToInternal
                                ? FServices.FormulaToInternal(edPageCountExpression->text())
                                : edPageCountExpression->text();

    s.QuickTexts = QuickTextItems();

    s.AutocorrectEnabled = chkAutocorrect->isChecked();
    s.Autocorrections.clear();
    for (int row = 0; row < vleAutocorrect->rowCount(); ++row) {
        const QTableWidgetItem* from = vleAutocorrect->item(row, 0);
        const QTableWidgetItem* to = vleAutocorrect->item(row, 1);
        s.Autocorrections.append({from ? from->text() : QString(), to ? to->text() : QString()});
    }

    s.TimeStampFormat = edTimeStampFormat->text();
}

QStringList TfrmSettings::QuickTextItems() const {
    QStringList items;
    for (int i = 0; i < lbQuickTexts->count(); ++i)
        items << lbQuickTexts->item(i)->text();
    return items;
}

// ------------------------------------------------------------------ Preview

QFont TfrmSettings::PreviewFont(const QComboBox* face, const QComboBox* size, const QCheckBox* bold,
                                const QCheckBox* italic) const {
    QFont font(face->currentText());
    font.setPointSize(PreviewFontSizeOf(size->currentText()));
    font.setBold(bold->isChecked());
    font.setItalic(italic->isChecked());
    return font;
}

void TfrmSettings::RefreshPreview() {
    const QFont mainFont = PreviewFont(fcbMain, cbMainFontSize, chkMainBold, chkMainItalic);
    const QFont infoFont =
        PreviewFont(fcbStatistics, cbStatisticsFontSize, chkInfoBold, chkInfoItalic);

    SetTextColor(pnlExamples, shpMainFg->Color());

    lblMainExample->setFont(mainFont);
    SetTextColor(lblMainExample, shpMainFg->Color());
    SetFill(shpMainExample, shpMainBg->Color());

    lblInfoBarExample->setFont(infoFont);
    SetTextColor(lblInfoBarExample, shpStatisticsFg->Color());
    SetFill(shpInfoBarExample, shpStatisticsBg->Color());

    lblAlarmExample->setFont(infoFont);
    SetTextColor(lblAlarmExample, shpAlarmFg->Color());
    SetFill(shpAlarmExample, shpStatisticsBg->Color());

    pnlInfoBar->setFixedHeight(
        std::min(QFontMetrics(infoFont).height() + 15, MaxInfoBarExampleHeight));
}

void TfrmSettings::ShapeMouseUp(TColorSwatch* swatch) {
    unsigned color = swatch->Color();
    if (FServices.AskColor && FServices.AskColor(color))
        swatch->SetColor(color);
    RefreshPreview();
}

// ------------------------------------------------------------------ Buttons

void TfrmSettings::btnOKClick() {
    if (CheckControls())
        done(mrOK);
}

void TfrmSettings::btnApplyClick() {
    if (CheckControls())
        done(mrApply);
}

bool TfrmSettings::CheckControls() {
    if (FServices.IsValidFormula && !FServices.IsValidFormula(edPageCountExpression->text())) {
        ReportBad(tsInfoBar, edPageCountExpression,
                  tr("Page count formula is not correct. Please, revise it."));
        return false;
    }

    // A size the face cannot be drawn at, or one that takes more than a
    // screen per line, blanks the editor. A text that is no number stores 12.
    const std::pair<QComboBox*, QString> sizes[] = {
        {cbMainFontSize, tr("The editor's font size must be from %1 to %2. Please, revise it.")},
        {cbStatisticsFontSize,
         tr("The info bar's font size must be from %1 to %2. Please, revise it.")}};
    for (const auto& [list, message] : sizes) {
        const int size = FontSizeOf(list->currentText());
        if (size < TSettings::MinFontSize || size > TSettings::MaxFontSize) {
            ReportBad(tsVisual, list,
                      message.arg(TSettings::MinFontSize).arg(TSettings::MaxFontSize));
            return false;
        }
    }

    const QChar separator = FFormatSettings.DecimalSeparator;
    for (QLineEdit* edit : {edWidthExact, edWidthMargins}) {
        if (edit->isEnabled() && !ReadWidth(edit->text(), separator)) {
            ReportBad(tsLayout, edit, tr("The text width must be a number. Please, revise it."));
            return false;
        }
    }

    // What the editor will have of the screen it fills.
    const QScreen* screen = this->screen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize();
    const qreal dpi = screen ? screen->logicalDotsPerInchX() : 96;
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
        const double width = pixels(*ReadWidth(edWidthExact->text(), separator));
        if (width <= 0 || (widthChanged && !screenSize.isEmpty() && width > screenSize.width())) {
            ReportBad(tsLayout, edWidthExact,
                      tr("\"%1\" must be above zero and no wider than the screen. Please, "
                         "revise it.")
                          .arg(rbWidthExact->text().remove(u'&')));
            return false;
        }
    }
    if (edWidthMargins->isEnabled()) {
        const double margin = pixels(*ReadWidth(edWidthMargins->text(), separator));
        if (margin < 0 ||
            (widthChanged && !screenSize.isEmpty() && 2 * margin >= screenSize.width())) {
            ReportBad(tsLayout, edWidthMargins,
                      tr("\"%1\" must leave room for the text on the screen. Please, revise it.")
                          .arg(rbWidthMargins->text().remove(u'&')));
            return false;
        }
    }

    if (udLineSpacing->value() < TSettings::MinLineSpacing) {
        ReportBad(tsLayout, udLineSpacing,
                  tr("\"%1\" must be at least %2. Please, revise it.")
                      .arg(lblLineSpacing->text(), QString::number(TSettings::MinLineSpacing)));
        return false;
    }

    // Three lines of the editor's text at least, beside the info bar.
    if (marginsChanged && !screenSize.isEmpty()) {
        const int fontSize = FontSizeOf(cbMainFontSize->currentText());
        const qreal lineHeight =
            fontSize * udLineSpacing->value() * 1.2 / 100 * screen->logicalDotsPerInchY() / 72;
        const int infoHeight = chkStatisticsVisible->isChecked()
                                   ? QFontMetrics(PreviewFont(fcbStatistics, cbStatisticsFontSize,
                                                              chkInfoBold, chkInfoItalic))
                                             .height() +
                                         13
                                   : 0;
        const int room =
            screenSize.height() - udTopMargin->value() - udBottomMargin->value() - infoHeight;
        if (room < 3 * lineHeight) {
            QSpinBox* larger =
                udBottomMargin->value() > udTopMargin->value() ? udBottomMargin : udTopMargin;
            ReportBad(tsLayout, larger,
                      tr("\"%1\" and \"%2\" must leave room for three lines of text. Please, "
                         "revise them.")
                          .arg(lblTopMargin->text(), lblBottomMargin->text()));
            return false;
        }
    }
    return true;
}

void TfrmSettings::ReportBad(QWidget* page, QWidget* control, const QString& message) {
    if (FServices.ShowMessage)
        FServices.ShowMessage(message);
    pgSettings->setCurrentWidget(page);
    control->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
    else if (auto* box = qobject_cast<QAbstractSpinBox*>(control))
        box->selectAll();
    else if (auto* list = qobject_cast<QComboBox*>(control); list && list->lineEdit())
        list->lineEdit()->selectAll();
}

void TfrmSettings::btnDefaultClick() {
    edPageCountExpression->setText(FServices.FormulaToLocal
                                       ? FServices.FormulaToLocal(FServices.DefaultFormula)
                                       : FServices.DefaultFormula);
}

void TfrmSettings::UpdateEnabled() {
    const bool visible = chkStatisticsVisible->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{
             rbStatisticsTop, rbStatisticsBottom, chkWordsInfo, chkPagesInfo, chkParagraphsInfo,
             chkLinesInfo, chkCharactersInfo, chkFilePath, chkClock})
        w->setEnabled(visible);

    edWidthExact->setEnabled(rbWidthExact->isChecked());
    edWidthMargins->setEnabled(rbWidthMargins->isChecked());

    chkSounds->setEnabled(FServices.SoundAvailable);
    tbVolume->setEnabled(FServices.SoundAvailable && chkSounds->isChecked());
    btnSoundCheck->setEnabled(FServices.SoundAvailable && chkSounds->isChecked());

    udAutoAfterTime->setEnabled(chkAutoAfterTime->isChecked());
    udAutoAfterParagraphs->setEnabled(chkAutoAfterParagraphs->isChecked());
}

void TfrmSettings::btnSoundCheckClick() {
    if (FServices.TestSound)
        FServices.TestSound(tbVolume->value());
}

// ------------------------------------------------------------------ Key filters

bool TfrmSettings::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys that type nothing (arrows, Home, Delete) always pass.
    if (key->text().isEmpty())
        return false;
    const QChar c = key->text().front();
    bool allowed = true;
    if (watched == edWidthExact || watched == edWidthMargins)
        allowed = DecimalKeyAllowed(c, static_cast<QLineEdit*>(watched)->text(),
                                    FFormatSettings.DecimalSeparator);
    else if (qobject_cast<QSpinBox*>(watched))
        allowed = NumberKeyAllowed(c);
    if (allowed)
        return false;
    QApplication::beep();
    return true;
}

// ------------------------------------------------------------------ Autocorrection

void TfrmSettings::AddAutocorrectRow(const QString& from, const QString& to) {
    const QSignalBlocker blocker(vleAutocorrect);
    const int row = vleAutocorrect->rowCount();
    vleAutocorrect->insertRow(row);
    auto* key = new QTableWidgetItem(from);
    key->setData(AcceptedKeyRole, from);
    vleAutocorrect->setItem(row, 0, key);
    vleAutocorrect->setItem(row, 1, new QTableWidgetItem(to));
}

void TfrmSettings::btnAddAutocorrectionClick() {
    AddAutocorrectRow(QString(), QString());
    const int row = vleAutocorrect->rowCount() - 1;
    vleAutocorrect->setCurrentCell(row, 0);
    vleAutocorrect->setFocus();
    vleAutocorrect->editItem(vleAutocorrect->item(row, 0));
    btnRemoveAutocorrection->setEnabled(true);
}

void TfrmSettings::btnRemoveAutocorrectionClick() {
    const int row = vleAutocorrect->currentRow();
    if (row >= 0 && row < vleAutocorrect->rowCount())
        vleAutocorrect->removeRow(row);
    btnRemoveAutocorrection->setEnabled(vleAutocorrect->rowCount() > 0);
}

void TfrmSettings::vleAutocorrectItemChanged(QTableWidgetItem* item) {
    if (item->column() != 0)
        return;
    const QString text = item->text();
    for (int row = 0; row < vleAutocorrect->rowCount(); ++row) {
        const QTableWidgetItem* other = vleAutocorrect->item(row, 0);
        if (row != item->row() && other && !text.isEmpty() && other->text() == text) {
            // Each text to look for has one replacement: the key is taken back.
            const QSignalBlocker blocker(vleAutocorrect);
            item->setText(item->data(AcceptedKeyRole).toString());
            if (FServices.ShowMessage)
                FServices.ShowMessage(tr("\"%1\" is already in the list.").arg(text));
            return;
        }
    }
    const QSignalBlocker blocker(vleAutocorrect);
    item->setData(AcceptedKeyRole, text);
}

// ------------------------------------------------------------------ Quick texts

void TfrmSettings::InsertQuickTextSorted(const QString& text) {
    lbQuickTexts->insertItem(SortedInsertIndex(QuickTextItems(), text), text);
}

void TfrmSettings::btnQuickAddClick() {
    TfrmInputBox box(this);
    box.setWindowTitle(tr("New quick text"));
    box.edContent->clear();
    if (!FServices.Exec || FServices.Exec(box) != QDialog::Accepted)
        return;
    const QString text = box.edContent->text().trimmed();
    if (!text.isEmpty())
        InsertQuickTextSorted(text);
}

void TfrmSettings::btnQuickEditClick() {
    const int index = lbQuickTexts->currentRow();
    if (index < 0 || !lbQuickTexts->currentItem()->isSelected())
        return;
    TfrmInputBox box(this);
    box.setWindowTitle(tr("Edit quick text"));
    box.edContent->setText(lbQuickTexts->item(index)->text());
    if (!FServices.Exec || FServices.Exec(box) != QDialog::Accepted)
        return;
    // An edited text keeps its place; an emptied one is removed.
    delete lbQuickTexts->takeItem(index);
    const QString text = box.edContent->text().trimmed();
    if (!text.isEmpty())
        lbQuickTexts->insertItem(index, text);
    if (index < lbQuickTexts->count())
        lbQuickTexts->setCurrentRow(index);
    lbQuickTextsClick();
}

void TfrmSettings::btnQuickRemoveClick() {
    const int index = lbQuickTexts->currentRow();
    if (index < 0 || !lbQuickTexts->currentItem()->isSelected())
        return;
    delete lbQuickTexts->takeItem(index);
    const int next = std::max(0, index - 1);
    if (next < lbQuickTexts->count())
        lbQuickTexts->setCurrentRow(next);
    lbQuickTextsClick();
}

void TfrmSettings::lbQuickTextsClick() {
    const bool selected = !lbQuickTexts->selectedItems().isEmpty();
    btnQuickEdit->setEnabled(selected);
    btnQuickRemove->setEnabled(selected);
}
