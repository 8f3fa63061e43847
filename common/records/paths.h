// Where the Windows paths of the system live on this machine: "C:\" and the current
// drive map onto the drive root ($VELMOR_DRIVE, default the home folder), backslashes
// become slashes, and each name is matched without regard to case, as on Windows.
#pragma once

#include <string>
#include <string_view>

namespace vlm {

std::string driveRoot();
// A system path ("C:\VelmorInformatica\TEMP\X.TXT", "\VelmorInformatica\...") as a local path.
// A path that is already a local absolute path ("/tmp/x") keeps its names. Existing names are matched
// case-insensitively, component by component; the rest is kept as written ("." and ".." too).
// Any drive letter means the drive root. Trailing blanks are dropped, and the Windows-1252 text
// becomes the UTF-8 of the file system (so pass a system path, not a local path, to convert).
std::string localPath(std::string_view systemPath);

// "\VelmorInformatica\Tarnel\Arquivos\" + assign name + ".VLM", as a local path.
std::string dataFilePath(std::string_view assignName);
// "C:\VelmorInformatica\Temp\" + name, as a local path.
std::string workFilePath(std::string_view name);

inline constexpr const char* kDataFolder = "\\VelmorInformatica\\Tarnel\\Arquivos\\";
inline constexpr const char* kWorkFolder = "C:\\VelmorInformatica\\Temp\\";

}  // namespace vlm
