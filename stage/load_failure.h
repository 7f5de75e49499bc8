#pragma once
// Why a stage file did not load: the message box text and where and why reading stopped.
#include <string>

namespace tovarin {

struct LoadFailure {
  // The message box text, chosen by how far reading got.
  std::string message;
  // Where the offending field starts (1-based, columns in characters); 0 when the file
  // could not be opened at all.
  int line = 0;
  int column = 0;
  std::string field;     // e.g. "hit points of object 3"; empty when the file did not open
  std::string expected;  // e.g. "a whole number from -32768 to 32767"
  std::string found;     // the field as written, or e.g. "end of file", "a folder"

  // A short readable paragraph in the format table's English terms.
  std::string Details() const;
  // The same in Japanese, with the help file's names of the fields, for the
  // details section of the message box.
  std::string DetailsJapanese() const;
  // Its parts in Japanese, each as DetailsJapanese() gives it.
  std::string FieldJapanese() const;
  std::string ExpectedJapanese() const;
  std::string FoundJapanese() const;

  friend bool operator==(const LoadFailure&, const LoadFailure&) = default;
};

}  // namespace tovarin
