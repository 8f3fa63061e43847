// The progress text of a long run (a load of thousands of rows): the text follows every row, but
// the panel is repainted at most every 100 ms, so that painting never costs more than the run.
#pragma once

#include <chrono>

namespace vlm::items {

class Progress {
 public:
  // True for the first row and then once the interval has passed since the last repaint.
  bool due() {
    auto now = std::chrono::steady_clock::now();
    if (!m_started || now - m_last >= std::chrono::milliseconds(100)) {
      m_started = true;
      m_last = now;
      return true;
    }
    return false;
  }

 private:
  bool m_started = false;
  std::chrono::steady_clock::time_point m_last;
};

}  // namespace vlm::items
