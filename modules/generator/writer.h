// The Block K writer: from the open data files, a period and the options of the generation form,
// the lines of that month's SPED text file and the problems found (units, owners and products
// that their registers lack). It knows no form: whoever runs it shows the progress texts, asks
// the lock question and writes the lines somewhere (the form: a file beside its target).
//
//   BlockKWriter w(files, host);
//   Outcome o = w.run(Period::month(2025, 7, 31), options, sink);
//
// The procedures: run() and TOTALIZA in writer.cpp, CLASSIFICA in classifica.cpp, GERA_0150,
// GERA_0190 and GERA_0200 in block0.cpp, GERA_H in blockh.cpp, GERA_K in blockk.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/data/inventoryrecord.h"
#include "common/data/paramrecord.h"
#include "common/data/productrecord.h"
#include "common/records/records.h"
#include "modules/generator/spedout.h"
#include "modules/generator/workfiles.h"

namespace vlm::generator {

// The month of a run, as the period check sets it.
struct Period {
  int64_t ano = 0, mes = 0;
  std::string dtini, dtfin;            // DDMMYYYY
  int64_t dtiniAmd = 0, dtfinAmd = 0;  // YYYYMMDD
  static Period month(int64_t ano, int64_t mes, int lastDay);
};

// The choices of the generation form.
struct Options {
  bool reg0200 = false;      // Chk_200: 0190, 0200 (and 0210) lines
  bool onlyStocked = false;  // Chk_GERA: 0200 only for products with an inventory of the period
  bool reg0210 = false;      // Chk_EST: 0210 lines
  bool blockH = false;       // Chk_H: block H with its data
  std::string motInv;        // the text of Cb_MOTINVE; its first two characters are MOT_INV
};

// The company record and the six data files, open for input while the writer runs.
struct DataFiles {
  const data::ParamRecord& params;
  IndexedFile& produtn;
  IndexedFile& unidatn;
  IndexedFile& partitn;
  IndexedFile& estrutn;
  IndexedFile& inventn;
  IndexedFile& movimtn;
};

// What the writer asks of whoever runs it.
struct Host {
  // A progress text for the step under way (whoever runs the writer clears it at the end).
  std::function<void(std::string_view)> progress = [](std::string_view) {};
  // The lock question about a record another workstation holds: true to read it again.
  std::function<bool()> tryAgain = [] { return false; };
};

struct Outcome {
  // Complete: every line was given. Stopped: the user answered No to the lock question.
  // Failed: a data or work file failed; `failure` is the message naming it.
  enum class End { Complete, Stopped, Failed };
  End end = End::Complete;
  std::string failure;
  std::vector<std::string> problems;  // in the order found, as the problem list shows them
};

class BlockKWriter {
 public:
  BlockKWriter(DataFiles files, Host host);

  // One run: re-creates the work files, gives every line of the month to `out` in the file's
  // order, and closes the work files however the run ends. A run that does not complete stops
  // giving lines where it ended.
  Outcome run(const Period& period, const Options& options, spedout::LineSink& out);

 private:
  // The run (writer.cpp).
  void fixedLine(std::string_view literal);
  void line0000();
  void TOTALIZA();
  bool stopped() const { return !m_prossegue || !m_failure.empty(); }
  // A read of a data or work file: the lock question while another workstation holds the record
  // (No stops the run), the lock released after a read that succeeded, and any status but "00",
  // "10" and "23" a failure that ends the run. Returns the final status.
  template <class Read>
  Status readRecord(IndexedFile& file, Read read) {
    Status st = read();
    while (st.locked() && m_host.tryAgain()) st = read();
    afterRead(file, st);
    return st;
  }
  // The end of a read: a stop after No, the unlock after a read that succeeded, a failure.
  void afterRead(IndexedFile& file, Status st);
  // START on the area's key (not less than it, unless said); false when no record qualifies or
  // the file failed.
  bool startAt(IndexedFile& file, const std::string& area, int key = 0, size_t length = 0, Rel rel = Rel::NotLess);
  // A work-file write: a key already held is no error, any other refusal ends the run.
  void writeWork(IndexedFile& file, const std::string& area);
  void failed(std::string_view action, std::string_view fileName, Status status);
  void GRAVA_ERRO(std::string_view text) { m_problems.emplace_back(text); }

  // Work files and block 0 (classifica.cpp, block0.cpp).
  void CLASSIFICA();
  bool hasInventory(const std::string& codiprod);
  void GERA_0150();
  void GERA_0190();
  void GERA_0200();

  // Blocks H and K (blockh.cpp, blockk.cpp).
  void GERA_H();
  void GERA_K();
  // The month's inventory records in key order, each given to `each(inv)`. false when the run
  // stopped or failed meanwhile.
  template <class Each>
  bool readMonthInventory(Each each) {
    IndexedFile& inventn = m_files.inventn;
    data::InventoryRecord inv = data::InventoryRecord::fresh(m_period.ano, m_period.mes, "0", "", "");
    if (startAt(inventn, inv.raw, 0, data::InventoryRecord::CHAVE.width)) {
      for (;;) {
        Status st = readRecord(inventn, [&] { return inventn.ReadNext(inv.raw); });
        if (stopped()) return false;
        if (!st.ok() || inv.ano() != m_period.ano || inv.mes() != m_period.mes) break;
        each(inv);
        if (stopped()) return false;
      }
    }
    return !stopped();
  }
  // The same with each record's product read first: `each(inv, product)`. A record whose product
  // is missing is a problem ("Produto P1 inexistente !!!") and is skipped.
  template <class Each>
  bool readMonthStock(Each each) {
    data::ProductRecord p;  // one area for every product read: only its key counts until a read fills it
    return readMonthInventory([&](const data::InventoryRecord& inv) {
      p.setCodiprod(inv.codipro());
      Status st = readRecord(m_files.produtn, [&] { return m_files.produtn.ReadByKey(p.raw); });
      if (stopped()) return;
      if (st.notFound()) {
        GRAVA_ERRO("Produto " + inv.codipro() + " inexistente !!!");
        return;
      }
      each(inv, p);
    });
  }
  // The lines of one movement type's postings of the period (K220 ... K255).
  void postingPass(std::string_view tipomov, std::string_view reg);

  DataFiles m_files;
  Host m_host;
  IndexedFile m_arqsor1{ARQSOR1(), workPath(ARQSOR1())};
  IndexedFile m_arqsor2{ARQSOR2(), workPath(ARQSOR2())};
  IndexedFile m_arqsor3{ARQSOR3(), workPath(ARQSOR3())};

  // The run under way.
  Period m_period;
  Options m_options;
  spedout::LineSink* m_out = nullptr;
  bool m_prossegue = true;  // W-PROSSEGUE: false once the user stopped the run at a locked record
  std::string m_failure;    // a file failure that ends the run, as its message
  std::vector<std::string> m_problems;
};

}  // namespace vlm::generator
