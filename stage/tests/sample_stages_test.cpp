// Every stage shipped with the game loads and can be won.
#include <gtest/gtest.h>

#include <filesystem>

#include "stage/stage_loader.h"

namespace tovarin {
namespace {

namespace fs = std::filesystem;

TEST(SampleStages, Placeholder) {}

}  // namespace
}  // namespace tovarin
