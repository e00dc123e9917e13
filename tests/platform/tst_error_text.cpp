// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/error_text.h"

namespace quelbix {
namespace {

// The texts the file messages end with (C locale, as the tests run).
TEST(ErrorTextTest, DescribesErrnoValues) {
  const struct {
    int errnum;
    const char* text;
  } cases[] = {
      {ENOENT, "No such file or directory"}, {EACCES, "Permission denied"}, {EPERM, "Operation not permitted"},
      {ENOSPC, "No space left on device"},   {EISDIR, "Is a directory"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ErrorText(c.errnum), c.text) << c.errnum;
}

TEST(ErrorTextTest, UnknownValuesStillGetAText) {
  const std::string text = platform::ErrorText(987654);
  EXPECT_NE(text.find("987654"), std::string::npos) << text;
}

}  // namespace
}  // namespace quelbix
