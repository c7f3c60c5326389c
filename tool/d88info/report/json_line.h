#ifndef TOOL_D88INFO_REPORT_JSON_LINE_H
#define TOOL_D88INFO_REPORT_JSON_LINE_H

// For the writers of JSON alone, which build with nlohmann's JSON: one line
// of d88info's JSON, the same for the report, the summary, the totals and the
// diff. Strings are UTF-8 as they stand (never \u escapes); bytes that are not
// UTF-8 become U+FFFD.
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

#include "tool/d88info/report/json_report.h"
#include "tool/d88info/text/text_format.h"

// A JSON value as one line of UTF-8.
inline std::string jsonText(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The members of an object, without its braces, to go on with more.
inline std::string jsonMembers(const nlohmann::json& object) {
    const std::string all = jsonText(object);
    return all.size() > 2 ? all.substr(1, all.size() - 2) : std::string();
}

// How every line opens: its format's version first.
inline std::string jsonLineOpening() { return format("{\"format_version\":%d,", kJsonFormatVersion); }

// A whole line: the version, then each part's members in turn (members
// joined as jsonMembers gives them), and its newline.
inline std::string jsonLine(std::initializer_list<std::string> parts) {
    std::string line = jsonLineOpening();
    bool first = true;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        line += (first ? "" : ",") + part;
        first = false;
    }
    return line + "}\n";
}

#endif
