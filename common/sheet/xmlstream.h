// A part read token by token through QXmlStreamReader: the small parts of the package (workbook,
// relationships, styles: xlsx.cpp, relationships.cpp) and a big part that is not in UTF-8, which
// the scanner (scanner.h) does not take. Elements nest kMaxDepth levels at most, as in the
// scanner: the streaming reader's cost grows with the depth far beyond its bytes.
#pragma once

#include <QString>
#include <QXmlStreamReader>
#include <cstddef>
#include <string>
#include <vector>

#include "common/sheet/partstream.h"
#include "common/sheet/scanner.h"

namespace vlm::sheet {

class XmlStream {
 public:
  explicit XmlStream(PartStream& part) : m_part(part) {}
  // The next token; Invalid at a failure (see PartStream::error()).
  QXmlStreamReader::TokenType next();
  QXmlStreamReader& xml() { return m_xml; }
  PartStream& part() { return m_part; }
  // Bytes already read from the part (by PartStream::read()) for the reader to start with.
  void prime(const std::string& bytes);

 private:
  bool refill();

  PartStream& m_part;
  QXmlStreamReader m_xml;
  size_t m_depth = 0;  // elements open, as the reader gave them
};

inline std::string toUtf8(QStringView s) { return s.toUtf8().toStdString(); }

inline std::string attr(const QXmlStreamReader& x, const char* name) {
  return toUtf8(x.attributes().value(QLatin1String(name)));
}

// The relationship id attribute (r:id), whatever prefix the document gives its namespace.
std::string relationshipId(const QXmlStreamReader& x);

// A run of tokens that ends at the end of the document: opens the part, hands each token to
// `onToken` (false stops, the reason given by a failure of the part, else `error` as it is), and
// reads the part to its end.
template <typename OnToken>
bool readPart(XmlStream& x, std::string& error, OnToken onToken) {
  PartStream& p = x.part();
  if (!p.open()) {
    error = p.error();
    return false;
  }
  for (auto t = x.next(); t != QXmlStreamReader::EndDocument; t = x.next()) {
    if (t == QXmlStreamReader::Invalid || !onToken(t)) {
      error = p.failed() ? p.error() : error;
      return false;
    }
  }
  if (!p.drain()) {
    error = p.error();
    return false;
  }
  return true;
}

// A part in another encoding than UTF-8, through the streaming reader, into the same sink.
template <typename Sink>
bool runStreaming(XmlStream& p, Sink& sink) {
  std::vector<std::string> bytes;
  std::vector<Attribute> attrs;
  for (auto t = p.next(); t != QXmlStreamReader::EndDocument && !sink.done(); t = p.next()) {
    auto& x = p.xml();
    if (t == QXmlStreamReader::Invalid) return false;
    if (t == QXmlStreamReader::StartElement) {
      const QXmlStreamAttributes list = x.attributes();
      bytes.clear();
      bytes.reserve(size_t(list.size()) * 2);
      attrs.clear();
      for (const auto& a : list) {
        bytes.push_back(toUtf8(a.name()));
        bytes.push_back(toUtf8(a.value()));
      }
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) attrs.push_back({bytes[i], bytes[i + 1]});
      if (!sink.start(toUtf8(x.name()), attrs)) return false;
    } else if (t == QXmlStreamReader::Characters) {
      if (!sink.text(toUtf8(x.text()))) return false;
    } else if (t == QXmlStreamReader::EndElement) {
      if (!sink.end(toUtf8(x.name()))) return false;
    }
  }
  return true;
}

// A big part (a sheet, the shared texts) through the scanner, or through the streaming reader
// when it is not in UTF-8.
template <typename Sink>
bool readBigPart(PartStream& p, Sink& sink, std::string& error) {
  Scanner scanner(p);
  bool ok = p.open();
  if (ok) p.readAhead();
  ok = ok && scanner.begin();
  if (ok && scanner.utf8()) {
    ok = scanner.run(sink);
  } else if (ok) {
    XmlStream xs(p);
    xs.prime(scanner.buffered());
    ok = runStreaming(xs, sink);
  }
  ok = ok && p.drain();
  if (!ok) error = p.error();
  return ok;
}

}  // namespace vlm::sheet
