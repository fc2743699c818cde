// How long the statistics window takes to open on its History page: made,
// filled from ten years of daily rows (far more than the year it is given in
// use) and painted once, as the writer sees it after Ctrl+K and a turn of the
// page. The limit is 100 ms.
//
// usage: bench_historypage

#include "BenchSupport.h"
#include "statistics/FormStatistics.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QRadioButton>
#include <QTabWidget>
#include <cstdio>
#include <vector>

namespace {

THistoryView TenYears() {
    const QDate today = QDate::currentDate();
    THistoryView view;
    for (int ago = 1; ago <= 3650; ++ago)
        view.Days.append({today.addDays(-ago), 400 + ago % 900, ago % 200, 20 + ago % 60});
    view.Today = {today, 620, 0, 25};
    view.Session = {620, 25, 24.8};
    view.Goal = {1000, guWords};
    return view;
}

} // namespace

int main(int argc, char** argv) {
    DefaultToOffscreenPlatform();
    QApplication app(argc, argv);
    const THistoryView view = TenYears();
    std::vector<double> days, weeks;
    for (int run = 0; run < 20; ++run) {
        for (bool byWeek : {false, true}) {
            QElapsedTimer timer;
            timer.start();
            TfrmStatistics form;
            form.SetHistory(view, TFormatSettings{});
            form.pgStatistics->setCurrentWidget(form.tsHistory);
            if (byWeek)
                form.rbHistoryWeeks->setChecked(true);
            const QPixmap shown = form.grab();
            (byWeek ? weeks : days).push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("History page opened with 3,650 days of rows (median of 20, limit 100 ms):\n"
                "  last 30 days      %7.2f ms\n"
                "  last year by week %7.2f ms\n",
                Median(days), Median(weeks));
    return Median(days) < 100 && Median(weeks) < 100 ? 0 : 1;
}
