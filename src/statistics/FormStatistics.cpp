#include "statistics/FormStatistics.h"

#include "statistics/InfoText.h"

#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmStatistics::TfrmStatistics(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setModal(true);

    auto* rows = new QGridLayout;
    rows->setVerticalSpacing(2);
    rows->setHorizontalSpacing(8);
    auto addRow = [&](QLabel*& nameLabel, QLabel*& valueLabel) {
        nameLabel = new QLabel(this);
        QFont bold = nameLabel->font();
        bold.setBold(true);
        nameLabel->setFont(bold);
        nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        valueLabel = new QLabel(QStringLiteral("0"), this);
        valueLabel->setTextInteractionFlags(Qt::NoTextInteraction);
        const int row = rows->rowCount();
        rows->addWidget(nameLabel, row, 0);
        rows->addWidget(valueLabel, row, 1);
    };
    addRow(lblLabelWords, lblWords);
    addRow(lblLabelPages, lblPages);
    addRow(lblLabelLines, lblLines);
    addRow(lblLabelParagraphs, lblParagraphs);
    addRow(lblLabelCharacters, lblCharacters);
    addRow(lblLabelNonSpaces, lblNonSpace);
    rows->setColumnStretch(1, 1);

    btnClipboard = new QPushButton(this);
    btnClose = new QPushButton(this);
    TranslateForm();
    connect(btnClipboard, &QPushButton::clicked, this, &TfrmStatistics::btnClipboardClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClipboard);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // The dialog sees the closing keys before any of its controls: Space on a
    // focused button closes it rather than pressing the button.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    resize(247, 154);
}

void TfrmStatistics::TranslateForm() {
    lblLabelWords->setText(tr("Words"));
    lblLabelPages->setText(tr("Pages"));
    lblLabelLines->setText(tr("Lines"));
    lblLabelParagraphs->setText(tr("Paragraphs"));
    lblLabelCharacters->setText(tr("Characters"));
    lblLabelNonSpaces->setText(tr("Non spaces"));
    btnClipboard->setText(tr("&Copy to clipboard"));
    btnClose->setText(tr("Close"));
}

void TfrmStatistics::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QDialog::changeEvent(event);
}

void TfrmStatistics::Fill(const TTextStatistics& s, const TFormatSettings& format) {
    lblWords->setText(FormatNumber(s.Words, format));
    lblPages->setText(FormatNumber(UnitCount(s, cuPages), format));
    lblLines->setText(FormatNumber(s.Lines, format));
    lblParagraphs->setText(FormatNumber(s.Paragraphs, format));
    lblCharacters->setText(FormatNumber(s.Characters, format));
    lblNonSpace->setText(FormatNumber(s.NonSpaces, format));
}

QString TfrmStatistics::ClipboardText() const {
    const std::pair<const QLabel*, const QLabel*> rows[] = {
        {lblLabelWords, lblWords},           {lblLabelPages, lblPages},
        {lblLabelLines, lblLines},           {lblLabelParagraphs, lblParagraphs},
        {lblLabelCharacters, lblCharacters}, {lblLabelNonSpaces, lblNonSpace},
    };
    // Line feeds: a bare carriage return pastes as one line into terminals and
    // most programs of the desktop.
    QString text;
    for (const auto& [name, value] : rows)
        text += name->text() + QStringLiteral(": ") + value->text() + u'\n';
    return text + u'\n';
}

QString TfrmStatistics::Caption(bool selection) {
    return selection ? tr("Selection statistics") : tr("Statistics");
}

void TfrmStatistics::btnClipboardClick() {
    QGuiApplication::clipboard()->setText(ClipboardText());
    accept();
}

bool TfrmStatistics::CloseKey(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Space:
        reject();
        return true;
    default:
        return false;
    }
}

bool TfrmStatistics::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && CloseKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TfrmStatistics::keyPressEvent(QKeyEvent* event) {
    if (!CloseKey(event))
        QDialog::keyPressEvent(event);
}
