/*
 * Opens a titled main window with an empty MDI area as its centre and returns the event loop's
 * exit code.
 */
#include "app/Startup.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

namespace orvalis {

int runProgram(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvalis"));
    QApplication::setOrganizationName(QStringLiteral("orvalis"));

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Project manager..."));
    // Parented to the frame, which deletes it.
    frame.setCentralWidget(new QMdiArea(&frame));
    frame.resize(1024, 700);
    frame.show();
    return app.exec();
}

} // namespace orvalis
