// Writes the firing scene of bench/heavy_scene.h as a stage file, so that the real
// program can play it from its command line (scripts/bench-x11.py, bench-weston.py).
//   tovarin_write_stage OUT.TVD
#include <cstdio>
#include <fstream>

#include "bench/heavy_scene.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tovarin_write_stage OUT.TVD\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << tovarin::bench::FiringSceneText();
  return out.flush() ? 0 : 1;
}
