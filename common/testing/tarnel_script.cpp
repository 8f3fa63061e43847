// tarnel-script FILE|-: plays user steps against the system running offscreen and prints the
// transcript (docs/TESTING.md is the contract). Exit status 0 when every step was done.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "common/forms/app.h"
#include "common/testing/script.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tarnel-script FILE|-\n");
    return 2;
  }
  std::stringstream text;
  if (std::string(argv[1]) == "-") {
    text << std::cin.rdbuf();
  } else {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "tarnel-script: cannot read %s\n", argv[1]);
      return 2;
    }
    text << in.rdbuf();
  }
  const char* drive = std::getenv("VELMOR_DRIVE");
  struct stat st {};
  if (!drive || !*drive || ::stat(drive, &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::printf("error 0 \"VELMOR_DRIVE must name an existing folder\"\n");
    return 1;
  }
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  vlm::forms::ensureApplication(argc, argv);
  vlm::testing::Transcript t = vlm::testing::runScript(text.str());
  std::fwrite(t.text().data(), 1, t.text().size(), stdout);
  return t.ok ? 0 : 1;
}
