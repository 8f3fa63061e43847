/*
 * Turns the XML events of one worksheet part into typed adds on a SheetData. start() notes where a
 * cell sits and how it is typed, text() gathers the characters of its open v or t element, and
 * end() closes these and hands the finished cell to commit(), which parses the value by type and
 * adds it. Shared texts are kept as an index checked against the SharedCount, so the table has to
 * be read before the sheet. Each refusal goes through fail(), which gives the reason to the
 * PartStream.
 */
#include "common/sheet/sheetpart.h"

#include <string_view>

#include "common/sheet/cellvalues.h"
#include "common/sheet/partstream.h"
#include "common/sheet/scanner.h"
#include "common/sheet/sharedstrings.h"
#include "common/sheet/sheetdata.h"
#include "common/sheet/xmlstream.h"

namespace vlm::sheet {
namespace {

// The sink of a worksheet part (scanner.h): a cell is added when its element ends, and the part is
// done at the end of sheetData. What it keeps: the row being read and the last column given (for
// cells without a reference), and of the cell open its place, type, format, value so far and which
// of its elements (v, is, t, rPh) are open.
class SheetParser {
 public:
  SheetParser(PartStream& p, SheetData& out, const std::vector<uint32_t>& styleFormat, SharedCount& shared)
      : m_part(p), m_out(out), m_styleFormat(styleFormat), m_shared(shared) {}
  bool start(std::string_view name, const std::vector<Attribute>& attrs);
  bool text(std::string_view s);
  bool end(std::string_view name);
  bool done() const { return m_done; }

 private:
  bool commit();
  bool fail(std::string why) { return m_part.fail(std::move(why)); }

  PartStream& m_part;
  SheetData& m_out;
  const std::vector<uint32_t>& m_styleFormat;
  SharedCount& m_shared;
  int m_row = 0, m_column = 0;
  int m_cellRow = 0, m_cellColumn = 0;
  uint32_t m_format = 0;
  enum class Type { Number, Shared, Formula, Inline, Boolean, Error, Date, Unknown } m_type = Type::Number;
  std::string m_typeName, m_value, m_inline, m_scratch;
  bool m_inCell = false, m_inV = false, m_inIs = false, m_inT = false, m_hasV = false, m_hasIs = false;
  bool m_done = false;
  int m_phonetic = 0;
};

bool SheetParser::start(std::string_view n, const std::vector<Attribute>& attrs) {
  if (is(n, "row")) {
    std::string_view r;
    for (const Attribute& a : attrs)
      if (is(a.name, "r")) {
        r = a.value;
        break;
      }
    if (r.empty()) {
      // A row without a number follows the one before: after row 4 it is row 5, and at the start
      // it is row 1, as m_row begins at 0.
      ++m_row;
    } else if (!parseInt(r, m_row)) {
      return fail("row number \"" + std::string(r) + "\"");
    }
    if (m_row < 1 || m_row > kMaxRow) return fail("row number out of range");
    m_column = 0;
  } else if (is(n, "c")) {
    std::string_view ref, type, style;
    for (const Attribute& a : attrs) {
      if (is(a.name, "r")) ref = a.value;
      else if (is(a.name, "t")) type = a.value;
      else if (is(a.name, "s")) style = a.value;
    }
    // A cell without a reference goes just right of the last one: after column 3 it takes column
    // 4. Outside any row m_row is still 0, so it is raised to 1, the lowest row a sheet takes.
    if (ref.empty()) {
      m_cellRow = m_row < 1 ? 1 : m_row;
      m_cellColumn = m_column + 1;
      if (m_cellColumn > kMaxColumn) return fail("column out of range");
    } else if (!parseReference(ref, m_cellRow, m_cellColumn)) {
      return fail("cell reference \"" + std::string(ref) + "\"");
    }
    // A given reference moves the counter too, so a bare cell after one in column 7 lands in
    // column 8. The row of the reference leaves m_row as it is.
    m_column = m_cellColumn;
    m_type = type.empty() || type == "n" ? Type::Number
             : type == "s"               ? Type::Shared
             : type == "str"             ? Type::Formula
             : type == "inlineStr"       ? Type::Inline
             : type == "b"               ? Type::Boolean
             : type == "e"               ? Type::Error
             : type == "d"               ? Type::Date
                                         : Type::Unknown;
    // An unknown type is not refused yet: commit() lets the cell pass when it has no v, and needs
    // the name for its message otherwise.
    if (m_type == Type::Unknown) m_typeName = type;
    uint32_t s = 0;
    // A style that is missing, malformed or past the table gives format 0; the cell itself is
    // still read.
    m_format = !style.empty() && parseIndex(style, s) && s < m_styleFormat.size() ? m_styleFormat[s] : 0;
    m_value.clear();
    m_inline.clear();
    m_inCell = true;
    m_hasV = m_hasIs = false;
  } else if (m_inCell && is(n, "v")) {
    m_inV = true;
  } else if (m_inCell && is(n, "is")) {
    m_inIs = true;
  } else if (m_inIs && is(n, "rPh")) {
    // Phonetic runs hold t elements of their own. While this depth is above 0 no t opens, which
    // keeps their characters out of the cell's text.
    ++m_phonetic;
  } else if (m_inIs && is(n, "t") && m_phonetic == 0) {
    m_inT = true;
  }
  return true;
}

bool SheetParser::text(std::string_view s) {
  // Characters outside an open v or t, such as a formula's source, are dropped. The rest is
  // appended, not assigned, because the t elements of several runs join into one text; the cap
  // therefore applies to the joined length.
  std::string* to = m_inV ? &m_value : m_inT ? &m_inline : nullptr;
  if (!to) return true;
  if (to->size() + s.size() > kMaxTextBytes) return fail(textTooLong(m_part));
  to->append(s);
  return true;
}

bool SheetParser::end(std::string_view n) {
  if (is(n, "v") && m_inV) {
    m_inV = false;
    m_hasV = true;
  } else if (is(n, "t")) {
    m_inT = false;
  } else if (is(n, "rPh") && m_phonetic > 0) {
    --m_phonetic;
  } else if (is(n, "is") && m_inIs) {
    m_inIs = false;
    m_hasIs = true;
  } else if (is(n, "c") && m_inCell) {
    m_inCell = false;
    return commit();
  } else if (is(n, "sheetData")) {
    m_done = true;
  }
  return true;
}

bool SheetParser::commit() {
  const int row = m_cellRow, column = m_cellColumn;
  bool ok = true;
  // No value is an empty (perhaps styled) cell, and so is an empty one, whatever the cell's type: a
  // formula saved without its result (<v></v>), as Calc shows it. Blanks alone are no value but
  // in a text.
  const std::string& value = m_type == Type::Inline && m_hasIs ? m_inline : m_value;
  const bool isText = m_type == Type::Inline || m_type == Type::Formula;
  // Unknown is left out of this test so that its v, even an empty one, reaches the refusal in the
  // switch.
  if (m_type != Type::Unknown && ((!m_hasV && !m_hasIs) || value.empty() || (!isText && trimmed(value).empty()))) {
    return true;
  } else if (m_type == Type::Inline) {
    // An inline cell that has a v and no is gives that text as it stands, without unescaping.
    ok = m_out.addText(row, column, m_hasIs ? unescaped(m_inline, m_scratch) : std::string_view(m_value));
  } else if (!m_hasV) {
    return true;
  } else {
    switch (m_type) {
      case Type::Number: {
        double v;
        if (!parseDouble(m_value, v)) return fail("number \"" + m_value + "\"");
        ok = m_out.addNumber(row, column, v, m_format);
        break;
      }
      case Type::Shared: {
        uint32_t index = 0;
        // addShared() leaves the check of the index to its caller, so it is made here, before the
        // cell is stored.
        if (!parseIndex(m_value, index) || !m_shared.has(index)) return fail("shared text " + m_value + " missing");
        ok = m_out.addShared(row, column, index);
        break;
      }
      case Type::Formula: ok = m_out.addText(row, column, unescaped(m_value, m_scratch)); break;
      case Type::Boolean: {
        std::string_view v = trimmed(m_value);
        if (v != "0" && v != "1" && v != "true" && v != "false") return fail("boolean \"" + std::string(v) + "\"");
        ok = m_out.addBoolean(row, column, v == "1" || v == "true");
        break;
      }
      case Type::Error: ok = m_out.addError(row, column, trimmed(m_value)); break;
      case Type::Date: {
        double v;
        // A date is stored as a number counted in the workbook's date system, so date1904 must be
        // set before the sheet is read.
        if (!parseIsoDate(m_value, m_out.date1904, v)) return fail("date \"" + m_value + "\"");
        ok = m_out.addNumber(row, column, v, m_format);
        break;
      }
      default: return fail("cell type \"" + m_typeName + "\"");
    }
  }
  // The adds fail only at the cell cap, so one message serves them all.
  if (!ok) return fail("sheet larger than " + std::to_string(kMaxCells) + " cells");
  return true;
}

}  // namespace

bool readSheet(const ZipArchive& zip, const std::string& part, SheetData& out, const std::vector<uint32_t>& styleFormat,
               SharedCount& shared, std::string& error) {
  // The parser keeps a reference to the stream, which must be declared first to outlive it.
  PartStream p(zip, part, kMaxPartBytes);
  SheetParser parser(p, out, styleFormat, shared);
  return readBigPart(p, parser, error);
}

}  // namespace vlm::sheet
