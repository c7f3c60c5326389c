/*
 * Turns media type and status bytes into fixed texts that stay valid for the whole run.
 */
#include "d88/d88_meanings.h"

const char* mediaName(int media) {
    switch (media) {
        case 0x00:
            return "2D";
        case 0x10:
            return "2DD";
        case 0x20:
            return "2HD";
        case 0x30:
            return "1D";
        case 0x40:
            return "1DD";
        default:
            return kUnknownMedia;
    }
}

const char* statusMeaning(std::uint8_t status) {
    switch (status) {
        case kDeletedDataStatus:
            return "deleted data, read without error";
        case 0xA0:
            return "ID CRC error";
        case 0xB0:
            return "data CRC error";
        case 0xE0:
            return "no address mark";
        case 0xF0:
            return "no data mark";
        // Status 0, a sector read fine, also lands here, so a null result does not mean an error;
        // statusIsError tells that.
        default:
            return nullptr;
    }
}
