#include "statistics/FormStatistics.h"

#include "statistics/InfoText.h"

#include <QClipboard>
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
    auto addRow = [&](const QString& name, QLabel*& nameLabel, QLabel*& valueLabel) {
        nameLabel = new QLabel(name, this);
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
    addRow(tr("Words"), lblLabelWords, lblWords);
    addRow(tr("Pages"), lblLabelPages, lblPages);
    addRow(tr("Lines"), lblLabelLines, lblLines);
    addRow(tr("Paragraphs"), lblLabelParagraphs, lblParagraphs);
    addRow(tr("Characters"), lblLabelCharacters, lblCharacters);
    addRow(tr("Non spaces"), lblLabelNonSpaces, lblNonSpace);
    rows->setColumnStretch(1, 1);

    btnClipboard = new QPushButton(tr("&Copy to clipboard"), this);
    btnClose = new QPushButton(tr("Close"), this);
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
