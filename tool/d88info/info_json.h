#ifndef TOOL_D88INFO_INFO_JSON_H
#define TOOL_D88INFO_INFO_JSON_H

#include <cstdio>

#include "image_facts.h"

// The report on one image as one line of JSON (JSON Lines), with every fact of
// the text report as a field.
void writeInfoJson(std::FILE* out, const ImageFacts& facts);

#endif
