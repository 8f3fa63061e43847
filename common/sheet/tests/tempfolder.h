// A test fixture with a folder of its own under /tmp, removed when the test ends: the reader's
// tests write their workbooks there.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vlm::sheet::test {

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vlm-sheet-XXXXXX";
    const char* made = mkdtemp(tmpl);
    ASSERT_NE(made, nullptr);
    root = made;
  }
  void TearDown() override {
    if (!root.empty()) std::filesystem::remove_all(root);
  }

  std::string root;
};

}  // namespace vlm::sheet::test
