#pragma once

#include <QStringList>
#include <QTextStream>

namespace orvalis::tools {

// orvalis-admin report KIND ... --pdf FILE: prints one of the four reports of the register into
// a PDF file, through the same reading and engine as the program, without a display. Prints the
// number of pages on `out`. Exit codes as AdminExit: 1 when there is nothing to print or the
// file cannot be written (no file is left then, not even part of one), 2 for a bad command line.
// Needs a QGuiApplication (fonts).
int reportCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The lines of the --help text that describe it.
QString reportUsage();

} // namespace orvalis::tools
