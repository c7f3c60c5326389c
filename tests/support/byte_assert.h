#ifndef TESTS_SUPPORT_BYTE_ASSERT_H
#define TESTS_SUPPORT_BYTE_ASSERT_H

#include <gtest/gtest.h>

#include <string>

#include "tests/support/image_builder.h"

namespace testimage {

// Equal bytes, or a failure that shows both sides as hex around the first
// difference.
::testing::AssertionResult sameBytes(const Bytes& expected, const Bytes& actual);
::testing::AssertionResult sameBytes(const std::string& expected, const std::string& actual);

Bytes concat(const std::vector<Bytes>& parts);
Bytes bytesOf(const std::string& text);

}  // namespace testimage

#endif
