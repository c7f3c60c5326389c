#ifndef TOOL_D88INFO_REPORT_JSON_NAMES_H
#define TOOL_D88INFO_REPORT_JSON_NAMES_H

// For the writers of JSON alone, which build with nlohmann's JSON: the names
// their lines give facts by, one table for the report, the summary and the
// diff alike.
#include <nlohmann/json.hpp>
#include <string>

#include "tool/common/catalogue.h"
#include "tool/d88info/scan/image_facts.h"

// The cut's verdict: its name, or null where nothing is cut.
inline nlohmann::json cutVerdictJson(CutVerdict verdict) {
    const char* name = verdictName(verdict);
    return name != nullptr ? nlohmann::json(name) : nlohmann::json(nullptr);
}

// A known disk by its letter ("A"), or null for none.
inline nlohmann::json letterJson(int known) {
    return known < 0 ? nlohmann::json(nullptr) : nlohmann::json(std::string(1, kKnownDisks[known].letter));
}

#endif
