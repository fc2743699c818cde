#include "statistics/FormCount.h"

#include "statistics/InfoText.h"

#include "settings/FormInputBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace {

const char* const Context = "TfrmCount";

// Puts the name for "%1" and its lower-case form for "%2" in one pass: a
// translation may use either or both, and a "%" inside the name stays text.
QString PlaceNames(const QString& pattern, const QString& name, const QString& lower) {
    QString text;
    text.reserve(pattern.size() + name.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size() &&
            (pattern[i + 1] == u'1' || pattern[i + 1] == u'2')) {
            text += pattern[i + 1] == u'1' ? name : lower;
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

} // namespace

TfrmCount::TfrmCount(TMode mode, int count, TCountUnits units, const TTextStatistics& statistics,
                     QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FStatistics(statistics) {
    setModal(true);

    edCount = new QLineEdit(this);
    edCount->setMaxLength(MaxDigits);
    // A validator rather than a key filter, so that pasted or dropped text is
    // held to digits too. [0-9], not \d: other scripts' digits do not convert.
    edCount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edCount));

    cbUnits = new QComboBox(this); // not editable: a drop-down list
    for (int unit = cuWords; unit <= cuNonSpaces; ++unit)
        cbUnits->addItem(QString());

    btnCurrent = new QPushButton(this);
    btnQuit = new QPushButton(this);
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    TranslateForm();
    btnOK->setDefault(true);

    // The unit list takes the free width; in partial mode that includes the
    // room of the hidden "Current" button.
    auto* top = new QHBoxLayout;
    top->addWidget(edCount);
    top->addWidget(cbUnits, 1);
    top->addWidget(btnCurrent);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnQuit);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addStretch(1);
    layout->addLayout(bottom);

    SetNumber(count);
    edCount->selectAll(); // typing replaces the number, as in any dialog's first field
    cbUnits->setCurrentIndex(units >= cuWords && units <= cuNonSpaces ? units : cuWords);
    btnCurrent->setVisible(mode == cmTarget);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnQuit, &QPushButton::clicked, this, &TfrmCount::btnQuitClick);
    connect(btnCurrent, &QPushButton::clicked, this, &TfrmCount::btnCurrentClick);
    // Connected after the initial unit is set: opening the dialog keeps the
    // number it was given.
    if (mode == cmPartial)
        connect(cbUnits, &QComboBox::currentIndexChanged, this, &TfrmCount::cbUnitsChange);

    resize(256, 86);
    KeepTitleInView(this); // "Partial count base number 1" and its translations
}

void TfrmCount::TranslateForm() {
    // In the order of TCountUnits.
    const QString units[] = {tr("Words"), tr("Pages"),      tr("Paragraphs"),
                             tr("Lines"), tr("Characters"), tr("Non spaces")};
    for (int unit = cuWords; unit <= cuNonSpaces; ++unit)
        cbUnits->setItemText(unit, units[unit]);
    btnCurrent->setText(tr("&Current"));
    btnQuit->setText(tr("&Quit"));
    btnOK->setText(tr("Set"));
    btnCancel->setText(tr("Cancel"));
}

void TfrmCount::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QDialog::changeEvent(event);
}

int TfrmCount::Count() const {
    // Only digits get in; the cap covers a long number put there by SetNumber
    // or typed after it.
    const qint64 value = edCount->text().trimmed().toLongLong();
    return int(std::min<qint64>(value, std::numeric_limits<int>::max()));
}

TCountUnits TfrmCount::Units() const {
    return TCountUnits(std::max(0, cbUnits->currentIndex()));
}

void TfrmCount::done(int result) {
    if (edCount->text().trimmed().isEmpty())
        edCount->setText(QStringLiteral("0"));
    QDialog::done(result);
}

void TfrmCount::btnQuitClick() {
    edCount->setText(QStringLiteral("0"));
    accept();
}

void TfrmCount::btnCurrentClick() {
    SetNumber(CountForBase(FStatistics, Units()));
}

void TfrmCount::cbUnitsChange() {
    btnCurrentClick();
}

void TfrmCount::SetNumber(double value) {
    const QString text =
        QString::number(qint64(std::clamp<double>(value, 0, std::numeric_limits<int>::max())));
    // The field would cut a longer number to its first digits: let it hold
    // this one whole (a document of ten million characters has one).
    edCount->setMaxLength(std::max<int>(MaxDigits, int(text.size())));
    edCount->setText(text);
}

int CountForBase(const TTextStatistics& statistics, TCountUnits units) {
    const double count = UnitCount(statistics, units);
    if (std::isnan(count))
        return 0;
    return int(std::clamp<double>(count, 0, std::numeric_limits<int>::max()));
}

QString TargetCountCaption() {
    return QCoreApplication::translate(Context, "Target count");
}

QString PartialCountCaption(int n, const QString& name) {
    if (name.isEmpty())
        return QCoreApplication::translate(Context, "Partial count base number %1").arg(n);
    return PlaceNames(QCoreApplication::translate(Context, "%1 partial count base"), name,
                      name.toLower());
}

TFileSettingsEntry CurrentFileEntry(const TSettings& settings) {
    return {settings.TargetCount, settings.TargetCountUnits, settings.BaseCount,
            settings.BaseCountUnits};
}

void StoreCurrentFileEntry(TSettings& settings) {
    // An untitled document has nothing to be remembered under; an entry with
    // an empty name would only be dropped at the next start.
    if (!settings.EditingFilename.isEmpty())
        settings.StoreFileEntry(settings.EditingFilename, CurrentFileEntry(settings));
}
