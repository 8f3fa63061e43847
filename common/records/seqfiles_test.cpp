/*
 * Checks LineFile, ByteFile and the regular-file helpers against real files, pipes, links and
 * /dev/full. The fixture maps a temporary folder to the drive, so a test names a file by its
 * system path when it opens it and by local() when it prepares or inspects the bytes. Contents are
 * compared after the close, because both classes hold written data in a buffer until then. For the
 * same reason a failed write may show only at the close, and several tests check that the first
 * failure is kept and given again.
 */
#include "common/records/seqfiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace vlm {
namespace {

namespace fs = std::filesystem;

class SeqFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vlm-seq-XXXXXX";
    root = mkdtemp(tmpl);
    setenv("VELMOR_DRIVE", root.c_str(), 1);
    fs::create_directories(root + "/VelmorInformatica/Temp");
  }
  void TearDown() override { fs::remove_all(root); }

  std::string local(const std::string& name) { return root + "/VelmorInformatica/Temp/" + name; }
  // Binary mode here and in read keeps CR, LF and zero bytes exactly as the test gives them; the
  // stream closes at the end of the statement, so the file is complete on return.
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(local(name), std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string, so a comparison with expected text
  // fails instead of stopping the test.
  std::string read(const std::string& name) {
    std::ifstream in(local(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string root;
};

// Lines read until the end, each with its status.
std::vector<std::string> readAll(LineFile& f, size_t width = 0) {
  std::vector<std::string> lines;
  // A marker that shows whether a read at the end of an empty file touches the caller's string.
  std::string line = "untouched";
  // Ends the loop if the reader never reports the end; files given to readAll therefore need fewer
  // than 100 lines.
  for (int guard = 0; guard < 100; ++guard) {
    Status s = f.ReadLine(line, width);
    // The end is known only after a read has found nothing, so it is tested after ReadLine and not
    // before.
    if (f.atEnd()) {
      EXPECT_TRUE(s == "10");
      EXPECT_EQ(line, lines.empty() ? "untouched" : lines.back());  // nothing read, nothing changed
      break;
    }
    EXPECT_TRUE(s == "00") << s.str();
    lines.push_back(line);
  }
  return lines;
}

TEST_F(SeqFilesTest, ReadsEveryLineEnd) {
  using Lines = std::vector<std::string>;
  // CR LF counts as one line end, so "a\r\n\nb" has one empty line in the middle. A line end
  // closes a line and does not begin another: two of them give two empty lines, and an empty file
  // gives none. Trailing blanks and a zero byte are kept on reading.
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}}, {"a\nb", {"a", "b"}},  // a last line without a line end
      {"a\rb\r", {"a", "b"}},     {"a\r\n\nb", {"a", "", "b"}},
      {"\r\n\r\n", {"", ""}},     {"", {}},
      {"x  \n", {"x  "}},         {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  for (const auto& c : cases) {
    write("in.txt", c.bytes);
    // The file was written as Temp/in.txt, so the open succeeds only if the path is matched
    // without regard to case.
    LineFile f("C:\\VelmorInformatica\\TEMP\\IN.TXT");
    ASSERT_TRUE(f.OpenInput() == "00");
    EXPECT_EQ(readAll(f), c.lines) << testing::PrintToString(c.bytes);
    std::string again;
    EXPECT_TRUE(f.ReadLine(again) == "10");  // stays at the end
    EXPECT_TRUE(f.CloseFile() == "00");
  }
}

// A line is read up to kMaxLine bytes: a longer one is no file of lines (a file without line
// ends would otherwise be held whole), and every later read says so too.
TEST_F(SeqFilesTest, ALineLongerThanTheCapIsRefused) {
  const size_t cap = LineFile::kMaxLine;
  // A line of exactly 1,048,576 bytes is accepted, whether CR LF or the end of the file follows,
  // since ReadLine looks for a line end before it checks the size.
  for (const std::string& bytes : {"a\n" + std::string(cap, 'x') + "\r\nb\n", "a\n" + std::string(cap, 'x')}) {
    write("in.txt", bytes);
    LineFile under("C:\\VelmorInformatica\\Temp\\in.txt");
    ASSERT_TRUE(under.OpenInput() == "00");
    std::vector<std::string> expected = {"a", std::string(cap, 'x')};
    if (bytes.back() == '\n') expected.push_back("b");
    EXPECT_EQ(readAll(under), expected);
  }

  // One byte more: when it arrives the text is already full, so ReadLine answers "98" and leaves
  // the caller's line as it was.
  write("in.txt", "a\n" + std::string(cap + 1, 'x') + "\nb\n");
  LineFile over("C:\\VelmorInformatica\\Temp\\in.txt");
  ASSERT_TRUE(over.OpenInput() == "00");
  std::string line;
  EXPECT_TRUE(over.ReadLine(line) == "00");
  EXPECT_TRUE(over.ReadLine(line) == "98");
  EXPECT_EQ(line, "a");
  // The flag set by the first refusal answers here; without it the read would go on inside the
  // long line and return its rest as a line.
  EXPECT_TRUE(over.ReadLine(line) == "98");
  EXPECT_FALSE(over.atEnd());
  // The refusal is an error of reading, and the close reports only failures of writing.
  EXPECT_TRUE(over.CloseFile() == "00");
  ASSERT_TRUE(over.OpenInput() == "00");  // a new open reads from the start again
  EXPECT_TRUE(over.ReadLine(line) == "00");
}

TEST_F(SeqFilesTest, WidthPadsOrCuts) {
  write("in.txt", "abc\r\nabcdefg\n\n");
  LineFile f("C:\\VelmorInformatica\\Temp\\in.txt");
  ASSERT_TRUE(f.OpenInput() == "00");
  // The "fg" cut from the second line is dropped and does not come back as a line; an empty line
  // becomes five blanks.
  EXPECT_EQ(readAll(f, 5), (std::vector<std::string>{"abc  ", "abcde", "     "}));
}

TEST_F(SeqFilesTest, WritesWithTheGivenLineEnd) {
  struct Case {
    std::string lineEnd, bytes;
  } cases[] = {{"\r\n", "abc\r\n\r\n d\r\n"}, {"\n", "abc\n\n d\n"}};
  for (const auto& c : cases) {
    write("out.txt", "old contents that must go");
    LineFile f("C:\\VelmorInformatica\\Temp\\out.txt", c.lineEnd);
    ASSERT_TRUE(f.OpenOutput() == "00");
    EXPECT_TRUE(f.WriteLine("abc   ") == "00");  // trailing blanks are not part of a line
    // A line of blanks is written as an empty line, but the leading blank of the next one stays.
    EXPECT_TRUE(f.WriteLine("    ") == "00");
    EXPECT_TRUE(f.WriteLine(" d") == "00");
    EXPECT_TRUE(f.CloseFile() == "00");
    EXPECT_EQ(read("out.txt"), c.bytes);
  }
  // Continues the file left by the last case, which used LF. This object has the default line end,
  // so the added line ends in CR LF and the file then holds both kinds.
  LineFile f("C:\\VelmorInformatica\\Temp\\out.txt");
  ASSERT_TRUE(f.OpenExtend() == "00");
  EXPECT_TRUE(f.WriteLine("e") == "00");
  EXPECT_TRUE(f.CloseFile() == "00");
  EXPECT_EQ(read("out.txt"), "abc\n\n d\ne\r\n");

  LineFile created("C:\\VelmorInformatica\\Temp\\new.txt");
  ASSERT_TRUE(created.OpenExtend() == "00");
  EXPECT_TRUE(created.WriteLine("x") == "00");
  EXPECT_TRUE(created.CloseFile() == "00");
  EXPECT_EQ(read("new.txt"), "x\r\n");
}

TEST_F(SeqFilesTest, LineFileStatuses) {
  LineFile missing("C:\\VelmorInformatica\\Temp\\nada.txt");
  EXPECT_TRUE(missing.OpenInput() == "35");
  EXPECT_TRUE(missing.CloseFile() == "42");

  LineFile noFolder("C:\\VelmorInformatica\\Nada\\x.txt");
  EXPECT_TRUE(noFolder.OpenOutput() == "30");
  // The same missing folder gives "30" to a writer and "35" to a reader: only the reading side
  // turns a path that is not found into the status for a missing file.
  EXPECT_TRUE(noFolder.OpenInput() == "35");
  EXPECT_TRUE(LineFile("C:\\VelmorInformatica\\Temp").OpenInput() == "30");  // a folder

  write("in.txt", "a\n");
  LineFile in("C:\\VelmorInformatica\\Temp\\in.txt");
  std::string line;
  EXPECT_TRUE(in.ReadLine(line) == "47");
  ASSERT_TRUE(in.OpenInput() == "00");
  // The refused open leaves the open file as it is, which the close two lines below confirms with
  // "00".
  EXPECT_TRUE(in.OpenInput() == "41");
  EXPECT_TRUE(in.WriteLine("x") == "48");
  EXPECT_TRUE(in.CloseFile() == "00");
  EXPECT_TRUE(in.CloseFile() == "42");
  ASSERT_TRUE(in.OpenInput() == "00");  // reopened: from the first line again
  EXPECT_TRUE(in.ReadLine(line) == "00");
  EXPECT_EQ(line, "a");
  EXPECT_FALSE(in.atEnd());

  LineFile out("C:\\VelmorInformatica\\Temp\\out.txt");
  ASSERT_TRUE(out.OpenOutput() == "00");
  EXPECT_TRUE(out.ReadLine(line) == "47");
}

// Files chosen in a dialog or left in the work folder may be anything: only a regular file is
// read, and nothing is written through a link at the file's own name.
TEST_F(SeqFilesTest, OnlyRegularFilesAreReadAndLinksAreNeverWrittenThrough) {
  alarm(20);  // a reader that waits on a FIFO would never end
  write("target.txt", "kept\n");
  ASSERT_EQ(mkfifo(local("fifo").c_str(), 0666), 0);
  fs::create_symlink(local("target.txt"), local("link.txt"));
  // Reading through this link would never reach an end, so it has to be refused before it is
  // opened.
  fs::create_symlink("/dev/zero", local("zero"));
  struct Case {
    const char* name;
    const char* read;  // OpenInput's status
  } cases[] = {{"target.txt", "00"}, {"fifo", "37"}, {"link.txt", "37"}, {"zero", "37"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineFile in("C:\\VelmorInformatica\\Temp\\" + std::string(c.name));
    EXPECT_EQ(in.OpenInput().str(), c.read);
    // Closes the one file that opened; for the others the answer is "42", which does not matter
    // here.
    static_cast<void>(in.CloseFile());
    std::string content = "untouched";
    EXPECT_EQ(readRegularFile(local(c.name), content).str(), c.read);
    if (std::string(c.read) != "00") {
      // The content is cleared only once the file is open, so a refused path leaves the caller's
      // string alone.
      EXPECT_EQ(content, "untouched");
    }
    EXPECT_EQ(isRegularFile(local(c.name)), std::string(c.read) == "00");
  }
  std::string content;
  EXPECT_EQ(readRegularFile(local("nada"), content).str(), "35");
  EXPECT_EQ(readRegularFile(local(""), content).str(), "30");  // the folder

  // The three ways to open for writing: 0 replaces with a LineFile, 1 appends, 2 is a ByteFile. If
  // one of them followed the link, the write after it would show in target.txt.
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    Status s;
    if (kind == 2) {
      ByteFile b;
      s = b.OpenByteFile("C:\\VelmorInformatica\\Temp\\link.txt");
      if (b.isOpen()) static_cast<void>(b.WriteBytes("overwritten"));
    } else {
      LineFile out("C:\\VelmorInformatica\\Temp\\link.txt");
      s = kind == 0 ? out.OpenOutput() : out.OpenExtend();
      if (s == "00") static_cast<void>(out.WriteLine("overwritten"));
    }
    EXPECT_EQ(s.str(), "37");
    EXPECT_EQ(read("target.txt"), "kept\n");
  }
  LineFile toFifo("C:\\VelmorInformatica\\Temp\\fifo");  // nobody reads it: no wait
  // Opening a FIFO without a reader fails at once because the open does not wait, and that error
  // is reported as "37".
  EXPECT_EQ(toFifo.OpenOutput().str(), "37");
  // Cancels the alarm, which would otherwise end the whole test program during a later test.
  alarm(0);
}

TEST_F(SeqFilesTest, LineFileDiskFullShowsAtClose) {
  // This device opens normally and refuses written bytes as if the disk were full.
  LineFile f("/dev/full");
  ASSERT_TRUE(f.OpenOutput() == "00");
  Status last;
  for (int i = 0; i < 3; ++i) last = f.WriteLine("linha");  // held by the buffer
  // Three lines of 7 bytes normally wait in the buffer; if one is written early, its failure is
  // accepted here and the close must still repeat it.
  EXPECT_TRUE(last == "00" || last == "24");
  EXPECT_TRUE(f.CloseFile() == "24");
}

TEST_F(SeqFilesTest, ByteFileWritesEveryByteAsItIs) {
  std::string bytes;
  // Every byte value, then CR LF and a zero byte: nothing may be translated, dropped or taken for
  // an end.
  for (int b = 0; b < 256; ++b) bytes += char(b);
  bytes += "\r\n";
  bytes += '\0';
  std::string big;
  for (int i = 0; i < 100000; ++i) big += char('a' + i % 26);  // across many buffers

  ByteFile f;
  // The blanks after the name stand for a fixed-width field; localPath() below shows that they are
  // not part of the file name.
  ASSERT_TRUE(f.OpenByteFile("C:\\VelmorInformatica\\Temp\\TARNEL.TXT      ") == "00");
  EXPECT_TRUE(f.isOpen());
  EXPECT_EQ(f.localPath(), local("TARNEL.TXT"));
  for (char c : bytes) ASSERT_TRUE(f.WriteByte(c) == "00");
  EXPECT_TRUE(f.WriteBytes(big) == "00");
  EXPECT_TRUE(f.CloseByteFile() == "00");
  EXPECT_FALSE(f.isOpen());
  EXPECT_EQ(read("TARNEL.TXT"), bytes + big);

  ASSERT_TRUE(f.OpenByteFile("C:\\VelmorInformatica\\Temp\\TARNEL.TXT") == "00");  // replaces
  EXPECT_TRUE(f.WriteByte('x') == "00");
  EXPECT_TRUE(f.CloseByteFile() == "00");
  EXPECT_EQ(read("TARNEL.TXT"), "x");

  {
    // Goes out of scope without a close, so the four buffered bytes reach the file only if the
    // destructor flushes them.
    ByteFile unclosed;
    ASSERT_TRUE(unclosed.OpenByteFile("C:\\VelmorInformatica\\Temp\\left.txt") == "00");
    static_cast<void>(unclosed.WriteBytes("kept"));
  }
  EXPECT_EQ(read("left.txt"), "kept");
}

// The system call counter of the process shows whether bytes are gathered before write().
long writeCalls() {
  // The file holds pairs of a name with a colon and a number. Without the file or the entry the
  // result is -1, which makes the caller skip its test.
  std::ifstream io("/proc/self/io");
  std::string key;
  long value;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  return -1;
}

TEST_F(SeqFilesTest, ByteFileGathersBytesIntoFewWrites) {
  if (writeCalls() < 0) GTEST_SKIP() << "no /proc/self/io";
  ByteFile f;
  ASSERT_TRUE(f.OpenByteFile("C:\\VelmorInformatica\\Temp\\many.txt") == "00");
  // Taken after the open, so the difference covers the writes and the close.
  long before = writeCalls();
  for (int i = 0; i < 50000; ++i) ASSERT_TRUE(f.WriteByte(char('0' + i % 10)) == "00");
  EXPECT_TRUE(f.CloseByteFile() == "00");
  long calls = writeCalls() - before;
  // 50,000 bytes in buffers of 8192 make six full writes and one of 848 bytes at the close. The
  // limit leaves room for other writes of the process and is still far below one per byte.
  EXPECT_LT(calls, 50) << "one write per byte?";
  EXPECT_EQ(fs::file_size(local("many.txt")), 50000u);
}

TEST_F(SeqFilesTest, ByteFileFailuresAreReported) {
  ByteFile noFolder;
  EXPECT_TRUE(noFolder.OpenByteFile("C:\\VelmorInformatica\\Nada\\x.txt") == "30");
  EXPECT_FALSE(noFolder.isOpen());
  // After the failed open there is no file: a write is refused with "48" and a close with "42".
  EXPECT_TRUE(noFolder.WriteByte('x') == "48");
  EXPECT_TRUE(noFolder.CloseByteFile() == "42");

  ByteFile folder;
  EXPECT_FALSE(folder.OpenByteFile("C:\\VelmorInformatica\\Temp") == "00");

  ByteFile small;  // fewer bytes than a buffer: the failure shows at the close
  ASSERT_TRUE(small.OpenByteFile("/dev/full") == "00");
  // These 10 bytes only go into the buffer, so the write answers "00" although the device takes
  // nothing.
  EXPECT_TRUE(small.WriteBytes("|9999|1|\r\n") == "00");
  EXPECT_TRUE(small.CloseByteFile() == "24");

  ByteFile large;  // the failure shows at the write that fills the buffer, and stays
  ASSERT_TRUE(large.OpenByteFile("/dev/full") == "00");
  Status first;
  int i = 0;
  // The first 8191 bytes are just stored; the 8192nd fills the buffer and its write fails, so the
  // loop stops with i at 8191.
  for (; i < 100000 && (first = large.WriteByte('x')) == "00"; ++i) {}
  EXPECT_TRUE(first == "24");
  EXPECT_LT(i, 100000);
  // After a failure the byte is not stored, and the kept status is given again here and by the
  // close.
  EXPECT_TRUE(large.WriteByte('y') == "24");
  EXPECT_TRUE(large.CloseByteFile() == "24");
}

}  // namespace
}  // namespace vlm
