/*
 * Asks the system which file an open descriptor refers to, its kind and its size.
 */
#include "file_identity.h"

#include <stdio.h>
#include <sys/stat.h>

FileStatus statusOfDescriptor(int descriptor) {
    struct stat facts {};
    // A stream without a descriptor gives -1 from fileno and ends here, its identity left unknown.
    if (descriptor < 0 || fstat(descriptor, &facts) != 0) return {};
    FileStatus status;
    status.identity = FileIdentity{true, static_cast<std::uint64_t>(facts.st_dev),
                                   static_cast<std::uint64_t>(facts.st_ino)};
    status.regular = S_ISREG(facts.st_mode);
    status.size = facts.st_size > 0 ? static_cast<std::uint64_t>(facts.st_size) : 0;
    return status;
}

FileIdentity identityOfStream(std::FILE* stream) { return statusOfDescriptor(fileno(stream)).identity; }
