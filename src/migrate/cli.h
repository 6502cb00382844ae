#pragma once
// trafimig's command line: conversions without the window (and without a display).

#include <QString>
#include <QStringList>

class QTextStream;

namespace trafi::migrate {

// True when the arguments (after the program name) ask for a command-line
// operation rather than the window.
bool isCommandLine(const QStringList &args);

// Runs one operation. Messages go to out and err; returns the exit status
// (0 done, 1 error). programDir holds Dxcc.dta.
int runCommandLine(const QStringList &args, const QString &programDir, QTextStream &out,
                   QTextStream &err);

QString usageText();

} // namespace trafi::migrate
