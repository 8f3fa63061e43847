// The maker's web site and name as the shell's links use them: the one place to change them.
#pragma once

namespace vlm::shell::site {

inline constexpr const char* kHost = "www.example.com";              // Bt_Link: the host, no scheme
inline constexpr const char* kAddress = "https://www.example.com/";  // Bt_Link1: the full address
inline constexpr const char* kMakerTitle = "Velmor Informática";     // the window title naming the maker (UTF-8)

}  // namespace vlm::shell::site
