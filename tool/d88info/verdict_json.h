#ifndef TOOL_D88INFO_VERDICT_JSON_H
#define TOOL_D88INFO_VERDICT_JSON_H

// For the writers of JSON alone, which build with nlohmann's JSON: the cut's
// verdict as JSON, its name or null where nothing is cut.
#include <nlohmann/json.hpp>

#include "tool/d88info/image_facts.h"

inline nlohmann::json cutVerdictJson(CutVerdict verdict) {
    const char* name = verdictName(verdict);
    return name != nullptr ? nlohmann::json(name) : nlohmann::json(nullptr);
}

#endif
