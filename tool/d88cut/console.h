#ifndef TOOL_CONSOLE_H
#define TOOL_CONSOLE_H

// d88cut's console. Standard output keeps the reason of the first write that
// failed, so the report at the end names that failure, not whatever errno holds
// by then. Warnings go to standard error after standard output is flushed, so
// the lines of both keep their order when they go to the same place.

// Forgets what an earlier run in this process left.
void startConsole();
void writeOutput(const char* text);
void writeOutputLine(const char* format, const char* text);
// One line on standard error: "d88cut: SUBJECT: REASON".
void warn(const char* subject, const char* reason);
// Flushes standard output; the errno of its first failed write, or 0.
int finishOutput();
// Whether a write of standard output failed: the run ends there.
bool outputHasFailed();

#endif
