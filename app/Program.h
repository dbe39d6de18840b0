#pragma once

#include "runtime/DragSetting.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

namespace orvalis {

class IniFile;
class Main;

// The program's run: start-up prepares the global services in a fixed order, the frame runs
// until the user closes it, and shutdown undoes the preparation.
//
// Start-up: the help file; the error reporter; the table objects in the order Project, Tasks,
// Assigned, Status, State, Employee, Phone, ALT on the user's register (on the very first start,
// with no register file yet, a new one with the sample register in it); the text-matching
// options; the settings file project.INI; the styling (graphics path and Style.Ini beside the
// program, the colour depth, "Enabled" of section "project" of the user profile, the style set,
// the manifest); then full-window dragging is remembered and switched off.
// Shutdown: project.INI, full-window dragging put back (only after a normal exit), the settings
// and text matching released, the register closed, the error reporter cleared.
//
// The windowing runtime (QApplication) is the caller's; tests drive the steps without exec().
class Program {
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void startUp();
    // Opens the frame; it runs until the user closes it. Null before startUp().
    Main* openFrame();
    void shutDown();

    // startUp(), the frame's run in the application's event loop, shutDown(); the exit code.
    int run();

    // What start-up and shutdown have done so far, one entry per step, for the record.
    const QStringList& steps() const { return steps_; }
    const std::optional<DragSetting>& dragSetting() const { return drag_; }
    Main* frame() const;

    // The help file beside the program.
    static QString helpFile();

private:
    void step(const QString& what) { steps_ << what; }
    // On the very first start, with no register file yet, writes the sample into a new one;
    // true when it did. A sample that cannot be written leaves no register behind.
    bool writeSampleOnFirstStart();

    QStringList steps_;
    std::unique_ptr<IniFile> settings_;
    std::optional<DragSetting> drag_;
    QPointer<Main> frame_;
    bool started_ = false;
};

// main(): the windowing runtime, then Program::run().
int runProgram(int argc, char** argv);

} // namespace orvalis
