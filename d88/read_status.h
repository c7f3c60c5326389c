#ifndef D88_READ_STATUS_H
#define D88_READ_STATUS_H

#include <cerrno>

// What an operation of the reader that can fail for a reason of the system
// (opening a file, reading it) gives back: done, or the reason it failed, an
// errno value as strerror words it. The reason travels in the result, so no
// call made on the way can overwrite it as it could overwrite errno.
class [[nodiscard]] ReadStatus {
public:
    ReadStatus() = default;  // done
    // A failure for `reason`; EIO where the system gave none.
    static ReadStatus failed(int reason) { return ReadStatus(reason != 0 ? reason : EIO); }

    explicit operator bool() const { return reason_ == 0; }
    // The errno value; 0 for done.
    int reason() const { return reason_; }

private:
    explicit ReadStatus(int reason) : reason_(reason) {}
    int reason_ = 0;
};

#endif
