// Indexed record files (records.h): each public operation runs under the record layer's mutex as
// one Use of its open (openfile.h), whose parts live in connection.cpp, transactions.cpp,
// reads.cpp and writes.cpp.
#include "common/records/records.h"

#include "common/records/openfile.h"

namespace vlm {

IndexedFile::IndexedFile(FileDef def) : m_impl(std::make_unique<Impl>()) { m_impl->def = std::move(def); }

IndexedFile::IndexedFile(FileDef def, std::string systemPath) : IndexedFile(std::move(def)) {
  m_impl->systemPath = std::move(systemPath);
}

IndexedFile::~IndexedFile() {
  Impl::Use use(*m_impl);
  if (m_impl->mode != Impl::Mode::Closed) m_impl->close();
}

using Use = IndexedFile::Impl::Use;

Status IndexedFile::OpenInput() { return Use(*m_impl).f.open(Impl::Mode::Input); }
Status IndexedFile::OpenUpdate() { return Use(*m_impl).f.open(Impl::Mode::Update); }
Status IndexedFile::OpenOutput() { return Use(*m_impl).f.open(Impl::Mode::Output); }
Status IndexedFile::CloseFile() { return Use(*m_impl).f.close(); }
Status IndexedFile::ReadByKey(std::string& area) { return Use(*m_impl).f.readByKey(area); }
Status IndexedFile::StartAt(const std::string& area, Rel rel, int key, size_t length) {
  return Use(*m_impl).f.start(area, rel, key, length);
}
Status IndexedFile::ReadNext(std::string& area) { return Use(*m_impl).f.readSeq(area, true); }
Status IndexedFile::ReadPrevious(std::string& area) { return Use(*m_impl).f.readSeq(area, false); }
bool IndexedFile::atEnd() const { return Impl::Touch(*m_impl).f.atEnd; }
Status IndexedFile::WriteRecord(const std::string& area) { return Use(*m_impl).f.write(area); }
Status IndexedFile::RewriteRecord(const std::string& area) { return Use(*m_impl).f.rewrite(area); }
Status IndexedFile::DeleteRecord(const std::string& area) { return Use(*m_impl).f.remove(area); }
Status IndexedFile::UnlockRecord() {
  // An open that takes no locks has none to end; the keeper never looks at its status.
  if (!m_impl->lockable() && m_impl->mode != Impl::Mode::Closed) return m_impl->set(st::kOk);
  return Impl::Touch(*m_impl).f.unlockAll();
}
Status IndexedFile::Commit() { return Use(*m_impl).f.commitNow(); }
int IndexedFile::lostChanges() const { return Impl::Touch(*m_impl).f.lostReported; }
int IndexedFile::pendingChanges() const { return Impl::Touch(*m_impl).f.runChanges; }
Status IndexedFile::status() const { return Impl::Touch(*m_impl).f.status; }
bool IndexedFile::isOpen() const { return Impl::Touch(*m_impl).f.mode != Impl::Mode::Closed; }
const FileDef& IndexedFile::def() const { return m_impl->def; }
const std::string& IndexedFile::path() const { return m_impl->local; }

}  // namespace vlm
