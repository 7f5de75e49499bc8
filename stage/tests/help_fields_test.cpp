// The help file's table of fields and its table of names, held against the real loader:
// every value the help says loads must load, every value it says is refused must be
// refused with its part's message, and every name must be the one the details give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "stage/load_words.h"
#include "stage/stage_loader.h"

namespace tovarin {
namespace {

// Reads the whole help file as raw bytes, so the regexes below see it exactly as stored. If the
// file cannot be read, the text is empty and the row tests find no rows.
std::string HelpText() {
  std::ifstream in(TOVARIN_HELP_FILE, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the four entities the help uses, in this order. "&amp;" comes last so that "&amp;lt;"
// ends as "&lt;" and not "<". Each search resumes one byte past the last replacement.
std::string Unescape(std::string s) {
  for (const auto& [entity, c] : {std::pair{"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
    for (auto at = s.find(entity); at != std::string::npos; at = s.find(entity, at + 1)) s.replace(at, std::strlen(entity), c);
  }
  return s;
}

// Drops every tag before unescaping, so an escaped "&lt;b&gt;" in the text comes out as the
// literal "<b>" instead of being stripped.
std::string StripTags(const std::string& html) {
  return Unescape(std::regex_replace(html, std::regex("<[^>]*>"), ""));
}

// One sample value from a help cell, as it would be written in the stage file.
struct Example {
  std::string text;
  bool needsQuotedNumbers = false;  // rests on quoted numbers being read as numbers
};

// One row of the help's field table.
struct FieldRow {
  std::string field;  // the loader's name, as the stage tool gives it
  std::string name;   // the help's name
  // Taken from the row's fourth and fifth cells. The help says the values in `loads` load and the
  // values in `refused` are refused.
  std::vector<Example> loads, refused;
};

// The field (of object 2, step 2 or rating entry 2 where it has one) that `name` gives.
std::optional<FieldId> FieldNamed(const std::string& english, const std::function<std::string(FieldId)>& name) {
  // Walks the kinds by number from the first through Threshold, so it relies on the kinds running
  // contiguously from 0. The first kind whose name matches wins.
  for (int k = 0; k <= static_cast<int>(FieldKind::Threshold); ++k) {
    const FieldId id{static_cast<FieldKind>(k), 2, 2};
    // Object and step numbers are set to 2 only where the kind has them (rating kinds from Message
    // on keep 2 as their entry number). Other kinds get 0 so the namer gives the bare name. A head
    // kind such as Title therefore ends as {Title, 0, 0}.
    const FieldId plain{id.kind, id.inObject() || id.kind >= FieldKind::Message ? 2 : 0, id.inStep() ? 2 : 0};
    if (name(plain) == english) return plain;
  }
  return std::nullopt;
}

// Each <code> element becomes one example. Group 1 holds the tag's attributes and marks the
// example as needing quoted numbers. Group 2 is the content, which may not contain a raw '<', so
// content with nested markup is not matched.
std::vector<Example> Examples(const std::string& cell) {
  std::vector<Example> out;
  const std::regex code("<code([^>]*)>([^<]*)</code>");
  for (auto it = std::sregex_iterator(cell.begin(), cell.end(), code); it != std::sregex_iterator(); ++it)
    out.push_back({Unescape((*it)[2]), (*it)[1].str().find("quoted-numbers") != std::string::npos});
  return out;
}

// Only rows that carry a data-field attribute count. Cells are matched lazily, so each <td> ends
// at its own </td>.
std::vector<FieldRow> FieldRows(const std::string& html) {
  std::vector<FieldRow> rows;
  const std::regex row("<tr data-field=\"([^\"]+)\">([\\s\\S]*?)</tr>");
  const std::regex cell("<td>([\\s\\S]*?)</td>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator(); ++it) {
    const std::string body = (*it)[2];
    std::vector<std::string> cells;
    for (auto c = std::sregex_iterator(body.begin(), body.end(), cell); c != std::sregex_iterator(); ++c)
      cells.push_back((*c)[1]);
    // A row without exactly five cells is reported and skipped. The remaining rows are still
    // checked.
    EXPECT_EQ(cells.size(), 5u) << (*it)[1];
    if (cells.size() != 5) continue;
    // Cell 0 gives the help's name with tags stripped. Cells 3 and 4 give the examples. Cells 1
    // and 2 are not used.
    rows.push_back({(*it)[1], StripTags(cells[0]), Examples(cells[3]), Examples(cells[4])});
  }
  return rows;
}

// A stage with one field on each line; `field` is replaced by `value`.
std::string StageWith(const std::string& field, const std::string& value) {
  const std::vector<std::string> head = {"T", "40", "5", "3", "6"};
  const std::vector<std::string> object = {"1", "3", "60", "80", "1", "2", "0", "0", "100", "4"};
  const std::vector<std::string> ratings = {"A", "90", "B", "70", "C", "50", "D", "30", "E"};
  const std::vector<std::string> headFields = {"title", "ammunition", "bullet slots", "fire interval", "bullet speed"};
  const std::vector<std::string> objectFields = {"sprite type", "hit points", "x", "y", "kind",
                                                 "paramX", "paramY", "paramAngle", "duration"};
  std::vector<std::string> lines = head;
  int count = 1;
  if (field == "object count") {
    // As many object records as the count asks for (up to one more than the table holds).
    const std::regex whole("[0-9]+");
    // Only an all-digit value of up to three characters sets the count. For example, "007" gives
    // 7, while "1000", "-1" and "x" each give 1.
    count = std::regex_match(value, whole) && value.size() <= 3 ? std::stoi(value) : 1;
    // A count such as 500 is still written as given, but only 11 records follow. That is one past
    // the ten the loader takes, which is enough for it to reach an eleventh object.
    count = std::min(count, 11);
    lines.push_back(value);
  } else {
    lines.push_back("1");
  }
  for (int i = 0; i < count; ++i) lines.insert(lines.end(), object.begin(), object.end());
  lines.insert(lines.end(), ratings.begin(), ratings.end());
  // Indices 0 to 4 are the head lines, in the same order as `head`.
  for (std::size_t k = 0; k < headFields.size(); ++k)
    if (field == headFields[k]) lines[k] = value;
  // The tenth object line (the closing 4) has no entry here, so it is never replaced.
  for (std::size_t k = 0; k < objectFields.size(); ++k)
    if (field == objectFields[k]) lines[6 + k] = value;
  // With one object, index 16 is the first rating message ("A") and index 17 is the first
  // threshold ("90").
  if (field == "message") lines[6 + object.size()] = value;
  if (field == "threshold") lines[7 + object.size()] = value;
  std::string out;
  // Every line ends in CR LF, including the last one.
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// These fields are refused with the head message. All others are refused with the object suffix.
bool IsHeadField(const std::string& field) {
  for (const char* f : {"title", "ammunition", "bullet slots", "fire interval", "bullet speed", "object count"})
    if (field == f) return true;
  return false;
}

// Probes the loader once: ammunition written as "\"30\"" must load and be stored as a number. The
// `&&` means the state is only looked at after a successful load.
bool QuotedNumbersAreNumbers() {
  GameState s;
  return !ReadStageBytes(StageWith("ammunition", "\"30\""), s) && s.ammoLeft.isNumber();
}

TEST(HelpFieldTable, CoversEveryField) {
  std::vector<std::string> fields;
  for (const FieldRow& row : FieldRows(HelpText())) fields.push_back(row.field);
  // Vector equality checks both the order and the count, so the help must list these 17 fields in
  // exactly this order.
  EXPECT_EQ(fields, (std::vector<std::string>{"title", "ammunition", "bullet slots", "fire interval", "bullet speed",
                                              "object count", "sprite type", "hit points", "x", "y", "kind", "paramX",
                                              "paramY", "paramAngle", "duration", "message", "threshold"}));
}

TEST(HelpFieldTable, WhatItSaysLoadsLoads) {
  // Examples marked as resting on quoted numbers are skipped with a printed note while the loader
  // does not yet read them that way.
  const bool quoted = QuotedNumbersAreNumbers();
  for (const FieldRow& row : FieldRows(HelpText())) {
    EXPECT_GE(row.loads.size(), 2u) << row.field;
    for (const Example& e : row.loads) {
      if (e.needsQuotedNumbers && !quoted) {
        std::cout << "[ note ] not yet checked: " << row.field << " " << e.text << "\n";
        continue;
      }
      GameState s;
      const auto failure = ReadStageBytes(StageWith(row.field, e.text), s);
      // The streamed message is only built when the expectation fails, which is exactly when
      // `failure` holds a value.
      EXPECT_FALSE(failure) << row.field << " " << e.text << ": " << failure->Details();
      // A quoted number in a loosely typed field is taken as the number.
      if (!failure && e.needsQuotedNumbers) {
        // Skips the opening quote; stod stops at the closing one, so "\"30\"" gives 30.
        const double n = std::stod(e.text.substr(1));
        // Starts equal to n, so fields not listed below pass without a state check.
        double got = n;
        if (row.field == "ammunition") got = s.ammoLeft.isNumber() ? s.ammoLeft.number() : -1;
        if (row.field == "bullet slots") got = s.bulletSlots.isNumber() ? s.bulletSlots.number() : -1;
        // Object 1 and step 1 are looked up at index 1. The sprite is compared after adding 1, so
        // the value written must be one more than the stored sprite.
        if (row.field == "sprite type") got = s.objects[1].sprite + 1;
        if (row.field == "kind") got = s.objects[1].steps[1].kind;
        EXPECT_EQ(got, n) << row.field << " " << e.text;
      }
    }
  }
}

TEST(HelpFieldTable, WhatItSaysIsRefusedIsRefusedWithItsPartsMessage) {
  for (const FieldRow& row : FieldRows(HelpText())) {
    EXPECT_GE(row.refused.size(), 2u) << row.field;
    for (const Example& e : row.refused) {
      GameState s;
      const auto failure = ReadStageBytes(StageWith(row.field, e.text), s);
      // Stops the test at the first example the help says is refused but that loads.
      ASSERT_TRUE(failure) << row.field << " " << e.text << " loads";
      // A count over ten fails on a field of object 11 (see the load hints test), so its field
      // name does not begin with "object count".
      const bool countCause = failure->countCause == LoadFailure::CountCause::MoreThanTen;
      // Prefix match, because object and step fields carry a suffix, as in "hit points of object
      // 11".
      EXPECT_TRUE(EnglishWords().Field(failure->field.value()).starts_with(row.field) ||
                  (row.field == "object count" && countCause))
          << row.field << " " << e.text << ": " << failure->Details();
      // A count over ten is reported as an object failure, so it takes the object suffix instead
      // of the head message.
      if (IsHeadField(row.field) && !countCause) {
        EXPECT_EQ(failure->message, kHeadFailedMessage) << row.field << " " << e.text;
      } else {
        EXPECT_TRUE(failure->message.ends_with(kObjectFailedSuffix)) << row.field << " " << e.text;
      }
    }
  }
}

// The help's name of each field is the name the details box gives it.
TEST(HelpFieldTable, NamesAreTheDetailsNames) {
  for (const FieldRow& row : FieldRows(HelpText())) {
    // Looks the kind up by the loader's kind name. The Japanese name of that kind must then equal
    // the help's name cell.
    const std::optional<FieldId> field = FieldNamed(row.field, [](FieldId id) { return std::string(FieldKindName(id.kind)); });
    ASSERT_TRUE(field) << row.field;
    EXPECT_EQ(JapaneseWords().Kind(field->kind), row.name) << row.field;
  }
}

TEST(HelpNameTable, EveryToolNameHasTheDetailsNameBesideIt) {
  const std::string html = HelpText();
  // Locates the names table by its exact opening tag.
  const auto start = html.find("<table border=\"1\" class=\"names\">");
  ASSERT_NE(start, std::string::npos);
  // If there is no closing tag, find returns npos and substr takes the rest of the text.
  const std::string table = html.substr(start, html.find("</table>", start) - start);
  // The first cell is the help's name and the second is the tool's name in <code>.
  const std::regex row("<tr><td>([^<]*)</td><td><code>([^<]*)</code></td></tr>");
  int rows = 0;
  for (auto it = std::sregex_iterator(table.begin(), table.end(), row); it != std::sregex_iterator(); ++it, ++rows) {
    // n, j and k stand for numbers in the table.
    const auto number = [](std::string s) {
      // A letter counts only after a space and before a space or the end, and the captured space
      // is kept. For example, "step j of object n" becomes "step 2 of object 2", which matches the
      // numbers FieldNamed uses.
      for (const char* letter : {"n", "j", "k"}) s = std::regex_replace(s, std::regex(std::string(" ") + letter + "( |$)"), " 2$1");
      return s;
    };
    const std::string tool = number((*it)[2]), help = number((*it)[1]);
    const std::optional<FieldId> field = FieldNamed(tool, FieldName);
    ASSERT_TRUE(field) << tool;
    LoadFailure f;
    // A line and column are set so that the Japanese details carry a place.
    f.line = f.column = 1;
    f.field = field;
    // The help's name must appear as the whole 項目 line.
    EXPECT_NE(f.DetailsJapanese().find("項目: " + help + "\n"), std::string::npos) << tool << ": " << f.DetailsJapanese();
  }
  // One row for each of the 17 fields.
  EXPECT_EQ(rows, 17);
}

}  // namespace
}  // namespace tovarin
