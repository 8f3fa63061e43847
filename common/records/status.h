// The two-character file status every record-file operation leaves.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace vlm {

class Status {
 public:
  constexpr Status() : m_code{'0', '0'} {}
  constexpr Status(const char* code) : m_code{code[0], code[1]} {}
  bool operator==(const char* code) const { return m_code[0] == code[0] && m_code[1] == code[1]; }
  bool operator==(const Status& o) const { return m_code[0] == o.m_code[0] && m_code[1] == o.m_code[1]; }
  // Done: "00", or "02" (a write or rewrite whose duplicates-allowed alternate key now repeats).
  bool ok() const { return *this == "00" || *this == "02"; }
  bool atEnd() const { return *this == "10"; }
  bool duplicate() const { return *this == "22"; }  // write of a primary key that exists
  bool notFound() const { return *this == "23"; }
  bool diskFull() const { return *this == "24"; }
  bool unreachable() const { return *this == "30"; }
  bool missing() const { return *this == "35"; }  // open of a file that does not exist
  bool noPermission() const { return *this == "37"; }
  bool locked() const { return *this == "99"; }
  std::string str() const { return std::string(m_code, 2); }

 private:
  char m_code[2];
};

// The statuses the system gives.
namespace st {
inline constexpr Status kOk{"00"};
inline constexpr Status kDuplicateAlternate{"02"};  // done; a duplicates-allowed alternate key now repeats
inline constexpr Status kAtEnd{"10"};               // sequential read past the last record
inline constexpr Status kDuplicateKey{"22"};        // write of a primary key that exists
inline constexpr Status kNotFound{"23"};
inline constexpr Status kDiskFull{"24"};
inline constexpr Status kUnreachable{"30"};  // folder or server not reachable, I/O error
inline constexpr Status kMissing{"35"};      // open of a file that does not exist
inline constexpr Status kNoPermission{"37"};
inline constexpr Status kWrongLayout{"39"};  // record length or keys differ from the declaration
inline constexpr Status kAlreadyOpen{"41"};
inline constexpr Status kNotOpen{"42"};
inline constexpr Status kNoCurrentRecord{"43"};  // rewrite/delete of a key not on file
inline constexpr Status kNoPosition{"46"};       // read next without a valid position
inline constexpr Status kWrongModeRead{"47"};
inline constexpr Status kWrongModeWrite{"48"};
inline constexpr Status kWrongModeRewrite{"49"};
inline constexpr Status kDamaged{"98"};  // not a data file of ours, or corrupt
inline constexpr Status kLocked{"99"};
}  // namespace st

}  // namespace vlm
