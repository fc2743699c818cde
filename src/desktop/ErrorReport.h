#pragma once

// The general error report: shows the message of the exception being handled.
// Called from a catch block.
void ReportException();
