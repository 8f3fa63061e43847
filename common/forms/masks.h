// Edit masks of boxes, display fields and list columns: "X(20)" texts, digit masks such as
// "99/99/9999" or "99.999.999/9999.99" (the number is the digits shown), and numeric masks such
// as "Z9,99" or "Z.ZZZ.ZZ9,999999" (the number is the value shown). Texts are Windows-1252.
#pragma once

#include <string>
#include <string_view>

#include "common/text/numbers.h"

namespace vlm::forms {

class Mask {
 public:
  enum class Kind { None, Text, Digits, Numeric };

  Mask() = default;
  explicit Mask(std::string_view picture);

  Kind kind() const { return m_kind; }
  const std::string& picture() const { return m_picture; }
  // Text: the most characters the box takes (0: no limit). Others: the shown width.
  int length() const { return m_length; }
  int integers() const { return m_integers; }
  int decimals() const { return m_decimals; }
  bool numeric() const { return m_kind == Kind::Digits || m_kind == Kind::Numeric; }

  // `value` as the mask shows it; zero shows "" when `blankZero`. Digit masks keep the last
  // digits of the integer part that fit; numeric masks show their decimals.
  std::string show(Scaled value, bool blankZero) const;
  // The number a shown or typed text stands for, kept to what the mask can show; "" is 0.
  Scaled value(std::string_view text) const;
  // What a box with this mask keeps of a text set into it; numeric masks keep every decimal
  // of the text that they show (more than the four of `value`).
  std::string fit(std::string_view text) const;
  // Numeric masks: whether a text being typed can still become a number the mask shows.
  bool acceptsTyping(std::string_view text) const;
  // Digit masks: the equivalent Qt input mask (digits and literals, blank as the blank character).
  std::string inputMask() const;
  // Digit masks: true when the shown text holds no digit (an empty box).
  bool emptyText(std::string_view shown) const;

 private:
  Kind m_kind = Kind::None;
  std::string m_picture;   // as given
  std::string m_expanded;  // repeat counts expanded, "z" as "Z"
  int m_length = 0, m_integers = 0, m_decimals = 0;
};

}  // namespace vlm::forms
