/*
 * Reads a stage file through the game's loader and prints what it says about a failure. ReadStage
 * keeps the loaded state, the failure if any, the field positions and the notes together in one
 * StageFile. PrintFailure writes the place and message, then hands over to PrintFailureDetails,
 * which takes its words from the loader's word tables in the tool's language, so the tool and the
 * loader use the same terms.
 */
#include "stage_run.h"

#include "tr.h"

#include <ostream>

namespace tovarin::stagetool {

FieldPosition StageFile::at(const std::string& field) const {
  const auto it = positions.find(field);
  // A field the file never reached has no entry in positions and gets a default-constructed
  // FieldPosition, which the header gives as {0, 0}.
  return it == positions.end() ? FieldPosition{} : it->second;
}

std::unique_ptr<StageFile> ReadStage(const std::string& path, const StageFileContents* read) {
  auto file = std::make_unique<StageFile>();
  file->path = path;
  // The loader fills a state taken from a newly made UnseenGame, so the stage is read onto a game
  // as it stands after its Load event; the temporary game is destroyed once the statement ends.
  file->state = std::make_unique<UnseenGame>()->game.state();
  // Given contents, the loader reads those bytes and not the file at path, so a watched file is
  // checked as it was when read; in both cases the failure is stored in the StageFile and the file
  // is returned.
  file->failure = read ? ReadStageFile(*read, file->state, &file->positions, &file->notes)
                       : ReadStageFile(path, file->state, &file->positions, &file->notes);
  return file;
}

void PrintFailure(std::ostream& out, const std::string& path, const LoadFailure& f) {
  out << path;
  // A failure with no line number prints as just "PATH: message", as a file that cannot be opened
  // does.
  if (f.line > 0) out << ':' << f.line << ':' << f.column;
  out << ": " << f.message << '\n';
  PrintFailureDetails(out, f);
}

void PrintFailureDetails(std::ostream& out, const LoadFailure& f) {
  // The loader's own words for its records, so that a stage maker reads one vocabulary.
  const LoadWords& words = ToolLoadWords();
  if (f.field) out << "  " << Tr("Failure", "field: %1").arg(words.Field(*f.field)) << '\n';
  out << "  " << Tr("Failure", "expected: %1").arg(words.Expected(f.expected)) << '\n';
  out << "  " << Tr("Failure", "found: %1").arg(words.Found(f.found)) << '\n';
  for (const std::string& hint : words.Hints(f)) out << "  " << Tr("Failure", "hint: %1").arg(hint) << '\n';
}

const LoadWords& ToolLoadWords() { return LoadWordsIn(ToolJapanese()); }

}  // namespace tovarin::stagetool
