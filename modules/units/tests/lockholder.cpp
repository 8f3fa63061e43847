// Another workstation on the same data folder: reads one unit of UNIDATN for update, so that its
// record lock stands, ends its event as the form runtime does (the lock is then on the lock file
// for every reader), says "locked" and waits until it is killed.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/data/datafiles.h"
#include "common/text/text.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  vlm::IndexedFile file(vlm::files::UNIDATN());
  if (!(file.OpenUpdate() == "00")) return 1;
  std::string area = vlm::pad(argv[1], 28);
  if (!(file.ReadByKey(area) == "00")) return 1;
  vlm::flushRecordFiles();
  std::printf("locked\n");
  std::fflush(stdout);
  for (;;) pause();
}
