#pragma once
// Text reports: the parameter report and the fit log are written as text
// records on the report unit IOUNIT.ITXT, connected to the device or file
// named by CFGPTH.TEXT.  A report begun while another is being written goes
// into the same output after a record of a blank and a form feed; the output
// is closed once, by the report that opened it.
//
// Devices: "lpt1", "lpt2", "lpt3" and "prn" (any case) are the default
// printer: the report is written to a new file of this run in the temporary
// directory, zorva_report_<pid>_<n>.txt, made with O_EXCL (never through a
// link, never over a file that was there: a taken name is passed over for
// the next number), handed to `lp` when closed, then deleted.  Any other name is
// a file, written safely: the records go to a temporary file beside it that
// replaces the old file only when every record was written; a failed write
// leaves the old file whole and is reported on the message row.
// In the UNIX mode (SWITCH.SYSTEM) the closed report is handed to the print
// command CFGPTH.UNIXTEXTCMD, whose "%" stands for the report file.
#include <string>
#include <string_view>

// OPNTXT: OPENED := whether ITXT was connected before; not connected: connects
// it (IERR the open status); connected: writes the separator record (IERR the
// write status).  Status codes are those of runtime/recio_status.h.
void OPNTXT(bool& OPENED, int& IERR);
// CLSTXT: KEEP is the OPENED value OPNTXT gave this report; false closes the
// unit and finishes the output (rename, printer or print command).
// Messages: "Error printing text!" (for a printer port with the name of the
// temporary file, which is then kept); "Error: report ~NOT~ written to <name>".
void CLSTXT(bool KEEP);

// The error notice of a report that could not be begun: "Error: report
// ~NOT~ written to <name>" for the device CFGPTH.TEXT names ("the printer:
// no new file could be made in <temporary directory>" for a printer port).
void reportNotWritten();

// Whether NAME (trailing blanks ignored) names a printer port.
bool isPrinterPort(std::string_view name);
// The print command of TEMPLATE with FILE put in place of its "%" (the
// template alone when it holds none).
std::string printCommand(std::string_view templ, std::string_view file);

// What the open report is written to: the file the unit writes, and whether
// that is a temporary file standing for the default printer.
struct ReportTarget {
    std::string file;
    bool printer = false;
};
// TXTREP: the open report's target, kept from OPNTXT to CLSTXT, and the
// number of the last printer copy made in this run (each gets a name of its
// own); resetTxtrep gives the start values.
struct TxtrepBlock {
    ReportTarget TARGET;
    int SERIAL = 0;
};
extern TxtrepBlock TXTREP;
void resetTxtrep();
