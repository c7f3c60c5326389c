#ifndef TOOL_D88INFO_STATUS_H
#define TOOL_D88INFO_STATUS_H

#include <cstring>
#include <string>
#include <utility>

// What a step of d88info that can fail gives back (loading a DAT, making or
// writing a picture, opening a dump to compare): done, or the reason it could
// not be, in the words a warning shows after the name it concerns.
class [[nodiscard]] Status {
public:
    Status() = default;  // done
    static Status failed(std::string reason) { return Status(std::move(reason)); }
    // A failure the system gave `errnoValue` for, as strerror words it,
    // after `what` and ": " where there is a `what`.
    static Status ofSystem(int errnoValue, const std::string& what = std::string()) {
        return failed(what.empty() ? std::strerror(errnoValue) : what + ": " + std::strerror(errnoValue));
    }

    explicit operator bool() const { return !failed_; }
    const std::string& reason() const { return reason_; }

private:
    explicit Status(std::string reason) : failed_(true), reason_(std::move(reason)) {}
    bool failed_ = false;
    std::string reason_;
};

#endif
