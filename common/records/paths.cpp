#include "common/records/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "common/text/text.h"

namespace vlm {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` without regard to case (Windows-1252 upper case),
// or "" when there is none. Several such entries: the first in byte order, so the choice is stable.
std::string findNoCase(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string wanted = upper(name), found;
  while (dirent* e = ::readdir(d)) {
    std::string entry = e->d_name;
    if (upper(cp1252(entry)) == wanted && (found.empty() || entry < found)) found = entry;
  }
  ::closedir(d);
  return found;
}

std::string join(const std::string& base, const std::string& name) {
  if (base.empty()) return name;
  return base.back() == '/' ? base + name : base + "/" + name;
}

}  // namespace

std::string driveRoot() {
  std::string root;
  if (const char* d = std::getenv("VELMOR_DRIVE"); d && *d) root = d;
  else if (const char* h = std::getenv("HOME"); h && *h) root = h;
  else root = "/";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::string localPath(std::string_view systemPath) {
  // Paths come from blank-padded fields; Windows ignores trailing blanks in names as well.
  std::string_view p = rtrim(systemPath);
  if (p.empty()) return {};
  if (p.front() == '/') return utf8(p);  // already a local path

  std::string out;
  bool rooted = false;
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
    p.remove_prefix(2);  // one drive on this machine, whatever its letter
    rooted = true;
  } else if (isSeparator(p.front())) {
    rooted = true;  // the current drive
  }
  if (rooted) out = driveRoot();

  bool trailingSeparator = !p.empty() && isSeparator(p.back());
  bool matching = true;  // off once a name is missing: nothing below it can exist
  size_t i = 0;
  while (i < p.size()) {
    if (isSeparator(p[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < p.size() && !isSeparator(p[end])) ++end;
    std::string_view name = p.substr(i, end - i);
    i = end;

    std::string local = utf8(name);
    if (matching && name != "." && name != "..") {
      if (!exists(join(out, local))) {
        std::string found = findNoCase(out, name);
        if (found.empty()) matching = false;
        else local = found;
      }
    }
    out = join(out, local);
  }
  if (out.empty()) out = rooted ? driveRoot() : ".";
  if (trailingSeparator && out.back() != '/') out += '/';
  return out;
}

std::string dataFilePath(std::string_view assignName) {
  return localPath(std::string(kDataFolder) + std::string(trim(assignName)) + ".VLM");
}

std::string workFilePath(std::string_view name) { return localPath(std::string(kWorkFolder) + std::string(name)); }

}  // namespace vlm
