// Writes the largest stage that loads to the file named on the command line, for
// benchmarks that run the stage tool on it. With --playable, ten objects of 100 steps
// that stay on the playfield instead, 30 hit points each.
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "heavy_scene.h"

namespace {

std::string PlayableStage() {
  std::string s = "Largest playable\r\n1000\r\n10\r\n3\r\n8\r\n10\r\n";
  for (int i = 1; i <= 10; ++i) {
    const int x = 200 + (i % 2 ? 1 : -1) * (40 + 12 * i), y = 60 + 28 * i;
    s += std::to_string((i - 1) % 6 + 1) + ",30," + std::to_string(x) + ',' + std::to_string(y) + "\r\n";
    int a = 0, b = 0, d = 0;
    for (int j = 1; j <= 100; ++j) {
      // Back and forth, a full circle, and now and then back to the start: it stays near it.
      if (j % 10 == 0) {
        s += "3," + std::to_string(x) + ',' + std::to_string(y) + ",0,5\r\n";
      } else if (j % 3 == 1) {
        a = (i + j) % 5 - 2, b = (i * j) % 5 - 2, d = 8 + j % 7;
        s += "1," + std::to_string(a) + ',' + std::to_string(b) + ",0," + std::to_string(d) + "\r\n";
      } else if (j % 3 == 2) {
        s += "1," + std::to_string(-a) + ',' + std::to_string(-b) + ",0," + std::to_string(d) + "\r\n";
      } else {
        s += "2,12,0," + std::string(i % 2 ? "6" : "-6") + ",60\r\n";
      }
    }
    s += "4\r\n";
  }
  return s + "Perfect\r\n90\r\nGood\r\n70\r\nFair\r\n50\r\nPoor\r\n30\r\nBad\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  const bool playable = argc == 3 && std::string_view(argv[1]) == "--playable";
  if (argc != 2 && !playable) {
    std::cerr << "usage: tovarin_largest_stage [--playable] OUT.TVD\n";
    return 2;
  }
  std::ofstream out(argv[argc - 1], std::ios::binary | std::ios::trunc);
  out << (playable ? PlayableStage() : tovarin::bench::LargestStageText());
  out.close();
  return out ? 0 : 1;
}
