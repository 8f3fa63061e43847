// Print runtime: a product listing of 10,000 detail lines written to a PDF, as the listing
// writes it (a heading every 61 details). Prints the time of composing and of writing the PDF.
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/print/print.h"
#include "common/text/text.h"

using vlm::PrintPiece;

namespace {

// A layout of the product listing's print record (217 bytes).
void registerListing() {
  vlm::ReportForm f;
  f.name = "F020000";
  f.groups = {
      {"CABEC",
       {{PrintPiece::field(0, 28, 40), PrintPiece::literal(80, "Data: "), PrintPiece::field(86, 78, 10),
         PrintPiece::literal(98, "Hora: "), PrintPiece::field(104, 93, 5)},
        {PrintPiece::literal(0, "F020000"), PrintPiece::literal(40, "Listagem de Produtos"),
         PrintPiece::literal(98, "Folha: "), PrintPiece::field(105, 103, 4)},
        {PrintPiece::literal(0, std::string(109, '='))}}},
      {"DET01",
       {{PrintPiece::literal(0, vlm::cp1252("Código")), PrintPiece::literal(19, vlm::cp1252("Descrição")),
         PrintPiece::literal(60, "Un"), PrintPiece::literal(63, "Tipo"), PrintPiece::literal(92, "ICMS"),
         PrintPiece::literal(99, "NCM")},
        {PrintPiece::literal(0, std::string(109, '-'))}}},
      {"DET02",
       {{PrintPiece::field(0, 5, 18), PrintPiece::field(19, 162, 40), PrintPiece::field(60, 112, 2),
         PrintPiece::field(63, 129, 28), PrintPiece::field(92, 119, 5), PrintPiece::field(99, 207, 10)}}},
  };
  vlm::registerReportForm(f);
}

double seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  char tmpl[] = "/tmp/bench_print.XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::filesystem::path root = tmpl;
  std::filesystem::create_directories(root / "VelmorInformatica" / "Temp");
  setenv("VELMOR_DRIVE", tmpl, 1);
  setenv("VLM_NO_VIEWER", "1", 1);
  registerListing();

  const int kLines = 10000;
  std::string rec(217, '\0');
  vlm::putField(rec, 28, 45, vlm::cp1252("Indústria de Alimentos Açaí do Norte Ltda"));
  vlm::putField(rec, 78, 10, "21/03/2025");
  vlm::putField(rec, 93, 5, "14.05");
  vlm::PrintFile file(217);
  file.setFormName("F020000 ");

  const auto start = std::chrono::steady_clock::now();
  int lines = 66, page = 0;
  for (int i = 1; i <= kLines; ++i) {
    vlm::putField(rec, 5, 18, "PRD" + vlm::padLeft(std::to_string(i), 8, '0'));
    vlm::putField(rec, 112, 2, "KG");
    vlm::putField(rec, 119, 5, "18,00");
    vlm::putField(rec, 129, 28, vlm::cp1252("01-Matéria-Prima"));
    vlm::putField(rec, 162, 40, vlm::cp1252("Farinha de mandioca torrada nº ") + std::to_string(i));
    vlm::putField(rec, 207, 10, "1106.20.00");
    if (++lines > 66) {
      vlm::putField(rec, 103, 4, vlm::padLeft(std::to_string(++page), 4, '0'));
      file.setGroupName("CABEC");
      if (page == 1) file.OpenOutput();
      file.PrintLine(rec, page > 1);
      file.setGroupName("DET01");
      file.PrintLine(rec);
      lines = 6;
    }
    file.setGroupName("DET02");
    file.PrintLine(rec);
  }
  const double composed = seconds(start);
  const auto writing = std::chrono::steady_clock::now();
  const vlm::Status closed = file.CloseFile();
  const double written = seconds(writing);
  const double total = composed + written;
  std::printf("bench_print: %d detail lines, %d pages, status %s, %.1f KiB\n", kLines, file.pageCount(),
              closed.str().c_str(), std::filesystem::file_size(file.pdfPath()) / 1024.0);
  std::printf("  compose %.3f s, PDF %.3f s, total %.3f s: %.0f lines/s, %.1f ms per 1,000 lines\n", composed,
              written, total, kLines / total, total * 1000.0 / (kLines / 1000.0));
  if (argc > 1) std::filesystem::copy_file(file.pdfPath(), argv[1], std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove_all(root);
  return closed == "00" ? 0 : 1;
}
