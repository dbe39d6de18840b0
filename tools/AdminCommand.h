#pragma once

#include <QStringList>
#include <QTextStream>

namespace orvalis::tools {

// Exit codes of orvalis-admin.
enum AdminExit {
    ExitOk = 0,
    ExitFailed = 1, // the command ran and something was refused or found wrong
    ExitUsage = 2,  // the command line was wrong; nothing was read or written
};

// Runs one orvalis-admin command line (without the program name) on the register chosen as the
// program chooses it ($ORVALIS_DATA, else the user's orvalis.db). Results go to `out`; messages,
// refusals and the record layer's messages go to `err`. Every write goes through the table and
// relation objects, so the register's rules hold as they do in the program. The register is
// closed again before it returns.
int runAdmin(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The --help text.
QString adminUsage();

} // namespace orvalis::tools
