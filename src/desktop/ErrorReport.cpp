/*
 * Rethrows the exception in flight to sort it by type and show its message; a bare throw outside a
 * catch block terminates.
 */
#include "desktop/ErrorReport.h"

#include "base/Errors.h"
#include "desktop/Questions.h"

#include <exception>

void ReportException() {
    try {
        throw;
    } catch (const EDralError& e) {
        ShowError(e.Message());
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowError(QStringLiteral("Unknown error."));
    }
}
