// Test fixture of the service tests: a fresh drive root, L-LINK filled with a known pattern,
// and short ways to set and read its fields.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/items/items.h"
#include "common/text/text.h"
#include "services/vlmlib.h"

namespace vlm::testing {

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vlmlib_test_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    m_drive = tmpl;
    ::setenv("VELMOR_DRIVE", tmpl, 1);
    fillPattern();
  }
  void TearDown() override {
    std::filesystem::remove_all(m_drive);
    ::unsetenv("VELMOR_DRIVE");
  }

  // Bytes no service writes as such, so a stray write shows.
  static void fillPattern() {
    std::string& bytes = link();
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char('#' + i % 7);
  }
  static std::string& link() { return sharedItem("L-LINK", llink::kSize); }
  static void set(llink::Field f, std::string_view value) { link().replace(f.offset, f.width, pad(value, f.width)); }
  static std::string get(llink::Field f) { return link().substr(f.offset, f.width); }
  static std::string retorno() { return get(llink::RETORNO); }

  std::filesystem::path m_drive;
};

}  // namespace vlm::testing
