// An error the program cannot go on from: it is told on standard error and,
// where there is a display, in a message box; then the program ends with a
// nonzero status.
#pragma once

#include <QString>

// Tells the error; the caller ends with the status returned (1).
int ReportStartFailure(const QString& message);

class QMessageBox;

// The box that tells such an error: in the window's Gothic whatever the
// locale, each path in the message kept whole on its line.
QMessageBox* FatalErrorBox(const QString& title, const QString& message);
