// Writes the largest stage that loads to the file named on the command line, for
// benchmarks that run the stage tool on it.
#include <fstream>
#include <iostream>

#include "heavy_scene.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tovarin_largest_stage OUT.TVD\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << tovarin::bench::LargestStageText();
  out.close();
  return out ? 0 : 1;
}
