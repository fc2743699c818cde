/*
 * Assembles the settings dialog from six preference pages, each wrapped in a scrolling tab, a font
 * and colour preview handed to the visual page, and Apply, OK and Cancel buttons.
 * SettingsToControls fills every page and redraws the preview; after that, the visual page's
 * LookChanged signal redraws it on each edit. OK and Apply ask the info bar, visual and layout
 * pages in turn for a refusal. The first refusal found is shown and keeps the dialog open;
 * otherwise the dialog closes with mrOK or mrApply. Texts are set once every widget exists, and
 * again on each language change.
 */
#include "settings/FormSettings.h"

#include "desktop/FontColor.h"
#include "settings/FormInputBox.h"
#include "settings/SettingsEdits.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Changes only the WindowText role of the widget's palette, which labels use for their text and
// plain frames for their lines.
void SetTextColor(QWidget* widget, TColor color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, ColorOf(color));
    widget->setPalette(palette);
}

void SetFill(QWidget* widget, TColor color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ColorOf(color));
    widget->setPalette(palette);
    // A plain QWidget paints its Window role only when auto-fill is on; without it the chosen
    // background would not show.
    widget->setAutoFillBackground(true);
}

// The highest the info bar's example is drawn: a larger face is shown scaled
// down, so that the preview, and with it the dialog, keeps its size.
constexpr int MaxInfoBarExampleHeight = 64;

// A preview text: whatever its font, it asks for no room of its own and is
// drawn scaled down to fit the room it is given.
class TPreviewLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;
    // A tiny hint keeps a large preview font from widening or heightening the layout; the text is
    // scaled into whatever room it gets instead.
    QSize sizeHint() const override { return {16, 8}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const QRectF room = contentsRect();
        const QRectF need = QFontMetricsF(font()).boundingRect(text());
        if (room.isEmpty() || need.isEmpty())
            return;
        // Never enlarges, and shrinks by the tighter of the two axes: room 200x40 and text 400x20
        // give min(1, 0.5, 2) = 0.5.
        const qreal scale =
            std::min({1.0, room.width() / need.width(), room.height() / need.height()});
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.translate(room.center());
        painter.scale(scale, scale);
        // The rectangle is the room divided by the scale and centred on the origin, so after
        // scaling it covers the room exactly: 200x40 at scale 0.5 becomes 400x80, which is drawn
        // back at 200x40.
        const QRectF scaled(-room.width() / (2 * scale), -room.height() / (2 * scale),
                            room.width() / scale, room.height() / scale);
        painter.drawText(scaled, Qt::AlignCenter, text());
    }
};

// A page that scrolls when the screen is too small for it. It asks for the
// page's own size, so that the dialog opens large enough where there is room.
class TPageScroller : public QScrollArea {
    Q_OBJECT

public:
    explicit TPageScroller(QWidget* page) {
        setFrameShape(QFrame::NoFrame);
        // Resizable, so the page stretches to fill the viewport when there is room and scrolls
        // only when there is not.
        setWidgetResizable(true);
        setWidget(page);
        // Both are left unfilled so that the tab's own background shows through.
        viewport()->setAutoFillBackground(false);
        page->setAutoFillBackground(false);
    }
    QSize sizeHint() const override {
        // Adds a scroll bar's extent in each direction to the page's own hint, so the hint leaves
        // room for a bar on either side.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        return widget()->sizeHint() + QSize(bar, bar);
    }
    // A small floor lets the dialog shrink on a small screen; the page then scrolls instead of
    // forcing the dialog's size.
    QSize minimumSizeHint() const override { return {64, 64}; }
};

// A caption over a preview shape, centred in it.
QLabel* NewExample(QWidget* shape) {
    // The label is a child of the shape and fills it inside a 4-pixel margin, so the shape's fill
    // shows around the text.
    auto* label = new TPreviewLabel(shape);
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(shape);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(label);
    return label;
}

} // namespace

TfrmSettings::TfrmSettings(TSettingsDialogServices services, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FServices(std::move(services)) {
    setModal(true);
    // Pages are created first because the layout below adds pgSettings, which CreatePages makes.
    CreatePages(FServices);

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

    TSettingsPage::NameControls({{pgSettings, "pgSettings"},
                                 {tsVisual, "tsVisual"},
                                 {tsLayout, "tsLayout"},
                                 {tsInfoBar, "tsInfoBar"},
                                 {tsAutocorrection, "tsAutocorrection"},
                                 {tsQuickText, "tsQuickText"},
                                 {tsMisc, "tsMisc"},
                                 {btnApply, "btnApply"},
                                 {btnOK, "btnOK"},
                                 {btnCancel, "btnCancel"},
                                 {pnlExamples, "pnlExamples"},
                                 {shpMainExample, "shpMainExample"},
                                 {lblMainExample, "lblMainExample"},
                                 {pnlInfoBar, "pnlInfoBar"},
                                 {shpInfoBarExample, "shpInfoBarExample"},
                                 {lblInfoBarExample, "lblInfoBarExample"},
                                 {shpAlarmExample, "shpAlarmExample"},
                                 {lblAlarmExample, "lblAlarmExample"}});
    // Sets the design size before the first show; showEvent then fits the dialog to the screen.
    resize(DesignWidth, DesignHeight);
    // Runs last because it sets texts on the buttons, the tabs, the preview labels and every page,
    // all of which must exist by now.
    RetranslateUi();
}

void TfrmSettings::CreatePages(const TSettingsDialogServices& services) {
    // The preview frame is built before the visual page so that it can be passed to that page when
    // it is constructed.
    Visual = new TSettingsPageVisual(services, CreatePreview());
    Layout = new TSettingsPageLayout(services);
    InfoBar = new TSettingsPageInfoBar(services);
    Autocorrection = new TSettingsPageAutocorrection(services);
    QuickText = new TSettingsPageQuickText(services);
    Misc = new TSettingsPageMisc(services);
    // Any change of look on the visual page redraws the preview at once, not only when settings
    // are loaded.
    connect(Visual, &TSettingsPageVisual::LookChanged, this, &TfrmSettings::RefreshPreview);

    pgSettings = new QTabWidget(this);
    pgSettings->setUsesScrollButtons(false); // tabs wrap onto rows of their own
    tsVisual = new TPageScroller(Visual);
    tsLayout = new TPageScroller(Layout);
    tsInfoBar = new TPageScroller(InfoBar);
    tsAutocorrection = new TPageScroller(Autocorrection);
    tsQuickText = new TPageScroller(QuickText);
    tsMisc = new TPageScroller(Misc);
    // Tabs are added with empty text. RetranslateUi names them by index, so this order must match
    // its indices 0 to 5.
    for (QWidget* page : {tsVisual, tsLayout, tsInfoBar, tsAutocorrection, tsQuickText, tsMisc})
        pgSettings->addTab(page, QString());
}

QFrame* TfrmSettings::CreatePreview() {
    // Created without a parent and returned so that the visual page can hold it.
    pnlExamples = new QFrame;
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
    // The editor example takes all spare height; the info bar below keeps the fixed height that
    // RefreshPreview gives it.
    examples->addWidget(shpMainExample, 1);
    examples->addWidget(pnlInfoBar);
    return pnlExamples;
}

QList<TSettingsPage*> TfrmSettings::Pages() const {
    // Load, Store and Retranslate reach the pages in this order.
    return {Visual, Layout, InfoBar, Autocorrection, QuickText, Misc};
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
    lblMainExample->setText(tr("Example of edition area text"));
    lblInfoBarExample->setText(tr("Example of info bar text"));
    lblAlarmExample->setText(tr("Example of alarms text"));
    for (TSettingsPage* page : Pages())
        page->Retranslate();
}

void TfrmSettings::changeEvent(QEvent* event) {
    // The base class handles the event first; on a language change, every text, including those of
    // the pages, is set anew.
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
}

void TfrmSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // After Apply the dialog comes back as it was left.
    if (!FFirstShow)
        return;
    // The flag is cleared so that only the first show sizes the dialog, selects the Visual tab and
    // focuses the main font box. For example, a size hint of 500x300 expanded to the design size
    // gives 500x392, which FitOnScreen then limits to the screen.
    FFirstShow = false;
    // As large as designed, or as its texts need, within the screen; what
    // does not fit scrolls.
    FitOnScreen(this, sizeHint().expandedTo(QSize(DesignWidth, DesignHeight)));
    pgSettings->setCurrentWidget(tsVisual);
    Visual->fcbMain->setFocus();
}

// ------------------------------------------------------------------ Settings

void TfrmSettings::SettingsToControls(const TSettings& settings) {
    // Every page loads before the redraw because the preview reads its fonts and colours from the
    // visual page's controls.
    for (TSettingsPage* page : Pages())
        page->Load(settings);
    RefreshPreview();
}

void TfrmSettings::ControlsToSettings(TSettings& settings) const {
    // Writes whatever the controls hold without checking it; checks run only in FirstRefusal.
    for (const TSettingsPage* page : Pages())
        page->Store(settings);
}

QStringList TfrmSettings::QuickTextItems() const {
    return QuickText->QuickTextItems();
}

// ------------------------------------------------------------------ Preview

void TfrmSettings::RefreshPreview() {
    const QFont mainFont = Visual->MainPreviewFont();
    const QFont infoFont = Visual->InfoPreviewFont();

    // A plain box frame draws its line in WindowText, so the frame follows the editor's text
    // colour.
    SetTextColor(pnlExamples, Visual->shpMainFg->Color());

    lblMainExample->setFont(mainFont);
    SetTextColor(lblMainExample, Visual->shpMainFg->Color());
    SetFill(shpMainExample, Visual->shpMainBg->Color());

    lblInfoBarExample->setFont(infoFont);
    SetTextColor(lblInfoBarExample, Visual->shpStatisticsFg->Color());
    SetFill(shpInfoBarExample, Visual->shpStatisticsBg->Color());

    lblAlarmExample->setFont(infoFont);
    SetTextColor(lblAlarmExample, Visual->shpAlarmFg->Color());
    // The alarm example pairs the alarm text colour with the info bar's background, since both sit
    // in one bar.
    SetFill(shpAlarmExample, Visual->shpStatisticsBg->Color());

    // The height is the info font's line height plus 15, capped at 64. A 16-pixel line gives 31; a
    // 60-pixel line gives 64, and the label then draws its text scaled down.
    pnlInfoBar->setFixedHeight(
        std::min(QFontMetrics(infoFont).height() + 15, MaxInfoBarExampleHeight));
}

// ------------------------------------------------------------------ Buttons

void TfrmSettings::btnOKClick() {
    // A refusal keeps the dialog open on the control at fault; otherwise exec returns mrOK.
    if (const auto refusal = FirstRefusal())
        ReportBad(*refusal);
    else
        done(mrOK);
}

// mrApply (100) ends exec with a result that is neither Accepted nor Rejected, so the caller can
// tell Apply apart.
void TfrmSettings::btnApplyClick() {
    if (const auto refusal = FirstRefusal())
        ReportBad(*refusal);
    else
        done(mrApply);
}

std::optional<TSettingsRefusal> TfrmSettings::FirstRefusal() const {
    // Checks run in this order and stop at the first refusal, so each click shows at most one
    // message.
    if (auto refusal = InfoBar->Check())
        return refusal;
    if (auto refusal = Visual->Check())
        return refusal;
    // The info bar takes its text's height and a little from the editor's room.
    const int infoBarHeight = InfoBar->chkStatisticsVisible->isChecked()
                                  ? QFontMetrics(Visual->InfoPreviewFont()).height() + 13
                                  : 0;
    // The layout check gets the main font size parsed from its box, and the info bar's height.
    // That height is the info font's line height plus 13 when the bar is shown and 0 when it is
    // hidden, so a 16-pixel line gives 29.
    return Layout->Check(FontSizeOf(Visual->cbMainFontSize->currentText()), infoBarHeight);
}

void TfrmSettings::ReportBad(const TSettingsRefusal& refusal) {
    // The message service may be empty; the control is still shown and focused without it.
    if (FServices.ShowMessage)
        FServices.ShowMessage(refusal.Message);
    // Selects the tab whose scroller contains the control, so that focus lands on a visible page.
    for (int i = 0; i < pgSettings->count(); ++i) {
        if (pgSettings->widget(i)->isAncestorOf(refusal.Control))
            pgSettings->setCurrentIndex(i);
    }
    QWidget* control = refusal.Control;
    control->setFocus();
    // Text is selected in line edits, spin boxes and editable combo boxes, so typing replaces the
    // refused value. A combo box that is not editable has no lineEdit, and like other controls it
    // only gets focus.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
    else if (auto* box = qobject_cast<QAbstractSpinBox*>(control))
        box->selectAll();
    else if (auto* list = qobject_cast<QComboBox*>(control); list && list->lineEdit())
        list->lineEdit()->selectAll();
}

#include "FormSettings.moc"
