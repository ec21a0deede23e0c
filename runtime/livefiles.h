#pragma once
// Files of this run that must not outlive it: the work files of a save in
// progress (".<name>.XXXXXX" beside the target) and the numbered snapshots
// of the custom plot ("tmpNN_<name>").  They are listed in a fixed table, so
// that a signal that ends the program (SIGTERM, SIGHUP, SIGINT) can delete
// them before the program ends; a file is listed while it exists and struck
// off when it is renamed into place or deleted.
#include <signal.h>

#include <string>
#include <string_view>

// Lists the file NAME (made absolute against the current directory, so that
// a later change of directory does not lose it).  False when the table is
// full or the name too long: the file is then not deleted at a signal.
bool liveFileAdd(std::string_view name);
// NAME as the table holds it: absolute against the current directory.
std::string liveFileName(std::string_view name);
// Strikes NAME off the list (nothing when it is not listed).
void liveFileRemove(std::string_view name);
// The number of files listed.
int liveFileCount();
// Deletes every listed file and empties the list (what the signal handler
// does; async-signal-safe).
void liveFilesDelete();
// From now on SIGTERM, SIGHUP and SIGINT delete the listed files and then end
// the program as the signal would have (the default action, raised again).
// A signal that was ignored when this is called stays ignored.
void liveFilesOnEndSignals();

// While one of these lives, SIGTERM, SIGHUP and SIGINT wait: they are blocked
// in the calling thread, and one that reaches another thread is only noted by
// the handler.  When the last hold ends, a signal that came meanwhile does
// what it would have done (the listed files deleted, the program ended).
// For steps that must not be cut short: a file made and listed, a file
// rewritten in place.
class EndSignalsHeld {
public:
    EndSignalsHeld();
    ~EndSignalsHeld();
    EndSignalsHeld(const EndSignalsHeld&) = delete;
    EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

private:
    sigset_t old_;
};
