#ifndef TOOL_READ_ERROR_REPORT_H
#define TOOL_READ_ERROR_REPORT_H

// A read of the image that failed is said once, as soon as it is seen and
// before what it caused, with the image's name as the user gave it:
// "d88cut: IMAGE: read error: REASON".
void startReadErrorReport(const char* imagePath);
void reportReadError();
bool readErrorReported();

#endif
