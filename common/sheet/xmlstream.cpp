/*
 * Feeds a part to QXmlStreamReader chunk by chunk: next() retries until a token is complete, with
 * refill() adding bytes whenever the reader runs out, and records its failures on the part, where
 * callers find the reason.
 */
#include "common/sheet/xmlstream.h"

#include <QByteArray>

#include "common/sheet/sheetdata.h"

namespace vlm::sheet {

QXmlStreamReader::TokenType XmlStream::next() {
  for (;;) {
    QXmlStreamReader::TokenType t = m_xml.readNext();
    if (t == QXmlStreamReader::StartElement && ++m_depth > kMaxDepth) {
      m_part.fail("part " + m_part.name() + ": elements nested deeper than " + std::to_string(kMaxDepth));
      return QXmlStreamReader::Invalid;
    }
    if (t == QXmlStreamReader::EndElement) --m_depth;
    if (t != QXmlStreamReader::Invalid) return t;
    // A premature end is final only when the part is used up too; otherwise the loop adds a chunk
    // and reads on, as the reader resumes after addData().
    if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || m_part.eof()) {
      m_part.fail("part " + m_part.name() + ": " + m_xml.errorString().toStdString());
      return QXmlStreamReader::Invalid;
    }
    if (!refill()) return QXmlStreamReader::Invalid;
  }
}

void XmlStream::prime(const std::string& bytes) { m_xml.addData(QByteArray(bytes.data(), qsizetype(bytes.size()))); }

bool XmlStream::refill() {
  std::string chunk;
  if (!m_part.read(chunk)) return false;
  if (!chunk.empty()) m_xml.addData(QByteArray(chunk.data(), qsizetype(chunk.size())));
  return true;
}

std::string relationshipId(const QXmlStreamReader& x) {
  for (const auto& a : x.attributes())
    if (a.name() == u"id" && !a.namespaceUri().isEmpty()) return toUtf8(a.value());
  return {};
}

}  // namespace vlm::sheet
