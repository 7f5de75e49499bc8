#pragma once
// Builds stage file bytes for tests.
#include <iconv.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tovarin::testing {

// Lines joined by CR LF, with a CR LF after the last one, as an editor saves them.
inline std::string Lines(std::initializer_list<std::string_view> lines, std::string_view end = "\r\n") {
  std::string out;
  for (auto line : lines) {
    out += line;
    out += end;
  }
  return out;
}

inline std::string ToCp932(std::string_view utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 converter");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* src = const_cast<char*>(utf8.data());
  size_t srcLeft = utf8.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) throw std::runtime_error("not convertible to CP932");
  out.resize(out.size() - dstLeft);
  return out;
}

// The two-object stage that the format description walks through.
inline std::string WorkedExample() {
  return Lines({"練習ステージ", "40", "5", "3", "6", "2", "1,3,60,80", "1,2,0,0,100", "1,-2,0,0,100", "4",
                "2,5,200,100", "3,200,100,0,20", "2,0,60,3,120", "4", "お見事！", "90", "なかなかの腕前", "70",
                "まずまず", "50", "もう少し", "30", "修行が必要です"});
}

}  // namespace tovarin::testing
