#include "aids/FormNotes.h"

#include "settings/ApplyLanguage.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>

namespace {

// Draws each note word-wrapped with a rule below it; its height comes from the
// dialog's MeasureNote.
class TNoteDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit TNoteDelegate(TfrmNotes* dialog) : QStyledItemDelegate(dialog), FDialog(dialog) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        return QSize(0, FDialog->MeasureNote(index.row()));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect r = option.rect;
        const QPalette& palette = option.palette;
        // The filter box keeps the focus: the selection shows in its active colours.
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(r, selected ? palette.brush(QPalette::Active, QPalette::Highlight)
                                      : palette.brush(QPalette::Base));
        painter->setPen(selected ? palette.color(QPalette::Active, QPalette::HighlightedText)
                                 : palette.color(QPalette::Text));
        painter->setFont(option.font);
        painter->drawText(r.adjusted(5, 3, -5, 0), Qt::TextWordWrap,
                          index.data(Qt::DisplayRole).toString());
        painter->setPen(palette.color(QPalette::Midlight));
        painter->drawLine(0, r.bottom(), FDialog->width(), r.bottom());
        painter->restore();
    }

private:
    TfrmNotes* FDialog;
};

} // namespace

TfrmNotes::TfrmNotes(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setModal(true);
    setMinimumSize(300, 150);
    resize(430, 460);

    lbNotes = new QListWidget(this);
    lbNotes->setItemDelegate(new TNoteDelegate(this));
    // Heights depend on the width: the view lays the items out again on resize.
    lbNotes->setWordWrap(true);
    lbNotes->setUniformItemSizes(false);
    lbNotes->setResizeMode(QListView::Adjust);
    lbNotes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that came and went with the filter would change the width
    // and so every item's height: it stays.
    lbNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lbNotes->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Thousands of notes are measured a batch at a time; the first screen shows at once.
    lbNotes->setLayoutMode(QListView::Batched);
    lbNotes->setBatchSize(200);
    lbNotes->setFocusPolicy(Qt::ClickFocus); // Tab goes between the filter and Close
    lbNotes->installEventFilter(this);
    connect(lbNotes, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    lblHidden = new QLabel(lbNotes->viewport());
    lblHidden->setObjectName(QStringLiteral("lblHidden"));
    lblHidden->setAlignment(Qt::AlignCenter);
    lblHidden->setWordWrap(true);
    lblHidden->setMargin(8);
    lblHidden->hide();
    lbNotes->viewport()->installEventFilter(this); // the message follows its size

    lblFilter = new QLabel(this);
    edFilter = new QLineEdit(this);
    lblFilter->setBuddy(edFilter);
    edFilter->installEventFilter(this);
    btnCancel = new QPushButton(this);
    // Enter belongs to the filter box (choose) and to nothing else.
    btnCancel->setAutoDefault(false);
    btnCancel->setDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(lblFilter);
    filterRow->addWidget(edFilter, 1);
    filterRow->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(lbNotes, 1);
    layout->addLayout(filterRow);

    FilterTimer = new QTimer(this);
    FilterTimer->setSingleShot(true);
    FilterTimer->setInterval(250);
    FilterTimer->setTimerType(Qt::PreciseTimer);
    connect(FilterTimer, &QTimer::timeout, this, &TfrmNotes::FilterTimerTick);
    // Any change of the box, typed or set, applies 250 ms after the last one.
    connect(edFilter, &QLineEdit::textChanged, FilterTimer, qOverload<>(&QTimer::start));

    Retranslate();
}

void TfrmNotes::Retranslate() {
    setWindowTitle(tr("Notes"));
    lblFilter->setText(tr("Filter"));
    btnCancel->setText(tr("Close"));
    ShowHidden();
}

void TfrmNotes::ShowHidden() {
    // A stored filter can hide every note of another document: the empty
    // list says so, rather than look like a document without notes.
    const qsizetype hidden = FNotes && FShown.empty() ? FNotes->size() : 0;
    if (hidden == 0) {
        lblHidden->hide();
        return;
    }
    lblHidden->setText(
        TranslatePlural("The filter hides %1 note.", "The filter hides %1 notes.", hidden)
            .arg(hidden));
    lblHidden->setGeometry(lbNotes->viewport()->rect());
    lblHidden->show();
}

void TfrmNotes::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    if (event->type() == QEvent::FontChange)
        FMeasuredWidth = -1;
}

void TfrmNotes::SetNotes(const TNoteList* notes) {
    FNotes = notes;
    FMeasuredWidth = -1;
    ApplyFilter();
}

void TfrmNotes::SetFilter(const QString& filter) {
    if (filter == FFilter)
        return;
    FFilter = filter;
    // Setting the box's own text again would move its cursor while the writer types.
    if (edFilter->text() != filter)
        edFilter->setText(filter);
}

void TfrmNotes::ApplyFilter() {
    // The texts go in as one insertion: item by item the view would redo its
    // bookkeeping for each of thousands of notes.
    FShown.clear();
    QStringList texts;
    if (FNotes) {
        for (qsizetype i = 0; i < FNotes->size(); ++i) {
            const QString& text = FNotes->at(i).Text;
            if (!FFilter.isEmpty() && !text.contains(FFilter, Qt::CaseInsensitive))
                continue;
            FShown.push_back(int(i));
            texts.append(text);
        }
    }
    lbNotes->clear();
    lbNotes->addItems(texts);
    if (lbNotes->count() > 0)
        lbNotes->setCurrentRow(0);
    ShowHidden();
}

int TfrmNotes::SelectedPosition() const {
    const int row = lbNotes->currentRow();
    if (row < 0 || row >= int(FShown.size()) || !FNotes || !lbNotes->item(row)->isSelected())
        return -1;
    return FNotes->at(FShown[row]).Mark.Position;
}

int TfrmNotes::MeasureNote(int index) const {
    if (index < 0 || index >= int(FShown.size()) || !FNotes)
        return 0;
    const int width = std::max(1, lbNotes->viewport()->width() - 8);
    // Heights are kept per note for the width they were measured in, so that
    // filtering does not lay out every text again.
    if (width != FMeasuredWidth) {
        FHeights.assign(FNotes->size(), -1);
        FMeasuredWidth = width;
    }
    int& height = FHeights[FShown[index]];
    if (height < 0) {
        const QFontMetrics metrics(lbNotes->font());
        const QString& text = FNotes->at(FShown[index]).Text;
        // An empty note is one line high, so that it can still be seen and clicked.
        height = text.isEmpty()
                     ? metrics.height()
                     : metrics.boundingRect(QRect(0, 0, width, INT_MAX / 2), Qt::TextWordWrap, text)
                           .height();
    }
    return height + 8;
}

void TfrmNotes::FilterTimerTick() {
    FilterTimer->stop();
    SetFilter(edFilter->text());
    ApplyFilter();
}

void TfrmNotes::PlaceOnScreen() {
    const QScreen* screen =
        parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void TfrmNotes::showEvent(QShowEvent* event) {
    if (!FPlaced) {
        FPlaced = true;
        PlaceOnScreen();
    }
    QDialog::showEvent(event);
    ApplyFilter();
    edFilter->selectAll();
    edFilter->setFocus();
}

bool TfrmNotes::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == lbNotes->viewport())
        lblHidden->setGeometry(lbNotes->viewport()->rect());
    if (event->type() == QEvent::KeyPress && (watched == edFilter || watched == lbNotes)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool plain =
            !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        const int row = lbNotes->currentRow();
        if (plain && key->key() == Qt::Key_Up) {
            if (row > 0)
                lbNotes->setCurrentRow(row - 1);
            return true;
        }
        if (plain && key->key() == Qt::Key_Down) {
            if (row + 1 < lbNotes->count())
                lbNotes->setCurrentRow(row + 1);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == edFilter) {
                // A filter still waiting for its quarter second applies first,
                // so that Enter chooses from the list the writer asked for.
                if (edFilter->text() != FFilter)
                    FilterTimerTick();
                accept();
            }
            return true; // in the list Enter does nothing
        }
    }
    return QDialog::eventFilter(watched, event);
}

#include "FormNotes.moc"
