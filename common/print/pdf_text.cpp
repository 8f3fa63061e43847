// pdftotext lays columns out by guesswork unless told the pitch; the pitch comes from the box
// of the document's first word.
#include "common/print/pdf_text.h"

#include <cstdio>
#include <cstring>
#include <iomanip>
#include <locale>
#include <sstream>

namespace vlm::print {

namespace {

// Returns whatever the command wrote to its output, and an empty string when it could not be
// started; charPitch turns output without any word into 0.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Inside single quotes the shell takes everything literally except the quote itself, so that one
// closes the string, is escaped and opens it again: a'b becomes 'a'\''b'.
std::string quoted(const std::string& path) {
  std::string q = "'";
  for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The width in points of one column: the first word's box divided by its characters, which works
// because the type is fixed-pitch. A box from 60 to 96 around six characters gives 6. Without any
// word it is 0.
double charPitch(const std::string& pdf) {
  const std::string boxes = run("pdftotext -bbox " + quoted(pdf) + " - 2>/dev/null");
  const size_t word = boxes.find("<word ");
  if (word == std::string::npos) return 0;
  const size_t textStart = boxes.find('>', word) + 1;
  const std::string text = boxes.substr(textStart, boxes.find("</word>", textStart) - textStart);
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Jumps to the entity's semicolon, which is then counted once: "&amp;amp;" adds 1, not 5.
    // Without a semicolon it stops at the last byte, so the loop still ends.
    if (text[i] == '&') i = std::min(text.find(';', i), text.size() - 1);  // an entity is one character
    // UTF-8 continuation bytes (10xxxxxx) are passed over, so an accented letter counts once.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++chars;
  }
  auto attribute = [&](const char* name) {
    // The 2 steps over the equals sign and the opening quote, to the number's first digit.
    const size_t at = boxes.find(name, word) + std::strlen(name) + 2;
    std::istringstream number(boxes.substr(at, boxes.find('"', at) - at));
    number.imbue(std::locale::classic());  // Qt may have set the process's locale
    double v = 0;
    number >> v;
    return v;
  };
  return chars ? (attribute("xMax") - attribute("xMin")) / static_cast<double>(chars) : 0;
}

}  // namespace

std::vector<PdfPage> pdfPages(const std::string& localPath) {
  std::vector<PdfPage> pages;
  const double pitch = charPitch(localPath);
  if (pitch <= 0) return pages;
  std::ostringstream command;
  command.imbue(std::locale::classic());
  command << "pdftotext -layout -fixed " << pitch << " " << quoted(localPath) << " - 2>/dev/null";
  std::stringstream all(run(command.str()));
  std::string chunk;
  // pdftotext ends each page with a form feed.
  while (std::getline(all, chunk, '\f')) {
    PdfPage page;
    std::stringstream lines(chunk);
    std::string line;
    // Starts at the largest value so that the first line kept sets it.
    size_t indent = std::string::npos;
    while (std::getline(lines, line)) {
      // On an all-blank line the search gives npos, and npos + 1 is 0, so the whole line goes.
      line.erase(line.find_last_not_of(' ') + 1);
      if (line.empty()) continue;
      indent = std::min(indent, line.find_first_not_of(' '));
      page.push_back(line);
    }
    for (std::string& l : page) l.erase(0, indent);
    if (!page.empty()) pages.push_back(page);
  }
  return pages;
}

std::string pdfInfo(const std::string& localPath, const std::string& key) {
  std::stringstream info(run("pdfinfo " + quoted(localPath) + " 2>/dev/null"));
  std::string line;
  while (std::getline(info, line)) {
    // The colon is part of the match, so a key must be the field's whole name.
    if (line.rfind(key + ":", 0) != 0) continue;
    std::string v = line.substr(key.size() + 1);
    v.erase(0, v.find_first_not_of(' '));
    v.erase(v.find_last_not_of(' ') + 1);
    return v;
  }
  return {};
}

std::string pdfFonts(const std::string& localPath) { return run("pdffonts " + quoted(localPath) + " 2>/dev/null"); }

std::vector<std::string> pdfWordBoxes(const std::string& localPath) {
  std::vector<std::string> words;
  std::stringstream boxes(run("pdftotext -bbox " + quoted(localPath) + " - 2>/dev/null"));
  std::string line;
  int page = 0;
  while (std::getline(boxes, line)) {
    // The page's tag comes before its words, so the count is already right for each word that
    // follows.
    if (line.find("<page ") != std::string::npos) ++page;
    const size_t word = line.find("<word ");
    if (word == std::string::npos) continue;
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << page;
    for (const char* name : {"xMin", "yMin", "xMax", "yMax"}) {
      const size_t at = line.find(name, word) + std::strlen(name) + 2;
      std::istringstream number(line.substr(at, line.find('"', at) - at));
      number.imbue(std::locale::classic());
      double v = 0;
      number >> v;
      out << " " << std::fixed << std::setprecision(3) << v;
    }
    const size_t text = line.find('>', word) + 1;
    out << " " << line.substr(text, line.find("</word>", text) - text);
    words.push_back(out.str());
  }
  return words;
}

}  // namespace vlm::print
