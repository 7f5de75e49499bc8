#include "stage_run.h"

#include "tr.h"

#include <ostream>

namespace tovarin::stagetool {

FieldPosition StageFile::at(const std::string& field) const {
  const auto it = positions.find(field);
  return it == positions.end() ? FieldPosition{} : it->second;
}

std::unique_ptr<StageFile> ReadStage(const std::string& path, const StageFileContents* read) {
  auto file = std::make_unique<StageFile>();
  file->path = path;
  file->state = std::make_unique<UnseenGame>()->game.state();
  file->failure = read ? ReadStageFile(*read, file->state, &file->positions, &file->notes)
                       : ReadStageFile(path, file->state, &file->positions, &file->notes);
  return file;
}

void PrintFailure(std::ostream& out, const std::string& path, const LoadFailure& f) {
  out << path;
  if (f.line > 0) out << ':' << f.line << ':' << f.column;
  out << ": " << f.message << '\n';
  // The loader's Japanese for its own terms, so that a stage maker reads one vocabulary.
  const bool ja = JapaneseLocale();
  if (!f.field.empty()) out << "  " << Tr("Failure", "field: %1").arg(ja ? f.FieldJapanese() : f.field) << '\n';
  out << "  " << Tr("Failure", "expected: %1").arg(ja ? f.ExpectedJapanese() : f.expected) << '\n';
  out << "  " << Tr("Failure", "found: %1").arg(ja ? f.FoundJapanese() : f.found) << '\n';
  for (const std::string& hint : ja ? f.HintsJapanese() : f.Hints()) out << "  " << Tr("Failure", "hint: %1").arg(hint) << '\n';
}

}  // namespace tovarin::stagetool
